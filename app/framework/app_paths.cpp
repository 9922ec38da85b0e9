#include "framework/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

// The folders are always absolute paths inside the root, even when one cannot be made (a regular
// file in the way): files are never read or written outside the root, a store there fails to open
// and runs from memory, and stderr says so once per folder.

namespace fw {

namespace {

// Said once per folder: every store that falls back to memory would otherwise repeat it.
void reportUnusable(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    std::fprintf(stderr, "[AppPaths] data folder %s cannot be created: stores under it run from memory\n",
        QFile::encodeName(path).constData());
    std::fflush(stderr);
}

} // namespace

QString AppPaths::root()
{
    const QString home = qEnvironmentVariable("ZORVIK_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!standard.isEmpty())
        return QDir::cleanPath(standard);
    // Never an empty root: callers append file names to it.
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/zorvik"));
}

QString AppPaths::ensured(const QString &sub)
{
    const QString path = QDir(root()).filePath(sub);
    // The folder is named even when it cannot be made, so a caller's file name never lands outside
    // the data root; opening a file there then fails and the store works from memory.
    if (!QDir().mkpath(path))
        reportUnusable(path);
    return path;
}

QString AppPaths::supportDir()
{
    return ensured(QStringLiteral("support"));
}

QString AppPaths::documentsDir()
{
    return ensured(QStringLiteral("documents"));
}

QString AppPaths::tempDir()
{
    return ensured(QStringLiteral("temp"));
}

} // namespace fw
