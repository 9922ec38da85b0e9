#include "framework/platform/module_path.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

namespace fw {

QString modulePathBeside(const void *anchor, const char *overrideVariable, const QString &fileName)
{
    const QString overridden = qEnvironmentVariable(overrideVariable);
    if (!overridden.isEmpty())
        return overridden;
    Dl_info info{};
    if (::dladdr(anchor, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') + fileName;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + fileName;
}

} // namespace fw
