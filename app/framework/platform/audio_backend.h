#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace fw {

/// The platform's audio player: one source at a time, local files, URLs or encoded bytes.
///
/// Reports arrive as signals: `stateChanged` for playing/paused/stopped, `completed` when the
/// source played to its end (a `stateChanged(stopped)` follows), `errorOccurred` when the source
/// cannot be decoded or played. `play` throws std::runtime_error when the start is refused at once
/// (a missing local file, an empty buffer).
///
/// `create` picks the implementation once per process and logs it: Qt Multimedia (from the media
/// module, which it loads) when the system has an audio output, otherwise a silent player that
/// still reports durations and completes on time through fw::Clock (a Qt audio output without a
/// device crashes Qt 6.4).
class AudioBackend : public QObject {
    Q_OBJECT
public:
    enum class PlayerState { stopped, playing, paused };
    Q_ENUM(PlayerState)

    explicit AudioBackend(QObject *parent = nullptr) : QObject(parent) {}
    ~AudioBackend() override = default;

    /// "qt", "silent" or "fake".
    virtual QString name() const = 0;

    /// Replaces the current source and starts it.
    virtual void play(const QUrl &source) = 0;
    /// Plays encoded audio held in memory; `mimeType` is a hint ("audio/mpeg").
    virtual void playBytes(const QByteArray &data, const QString &mimeType) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

    /// 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    /// 1.0 is normal speed.
    virtual void setPlaybackRate(double rate) = 0;
    virtual double playbackRate() const = 0;

    virtual qint64 positionMs() const = 0;
    /// 0 while unknown.
    virtual qint64 durationMs() const = 0;
    virtual PlayerState state() const = 0;

    /// A new backend of the kind chosen for this process (or of the installed factory).
    static std::unique_ptr<AudioBackend> create(QObject *parent = nullptr);
    /// Replaces what `create` builds (tests, benchmarks); an empty factory restores the choice.
    static void setFactory(std::function<std::unique_ptr<AudioBackend>(QObject *parent)> factory);
    /// Whether the system has an audio output; asked once, then remembered.
    static bool hasAudioOutput();

Q_SIGNALS:
    void stateChanged(fw::AudioBackend::PlayerState state);
    void durationChanged(qint64 ms);
    void positionChanged(qint64 ms);
    void completed();
    void errorOccurred(const QString &message);
};

} // namespace fw
