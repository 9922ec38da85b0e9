#include "modules/epub_reader/services/epub_storage_service.h"

#include "base/outside_json.h"
#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "modules/epub_reader/services/epub_key_chain.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace {

void logError(const QString &what, const QString &error)
{
    LogUtils::printLog(EpubStorageService::tag, what + error, {}, LogLevel::error);
    LogUtils::printErrorStack(EpubStorageService::tag + QStringLiteral(": ") + what + error, {});
}

// Rethrowing is how the message is reached, since an exception_ptr gives no direct access to what
// it holds. `error` must not be null: std::rethrow_exception has no defined behaviour then, so
// callers pass only a pointer set in a catch block.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

EpubStorageService::StoredBooks EpubStorageService::readStored(bool log)
{
    // An empty failure text silences the warning for each unreadable element; the elements are
    // still kept in `unreadable`.
    StoredBooks stored = StoredBooks::read(booksKey, tag, log ? QStringLiteral("解析书籍数据失败: ") : QString());
    // Stable, so books with equal times keep their stored order. A later write saves the list in
    // this sorted order, which means an appended book moves to its place by time at the next read.
    std::stable_sort(stored.records.begin(), stored.records.end(),
        [](const EpubBookModel &a, const EpubBookModel &b) { return a.lastReadTime > b.lastReadTime; });
    return stored;
}

QCoro::Task<QList<EpubBookModel>> EpubStorageService::getAllBooks()
{
    try {
        QList<EpubBookModel> books = readStored(true).records;
        LogUtils::printLog(tag, QStringLiteral("加载了 %1 本书籍").arg(books.size()));
        co_return books;
    } catch (const std::exception &e) {
        logError(QStringLiteral("加载书籍列表失败: "), QString::fromUtf8(e.what()));
    }
    co_return QList<EpubBookModel>{};
}

QCoro::Task<bool> EpubStorageService::_changeBooks(QString what, std::function<bool(QList<EpubBookModel> &)> change)
{
    // The turn stays in scope across the co_await of the write, so the list read below is still
    // the current one when it is written back.
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(booksKey);
    std::exception_ptr error;
    try {
        // A list that cannot be read is not written over.
        StoredBooks stored = readStored(true);
        LogUtils::printLog(tag, QStringLiteral("加载了 %1 本书籍").arg(stored.records.size()));
        // Leaving here skips the write altogether, so the stored list stays exactly as it was.
        if (!change(stored.records))
            co_return false;
        // Writes the whole list, including the unreadable texts that `change` never gets to see.
        const bool ok = co_await stored.write(booksKey);
        if (!ok)
            LogUtils::printLog(tag, QStringLiteral("保存书籍列表失败: 存储写入失败"), {}, LogLevel::error);
        co_return ok;
    } catch (...) {
        error = std::current_exception();
    }
    logError(what + QStringLiteral("失败: 书籍列表无法读取，未写入: "), errorText(error));
    co_return false;
}

QCoro::Task<bool> EpubStorageService::saveBook(EpubBookModel book)
{
    // The book is captured by value because the lambda runs inside the coroutine, possibly after
    // saveBook has returned and its parameter is gone.
    return _changeBooks(QStringLiteral("保存书籍"), [book](QList<EpubBookModel> &books) {
        const auto it
            = std::find_if(books.begin(), books.end(), [&](const EpubBookModel &b) { return b.id == book.id; });
        if (it != books.end())
            *it = book;
        else
            books.append(book);
        return true;
    });
}

QCoro::Task<std::optional<EpubBookModel>> EpubStorageService::getBookById(QString id)
{
    // A list that could not be read arrives here as an empty one, so that failure also ends in
    // none, the same result as an unknown id.
    const QList<EpubBookModel> books = co_await getAllBooks();
    for (const EpubBookModel &b : books) {
        if (b.id == id) {
            LogUtils::printLog(tag,
                QStringLiteral("获取书籍信息：%1，章节：%2，位置：%3")
                    .arg(b.title)
                    .arg(b.currentChapterIndex)
                    .arg(b.currentPosition));
            co_return b;
        }
    }
    LogUtils::printLog(tag, QStringLiteral("获取书籍信息失败: 书籍不存在"), {}, LogLevel::warn);
    co_return std::nullopt;
}

QCoro::Task<bool> EpubStorageService::updateReadingProgress(QString bookId, qint64 chapterIndex, qint64 position)
{
    return _changeBooks(QStringLiteral("更新阅读进度"), [=](QList<EpubBookModel> &books) {
        const auto it
            = std::find_if(books.begin(), books.end(), [&](const EpubBookModel &b) { return b.id == bookId; });
        // An unknown id writes nothing, so saving progress for a book deleted meanwhile does not
        // bring it back.
        if (it == books.end())
            return false;
        EpubBookModel::Changes changes;
        changes.currentChapterIndex = chapterIndex;
        changes.currentPosition = position;
        // Also moves the book to the front of the shelf, as readStored sorts by this time.
        changes.lastReadTime = fw::Clock::instance().now();
        *it = it->copyWith(changes);
        return true;
    });
}

