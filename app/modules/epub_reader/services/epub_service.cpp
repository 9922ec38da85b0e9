/*
 * Turns an EPUB file into a book record or a list of chapters, and decides beforehand whether a
 * file must be refused. The strict reader runs first, on a pool thread through QtConcurrent; its
 * exceptions are caught there and come back as plain result fields. After the `co_await` the
 * coroutine writes the log and, if the strict read failed, hands the same path to
 * EpubFallbackService. A missing file is answered early, without trying either reader. The import
 * check is a separate call: parsing does not repeat it.
 */
#include "modules/epub_reader/services/epub_service.h"

#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_chapter_texts.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
#include "modules/epub_reader/services/epub_package_reader.h"
#include "modules/epub_reader/services/epub_xml.h"
#include "utils/log_utils.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

using LogLine = EpubFallbackService::LogLine;

// An absent value stays distinct from an empty text: no entries give nullopt, while "A" and "B"
// give "A, B".
std::optional<QString> joined(const QStringList &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

std::optional<QString> first(const QStringList &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

// Matches on the wording of the exception message, so that wording is a contract with
// EpubPackageReader. The answer only selects how the failure is logged; the fallback runs either
// way.
bool isUriProblem(const QString &error)
{
    return error.contains(QStringLiteral("Illegal percent encoding"))
        || error.contains(QStringLiteral("percent encoding"));
}

// What the worker hands back. `book` is set exactly when `strictFailed` is false, which lets the
// caller dereference it without a further check.
struct ParseResult {
    std::optional<EpubBookModel> book;
    bool strictFailed = false;
    QString error;
    QList<LogLine> log;
};

// Runs on a worker thread, so log lines are collected in the result instead of being printed.
// Cover trouble is only logged and leaves `coverPath` unset; an exception from the reader fails
// the whole parse.
ParseResult parseStrict(const QString &filePath)
{
    ParseResult r;
    try {
        // The record needs the chapters' count, not their text.
        const EpubPackage package = EpubPackageReader::read(filePath, false);
        EpubBookModel book;
        // Must come before the cover is saved, since the id becomes the cover's file name.
        book.id = EpubService::_generateBookId(filePath);
        book.title = package.title;
        // Unlike the optional fields below, a book without creators gets an empty author, not
        // nullopt.
        book.author = package.creators.join(QStringLiteral(", "));
        book.totalChapters = package.chapters.size();
        if (!package.cover.isNull()) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!package.cover.save(&buffer, "JPEG", 100)) {
                r.log.append({ false, QStringLiteral("获取封面失败: JPEG 编码失败") });
            } else if (!jpeg.isEmpty()) {
                QString error;
                book.coverPath = EpubService::_saveCoverImage(book.id, jpeg, &error);
                r.log.append({ false,
                    book.coverPath ? QStringLiteral("封面保存成功: ") + *book.coverPath
                                   : QStringLiteral("保存封面失败: ") + error });
            }
        }
        book.description = package.description;
        book.publisher = joined(package.publishers);
        book.language = first(package.languages);
        book.subjects = package.subjects;
        book.publishDate = first(package.dates);
        book.rights = joined(package.rights);
        book.contributor = joined(package.contributors);
        book.identifier = first(package.identifiers);
        book.source = first(package.sources);
        r.log.append({ false,
            QStringLiteral("提取到元数据: description=%1, publisher=%2, language=%3, subjects=%4个, publishDate=%5")
                .arg(book.description ? QStringLiteral("有") : QStringLiteral("无"),
                    book.publisher.value_or(QStringLiteral("null")), book.language.value_or(QStringLiteral("null")))
                .arg(book.subjects.size())
                .arg(book.publishDate.value_or(QStringLiteral("null"))) });
        book.filePath = filePath;
        book.fileSize = QFileInfo(filePath).size();
        // Assigned last, so a throw anywhere above leaves `book` empty; log lines gathered until
        // then are still returned.
        r.book = book;
    } catch (const std::exception &e) {
        r.strictFailed = true;
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

// A link-encoding problem is a warning that opens with `uriLine`; any other failure is an error
// with a stack entry. Both end with `switchLine`, which announces the fallback.
void reportStrictFailure(const QString &error, const QString &uriLine, const QString &switchLine)
{
    if (isUriProblem(error)) {
        LogUtils::printLog(EpubService::tag, uriLine + error, {}, LogLevel::warn);
    } else {
        LogUtils::printLog(EpubService::tag, QStringLiteral("EPUB 解析失败: ") + error, {}, LogLevel::error);
        LogUtils::printErrorStack(EpubService::tag + QStringLiteral(": ") + error, {});
    }
    LogUtils::printLog(EpubService::tag, switchLine);
}

/// Font obfuscation: readers undo it, the text itself is plain.
bool isFontObfuscation(const QString &algorithm)
{
    return algorithm == QLatin1String("http://www.idpf.org/2008/embedding")
        || algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC");
}

bool namesRealEncryption(const EpubXmlElement &e)
{
    for (const auto &child : e.children) {
        if (child->localName == QLatin1String("EncryptionMethod")
            && !isFontObfuscation(child->localAttribute(QStringLiteral("Algorithm"))))
            return true;
        if (namesRealEncryption(*child))
            return true;
    }
    return false;
}

// Gives the text to show when the file must not be imported, or nullopt when there is no
// objection. A path that is not a file also gives nullopt; parseEpubFile reports that case itself.
std::optional<QString> refusalOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const EpubLimits &limits = EpubArchive::defaultLimits();
    // Checked before the archive is opened, so an oversized file costs no more than a size query.
    // A file of exactly the limit passes. The text shows the limit in whole MiB, rounded down:
    // 1,572,864 bytes would read as 1.
    if (info.size() > limits.maxFileBytes)
        return EpubService::tooLargeText.arg(limits.maxFileBytes / (1024 * 1024));
    try {
        std::unique_ptr<EpubArchive> archive = EpubArchive::open(path, limits);
        if (EpubService::isEncrypted(*archive))
            return EpubService::encryptedText;
    } catch (const std::exception &e) {
        LogUtils::printLog(
            EpubService::tag, QStringLiteral("无法导入: ") + QString::fromUtf8(e.what()), {}, LogLevel::warn);
        return EpubService::unreadableText;
    }
    return std::nullopt;
}

} // namespace

