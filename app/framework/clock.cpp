/*
 * Supplies the current time and delayed calls through one replaceable process-wide clock. The
 * system clock uses Qt's time and timers, while the manual clock queues its timers and runs them
 * inside advance. Sleeping is built on singleShot, so it follows whichever clock it is called on.
 */
#include "framework/clock.h"
#include "framework/clock_generation.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace fw {

namespace {
Clock &systemClock()
{
    static Clock clock;
    return clock;
}
Clock *g_clock = nullptr;
quint64 g_generation = 0;

struct SleepAwaiter {
    Clock *clock;
    qint64 ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Suspends even for 0 ms. With no context the wait is tied to no object of the caller.
        clock->singleShot(ms, nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void Clock::singleShot(qint64 ms, QObject *context, std::function<void()> fn)
{
    QObject *ctx = context ? context : QCoreApplication::instance();
    // A negative delay becomes 0, and one above INT_MAX ms, about 24.8 days, is cut to that.
    QTimer::singleShot(int(std::clamp<qint64>(ms, 0, INT_MAX)), ctx, std::move(fn));
}

QCoro::Task<> Clock::sleep(qint64 ms)
{
    co_await SleepAwaiter{this, ms};
}

Clock &Clock::instance()
{
    return g_clock ? *g_clock : systemClock();
}

void Clock::setInstance(Clock *clock)
{
    g_clock = clock;
    ++g_generation;
}

quint64 clockGeneration()
{
    return g_generation;
}

ManualClock::ManualClock(qint64 startMs) : m_now(startMs) {}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::localTime(qint64 ms) const
{
    return m_utcOffset ? QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, *m_utcOffset)
                       : Clock::localTime(ms);
}

QDateTime ManualClock::localDateTime(const QDate &date, const QTime &time) const
{
    return m_utcOffset ? QDateTime(date, time, Qt::OffsetFromUTC, *m_utcOffset) : Clock::localDateTime(date, time);
}

void ManualClock::singleShot(qint64 ms, QObject *context, std::function<void()> fn)
{
    m_timers.push_back(Timer{m_now + std::max<qint64>(ms, 0), m_seq++, context != nullptr, context, std::move(fn)});
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    for (;;) {
        // Searched afresh each round because a callback may add timers. From 0, advance(100) with
        // a timer at 30 that sets another for 50 ms fires at 30 and 80, then ends at 100.
        auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer &a, const Timer &b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == m_timers.end() || next->due > target)
            break;
        // Moved out and erased before the call, since fn may grow m_timers and invalidate the
        // iterator.
        Timer timer = std::move(*next);
        m_timers.erase(next);
        // setNowMs may have jumped past the due time, and time must not step back.
        m_now = std::max(m_now, timer.due);
        if (timer.hasContext && !timer.context)
            continue;
        timer.fn();
    }
    m_now = target;
}

} // namespace fw
