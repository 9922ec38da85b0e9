#include "framework/platform/media_module.h"

#include "framework/log_sink.h"
#include "framework/platform/module_path.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>
#include <mutex>

namespace fw {

namespace {

struct Loading {
    bool tried = false;
    MediaModule *module = nullptr;
};

std::mutex g_lock;
Loading g_loading;

// Speech loads the module from a worker thread: the line is written on the UI thread.
void logFromAnyThread(const QString &message, LogSeverity level)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        taggedLog(QStringLiteral("MediaModule"), message, {}, level);
        return;
    }
    QMetaObject::invokeMethod(
        app, [message, level] { taggedLog(QStringLiteral("MediaModule"), message, {}, level); }, Qt::QueuedConnection);
}

// Never unloaded: players and voices of the module live until exit.
MediaModule *load(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到模块 ") + path;
        return nullptr;
    }
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        *error = QStringLiteral("模块加载失败: ") + QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<ZorvikMediaEntry>(::dlsym(handle, ZORVIK_MEDIA_ENTRY));
    if (!entry) {
        *error = QStringLiteral("模块不提供 " ZORVIK_MEDIA_ENTRY ": ") + path;
        return nullptr;
    }
    MediaModule *module = entry(MediaModule::version);
    if (!module)
        *error = QStringLiteral("模块版本不符 (需要 %1): %2").arg(MediaModule::version).arg(path);
    return module;
}

} // namespace

MediaModule *MediaModule::instance()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_loading.tried)
        return g_loading.module;
    g_loading.tried = true;
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = modulePath();
    QString error;
    g_loading.module = load(path, &error);
    if (g_loading.module) {
        logFromAnyThread(
            QStringLiteral("媒体模块已加载: %1 (%2 ms)").arg(path).arg(elapsed.elapsed()), LogSeverity::info);
    } else {
        logFromAnyThread(
            QStringLiteral("媒体模块不可用，使用静音播放器，不录音，不合成语音: ") + error, LogSeverity::warn);
    }
    return g_loading.module;
}

MediaModule *MediaModule::loaded()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_loading.module;
}

QString MediaModule::modulePath()
{
    return fw::modulePathBeside(
        reinterpret_cast<const void *>(&MediaModule::instance), "ZORVIK_MEDIA_MODULE", QStringLiteral("media.so"));
}

void MediaModule::resetForTests()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_loading = Loading{};
}

} // namespace fw
