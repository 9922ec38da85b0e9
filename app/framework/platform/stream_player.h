#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

namespace fw {

/// A player of network audio streams (live radio, HLS playlists, long files), one address at a
/// time. Beside AudioBackend because streams need what short clips do not: a start that can
/// fail late, buffering states, and failures told apart by kind.
///
/// Two sets of reports, for the two ways the radio watches a player: `stateChanged` (stopped,
/// playing, paused, completed, disposed) with `completed` at the end of the stream and `log`
/// lines; and `playerStateChanged` with a playing flag and a processing state.
class StreamPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { stopped, playing, paused, completed, disposed };
    Q_ENUM(State)
    enum class Processing { idle, loading, buffering, ready, completed };
    Q_ENUM(Processing)
    /// Why a start or a stream failed.
    enum class ErrorKind { missingBackend, noAudioDevice, certificate, format, connection, other };
    Q_ENUM(ErrorKind)
    /// The general player, or the more tolerant second one (AAC+, plain HTTP).
    enum class Role { primary, fallback };

    explicit StreamPlayer(QObject *parent = nullptr) : QObject(parent) { }
    ~StreamPlayer() override = default;

    /// "qt", "none" (without the media module), "fake".
    virtual QString name() const = 0;

    /// Sets `url` and starts it; completes once the stream is opened and playback has begun or is
    /// buffering. Throws StreamPlayerError when it cannot play (no audio device: at once).
    virtual QCoro::Task<> start(QUrl url) = 0;
    /// Starts again after a pause, or a ready stream that does not play.
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0;

    virtual State state() const = 0;
    virtual bool playing() const = 0;
    virtual Processing processing() const = 0;

    /// A new player of the kind chosen for this process (or of the installed factory).
    static std::unique_ptr<StreamPlayer> create(Role role, QObject *parent = nullptr);
    /// Replaces what `create` builds (tests); an empty factory restores the Qt player.
    static void setFactory(std::function<std::unique_ptr<StreamPlayer>(Role role, QObject *parent)> factory);
    static QString errorKindName(ErrorKind kind);
    /// Whether a player may be given `url`: http or https with a host. Anything else (files,
    /// devices, other protocols, scripts) never reaches a player.
    static bool acceptsAddress(const QUrl &url);

Q_SIGNALS:
    void stateChanged(fw::StreamPlayer::State state);
    void playerStateChanged(bool playing, fw::StreamPlayer::Processing processing);
    void positionChanged(qint64 ms);
    void completed();
    /// A line of the player's own log; a failure of the stream reads "media_error: …".
    void log(const QString &message);
};

/// A failed start, with its kind.
class StreamPlayerError : public std::runtime_error {
public:
    StreamPlayerError(StreamPlayer::ErrorKind kind, const QString &message)
        : std::runtime_error((StreamPlayer::errorKindName(kind) + QStringLiteral(": ") + message).toStdString()),
          kind(kind)
    {
    }
    StreamPlayer::ErrorKind kind;
};

} // namespace fw
