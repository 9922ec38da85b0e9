#include "qt_stream_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace fw {

namespace {

StreamPlayer::ErrorKind kindOf(QMediaPlayer::Error error)
{
    switch (error) {
    case QMediaPlayer::FormatError:
        return StreamPlayer::ErrorKind::format;
    case QMediaPlayer::NetworkError:
    case QMediaPlayer::ResourceError:
        return StreamPlayer::ErrorKind::connection;
    default:
        return StreamPlayer::ErrorKind::other;
    }
}

} // namespace

QtStreamPlayer::QtStreamPlayer(Role role, QObject *parent) : StreamPlayer(parent), m_role(role)
{
}

QtStreamPlayer::~QtStreamPlayer()
{
    if (m_player)
        m_player->stop();
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("player released")));
}

void QtStreamPlayer::ensurePlayer()
{
    if (m_player)
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        throw StreamPlayerError(ErrorKind::noAudioDevice, QStringLiteral("no audio device"));
    m_player = new QMediaPlayer(this);
    if (!m_player->isAvailable()) {
        delete m_player;
        m_player = nullptr;
        throw StreamPlayerError(ErrorKind::missingBackend, QStringLiteral("no media backend"));
    }
    m_output = new QAudioOutput(this);
    m_output->setVolume(float(m_volume));
    m_player->setAudioOutput(m_output);

    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState:
            setState(State::playing);
            settleStart(std::nullopt);
            break;
        case QMediaPlayer::PausedState:
            setState(State::paused);
            break;
        case QMediaPlayer::StoppedState:
            if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
                reportEnd();
                setState(State::completed);
            } else {
                setState(State::stopped);
            }
            break;
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::InvalidMedia:
            setProcessing(Processing::idle);
            break;
        case QMediaPlayer::LoadingMedia:
            setProcessing(Processing::loading);
            break;
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::BufferingMedia:
            setProcessing(Processing::buffering);
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            setProcessing(Processing::ready);
            break;
        case QMediaPlayer::EndOfMedia:
            // The end is reported before the state it leaves, so a listener still sees the
            // stream as playing when it hears of the end (a drop, not a stop).
            reportEnd();
            setProcessing(Processing::completed);
            setState(State::completed);
            break;
        }
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { Q_EMIT positionChanged(ms); });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        const ErrorKind kind = kindOf(error);
        Q_EMIT log(QStringLiteral("media_error: ") + errorKindName(kind) + QStringLiteral(": ") + text);
        setState(State::stopped);
        setProcessing(Processing::idle);
        settleStart(StreamPlayerError(kind, text));
    });
}

QCoro::Task<> QtStreamPlayer::start(QUrl url)
{
    if (!acceptsAddress(url))
        throw StreamPlayerError(ErrorKind::format, QStringLiteral("not a stream address: ") + url.scheme());
    ensurePlayer();
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("replaced by another start")));
    Completion<std::optional<StreamPlayerError>> starting;
    m_starting = starting;
    m_endReported = false;
    m_player->setSource(url);
    m_player->play();
    const std::optional<StreamPlayerError> error = co_await starting.awaiter();
    if (error)
        throw *error;
}

void QtStreamPlayer::settleStart(std::optional<StreamPlayerError> error)
{
    if (!m_starting)
        return;
    Completion<std::optional<StreamPlayerError>> starting = *m_starting;
    m_starting.reset();
    starting.complete(std::move(error));
}

void QtStreamPlayer::reportEnd()
{
    if (m_endReported)
        return;
    m_endReported = true;
    Q_EMIT completed();
}

void QtStreamPlayer::resume()
{
    if (m_player)
        m_player->play();
}

void QtStreamPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void QtStreamPlayer::stop()
{
    if (m_player)
        m_player->stop();
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("stopped")));
}

void QtStreamPlayer::setVolume(double volume)
{
    m_volume = volume;
    if (m_output)
        m_output->setVolume(float(volume));
}

bool QtStreamPlayer::playing() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtStreamPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
    Q_EMIT playerStateChanged(playing(), m_processing);
}

void QtStreamPlayer::setProcessing(Processing processing)
{
    if (m_processing == processing)
        return;
    m_processing = processing;
    Q_EMIT playerStateChanged(playing(), processing);
}

} // namespace fw
