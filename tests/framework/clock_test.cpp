/*
 * Tests the manual clock, the coroutine helpers that run on it and the task runner. Timers and
 * sleeps wait on a time that moves only through advance, so their callbacks run inside that call
 * and results can be checked right after it, with no event loop.
 */
#include "framework/clock.h"
#include "framework/async.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

using fw::ManualClock;

TEST(ManualClockTest, FiresTimersInDueOrderIncludingOnesCreatedWhileAdvancing)
{
    ManualClock clock(1000);
    QStringList fired;
    clock.singleShot(300, nullptr, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
    clock.singleShot(100, nullptr, [&] {
        fired << QStringLiteral("a@%1").arg(clock.nowMs());
        clock.singleShot(50, nullptr, [&] { fired << QStringLiteral("c@%1").arg(clock.nowMs()); });
    });
    clock.singleShot(300, nullptr, [&] { fired << QStringLiteral("d@%1").arg(clock.nowMs()); });
    // This step ends at 1299: a runs at 1100 and starts c, due at 1150, which still falls within
    // the same step. nowMs gives each callback its own due time, and timers due together keep
    // their creation order, as b and d do at 1300.
    clock.advance(299);
    EXPECT_EQ(fired, (QStringList{"a@1100", "c@1150"}));
    EXPECT_EQ(clock.nowMs(), 1299);
    clock.advance(1);
    EXPECT_EQ(fired, (QStringList{"a@1100", "c@1150", "b@1300", "d@1300"}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClockTest, TimerOfDestroyedContextNeverFires)
{
    ManualClock clock;
    bool fired = false;
    auto *ctx = new QObject;
    clock.singleShot(10, ctx, [&] { fired = true; });
    delete ctx;
    clock.advance(100);
    EXPECT_FALSE(fired);
}

namespace {
QCoro::Task<int> sleepThenReturn(int value)
{
    co_await fw::Clock::instance().sleep(2000);
    co_return value;
}
QCoro::Task<> throwAfterSleep()
{
    co_await fw::Clock::instance().sleep(10);
    throw std::runtime_error("boom");
}
} // namespace

TEST(ManualClockTest, SleepResumesOnlyWhenTimeIsAdvanced)
{
    fw::ScopedManualClock scoped;
    bool done = false;
    int result = 0;
    auto task = sleepThenReturn(7).then([&](int v) {
        result = v;
        done = true;
    });
    scoped.clock.advance(1999);
    EXPECT_FALSE(done);
    scoped.clock.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, 7);
}

TEST(FireAndForgetTest, ReportsTheExceptionToTheSinkWithItsPlace)
{
    fw::ScopedManualClock scoped;
    QString where, what;
    fw::setErrorSink([&](const QString &w, const QString &e) {
        where = w;
        what = e;
    });
    // The coroutine is suspended in its sleep after this call; the exception arises only when the
    // clock advances.
    fw::fireAndForget(throwAfterSleep(), QStringLiteral("Test.place"));
    EXPECT_TRUE(where.isEmpty());
    scoped.clock.advance(10);
    EXPECT_EQ(where, "Test.place");
    EXPECT_EQ(what, "boom");
    // The sink refers to locals of this test, so it is removed before they go.
    fw::setErrorSink({});
}

TEST(RunTaskTest, ReturnsValueAndRethrows)
{
    auto ok = []() -> QCoro::Task<int> { co_return 42; };
    EXPECT_EQ(runTask(ok()), 42);
    auto bad = []() -> QCoro::Task<int> {
        throw std::logic_error("bad");
        // Never reached, but co_return is what makes the lambda a coroutine; without it the
        // exception would leave the call itself and not come through the task.
        co_return 0;
    };
    EXPECT_THROW(runTask(bad()), std::logic_error);
}
