#include "framework/clock.h"
#include "global/services/tts/global_tts_request_throttle.h"
#include "support/run_task.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A token request whose outcome the test reads once the clock has moved far enough.
struct Pending {
    bool done = false;
    bool granted = false;
    qint64 grantedAtMs = 0;
};

QCoro::Task<> track(GlobalTtsRequestThrottle *throttle, TtsRequestPriority priority, Pending *out)
{
    out->granted = co_await throttle->requestToken(priority);
    out->grantedAtMs = fw::Clock::instance().nowMs();
    out->done = true;
}

class ThrottleTest : public ::testing::Test {
protected:
    void SetUp() override { LogUtils::resetFilters(); }

    /// Starts a request; it may finish at once or wait on the clock.
    std::unique_ptr<Pending> request(TtsRequestPriority priority)
    {
        auto pending = std::make_unique<Pending>();
        tasks.push_back(track(&throttle, priority, pending.get()));
        return pending;
    }

    /// Grants `n` requests spaced so the one-second pause never applies.
    void fillSpaced(int n, qint64 spacingMs)
    {
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                clock.clock.advance(spacingMs);
            auto p = request(TtsRequestPriority::normal);
            ASSERT_TRUE(p->done && p->granted) << "request " << i;
        }
    }

    fw::ScopedManualClock clock;
    GlobalTtsRequestThrottle throttle;
    std::vector<QCoro::Task<>> tasks;
};

TEST_F(ThrottleTest, TheWindowHolds160AndRefusesTheNextAtOnce)
{
    const qint64 t0 = clock.clock.nowMs();
    fillSpaced(160, 340);
    EXPECT_EQ(throttle.windowCount.value(), 160);
    EXPECT_EQ(throttle.activeTokens.value(), 160);
    EXPECT_FALSE(throttle.isThrottled.value());

    QStringList lines;
    LogUtils::setObserver([&lines](const QString &, const QString &message, const QString &, LogLevel) { lines << message; });
    struct Case {
        TtsRequestPriority priority;
        const char *name;
    };
    const Case cases[] = {{TtsRequestPriority::high, "high"}, {TtsRequestPriority::normal, "normal"}, {TtsRequestPriority::low, "low"}};
    int rejected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogUtils::resetFilters();
        auto p = request(c.priority);
        ASSERT_TRUE(p->done);
        EXPECT_FALSE(p->granted);
        EXPECT_EQ(throttle.rejectedRequests(), ++rejected);
        EXPECT_TRUE(throttle.isThrottled.value());
        EXPECT_EQ(throttle.recoveryTime.value(), QDateTime::fromMSecsSinceEpoch(t0 + 60000));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("160/160, 优先级: ") + QString::fromLatin1(c.name)))
            << lines.last().toStdString();
    }
    LogUtils::setObserver({});
    EXPECT_EQ(throttle.totalRequests(), 163);
    EXPECT_EQ(throttle.activeTokens.value(), 160) << "refusals take no token";

    // Once the oldest grant is over 60 s old there is room again, and throttled clears.
    clock.clock.setNowMs(t0 + 60001);
    auto p = request(TtsRequestPriority::low);
    EXPECT_TRUE(p->done && p->granted);
    EXPECT_FALSE(throttle.isThrottled.value());
    EXPECT_EQ(throttle.windowCount.value(), 160);
}

TEST_F(ThrottleTest, AFourthRequestWithinOneSecondWaitsOneSecond)
{
    fillSpaced(3, 200);
    auto fourth = request(TtsRequestPriority::high);
    EXPECT_FALSE(fourth->done);
    clock.clock.advance(999);
    EXPECT_FALSE(fourth->done);
    clock.clock.advance(1);
    ASSERT_TRUE(fourth->done);
    EXPECT_TRUE(fourth->granted);
    EXPECT_EQ(throttle.activeTokens.value(), 4);

    // Two more fit into the current second; the requests after them wait out the pause together
    // and are all granted afterwards.
    auto a = request(TtsRequestPriority::normal);
    auto b = request(TtsRequestPriority::normal);
    EXPECT_TRUE(a->granted && b->granted);
    auto c = request(TtsRequestPriority::low);
    auto d = request(TtsRequestPriority::normal);
    EXPECT_FALSE(c->done || d->done);
    clock.clock.advance(1000);
    EXPECT_TRUE(c->granted && d->granted);
    EXPECT_EQ(throttle.activeTokens.value(), 8);
}

TEST_F(ThrottleTest, CriticalRequestsPollForTenSecondsAtMost)
{
    const qint64 t0 = clock.clock.nowMs();
    // A burst: three at once, the rest all granted together after the one-second pause.
    std::vector<std::unique_ptr<Pending>> burst;
    for (int i = 0; i < 160; ++i)
        burst.push_back(request(TtsRequestPriority::normal));
    clock.clock.advance(1000);
    for (const auto &p : burst)
        ASSERT_TRUE(p->done && p->granted);
    ASSERT_EQ(throttle.windowCount.value(), 160);

    // The oldest grant stays in the window for far longer than ten seconds: refused after 10 s.
    auto late = request(TtsRequestPriority::critical);
    EXPECT_FALSE(late->done);
    clock.clock.advance(9900);
    EXPECT_FALSE(late->done);
    clock.clock.advance(200);
    ASSERT_TRUE(late->done);
    EXPECT_FALSE(late->granted);
    EXPECT_EQ(throttle.rejectedRequests(), 1);

    // Within reach: granted at the first poll after the three oldest (t0) leave the window.
    clock.clock.setNowMs(t0 + 55000);
    auto soon = request(TtsRequestPriority::critical);
    EXPECT_FALSE(soon->done);
    clock.clock.advance(5000);
    EXPECT_FALSE(soon->done);
    clock.clock.advance(100);
    ASSERT_TRUE(soon->done);
    EXPECT_TRUE(soon->granted);
    EXPECT_GT(soon->grantedAtMs, t0 + 60000);
    EXPECT_LE(soon->grantedAtMs, t0 + 60100);
    EXPECT_EQ(throttle.rejectedRequests(), 1);
}

TEST_F(ThrottleTest, ReleaseNeverGoesBelowZero)
{
    throttle.releaseToken();
    EXPECT_EQ(throttle.activeTokens.value(), 0);
    fillSpaced(2, 400);
    throttle.releaseToken();
    throttle.releaseToken();
    throttle.releaseToken();
    EXPECT_EQ(throttle.activeTokens.value(), 0);
}

} // namespace