// The entry flags and the mere presence of the rights file settle the matter before any XML is
// parsed. Without an encryption list the book counts as unencrypted.
bool EpubService::isEncrypted(EpubArchive &archive)
{
    if (archive.hasEncryptedEntries() || archive.contains(QStringLiteral("META-INF/rights.xml")))
        return true;
    const QString encryption = QStringLiteral("META-INF/encryption.xml");
    if (!archive.contains(encryption))
        return false;
    try {
        return namesRealEncryption(EpubXmlDocument::parse(archive.read(encryption), encryption).root());
    } catch (const std::exception &) {
        // A list of encrypted entries that cannot be read may name any of them.
        return true;
    }
}

// The path is taken by value because the coroutine can still be suspended after the caller's own
// string is gone.
QCoro::Task<std::optional<QString>> EpubService::importRefusal(QString path)
{
    QFuture<std::optional<QString>> work = QtConcurrent::run(refusalOf, path);
    std::optional<QString> refusal = co_await fw::afterWork(std::move(work));
    co_return refusal;
}

// `error` must not be null: it is written on each failure, and left untouched on success. The same
// book id maps to the same file, so saving again replaces the earlier cover.
std::optional<QString> EpubService::_saveCoverImage(const QString &bookId, const QByteArray &jpeg, QString *error)
{
    const QString folder = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("epub_covers"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建封面目录");
        return std::nullopt;
    }
    const QString target = QDir(folder).filePath(bookId + QStringLiteral(".jpg"));
    QSaveFile file(target);
    // QSaveFile writes to a temporary file that replaces the target only in commit(). A short
    // write or failed commit therefore leaves an existing cover as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        *error = file.errorString();
        return std::nullopt;
    }
    return target;
}

// Gives nullopt when the file is missing or when both readers fail.
QCoro::Task<std::optional<EpubBookModel>> EpubService::parseEpubFile(QString filePath)
{
    LogUtils::printLog(tag, QStringLiteral("开始解析 EPUB 文件: ") + filePath);
    if (!QFileInfo(filePath).isFile()) {
        LogUtils::printLog(tag, QStringLiteral("文件不存在: ") + filePath, {}, LogLevel::warn);
        co_return std::nullopt;
    }
    QFuture<ParseResult> work = QtConcurrent::run([filePath] { return parseStrict(filePath); });
    ParseResult result = co_await fw::afterWork(std::move(work));
    // Written before the outcome is examined, so lines gathered ahead of a strict failure are not
    // lost.
    EpubFallbackService::writeLog(result.log, tag);
    std::optional<EpubBookModel> book = std::move(result.book);
    if (result.strictFailed) {
        reportStrictFailure(result.error, QStringLiteral("检测到 URI 编码问题，切换到兼容模式解析: "),
            QStringLiteral("尝试切换到兼容模式解析..."));
        book = co_await EpubFallbackService::parseEpubFile(filePath);
        if (!book)
            co_return std::nullopt;
    } else {
        LogUtils::printLog(tag, QStringLiteral("EPUB 解析成功: ") + book->title);
    }
    // Read once, so a newly parsed book has identical import and last-read times, whichever reader
    // produced it.
    const QDateTime now = fw::Clock::instance().now();
    book->lastReadTime = now;
    book->importTime = now;
    co_return book;
}

