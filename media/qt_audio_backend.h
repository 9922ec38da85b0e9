#pragma once

#include "framework/platform/audio_backend.h"

#include <memory>

class QAudioOutput;
class QIODevice;
class QMediaPlayer;

namespace fw {

/// AudioBackend on QMediaPlayer with a QAudioOutput. Only built when the system has an audio
/// output: creating a QAudioOutput without one crashes Qt 6.4.
class QtAudioBackend : public AudioBackend {
    Q_OBJECT
public:
    explicit QtAudioBackend(QObject *parent = nullptr);
    ~QtAudioBackend() override;

    QString name() const override { return QStringLiteral("qt"); }
    void play(const QUrl &source) override;
    void playBytes(const QByteArray &data, const QString &mimeType) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void setVolume(double volume) override;
    double volume() const override;
    void setPlaybackRate(double rate) override;
    double playbackRate() const override;
    qint64 positionMs() const override;
    qint64 durationMs() const override;
    PlayerState state() const override;

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    /// The device playing now (a buffer of bytes or a local file), released with the next source.
    QIODevice *m_buffer = nullptr;
};

} // namespace fw
