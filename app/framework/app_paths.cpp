#include "framework/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace fw {

QString AppPaths::root()
{
    const QString home = qEnvironmentVariable("ZORVIK_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::ensured(const QString &sub)
{
    const QString root = AppPaths::root();
    if (root.isEmpty())
        return {};
    const QString path = QDir(root).filePath(sub);
    if (!QDir().mkpath(path))
        return {};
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
