#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class EpubArchive;

/// A book's chapters as read, bounded by the archive limits' chapter count.
struct EpubChapterList {
    QList<EpubChapterModel> chapters;
    /// The table of contents, each entry linked to its chapter (empty when the book has none
    /// that leads anywhere).
    QList<EpubContentsEntry> contents;
    /// Entries past the bound, not read (0 for a book within it).
    qsizetype leftOut = 0;
};
struct EpubXmlDocument;
struct EpubXmlElement;
class EpubChapterTexts;

/// The chapters of a book opened for reading: their titles at once, their texts on demand from
/// `texts` (none when the chapters' `content` holds them).
struct EpubOpenedChapters {
    EpubChapterList list;
    std::shared_ptr<EpubChapterTexts> texts;
};

/// Reads a book the strict reader refused: the container, the package document's metadata,
/// manifest and reading order, and the cover, matching names exactly as written (prefix
/// included). Follows the reading order (a file named there again is the same chapter), repairs
/// broken percent escapes. Never raises.
class EpubFallbackService {
public:
    static inline const QString tag = QStringLiteral("EpubFallbackService");

    /// The shelf record (times left for the caller), or none.
    static QCoro::Task<std::optional<EpubBookModel>> parseEpubFile(QString filePath);
    static QCoro::Task<QList<EpubChapterModel>> getChapters(QString filePath);
    /// The chapters with how many reading-order entries the chapter bound left out.
    static QCoro::Task<EpubChapterList> readChapters(QString filePath);
    /// The chapters for the reader: the package only, each chapter's text read through `texts`
    /// when it is needed (as the strict reader's are).
    static QCoro::Task<EpubOpenedChapters> openChapters(QString filePath);

    /// A log line produced off the UI thread, written once the work is back.
    struct LogLine {
        bool error = false;
        QString text;
    };
    /// The work itself, for a worker thread; the times of the book are unset.
    static std::optional<EpubBookModel> parseBlocking(const QString &filePath, QList<LogLine> &log);
    /// `lazyTexts`: receives the source of the texts, which the chapters then leave null.
    static QList<EpubChapterModel> chaptersBlocking(const QString &filePath, QList<LogLine> &log,
        qsizetype *leftOut = nullptr, std::shared_ptr<EpubChapterTexts> *lazyTexts = nullptr);
    static void writeLog(const QList<LogLine> &log, const QString &tag);

    /// The title of a chapter known by its place in the reading order only ("第 N 章").
    static QString numberedTitle(qsizetype spineNumber) { return QStringLiteral("第 %1 章").arg(spineNumber); }

    static QString _safeDecodeUri(const QString &text, QList<LogLine> *log = nullptr);
    static QString _normalizePath(const QString &path);
    /// The entry's name as stored, or a null string.
    static QString _findFileInArchive(const EpubArchive &archive, const QString &path);
    static std::optional<QString> _findOpfPath(EpubArchive &archive);
    static std::optional<QString> _extractCoverImage(
        EpubArchive &archive, const EpubXmlDocument &document, const QString &opfPath, const QString &bookFilePath);
    /// Percent-decoding as a URI component: none for a bad escape, bytes that are not UTF-8 or a
    /// character outside ASCII.
    static std::optional<QString> percentDecode(const QString &text);
    /// `href` joined to the package document's folder and normalised.
    static QString resolve(const QString &opfPath, const QString &href);
};
