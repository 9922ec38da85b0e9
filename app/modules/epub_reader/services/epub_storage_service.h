#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/services/epub_stored_list.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The shelf: book records under "epub_books_list", reading positions, and the copy of an imported
/// file into "epub_books". Keeps nothing in memory; never raises: failures are logged and become
/// the results below.
class EpubStorageService {
public:
    static inline const QString booksKey = QStringLiteral("epub_books_list");
    static inline const QString booksFolder = QStringLiteral("epub_books");
    static inline const QString tag = QStringLiteral("EpubStorageService");

    /// Newest `lastReadTime` first; unreadable elements skipped; empty on failure.
    QCoro::Task<QList<EpubBookModel>> getAllBooks();
    /// Inserts, or replaces the stored book of the same id in place.
    QCoro::Task<bool> saveBook(EpubBookModel book);
    QCoro::Task<std::optional<EpubBookModel>> getBookById(QString id);
    /// Sets the position and `lastReadTime` to now; false when no book has that id.
    QCoro::Task<bool> updateReadingProgress(QString bookId, qint64 chapterIndex, qint64 position);
    /// Removes the record only (not its files).
    QCoro::Task<bool> deleteBook(QString id);
    /// The path of a new copy in "epub_books", or none. A name already taken, or one whose id is
    /// another book's, gets "_" + milliseconds before its extension (and a counter if needed).
    QCoro::Task<std::optional<QString>> copyEpubFile(QString sourcePath);

    using StoredBooks = EpubStoredList<EpubBookModel>;
    /// The stored list, newest first, with the elements that do not parse kept aside; throws when
    /// the store cannot be read. `log`: warn of each unreadable element.
    static StoredBooks readStored(bool log);

private:
    /// Reads the list, lets `change` edit it (false: nothing to write, the result is false) and
    /// writes it back, all under the shelf's key. A list that cannot be read is never written.
    static QCoro::Task<bool> _changeBooks(QString what, std::function<bool(QList<EpubBookModel> &)> change);
};
