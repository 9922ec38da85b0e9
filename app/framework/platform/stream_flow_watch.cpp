/*
 * Judges a stream by its position reports, with a repeating clock check that looks for standstill.
 * Each start or stop raises the round, which ends the check chain of the previous one.
 */
#include "framework/platform/stream_flow_watch.h"

#include "framework/clock.h"

namespace fw {

void StreamFlowWatch::started()
{
    m_watching = true;
    m_flowing = false;
    m_lastPosition = -1;
    m_lastMoveAtMs = Clock::instance().nowMs();
    ++m_round;
    scheduleCheck();
}

void StreamFlowWatch::position(qint64 ms)
{
    if (!m_watching)
        return;
    // The first report after a start is where the stream stands, not a sign that it moves.
    const bool moved = m_lastPosition >= 0 && ms > m_lastPosition;
    m_lastPosition = ms;
    if (!moved)
        return;
    m_lastMoveAtMs = Clock::instance().nowMs();
    if (!m_flowing) {
        m_flowing = true;
        Q_EMIT flowStarted();
    }
}

void StreamFlowWatch::stopped()
{
    m_watching = false;
    m_flowing = false;
    ++m_round;
}

void StreamFlowWatch::scheduleCheck()
{
    const quint64 round = m_round;
    Clock::instance().singleShot(checkMs, this, [this, round] {
        if (round != m_round || !m_watching)
            return;
        // A stream that never began to flow is not reported as stalled. The check runs every
        // second, so a stall can be noticed up to about a second after the limit.
        if (m_flowing && Clock::instance().nowMs() - m_lastMoveAtMs >= stallMs) {
            // Watching ends before the signal, so a handler may call started() again at once.
            stopped();
            Q_EMIT stalled();
            return;
        }
        scheduleCheck();
    });
}

} // namespace fw
