#pragma once

#include "framework/platform/audio_recorder.h"
#include "framework/platform/stream_player.h"

namespace fw {

/// The recorder while the media module is missing: no input, and a start is refused as on a
/// machine without a microphone.
class UnavailableAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    using AudioRecorder::AudioRecorder;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    void dispose() override { }
    bool isRecording() const override { return false; }
};

/// The stream player while the media module is missing: every start fails as `missingBackend`,
/// which the radio reports as a missing player.
class UnavailableStreamPlayer : public StreamPlayer {
    Q_OBJECT
public:
    using StreamPlayer::StreamPlayer;

    QString name() const override { return QStringLiteral("none"); }
    QCoro::Task<> start(QUrl url) override;
    void resume() override { }
    void pause() override { }
    void stop() override { }
    void setVolume(double) override { }
    State state() const override { return State::stopped; }
    bool playing() const override { return false; }
    Processing processing() const override { return Processing::idle; }
};

} // namespace fw
