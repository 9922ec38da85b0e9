#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>

namespace fw {

/// The process-wide source of time. Every time window the app keeps (throttles, guards, debounces,
/// retry waits) reads and waits through it, so tests can swap in a ManualClock and never sleep.
class Clock {
public:
    virtual ~Clock() = default;

    /// Milliseconds since the epoch.
    virtual qint64 nowMs() const;
    /// The current local date-time.
    QDateTime now() const { return localTime(nowMs()); }
    /// `ms` since the epoch as a local date-time: the system's time zone, or the fixed offset a
    /// test clock carries.
    virtual QDateTime localTime(qint64 ms) const { return QDateTime::fromMSecsSinceEpoch(ms); }
    /// A wall-clock date and time read as local time (texts written without a zone).
    virtual QDateTime localDateTime(const QDate &date, const QTime &time) const { return QDateTime(date, time); }

    /// Calls `fn` once after `ms` milliseconds, unless `context` is gone by then. A null context
    /// means the call is bound to the application object.
    virtual void singleShot(qint64 ms, QObject *context, std::function<void()> fn);

    /// Completes after `ms` milliseconds. Callers holding `this` of a QObject check a QPointer after it.
    QCoro::Task<> sleep(qint64 ms);

    /// The clock in use; the system clock unless a test installed another.
    static Clock &instance();
    /// Installs `clock` as the process-wide clock (not owned); null restores the system clock.
    static void setInstance(Clock *clock);
};

/// A clock that only moves when told to. Timers fire, in due order, inside `advance`.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return m_now; }
    void singleShot(qint64 ms, QObject *context, std::function<void()> fn) override;

    void setNowMs(qint64 ms) { m_now = ms; }
    /// Makes local time a fixed offset from UTC (seconds east), so tests need not set TZ.
    void setUtcOffsetSeconds(int seconds) { m_utcOffset = seconds; }
    QDateTime localTime(qint64 ms) const override;
    QDateTime localDateTime(const QDate &date, const QTime &time) const override;
    /// Moves time forward by `ms`, firing every timer that falls due on the way, timers created by
    /// fired timers included.
    void advance(qint64 ms);
    /// Number of timers still waiting.
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Timer {
        qint64 due;
        quint64 seq;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    qint64 m_now;
    std::optional<int> m_utcOffset;
    quint64 m_seq = 0;
    std::vector<Timer> m_timers;
};

/// Installs a ManualClock for the lifetime of the guard (tests).
class ScopedManualClock {
public:
    explicit ScopedManualClock(qint64 startMs = 1'700'000'000'000) : clock(startMs) { Clock::setInstance(&clock); }
    ~ScopedManualClock() { Clock::setInstance(nullptr); }
    ManualClock clock;
};

} // namespace fw