QCoro::Task<bool> EpubStorageService::deleteBook(QString id)
{
    return _changeBooks(QStringLiteral("删除书籍"), [id](QList<EpubBookModel> &books) {
        // No match is not an error: the list is written back as it was, and the result tells only
        // whether that write succeeded.
        books.removeIf([&](const EpubBookModel &b) { return b.id == id; });
        return true;
    });
}

QString EpubStorageService::stagingPathOf(const QString &target)
{
    const QFileInfo info(target);
    // For "epub_books/a.epub" this gives "epub_books/.importing-a.epub". Staying in the same
    // folder keeps the later rename within one directory.
    return info.dir().filePath(QStringLiteral(".importing-") + info.fileName());
}

// Throws when the folder cannot be created, the shelf cannot be read or no name is free, so
// callers run it inside their try block. The name is only found, not reserved: the caller has to
// create the file before giving up its turn.
QString EpubStorageService::freeTarget(const QString &name)
{
    const QString folder = QDir(fw::AppPaths::documentsDir()).filePath(booksFolder);
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw std::runtime_error("无法创建书籍目录");
    QHash<QString, QString> pathOfId;
    for (const EpubBookModel &b : readStored(false).records)
        pathOfId.insert(b.id, b.filePath);
    // Taken: a file of that name, an import's copy on its way to it, or another book's id.
    const auto isFree = [&](const QString &path) {
        if (QFileInfo::exists(path) || QFileInfo::exists(stagingPathOf(path)))
            return false;
        // A book's id is the hash of its path, so a path whose hash belongs to a different record
        // would make the new book replace that one. A record with this very path is no obstacle:
        // its file is gone, and importing again may reuse the id.
        const auto other = pathOfId.constFind(epubPathHashText(path));
        return other == pathOfId.constEnd() || *other == path;
    };
    QString target = dir.filePath(name);
    if (!isFree(target)) {
        // Only the last dot counts, and not one at the start: "a.b.epub" splits into "a.b" and
        // ".epub", while ".epub" is all stem with no extension.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        const QString ms = QString::number(fw::Clock::instance().nowMs());
        target = dir.filePath(stem + QLatin1Char('_') + ms + ext);
        // With ms at 1700000000000, "a.epub" is tried as "a_1700000000000.epub", then
        // "a_1700000000000_2.epub" and so on up to "_9999".
        for (int n = 2; !isFree(target) && n < 10000; ++n)
            target = dir.filePath(stem + QLatin1Char('_') + ms + QLatin1Char('_') + QString::number(n) + ext);
        if (!isFree(target))
            throw std::runtime_error("没有可用的文件名");
    }
    return target;
}

namespace {

/// Copies `source` to `target` and dates the copy now (what the leftover sweep goes by).
bool copyDatedNow(const QString &source, const QString &target)
{
    // QFile::copy does not overwrite: an existing target makes it return false.
    if (!QFile::copy(source, target))
        return false;
    // A copy can carry over the source's old modification time on some platforms, and the sweep
    // would then take a fresh import for a leftover.
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return true;
}

} // namespace

