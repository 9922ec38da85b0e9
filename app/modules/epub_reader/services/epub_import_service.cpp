/*
 * Takes a picked file through refusal check, staged copy, parse, chapter read and save, with each
 * step running only if the one before it succeeded. The parse works on the staged name, so the
 * record and its cover are switched to the final name just before saving. Each import also keeps
 * its start time in a shared list for as long as it runs. The leftover cleanup takes its cutoff
 * from that list, which spares files of imports that have no record yet. Shelving compares bytes
 * with the stored books first and imports only when none match.
 */
#include "modules/epub_reader/services/epub_import_service.h"

#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/worker.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "utils/log_utils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtConcurrent>

#include <algorithm>

namespace {

/// Start times of the imports running now, one entry each.
QList<QDateTime> &runningImports()
{
    static QList<QDateTime> running;
    return running;
}

/// Holds an import's start time in the list while it runs.
class RunningImport {
public:
    // Two imports may start in the same millisecond; each adds its own entry and removeOne takes
    // out just one, so the other stays counted.
    RunningImport() : m_start(QDateTime::currentDateTime()) { runningImports().append(m_start); }
    ~RunningImport() { runningImports().removeOne(m_start); }
    RunningImport(const RunningImport &) = delete;
    RunningImport &operator=(const RunningImport &) = delete;

private:
    QDateTime m_start;
};

// Depends on the book's path alone, so cleanup can name a cover even when parsing threw and no
// record exists.
QString coverFileOf(const QString &bookFile)
{
    return QDir(fw::AppPaths::documentsDir())
        .filePath(EpubStorageService::coversFolder + QLatin1Char('/') + EpubService::_generateBookId(bookFile)
            + QStringLiteral(".jpg"));
}

/// The parse of the staged copy as the record of the copy's own name: its id, path and cover.
EpubBookModel asTarget(EpubBookModel book, const EpubStorageService::StagedCopy &copy)
{
    book.id = EpubService::_generateBookId(copy.target);
    book.filePath = copy.target;
    if (book.coverPath && QFileInfo(*book.coverPath).isFile()) {
        const QString cover = coverFileOf(copy.target);
        // QFile::rename does not overwrite, so a file already under the final name has to go
        // first. If the rename fails, the record keeps the path where the cover still lies.
        QFile::remove(cover);
        if (QFile::rename(*book.coverPath, cover))
            book.coverPath = cover;
    }
    return book;
}

} // namespace

std::optional<QDateTime> EpubImportService::oldestRunningImport()
{
    const QList<QDateTime> &running = runningImports();
    if (running.isEmpty())
        return std::nullopt;
    return *std::min_element(running.cbegin(), running.cend());
}

QCoro::Task<EpubImportService::Outcome> EpubImportService::importFile(QString sourcePath)
{
    // Declared before any file is created, so the registered time is not later than this import's
    // files; it lives in the coroutine frame across every co_await.
    RunningImport running;
    Outcome out;
    // Checked on the picked file: a book that cannot be imported is never copied.
    const std::optional<QString> refusal = co_await EpubService::importRefusal(sourcePath);
    if (refusal) {
        out.error = *refusal;
        co_return out;
    }
    EpubStorageService storage;
    const std::optional<EpubStorageService::StagedCopy> copy = co_await storage.stageEpubFile(sourcePath);
    if (!copy) {
        out.error = QStringLiteral("文件复制失败");
        co_return out;
    }
    // Holds the exception so that the cleanup below runs the same way for a throw as for an
    // ordinary refusal.
    std::exception_ptr error;
    bool saved = false;
    try {
        EpubService service;
        const std::optional<EpubBookModel> parsed = co_await service.parseEpubFile(copy->staged);
        // Only a book the reader can open is a success.
        bool readable = false;
        qsizetype leftOut = 0;
        if (parsed) {
            const EpubChapterList read = co_await service.readChapters(copy->staged);
            readable = !read.chapters.isEmpty();
            leftOut = read.leftOut;
        }
        if (!readable) {
            out.error = EpubService::unreadableText;
        } else {
            const EpubBookModel book = asTarget(*parsed, *copy);
            saved = co_await storage.saveImportedBook(book, *copy);
            if (saved) {
                out.book = book;
                if (leftOut > 0)
                    out.warning = EpubService::chaptersLeftOutText.arg(book.totalChapters);
            } else {
                out.error = QStringLiteral("保存书籍失败");
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!saved) {
        // A refused import leaves nothing behind: its copy and the covers its parse wrote.
        QFile::remove(copy->staged);
        // The cover sits under the staged name until asTarget renames it, and under the final name
        // if the save then fails, so both are tried.
        QFile::remove(coverFileOf(copy->staged));
        QFile::remove(coverFileOf(copy->target));
    }
    if (error) {
        const QString text = fw::describeException(error);
        LogUtils::printLog(tag, QStringLiteral("导入失败: ") + text, {}, LogLevel::error);
        out.error = QStringLiteral("导入失败: ") + text;
    }
    co_return out;
}

namespace {

/// Whether the two files hold the same bytes (read in pieces, on a worker).
bool sameBytes(const QString &a, const QString &b)
{
    QFile one(a);
    QFile two(b);
    // A missing file reports size 0, so two missing files pass the size test but fail to open and
    // do not count as equal.
    if (one.size() != two.size() || !one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly))
        return false;
    // 1 << 20 is 1,048,576 bytes: a file of 2.5 MiB takes three reads, the last of half a piece.
    constexpr qint64 piece = 1 << 20;
    while (!one.atEnd())
        if (one.read(piece) != two.read(piece))
            return false;
    return true;
}

} // namespace

QCoro::Task<EpubImportService::Outcome> EpubImportService::shelve(QString path)
{
    const qint64 size = QFileInfo(path).size();
    EpubStorageService storage;
    const QList<EpubBookModel> books = co_await storage.getAllBooks();
    QList<EpubBookModel> sameSize;
    // The size on disk is checked besides the recorded one, which drops changed copies before any
    // bytes are read.
    for (const EpubBookModel &b : books)
        if (b.fileSize == size && QFileInfo(b.filePath).size() == size)
            sameSize.append(b);
    for (const EpubBookModel &b : sameSize) {
        QFuture<bool> comparing = QtConcurrent::run(&sameBytes, path, b.filePath);
        if (co_await fw::afterWork(std::move(comparing))) {
            Outcome found;
            found.book = b;
            co_return found;
        }
    }
    Outcome imported = co_await importFile(path);
    co_return imported;
}

QCoro::Task<int> EpubImportService::removeLeftovers()
{
    // Fixed before the scan suspends: with an import running since 10:00, a file from 10:01 is
    // kept. With none running, the cutoff is now.
    const QDateTime before = oldestRunningImport().value_or(QDateTime::currentDateTime());
    const int removed = co_await EpubStorageService::removeOrphanFiles(before);
    co_return removed;
}
