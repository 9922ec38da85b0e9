#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/services/epub_stored_list.h"

#include <QDateTime>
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

    /// An import's copy: made under a temporary name in "epub_books", it takes its own name (the
    /// one the book's id comes from) only when its record is stored, so a copy that a crash left
    /// behind is named by no record.
    struct StagedCopy {
        QString staged;
        QString target;
    };
    static inline const QString coversFolder = QStringLiteral("epub_covers");
    /// The temporary name of the copy that becomes `target`.
    static QString stagingPathOf(const QString &target);
    /// Copies the file under a temporary name beside the free name it will take (the name-clash
    /// rule of `copyEpubFile`); none when it cannot.
    QCoro::Task<std::optional<StagedCopy>> stageEpubFile(QString sourcePath);
    /// Gives the copy its name and stores `book` (whose `filePath` is the target), together under
    /// the shelf's key; false when either fails, and then the copy is gone.
    QCoro::Task<bool> saveImportedBook(EpubBookModel book, StagedCopy copy);
    /// Removes the files of "epub_books" and "epub_covers" that no record names and that were last
    /// written before `before` (a crashed import's copy and cover); how many went.
    static QCoro::Task<int> removeOrphanFiles(QDateTime before);

    using StoredBooks = EpubStoredList<EpubBookModel>;
    /// The stored list, newest first, with the elements that do not parse kept aside; throws when
    /// the store cannot be read. `log`: warn of each unreadable element.
    static StoredBooks readStored(bool log);

private:
    /// Reads the list, lets `change` edit it (false: nothing to write, the result is false) and
    /// writes it back, all under the shelf's key. A list that cannot be read is never written.
    static QCoro::Task<bool> _changeBooks(QString what, std::function<bool(QList<EpubBookModel> &)> change);
    /// A free name in "epub_books" for a copy of the file named `name` (called under the key).
    static QString freeTarget(const QString &name);
};
