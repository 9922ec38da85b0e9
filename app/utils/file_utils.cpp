#include "utils/file_utils.h"

#include "framework/app_paths.h"

#include <QDir>

QString FileUtils::getAppDirectory()
{
    QString dir = fw::AppPaths::supportDir();
    if (dir.isEmpty())
        dir = fw::AppPaths::tempDir();
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
