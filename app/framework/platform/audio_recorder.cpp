#include "framework/platform/audio_recorder.h"

#include "framework/platform/media_module.h"
#include "framework/platform/unavailable_media.h"

namespace fw {

namespace {
std::function<std::unique_ptr<AudioRecorder>(QObject *)> &recorderFactoryOverride()
{
    static std::function<std::unique_ptr<AudioRecorder>(QObject *)> factory;
    return factory;
}
} // namespace

bool AudioRecorder::hasAudioInput()
{
    // Asked anew on each call, unlike AudioBackend::hasAudioOutput, so the answer can change while
    // the process runs.
    MediaModule *module = MediaModule::instance();
    return module && module->hasAudioInput();
}

std::unique_ptr<AudioRecorder> AudioRecorder::create(QObject *parent)
{
    if (const auto &factory = recorderFactoryOverride())
        return factory(parent);
    if (MediaModule *module = MediaModule::instance())
        return module->createAudioRecorder(parent);
    return std::make_unique<UnavailableAudioRecorder>(parent);
}

void AudioRecorder::setFactory(std::function<std::unique_ptr<AudioRecorder>(QObject *parent)> factory)
{
    recorderFactoryOverride() = std::move(factory);
}

} // namespace fw
