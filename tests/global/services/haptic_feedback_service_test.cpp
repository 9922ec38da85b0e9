/*
 * Drives HapticFeedbackService on a hand-moved clock and compares the pulses recorded by
 * fw::Haptics with what the calls should produce. The fixture clears the recorded requests and the
 * injected failure, since both live in one shared instance. Tests that need a stored switch value
 * write it before the service is created. The long vibration is paced by timers, so it moves on as
 * a test advances the clock, and the log is captured to see loads, saves and failures.
 */
#include "design/design_fixture.h"

#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "support/log_capture.h"

#include <optional>

#include <vector>

namespace {

using Kind = fw::Haptics::Kind;

class Haptic : public DesignFixture {
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        fw::Haptics::instance().clearRequests();
        fw::Haptics::instance().setFailure({});
        log.emplace(QStringLiteral("HapticFeedbackService"));
    }
    // An injected failure would otherwise reach later tests through the shared instance.
    void TearDown() override
    {
        log.reset();
        fw::Haptics::instance().setFailure({});
        DesignFixture::TearDown();
    }
    HapticFeedbackService &startHaptics()
    {
        return fw::Container::instance().put<HapticFeedbackService>(std::make_unique<HapticFeedbackService>());
    }
    QList<Kind> requests() const { return fw::Haptics::instance().requests(); }

    // Log lines of one tag closer than 250 ms apart are dropped: tests step time between them.
    void later() { clock.clock.advance(300); }

    fw::ScopedManualClock clock;
    std::optional<LogCapture> log;
};

TEST_F(Haptic, SwitchOffSilencesEverySignal)
{
    runTask(prefs().setBool("haptic_feedback_enabled", false));
    HapticFeedbackService &haptics = startHaptics();
    EXPECT_FALSE(haptics.hapticEnabled());
    EXPECT_TRUE(log->messages().contains("加载震动设置: false"));

    haptics.lightImpact();
    haptics.mediumImpact();
    runTask(haptics.sustainedSuccessVibration());
    EXPECT_TRUE(requests().isEmpty());

    // The line logged on loading carries the same tag, so without this step the save line of the
    // toggle would be dropped by the throttle.
    later();
    haptics.toggleHaptic();
    EXPECT_TRUE(haptics.hapticEnabled());
    EXPECT_TRUE(prefs().getBool("haptic_feedback_enabled", false));
    EXPECT_EQ(requests(), QList<Kind>{Kind::mediumImpact});
    EXPECT_TRUE(log->messages().contains("保存震动设置: true"));
}

TEST_F(Haptic, SingleImpactsReachThePlatform)
{
    HapticFeedbackService &haptics = startHaptics();
    EXPECT_EQ(&HapticFeedbackService::to(), &haptics);
    haptics.lightImpact();
    haptics.mediumImpact();
    EXPECT_EQ(requests(), (QList<Kind>{Kind::lightImpact, Kind::mediumImpact}));

    later();
    fw::Haptics::instance().setFailure("motor gone");
    haptics.lightImpact();
    EXPECT_TRUE(log->messages().contains("轻微震动失败: motor gone"));
}

TEST_F(Haptic, SustainedVibrationIs35PulsesWithMediumEveryFourth)
{
    HapticFeedbackService &haptics = startHaptics();
    bool done = false;
    // The pointers are passed as parameters because a coroutine keeps those in its frame; captures
    // would die with the temporary lambda at the end of this statement.
    auto run = [](HapticFeedbackService *h, bool *flag) -> QCoro::Task<> {
        co_await h->sustainedSuccessVibration();
        *flag = true;
    }(&haptics, &done);
    // The first pulse comes at once and the 35th after 34 * 45 = 1530 ms, so 40 steps leave room
    // to finish.
    for (int i = 0; i < 40 && !done; ++i)
        clock.clock.advance(45);
    ASSERT_TRUE(done);
    const QList<Kind> got = requests();
    ASSERT_EQ(got.size(), 35);
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], i % 4 == 0 ? Kind::mediumImpact : Kind::selectionClick) << i;
}

TEST_F(Haptic, TurningTheSwitchOffStopsBeforeTheNextPulse)
{
    HapticFeedbackService &haptics = startHaptics();
    auto run = haptics.sustainedSuccessVibration();
    clock.clock.advance(45 * 9); // pulses 0..9 given
    ASSERT_EQ(requests().size(), 10);
    haptics.toggleHaptic(); // off: no impact of its own
    clock.clock.advance(45 * 40);
    EXPECT_EQ(requests().size(), 10);
    // No timer left means the run has ended, not that it is silently ticking through its remaining
    // pulses.
    EXPECT_EQ(clock.clock.pendingTimers(), 0);
}

TEST_F(Haptic, APlatformFailureEndsTheRunAndIsOnlyLogged)
{
    HapticFeedbackService &haptics = startHaptics();
    auto run = haptics.sustainedSuccessVibration();
    clock.clock.advance(45 * 6); // pulses 0..6, and the load line's throttle has passed
    fw::Haptics::instance().setFailure("busy");
    clock.clock.advance(45 * 40);
    // The pulse due at 315 ms fails, is not recorded and ends the run, so the seven from 0 to 270
    // ms remain.
    EXPECT_EQ(requests().size(), 7);
    EXPECT_TRUE(log->messages().contains("持续震动失败: busy"));
    EXPECT_EQ(clock.clock.pendingTimers(), 0);
}

TEST(HapticAccessor, ThrowsWhenNoneIsRegistered)
{
    EXPECT_THROW(HapticFeedbackService::to(), fw::ServiceNotFound);
}

} // namespace
