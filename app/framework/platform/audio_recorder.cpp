#include "framework/platform/audio_recorder.h"

#include "framework/platform/qt_audio_recorder.h"

#include <QAudioDevice>
#include <QMediaDevices>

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
    return !QMediaDevices::audioInputs().isEmpty();
}

std::unique_ptr<AudioRecorder> AudioRecorder::create(QObject *parent)
{
    if (const auto &factory = recorderFactoryOverride())
        return factory(parent);
    return std::make_unique<QtAudioRecorder>(parent);
}

void AudioRecorder::setFactory(std::function<std::unique_ptr<AudioRecorder>(QObject *parent)> factory)
{
    recorderFactoryOverride() = std::move(factory);
}

} // namespace fw
