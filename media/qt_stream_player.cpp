#include "qt_stream_player.h"

#include "stream_sources.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

namespace fw {

namespace {

// A ResourceError, a source that could not be resolved, counts as a connection problem just like a
// NetworkError; codes without a case become other.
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

/// The thread every stream engine runs on, for the rest of the process.
QThread *engineThread()
{
    static QThread *thread = [] {
        auto *t = new QThread;
        t->setObjectName(QStringLiteral("stream-players"));
        t->start();
        // The QThread object lives in the thread that created it, not in the one it runs, so this
        // lambda can wait for it without waiting for itself. The wait is limited to 3000 ms so
        // that a blocked engine can't hold up quitting for longer.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, t, [t] {
            t->quit();
            t->wait(3000);
        });
        return t;
    }();
    return thread;
}

} // namespace

/// The QMediaPlayer and its output, made and driven on the engine thread only; its reports reach
/// the player on the UI thread as queued signals.
class QtStreamEngine : public QObject {
    Q_OBJECT
public:
    /// Reports carry the start they belong to: an engine serves one player after another, and a
    /// report of the one before must not reach the next.
    void play(const QUrl &url, double volume, int session)
    {
        m_session = session;
        if (!ensure())
            return;
        m_output->setVolume(float(volume));
        // The same address again is a fresh start: Qt takes a repeated source as no change.
        if (m_player->source() == url)
            m_player->setSource(QUrl());
        m_player->setSource(url);
        m_player->play();
    }
    void resume()
    {
        if (m_player)
            m_player->play();
    }
    void pause()
    {
        if (m_player)
            m_player->pause();
    }
    void stop()
    {
        if (m_player)
            m_player->stop();
    }
    void setVolume(double volume)
    {
        if (m_output)
            m_output->setVolume(float(volume));
    }

Q_SIGNALS:
    void playbackStateChanged(int session, QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status);
    void mediaStatusChanged(int session, QMediaPlayer::MediaStatus status);
    void positionChanged(int session, qint64 ms);
    void failed(int session, int kind, const QString &text);

private:
    bool ensure()
    {
        if (m_player)
            return true;
        // On this thread: loading the plugins it touches takes a few hundred milliseconds once.
        keepStreamsOnTheNetwork();
        m_player = new QMediaPlayer(this);
        if (!m_player->isAvailable()) {
            delete m_player;
            m_player = nullptr;
            Q_EMIT failed(m_session, int(StreamPlayer::ErrorKind::missingBackend), QStringLiteral("no media backend"));
            return false;
        }
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            Q_EMIT playbackStateChanged(m_session, state, m_player->mediaStatus());
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { Q_EMIT mediaStatusChanged(m_session, status); });
        connect(m_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { Q_EMIT positionChanged(m_session, ms); });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
            Q_EMIT failed(m_session, int(kindOf(error)), text);
        });
        return true;
    }

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    int m_session = 0;
};

namespace {

/// Engines their players let go, kept for the next players (UI thread only). Tearing a pipeline
/// down while GStreamer's HTTP session thread is still closing its stream can crash inside
/// libsoup (seen when streams are started and released in quick turns); a kept pipeline keeps
/// its session, so players come and go without that teardown.
QList<QtStreamEngine *> &idleEngines()
{
    static QList<QtStreamEngine *> engines;
    return engines;
}
/// A primary and a fall-back player at once is the most the app has.
constexpr int keptEngines = 2;

int nextSession()
{
    static int last = 0;
    return ++last;
}

} // namespace

QtStreamPlayer::QtStreamPlayer(Role role, QObject *parent) : StreamPlayer(parent), m_role(role)
{
    connect(&m_flow, &StreamFlowWatch::flowStarted, this, [this] { setState(State::playing); });
    // A stall is treated as the end of the stream: the end is reported first, then the states
    // change, in the same order as for EndOfMedia.
    connect(&m_flow, &StreamFlowWatch::stalled, this, [this] {
        Q_EMIT log(QStringLiteral("stream stalled: no audio for %1 ms").arg(StreamFlowWatch::stallMs));
        reportEnd();
        setProcessing(Processing::completed);
        setState(State::completed);
    });
}

QtStreamPlayer::~QtStreamPlayer()
{
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("player released")));
    if (QtStreamEngine *engine = m_engine) {
        engine->disconnect(this);
        if (idleEngines().size() < keptEngines) {
            QMetaObject::invokeMethod(engine, [engine] { engine->stop(); });
            idleEngines().append(engine);
        } else {
            QMetaObject::invokeMethod(engine, [engine] {
                engine->stop();
                delete engine;
            });
        }
    }
}

