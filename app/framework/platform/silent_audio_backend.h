#pragma once

#include "framework/platform/audio_backend.h"

namespace fw {

/// AudioBackend for a machine without an audio output: nothing is heard, but a source reports
/// its duration and completes when it would have ended, measured on fw::Clock.
///
/// Durations: WAV from its header; MP3 from the first frame's bitrate over the file size (exact
/// for constant bitrate); other formats are estimated at 64 kbit/s. QMediaPlayer is not used here
/// because its GStreamer pipeline still builds an audio sink when no device exists.
class SilentAudioBackend : public AudioBackend {
    Q_OBJECT
public:
    explicit SilentAudioBackend(QObject *parent = nullptr);
    ~SilentAudioBackend() override;

    QString name() const override { return QStringLiteral("silent"); }
    void play(const QUrl &source) override;
    void playBytes(const QByteArray &data, const QString &mimeType) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    void setPlaybackRate(double rate) override;
    double playbackRate() const override { return m_rate; }
    qint64 positionMs() const override;
    qint64 durationMs() const override { return m_durationMs; }
    PlayerState state() const override { return m_state; }

    /// The playing time of encoded audio whose first bytes are `head` and whole size is
    /// `totalSize`; 0 when it cannot be told (not audio, no data).
    static qint64 estimateDurationMs(const QByteArray &head, qint64 totalSize);

private:
    void start(qint64 durationMs);
    void scheduleEnd();
    void setState(PlayerState state);

    PlayerState m_state = PlayerState::stopped;
    double m_volume = 1.0;
    double m_rate = 1.0;
    qint64 m_durationMs = 0;
    /// Media position at `m_resumedAtMs` (clock time when playing last began).
    qint64 m_positionAtResumeMs = 0;
    qint64 m_resumedAtMs = 0;
    /// Moves on with every start, pause and stop so a pending end timer knows it is stale.
    quint64 m_epoch = 0;
};

} // namespace fw
