/*
 * Stands in for a real stream player: start() looks up a script, moves the player into the state
 * that script asks for, and the report functions later push it through events a live stream would
 * cause. State changes go through setState, which stores them and emits the signals. The statics
 * are shared by all players, so install() has to run before a test sets scriptFor or reads the
 * records.
 */
#include "support/doubles/fake_stream_player.h"

namespace fw {

std::function<FakeStreamPlayer::Script(StreamPlayer::Role, const QUrl &)> FakeStreamPlayer::scriptFor;
std::vector<QPointer<FakeStreamPlayer>> FakeStreamPlayer::made;
QList<QPair<StreamPlayer::Role, QUrl>> FakeStreamPlayer::s_started;

FakeStreamPlayer::FakeStreamPlayer(Role role_, QObject *parent) : StreamPlayer(parent), role(role_)
{
}

FakeStreamPlayer::~FakeStreamPlayer()
{
    // Ends a start() still suspended on the hang, so its caller gets an error rather than waiting
    // for good.
    if (m_hang)
        m_hang->complete(false);
}

void FakeStreamPlayer::install()
{
    made.clear();
    s_started.clear();
    scriptFor = {};
    StreamPlayer::setFactory([](Role role, QObject *parent) -> std::unique_ptr<StreamPlayer> {
        auto player = std::make_unique<FakeStreamPlayer>(role, parent);
        // The caller owns the player; the QPointer kept here turns null when it is destroyed.
        made.emplace_back(player.get());
        return player;
    });
}

void FakeStreamPlayer::uninstall()
{
    StreamPlayer::setFactory({});
    scriptFor = {};
    made.clear();
    s_started.clear();
}

FakeStreamPlayer *FakeStreamPlayer::latest(Role role)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (*it && (*it)->role == role)
            return *it;
    return nullptr;
}

QList<QUrl> FakeStreamPlayer::startedOn(Role role)
{
    QList<QUrl> out;
    for (const auto &[r, url] : s_started)
        if (r == role)
            out << url;
    return out;
}

QCoro::Task<> FakeStreamPlayer::start(QUrl url)
{
    starts << url;
    s_started.append({ role, url });
    // Looked up anew for each start, so one player can fail first and play on the next try.
    m_script = scriptFor ? scriptFor(role, url) : Script{};
    switch (m_script.start) {
    case Start::plays:
        setState(State::playing, Processing::ready);
        co_return;
    case Start::silent:
        setState(State::stopped, m_script.readyWhenSilent ? Processing::ready : Processing::buffering);
        co_return;
    case Start::fails:
        setState(State::stopped, Processing::idle);
        throw StreamPlayerError(m_script.failKind, QStringLiteral("scripted failure"));
    case Start::hangs: {
        setState(State::stopped, Processing::loading);
        Completion<bool> hang;
        // Kept in a member so that stop() or the destructor can complete what this coroutine
        // awaits.
        m_hang = hang;
        co_await hang.awaiter();
        throw StreamPlayerError(ErrorKind::other, QStringLiteral("stopped while starting"));
    }
    }
}

void FakeStreamPlayer::resume()
{
    ++resumeCalls;
    // A silent start that left the player buffering is only counted here, even with playsOnResume
    // set.
    if (m_processing == Processing::ready && (m_script.playsOnResume || m_state == State::paused))
        setState(State::playing, Processing::ready);
}

void FakeStreamPlayer::pause()
{
    ++pauseCalls;
    if (m_state == State::playing)
        setState(State::paused, m_processing);
}

void FakeStreamPlayer::stop()
{
    ++stopCalls;
    if (m_hang) {
        // Taken out of the member first, so code that runs on completion and calls stop() again
        // finds no hang to complete twice.
        Completion<bool> hang = *m_hang;
        m_hang.reset();
        hang.complete(false);
    }
    if (m_state != State::stopped || m_processing != Processing::idle)
        setState(State::stopped, Processing::idle);
}

void FakeStreamPlayer::reportPlaying()
{
    setState(State::playing, Processing::ready);
}

void FakeStreamPlayer::reportDrop()
{
    // As the real player: the end of the stream first, then the state it leaves.
    Q_EMIT completed();
    setState(State::completed, Processing::completed);
}

void FakeStreamPlayer::reportLog(const QString &line, State stateAfter)
{
    // State first, so a slot on log already reads stateAfter; reportFailure does it the other way
    // round.
    setState(stateAfter, m_processing);
    Q_EMIT log(line);
}

void FakeStreamPlayer::reportFailure()
{
    Q_EMIT log(QStringLiteral("media_error: connection: the stream ended"));
    setState(State::stopped, Processing::idle);
}

void FakeStreamPlayer::setState(State state, Processing processing)
{
    const bool changed = state != m_state;
    m_state = state;
    m_processing = processing;
    // Both members are set by now, so slots read the new values. A repeated state emits only
    // playerStateChanged.
    if (changed)
        Q_EMIT stateChanged(state);
    Q_EMIT playerStateChanged(playing(), processing);
}

} // namespace fw
