#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class EpubArchive;

/// A book's chapters as read, bounded by the archive limits' chapter count.
struct EpubChapterList {
    QList<EpubChapterModel> chapters;
    /// Entries past the bound, not read (0 for a book within it).
    qsizetype leftOut = 0;
};
struct EpubXmlDocument;
struct EpubXmlElement;

/// Reads a book the strict reader refused: the container, the package document's metadata,
/// manifest and reading order, and the cover, matching names exactly as written (prefix
/// included). Follows the reading order, repairs broken percent escapes. Never raises.
class EpubFallbackService {
public:
    static inline const QString tag = QStringLiteral("EpubFallbackService");

    /// The shelf record (times left for the caller), or none.
    static QCoro::Task<std::optional<EpubBookModel>> parseEpubFile(QString filePath);
    static QCoro::Task<QList<EpubChapterModel>> getChapters(QString filePath);
    /// The chapters with how many reading-order entries the chapter bound left out.
    static QCoro::Task<EpubChapterList> readChapters(QString filePath);

    /// A log line produced off the UI thread, written once the work is back.
    struct LogLine {
        bool error = false;
        QString text;
    };
    /// The work itself, for a worker thread; the times of the book are unset.
    static std::optional<EpubBookModel> parseBlocking(const QString &filePath, QList<LogLine> &log);
    static QList<EpubChapterModel> chaptersBlocking(
        const QString &filePath, QList<LogLine> &log, qsizetype *leftOut = nullptr);
    static void writeLog(const QList<LogLine> &log, const QString &tag);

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
