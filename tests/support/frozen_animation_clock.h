#pragma once

#include "support/run_task.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>

#include <memory>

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
    SteppedAnimationClock()
    {
        install();
        // Whenever the driver stops and starts again, Qt takes its new start from the wall clock,
        // and a millisecond that passes in between lands in the next step. An animation that runs
        // as long as this clock keeps the driver running, so only stepped time ever counts.
        m_keepRunning = std::make_unique<EndlessAnimation>();
        m_keepRunning->start();
        for (int turn = 0; turn < 10 && !isRunning(); ++turn)
            settle();
        // Qt's last tick may stem from the wall-clock driver this one replaced; one long step puts
        // it behind this clock, so every later tick moves by exactly the time stepped.
        m_now += syncStepMs;
        advance();
    }
    ~SteppedAnimationClock() override
    {
        m_keepRunning.reset();
        uninstall();
    }
    // Qt's animation timer counts from the driver's start.
    qint64 elapsed() const override { return m_now - m_startedAt; }
    void step(int ms)
    {
        // Views update on the next turn, and an animation they start queues the start of the
        // animation timers: both run before the time moves.
        settle();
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
    class EndlessAnimation : public QAbstractAnimation {
    public:
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override { }
    };

    static void settle()
    {
        runQueuedCalls();
        QCoreApplication::sendPostedEvents();
    }

    static constexpr qint64 syncStepMs = 1'000'000'000;
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
    std::unique_ptr<EndlessAnimation> m_keepRunning;
};

} // namespace testsupport