QCoro::Task<std::optional<QString>> EpubStorageService::copyEpubFile(QString sourcePath)
{
    if (!QFileInfo(sourcePath).isFile()) {
        LogUtils::printLog(tag, QStringLiteral("源文件不存在: ") + sourcePath, {}, LogLevel::warn);
        co_return std::nullopt;
    }
    // The copy and the id check happen under the shelf's key, so two imports of one name never
    // pick the same target.
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(booksKey);
    std::exception_ptr error;
    try {
        const QString target = freeTarget(QFileInfo(sourcePath).fileName());
        QFuture<bool> copying = QtConcurrent::run(&copyDatedNow, sourcePath, target);
        const bool copied = co_await fw::afterWork(std::move(copying));
        if (!copied)
            throw std::runtime_error(("复制失败: " + target).toStdString());
        LogUtils::printLog(tag, QStringLiteral("文件复制成功: ") + target);
        co_return target;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("复制文件失败: "), errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<EpubStorageService::StagedCopy>> EpubStorageService::stageEpubFile(QString sourcePath)
{
    if (!QFileInfo(sourcePath).isFile()) {
        LogUtils::printLog(tag, QStringLiteral("源文件不存在: ") + sourcePath, {}, LogLevel::warn);
        co_return std::nullopt;
    }
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(booksKey);
    std::exception_ptr error;
    try {
        StagedCopy copy;
        copy.target = freeTarget(QFileInfo(sourcePath).fileName());
        copy.staged = stagingPathOf(copy.target);
        QFuture<bool> copying = QtConcurrent::run(&copyDatedNow, sourcePath, copy.staged);
        const bool copied = co_await fw::afterWork(std::move(copying));
        if (!copied) {
            QFile::remove(copy.staged);
            throw std::runtime_error(("复制失败: " + copy.staged).toStdString());
        }
        LogUtils::printLog(tag, QStringLiteral("文件复制成功: ") + copy.staged);
        co_return copy;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("复制文件失败: "), errorText(error));
    co_return std::nullopt;
}

// Takes the turn itself instead of going through _changeBooks, so that the rename and the record's
// write share a single turn.
QCoro::Task<bool> EpubStorageService::saveImportedBook(EpubBookModel book, StagedCopy copy)
{
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(booksKey);
    std::exception_ptr error;
    bool saved = false;
    try {
        // The rename comes before the record is written: a crash in between leaves a file without
        // a record, which the sweep can collect, and not a record without its file. The target is
        // checked again because the key was free since staging.
        if (QFileInfo::exists(copy.target) || !QFile::rename(copy.staged, copy.target))
            throw std::runtime_error(("无法命名书籍文件: " + copy.target).toStdString());
        StoredBooks stored = readStored(true);
        const auto it = std::find_if(
            stored.records.begin(), stored.records.end(), [&](const EpubBookModel &b) { return b.id == book.id; });
        if (it != stored.records.end())
            *it = book;
        else
            stored.records.append(book);
        saved = co_await stored.write(booksKey);
        if (!saved)
            LogUtils::printLog(tag, QStringLiteral("保存书籍列表失败: 存储写入失败"), {}, LogLevel::error);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logError(QStringLiteral("保存书籍失败: "), errorText(error));
    if (!saved) {
        // Named by no record: it would only wait for the leftover sweep.
        QFile::remove(copy.target);
        QFile::remove(copy.staged);
    }
    co_return saved;
}

namespace {

/// Files of the two folders, older than `before`, whose names none of `named` has.
QStringList unnamedFiles(const QStringList &folders, const QSet<QString> &named, const QDateTime &before)
{
    QStringList out;
    for (const QString &folder : folders) {
        // Hidden is needed because temporary names start with a dot, which hides them on Unix-like
        // systems. A folder that does not exist gives an empty list.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &file : files)
            if (!named.contains(file.fileName()) && file.lastModified() < before)
                out.append(file.absoluteFilePath());
    }
    return out;
}

} // namespace

QCoro::Task<int> EpubStorageService::removeOrphanFiles(QDateTime before)
{
    // Under the shelf's key: no copy takes its name or record meanwhile.
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(booksKey);
    std::exception_ptr error;
    try {
        // By file name: the folders hold one file of each name, and a shelf whose data folder was
        // moved still names its files.
        QSet<QString> named;
        const StoredBooks stored = readStored(false);
        for (const EpubBookModel &b : stored.records) {
            named.insert(QFileInfo(b.filePath).fileName());
            if (b.coverPath)
                named.insert(QFileInfo(*b.coverPath).fileName());
        }
        // A record this version cannot read may still name its files (a later version's).
        for (const QString &text : stored.unreadable) {
            std::string why;
            const Json record = parseStoredJson(text, StoredBooks::maxElementChars, why);
            if (!record.is_object())
                throw std::runtime_error("书籍列表中有无法读取的记录，不清理");
            for (const char *key : { "filePath", "coverPath" })
                if (record.contains(key) && record[key].is_string())
                    named.insert(QFileInfo(QString::fromStdString(record[key].get<std::string>())).fileName());
        }
        const QDir documents(fw::AppPaths::documentsDir());
        const QStringList folders{ documents.filePath(booksFolder), documents.filePath(coversFolder) };
        QFuture<int> removing = QtConcurrent::run([folders, named, before] {
            int removed = 0;
            for (const QString &path : unnamedFiles(folders, named, before))
                removed += QFile::remove(path) ? 1 : 0;
            return removed;
        });
        const int removed = co_await fw::afterWork(std::move(removing));
        if (removed > 0)
            LogUtils::printLog(tag, QStringLiteral("已清理导入残留文件 %1 个").arg(removed));
        co_return removed;
    } catch (...) {
        error = std::current_exception();
    }
    // An unreadable shelf names nothing for sure: nothing is removed.
    logError(QStringLiteral("清理导入残留文件失败: "), errorText(error));
    co_return 0;
}
