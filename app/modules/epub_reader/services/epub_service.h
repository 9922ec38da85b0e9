#pragma once

#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_chapter_model.h"
#include "modules/epub_reader/services/epub_fallback_service.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class EpubArchive;
class EpubChapterTexts;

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
    /// The same with how many entries past the chapter bound were left out.
    QCoro::Task<EpubChapterList> readChapters(QString filePath);
    /// The chapters for the reader: the package and the contents only, each chapter's `content`
    /// left null and its text read through `texts` when it is needed. A book the strict reader
    /// refuses goes to the tolerant one, which reads it the same way.
    QCoro::Task<EpubOpenedChapters> openChapters(QString filePath);

    /// Why the picked file at `path` cannot become a book, checked before anything is copied (its
    /// size, an archive the readers cannot open, encryption); none when it may be imported. A
    /// missing file is left to the copy to report.
    static QCoro::Task<std::optional<QString>> importRefusal(QString path);
    /// Whether the book's entries are encrypted (ZIP encryption, a rights file, or an encryption
    /// file naming more than the font obfuscation readers undo).
    static bool isEncrypted(EpubArchive &archive);

    static inline const QString tooLargeText = QStringLiteral("书籍文件过大（超过 %1 MB），无法导入");
    static inline const QString encryptedText = QStringLiteral("该书籍已加密（受数字版权保护），无法导入");
    static inline const QString unreadableText = QStringLiteral("EPUB 文件解析失败");
    static inline const QString chaptersLeftOutText = QStringLiteral("本书章节过多，只读取前 %1 章");

    static QString _generateBookId(const QString &path) { return epubPathHashText(path); }
    /// Writes the JPEG bytes as "<id>.jpg" in "epub_covers"; the path, or none when it fails.
    static std::optional<QString> _saveCoverImage(const QString &bookId, const QByteArray &jpeg, QString *error);
};