// Keeps just the chapters, texts included; the contents tree and the count of left-out chapters
// are dropped.
QCoro::Task<QList<EpubChapterModel>> EpubService::getChapters(QString filePath)
{
    EpubChapterList list = co_await readChapters(std::move(filePath));
    co_return list.chapters;
}

namespace {

/// The chapters with their texts, or (`lazy`) with the texts left to the returned source.
QCoro::Task<EpubOpenedChapters> chaptersOf(QString filePath, bool lazy)
{
    const QString &tag = EpubService::tag;
    LogUtils::printLog(tag, QStringLiteral("获取章节列表: ") + filePath);
    if (!QFileInfo(filePath).isFile()) {
        LogUtils::printLog(tag, QStringLiteral("文件不存在: ") + filePath, {}, LogLevel::warn);
        co_return EpubOpenedChapters{};
    }
    struct Result {
        EpubOpenedChapters opened;
        std::optional<QString> error;
        QStringList warnings;
    };
    QFuture<Result> work = QtConcurrent::run([filePath, lazy] {
        Result r;
        try {
            std::unique_ptr<EpubArchive> archive;
            // Lazy mode keeps the archive and skips the texts, so `html` is empty for all but the
            // few chapters the reader had to open to find a title.
            const EpubPackage package = EpubPackageReader::read(filePath, !lazy, lazy ? &archive : nullptr);
            QStringList entries;
            // `entries` grows in step with the chapter list, so position i in both means the same
            // chapter; skipping one in either list would pair chapters with the wrong text.
            for (qsizetype i = 0; i < package.chapters.size(); ++i) {
                const EpubPackage::Chapter &c = package.chapters[i];
                r.opened.list.chapters.append({ c.label, c.html, i, c.id });
                entries.append(c.entry);
            }
            r.opened.list.leftOut = package.chaptersLeftOut;
            r.opened.list.contents = package.contents;
            r.warnings = package.warnings;
            // The archive's ownership moves into the text source, which copies of the result then
            // share. In eager mode `texts` stays null.
            if (lazy)
                r.opened.texts = std::make_shared<EpubChapterTexts>(std::move(archive), std::move(entries));
        } catch (const std::exception &e) {
            r.error = QString::fromUtf8(e.what());
        }
        return r;
    });
    Result result = co_await fw::afterWork(std::move(work));
    // Whatever the strict read had gathered is discarded here; the fallback starts again from the
    // path.
    if (result.error) {
        reportStrictFailure(*result.error, QStringLiteral("检测到 URI 编码问题，使用兼容模式获取章节: "),
            QStringLiteral("尝试使用兼容模式获取章节..."));
        if (lazy) {
            EpubOpenedChapters opened = co_await EpubFallbackService::openChapters(filePath);
            co_return opened;
        }
        EpubOpenedChapters opened;
        opened.list = co_await EpubFallbackService::readChapters(filePath);
        co_return opened;
    }
    // One line under a key of its own: the lines around it would throttle it.
    if (!result.warnings.isEmpty())
        LogUtils::printLog(tag, result.warnings.join(QStringLiteral("；")), QStringLiteral("contents"), LogLevel::warn);
    const EpubChapterList &list = result.opened.list;
    // With 3 chapters kept and 2 left out, the message names the first 3 and 2 more unread.
    if (list.leftOut > 0)
        LogUtils::printLog(tag,
            QStringLiteral("章节过多，只读取前 %1 章（另有 %2 章未读取）").arg(list.chapters.size()).arg(list.leftOut),
            {}, LogLevel::warn);
    LogUtils::printLog(tag, QStringLiteral("获取到 %1 个章节").arg(list.chapters.size()));
    co_return result.opened;
}

} // namespace

QCoro::Task<EpubChapterList> EpubService::readChapters(QString filePath)
{
    EpubOpenedChapters opened = co_await chaptersOf(std::move(filePath), false);
    co_return opened.list;
}

// Like readChapters, but the result carries the text source along with the list, so it has to be
// kept for as long as chapter texts are wanted.
QCoro::Task<EpubOpenedChapters> EpubService::openChapters(QString filePath)
{
    EpubOpenedChapters opened = co_await chaptersOf(std::move(filePath), true);
    co_return opened;
}
