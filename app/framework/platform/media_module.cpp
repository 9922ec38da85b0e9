#include "framework/platform/media_module.h"

#include "framework/platform/module_path.h"

#include <QElapsedTimer>

#include <mutex>

namespace fw {

namespace {

struct MediaLoading {
    bool tried = false;
    MediaModule *module = nullptr;
};

std::mutex g_mediaLock;
MediaLoading g_mediaLoading;

MediaModule *loadMedia(const QString &path, QString *error)
{
    auto entry = reinterpret_cast<ZorvikMediaEntry>(openModuleEntry(path, ZORVIK_MEDIA_ENTRY, error));
    if (!entry)
        return nullptr;
    MediaModule *module = entry(MediaModule::version);
    if (!module)
        *error = QStringLiteral("模块版本不符 (需要 %1): %2").arg(MediaModule::version).arg(path);
    return module;
}

} // namespace

MediaModule *MediaModule::instance()
{
    std::lock_guard<std::mutex> guard(g_mediaLock);
    if (g_mediaLoading.tried)
        return g_mediaLoading.module;
    g_mediaLoading.tried = true;
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = modulePath();
    QString error;
    g_mediaLoading.module = loadMedia(path, &error);
    if (g_mediaLoading.module) {
        moduleLog(QStringLiteral("MediaModule"),
            QStringLiteral("媒体模块已加载: %1 (%2 ms)").arg(path).arg(elapsed.elapsed()), LogSeverity::info);
    } else {
        moduleLog(QStringLiteral("MediaModule"),
            QStringLiteral("媒体模块不可用，使用静音播放器，不录音，不合成语音: ") + error, LogSeverity::warn);
    }
    return g_mediaLoading.module;
}

MediaModule *MediaModule::loaded()
{
    std::lock_guard<std::mutex> guard(g_mediaLock);
    return g_mediaLoading.module;
}

QString MediaModule::modulePath()
{
    return fw::modulePathBeside(
        reinterpret_cast<const void *>(&MediaModule::instance), "ZORVIK_MEDIA_MODULE", QStringLiteral("media.so"));
}

void MediaModule::resetForTests()
{
    std::lock_guard<std::mutex> guard(g_mediaLock);
    g_mediaLoading = MediaLoading{};
}

} // namespace fw