void QtStreamPlayer::ensureEngine()
{
    if (m_engine)
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        throw StreamPlayerError(ErrorKind::noAudioDevice, QStringLiteral("no audio device"));
    if (!idleEngines().isEmpty()) {
        m_engine = idleEngines().takeLast();
    } else {
        m_engine = new QtStreamEngine;
        m_engine->moveToThread(engineThread());
    }
    connect(m_engine, &QtStreamEngine::playbackStateChanged, this,
        [this](int session, QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status) {
            if (session == m_session)
                onPlaybackState(state, status);
        });
    connect(m_engine, &QtStreamEngine::mediaStatusChanged, this, [this](int session, QMediaPlayer::MediaStatus status) {
        if (session == m_session)
            onMediaStatus(status);
    });
    connect(m_engine, &QtStreamEngine::positionChanged, this, [this](int session, qint64 ms) {
        if (session != m_session)
            return;
        m_flow.position(ms);
        Q_EMIT positionChanged(ms);
    });
    connect(m_engine, &QtStreamEngine::failed, this, [this](int session, int kind, const QString &text) {
        if (session == m_session)
            onError(kind, text);
    });
}

void QtStreamPlayer::onPlaybackState(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        // A report queued before stop() may arrive after it; it must not set the flow watch going
        // again.
        if (!m_active)
            return;
        // The start is made; "playing" waits for the audio itself.
        settleStart(std::nullopt);
        m_flow.started();
        break;
    case QMediaPlayer::PausedState:
        m_flow.stopped();
        setState(State::paused);
        break;
    case QMediaPlayer::StoppedState:
        m_flow.stopped();
        // StoppedState alone doesn't say why playback stopped: with EndOfMedia it becomes
        // completed, with another status just stopped.
        if (status == QMediaPlayer::EndOfMedia) {
            reportEnd();
            setState(State::completed);
        } else {
            setState(State::stopped);
        }
        break;
    }
}

void QtStreamPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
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
        m_flow.stopped();
        // The end is reported before the state it leaves, so a listener still sees the stream as
        // playing when it hears of the end (a drop, not a stop).
        reportEnd();
        setProcessing(Processing::completed);
        setState(State::completed);
        break;
    }
}

void QtStreamPlayer::onError(int kind, const QString &text)
{
    const ErrorKind errorKind = ErrorKind(kind);
    m_flow.stopped();
    Q_EMIT log(QStringLiteral("media_error: ") + errorKindName(errorKind) + QStringLiteral(": ") + text);
    setState(State::stopped);
    setProcessing(Processing::idle);
    // Settled last, so code that resumes from start() with this error already finds the player
    // stopped and idle.
    settleStart(StreamPlayerError(errorKind, text));
}

QCoro::Task<> QtStreamPlayer::start(QUrl url)
{
    if (!acceptsAddress(url))
        throw StreamPlayerError(ErrorKind::format, QStringLiteral("not a stream address: ") + url.scheme());
    ensureEngine();
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("replaced by another start")));
    Completion<std::optional<StreamPlayerError>> starting;
    m_starting = starting;
    m_endReported = false;
    m_active = true;
    m_flow.stopped();
    m_session = nextSession();
    QtStreamEngine *engine = m_engine;
    const double volume = m_volume;
    const int session = m_session;
    QMetaObject::invokeMethod(engine, [engine, url, volume, session] { engine->play(url, volume, session); });
    const std::optional<StreamPlayerError> error = co_await starting.awaiter();
    if (error)
        throw *error;
}

void QtStreamPlayer::settleStart(std::optional<StreamPlayerError> error)
{
    if (!m_starting)
        return;
    // Taken out and cleared before it is completed: the code that resumes may call start() again,
    // and a later reset would wipe the new entry.
    Completion<std::optional<StreamPlayerError>> starting = *m_starting;
    m_starting.reset();
    starting.complete(std::move(error));
}

void QtStreamPlayer::reportEnd()
{
    // The same end can show up as a stall, as StoppedState with EndOfMedia and as the EndOfMedia
    // status. Only the first is passed on, until start() clears the flag.
    if (m_endReported)
        return;
    m_endReported = true;
    Q_EMIT completed();
}

void QtStreamPlayer::resume()
{
    // stop() clears this, and without it onPlaybackState() would ignore the PlayingState that
    // follows.
    m_active = true;
    if (QtStreamEngine *engine = m_engine)
        QMetaObject::invokeMethod(engine, [engine] { engine->resume(); });
}

void QtStreamPlayer::pause()
{
    if (QtStreamEngine *engine = m_engine)
        QMetaObject::invokeMethod(engine, [engine] { engine->pause(); });
}

void QtStreamPlayer::stop()
{
    m_active = false;
    m_flow.stopped();
    if (QtStreamEngine *engine = m_engine)
        QMetaObject::invokeMethod(engine, [engine] { engine->stop(); });
    // The waiting start() fails right away and doesn't depend on the engine's answer.
    settleStart(StreamPlayerError(ErrorKind::other, QStringLiteral("stopped")));
}

void QtStreamPlayer::setVolume(double volume)
{
    // Kept even without an engine, since start() hands it over with the address.
    m_volume = volume;
    if (QtStreamEngine *engine = m_engine)
        QMetaObject::invokeMethod(engine, [engine, volume] { engine->setVolume(volume); });
}

void QtStreamPlayer::setState(State state)
{
    // Engine reports can overlap, for example both handlers setting completed at the end;
    // listeners hear of real changes only.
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

#include "qt_stream_player.moc"
