/*
 * Chains one-shot ticks that lower an observable, each tagged with its run's generation so that
 * stale ones drop out.
 */
#include "widgets/account/code_countdown.h"

#include "framework/clock.h"

void CodeCountdown::start(int seconds)
{
    m_seconds.set(seconds);
    m_generation = m_nextGeneration++;
    scheduleTick(m_generation);
}

void CodeCountdown::stop()
{
    m_generation = 0;
    m_seconds.set(0);
}

void CodeCountdown::scheduleTick(quint64 generation)
{
    fw::Clock::instance().singleShot(tickMs, m_context, [this, generation] {
        if (generation != m_generation)
            return;
        // After start(2) the ticks show 1, then 0; the third ends the run, so isRunning() stays
        // true one tick past 0.
        if (m_seconds.value() < 1) {
            stop();
            return;
        }
        m_seconds.set(m_seconds.value() - 1);
        scheduleTick(generation);
    });
}
