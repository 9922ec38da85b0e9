/*
 * Stands in for a player without making sound: calls are logged first, may then throw a preset
 * failure, and only after that change the state. A failed call therefore shows up in calls() but
 * leaves state and position as they were. Time never advances by itself; tests move it through the
 * report methods and finish.
 */
#include "support/doubles/fake_audio_backend.h"

#include <stdexcept>

namespace fw {

void FakeAudioBackend::play(const QUrl &source)
{
    m_calls.append(QStringLiteral("play ") + source.toString());
    if (m_failingPlays > 0) {
        // Counted down before the throw: after failNextPlays(2), two plays throw and the third
        // starts.
        --m_failingPlays;
        throw std::runtime_error(m_playFailure.toStdString());
    }
    m_played.append(source);
    m_positionMs = 0;
    if (m_reportsPlaying)
        reportState(PlayerState::playing);
}

void FakeAudioBackend::playBytes(const QByteArray &data, const QString &)
{
    // Logs the size rather than the bytes; failNextPlays has no effect here, only empty data
    // throws.
    m_calls.append(QStringLiteral("playBytes %1").arg(data.size()));
    if (data.isEmpty())
        throw std::runtime_error("empty audio buffer");
    m_positionMs = 0;
    if (m_reportsPlaying)
        reportState(PlayerState::playing);
}

void FakeAudioBackend::controlCall(const QString &call)
{
    m_calls.append(call);
    if (!m_controlFailure.isEmpty())
        throw std::runtime_error(m_controlFailure.toStdString());
}

void FakeAudioBackend::pause()
{
    controlCall(QStringLiteral("pause"));
    reportState(PlayerState::paused);
}

void FakeAudioBackend::resume()
{
    controlCall(QStringLiteral("resume"));
    reportState(PlayerState::playing);
}

void FakeAudioBackend::stop()
{
    controlCall(QStringLiteral("stop"));
    reportState(PlayerState::stopped);
}

void FakeAudioBackend::setVolume(double volume)
{
    // Bypasses controlCall, so a control failure never blocks a volume change, though it does
    // block a rate change.
    m_calls.append(QStringLiteral("volume %1").arg(volume));
    m_volume = volume;
}

void FakeAudioBackend::setPlaybackRate(double rate)
{
    controlCall(QStringLiteral("rate %1").arg(rate));
    m_rate = rate;
}

void FakeAudioBackend::failNextPlays(int count, const QString &message)
{
    m_failingPlays = count;
    m_playFailure = message;
}

void FakeAudioBackend::finish()
{
    m_positionMs = m_durationMs;
    // Listeners hear completed with the position already at the duration and before the state
    // turns to stopped.
    Q_EMIT completed();
    reportState(PlayerState::stopped);
}

void FakeAudioBackend::reportState(PlayerState state)
{
    // Stored before the signal, so a listener that reads state() gets the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void FakeAudioBackend::reportDuration(qint64 ms)
{
    m_durationMs = ms;
    Q_EMIT durationChanged(ms);
}

void FakeAudioBackend::reportPosition(qint64 ms)
{
    m_positionMs = ms;
    Q_EMIT positionChanged(ms);
}

void FakeAudioBackend::reportError(const QString &message)
{
    Q_EMIT errorOccurred(message);
}

} // namespace fw
