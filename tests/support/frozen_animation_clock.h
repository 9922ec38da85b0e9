#pragma once

#include "support/run_task.h"

#include <QAnimationDriver>
#include <QCoreApplication>

namespace testsupport {

/// Stops Qt's animation clock while it lives: nothing advances the animations, so a test sets an
/// animation's time itself (`setCurrentTime`) and looks at it halfway, however slow the machine.
class FrozenAnimationClock : public QAnimationDriver {
public:
    FrozenAnimationClock() { install(); }
    ~FrozenAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

/// Qt's animation clock moved by the test alone: every running animation advances by exactly the
/// time stepped, so a test looks at a blend halfway through however slow the machine is.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    // Qt's animation timer counts from the driver's start, and the driver stops whenever no
    // animation runs: time is counted from the last start, or a restart would jump by all the
    // time stepped before it.
    qint64 elapsed() const override { return m_now - m_startedAt; }
    void step(int ms)
    {
        // Views update on the next turn, and an animation they start queues the start of the
        // animation timers: both run before the time moves.
        runQueuedCalls();
        QCoreApplication::sendPostedEvents();
        m_now += ms;
        advance();
    }

protected:
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

} // namespace testsupport
