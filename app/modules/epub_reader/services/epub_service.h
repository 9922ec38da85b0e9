#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Turns an EPUB file into the shelf's record and the reader's chapters with the strict reader,
/// handing every book it refuses to EpubFallbackService. Parses on a worker thread; keeps no
/// state; never raises.
class EpubService {
public:
    static inline const QString tag = QStringLiteral("EpubService");

    /// The record of the book at `filePath` (its id the path hash of that path), or none.
    QCoro::Task<std::optional<EpubBookModel>> parseEpubFile(QString filePath);
    /// The chapters of the table of contents; empty when nothing can be read.
    QCoro::Task<QList<EpubChapterModel>> getChapters(QString filePath);

    static QString _generateBookId(const QString &path) { return epubPathHashText(path); }
    /// Writes the JPEG bytes as "<id>.jpg" in "epub_covers"; the path, or none when it fails.
    static std::optional<QString> _saveCoverImage(const QString &bookId, const QByteArray &jpeg, QString *error);
};
