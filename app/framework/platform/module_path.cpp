/*
 * Finds a shared module, opens it and logs about it from whichever thread asked. Path lookup does
 * not check that the file exists; openModuleEntry does, before mapping it.
 */
#include "framework/platform/module_path.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>

namespace fw {

QString modulePathBeside(const void *anchor, const char *overrideVariable, const QString &fileName)
{
    const QString overridden = qEnvironmentVariable(overrideVariable);
    if (!overridden.isEmpty())
        return overridden;
    Dl_info info{};
    // dladdr reports which loaded library contains the anchor's address, so the anchor must be a
    // symbol of that library.
    if (::dladdr(anchor, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') + fileName;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + fileName;
}

void *openModuleEntry(const QString &path, const char *entry, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到模块 ") + path;
        return nullptr;
    }
    // Never unloaded: objects of the module live until exit.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        *error = QStringLiteral("模块加载失败: ") + QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *symbol = ::dlsym(handle, entry);
    // `*error` is written only on failure and must not be null; the library stays mapped even when
    // the entry is absent.
    if (!symbol)
        *error = QStringLiteral("模块不提供 %1: %2").arg(QString::fromLatin1(entry), path);
    return symbol;
}

void moduleLog(const QString &tag, const QString &message, LogSeverity level)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no thread to post to, so the line is written
    // directly. Otherwise the lambda copies its strings, as it runs after the caller has returned.
    if (!app || QThread::currentThread() == app->thread()) {
        taggedLog(tag, message, {}, level);
        return;
    }
    QMetaObject::invokeMethod(
        app, [tag, message, level] { taggedLog(tag, message, {}, level); }, Qt::QueuedConnection);
}

} // namespace fw
