/*
 * Chooses which player create returns: an installed factory wins, then the media module's player
 * if an output was found, then the silent one. The factory sits in a function-local static, so it
 * can be set at any time, even before main.
 */
#include "framework/platform/audio_backend.h"

#include "framework/log_sink.h"
#include "framework/platform/media_module.h"
#include "framework/platform/silent_audio_backend.h"

namespace fw {

namespace {
std::function<std::unique_ptr<AudioBackend>(QObject *)> &factoryOverride()
{
    static std::function<std::unique_ptr<AudioBackend>(QObject *)> factory;
    return factory;
}
} // namespace

bool AudioBackend::hasAudioOutput()
{
    // The lambda runs on the first call only, so the choice is logged once and a device plugged in
    // later does not change the answer.
    static const bool has = [] {
        MediaModule *module = MediaModule::instance();
        // Without the module its own line has said that the player is silent.
        if (!module)
            return false;
        const QStringList outputs = module->audioOutputs();
        if (outputs.isEmpty()) {
            fw::taggedLog(QStringLiteral("AudioBackend"), QStringLiteral("没有音频输出设备，使用静音播放器"));
            return false;
        }
        fw::taggedLog(QStringLiteral("AudioBackend"),
            QStringLiteral("音频输出设备: %1 (共 %2 个)，使用 Qt Multimedia").arg(outputs.first()).arg(outputs.size()));
        return true;
    }();
    return has;
}

std::unique_ptr<AudioBackend> AudioBackend::create(QObject *parent)
{
    if (const auto &factory = factoryOverride())
        return factory(parent);
    MediaModule *module = MediaModule::instance();
    if (module && hasAudioOutput())
        return module->createAudioBackend(parent);
    // Reached without a media module as well as without an output device.
    return std::make_unique<SilentAudioBackend>(parent);
}

void AudioBackend::setFactory(std::function<std::unique_ptr<AudioBackend>(QObject *parent)> factory)
{
    factoryOverride() = std::move(factory);
}

} // namespace fw
