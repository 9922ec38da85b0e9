/*
 * Classifies media files by their ending, chooses where a compressed copy goes, and empties the
 * application directory of all but a few kept names. The compress folders and the clear both start
 * from getAppDirectory, so a clear removes those folders and the next request makes them again.
 * The clear is a synchronous walk over top-level entries; the coroutine runs it on a worker and
 * reduces its count to a bool.
 */
#include "utils/file_utils.h"

#include "framework/app_paths.h"
#include "framework/worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool endsWithAny(const QString &path, std::initializer_list<const char *> endings)
{
    const QString lower = path.toLower();
    for (const char *ending : endings) {
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

QString baseBeforeFirstPoint(const QString &fileName)
{
    const qsizetype point = fileName.indexOf(QLatin1Char('.'));
    return point < 0 ? fileName : fileName.left(point);
}

QString ensuredFolder(const QString &name)
{
    const QString path = QDir(FileUtils::getAppDirectory()).filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace

QString FileUtils::getAppDirectory()
{
    QString dir = fw::AppPaths::supportDir();
    if (dir.isEmpty())
        dir = fw::AppPaths::tempDir();
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

bool FileUtils::isImage(const QString &path)
{
    return endsWithAny(path, {".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp"});
}

bool FileUtils::isVideo(const QString &path)
{
    return endsWithAny(path, {".mp4", ".avi", ".wmv", ".rmvb", ".mpg", ".mpeg", ".mov", ".3gp"});
}

bool FileUtils::isWebp(const QString &path)
{
    return endsWithAny(path, {".webp"});
}

// The ending decides both folder and name: IMG.JPG keeps its name, a.b.webp becomes a.png and
// trip.day1.MOV becomes trip.mp4. WebP is also in the isImage list, so it has to be told apart
// inside that branch.
QString FileUtils::getCompressFilePath(const QString &filePath)
{
    const QString fileName = QFileInfo(filePath).fileName();
    QString name;
    QString folder;
    if (isImage(filePath)) {
        name = isWebp(filePath) ? baseBeforeFirstPoint(fileName) + QStringLiteral(".png") : fileName;
        folder = ensuredFolder(QStringLiteral("compressImgDir"));
    } else if (isVideo(filePath)) {
        name = baseBeforeFirstPoint(fileName) + QStringLiteral(".mp4");
        folder = ensuredFolder(QStringLiteral("compressVideoDir"));
    } else {
        throw UnsupportedFileFormat();
    }
    return QDir(folder).filePath(name);
}

// The -wal file can hold committed changes not yet copied into prefs.sqlite, so the database and
// its journal files have to be kept together.
const QStringList &FileUtils::preservedEntries()
{
    // Besides the store and the session, the speech-evaluation keys the owner puts there: not a cache.
    static const QStringList names{ QStringLiteral("prefs.sqlite"), QStringLiteral("prefs.sqlite-wal"),
        QStringLiteral("prefs.sqlite-shm"), QStringLiteral("session-token"), QStringLiteral("speech-eval-keys.json") };
    return names;
}

int FileUtils::clearDirectoryKeeping(const QString &dir, const QStringList &keep)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (dir.isEmpty() || !QFileInfo(clean).isDir() || clean == QDir::cleanPath(QDir::tempPath()))
        return -1;
    int failures = 0;
    const QFileInfoList entries =
        QDir(clean).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Only top-level names are compared: a file with a kept name inside a removed subfolder
        // goes with that folder.
        if (keep.contains(entry.fileName()))
            continue;
        bool removed = false;
        // A link to a folder is removed as a link; recursing through it could empty a folder
        // outside dir.
        if (entry.isDir() && !entry.isSymLink())
            removed = QDir(entry.absoluteFilePath()).removeRecursively();
        else
            removed = QFile::remove(entry.absoluteFilePath());
        if (!removed)
            ++failures;
    }
    return failures;
}

QCoro::Task<bool> FileUtils::clearExternalCache()
{
    // The future is named: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<int> removing = QtConcurrent::run([dir = getAppDirectory()] {
        return clearDirectoryKeeping(dir, preservedEntries());
    });
    const int failures = co_await fw::afterWork(std::move(removing));
    // A refusal comes back as -1, so it gives false just as one or more failed removals do.
    co_return failures == 0;
}
