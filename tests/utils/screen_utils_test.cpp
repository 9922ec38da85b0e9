/*
 * Checks how ScreenUtils sorts a width into mobile, tablet or desktop, when a changed width takes
 * effect, and when the allowed orientations are applied again. Most tests supply the width through
 * a callback, change it, and then call didChangeMetrics by hand; manual clocks drive the 500 ms
 * limit between handled changes. The last test lets a real main window supply the width.
 */
#include "utils/screen_utils.h"

#include "framework/clock.h"
#include "framework/navigator.h"
#include "framework/app_window.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

enum class SizeClass { mobile, tablet, desktop };

// Also checks on each call that exactly one of the three flags is set, so the order of the tests
// in the return cannot hide an overlap.
SizeClass classOf(const ScreenUtils &screen)
{
    EXPECT_EQ(int(screen.isMobile()) + int(screen.isTablet()) + int(screen.isDesktop()), 1);
    return screen.isDesktop() ? SizeClass::desktop : screen.isTablet() ? SizeClass::tablet : SizeClass::mobile;
}

TEST(ScreenSizeClasses, Breakpoints)
{
    // Lower bounds are inclusive and fractions are not rounded: 599.9 is still mobile, 600 is
    // tablet, 1199.9 is still tablet and 1200 is desktop.
    const struct {
        qreal width;
        SizeClass expected;
    } cases[] = {{0, SizeClass::mobile},       {599, SizeClass::mobile},   {599.9, SizeClass::mobile},
                 {600, SizeClass::tablet},     {1199, SizeClass::tablet},  {1199.9, SizeClass::tablet},
                 {1200, SizeClass::desktop},   {2560, SizeClass::desktop}};
    for (const auto &c : cases) {
        // The class is right straight after construction, without a call to didChangeMetrics.
        ScreenUtils screen([&] { return c.width; });
        EXPECT_EQ(classOf(screen), c.expected) << c.width;
        EXPECT_EQ(screen.isLargeScreen(), c.expected != SizeClass::mobile) << c.width;
    }
}

TEST(ScreenSizeClasses, QuickResizeIsAppliedOnceTheWindowSettles)
{
    fw::ScopedManualClock clock;
    qreal width = 800;
    ScreenUtils screen([&] { return width; });
    // The first change is handled at once and starts the 500 ms count.
    screen.didChangeMetrics(); // handled at t0
    ASSERT_EQ(classOf(screen), SizeClass::tablet);

    width = 1300;
    clock.clock.advance(200);
    screen.didChangeMetrics(); // 200 ms after the last handled change
    EXPECT_EQ(classOf(screen), SizeClass::tablet);
    width = 1400;
    clock.clock.advance(100);
    screen.didChangeMetrics(); // folds into the same catch-up
    EXPECT_EQ(clock.clock.pendingTimers(), 1);
    // Now at 200 + 100 + 199 = 499 ms. The change at 300 ms did not restart the wait, or the next
    // step would not be enough.
    clock.clock.advance(199);
    EXPECT_EQ(classOf(screen), SizeClass::tablet);
    clock.clock.advance(1); // 500 ms after the handled change
    EXPECT_EQ(classOf(screen), SizeClass::desktop);

    // A change 500 ms or more after the last handled one applies at once.
    width = 500;
    // Time is now 1000 ms after the first change and 500 ms after the catch-up; a gap of exactly
    // 500 is long enough, so no timer is queued.
    clock.clock.advance(500);
    screen.didChangeMetrics();
    EXPECT_EQ(classOf(screen), SizeClass::mobile);
    EXPECT_EQ(clock.clock.pendingTimers(), 0);
}

TEST(ScreenSizeClasses, ATimeOrCatchUpOfAReplacedClockHoldsNoChangeBack)
{
    qreal width = 800;
    ScreenUtils screen([&] { return width; });
    {
        // A later clock handles a change, then another change queues its catch-up there.
        fw::ScopedManualClock late(1'800'000'000'000);
        // Leaves a stamp from the late clock; the next call leaves a catch-up that is still
        // waiting when that clock goes out of scope.
        screen.didChangeMetrics();
        width = 1300;
        late.clock.advance(100);
        screen.didChangeMetrics();
        ASSERT_EQ(classOf(screen), SizeClass::tablet) << "waits for the catch-up";
    }
    // Under an earlier clock the stamp would read as "too soon" for ever and the catch-up never fires.
    fw::ScopedManualClock early;
    width = 500;
    screen.didChangeMetrics();
    EXPECT_EQ(classOf(screen), SizeClass::mobile);
    width = 1400;
    // Only 100 ms after the change just handled, so this one has to wait. The catch-up left on the
    // old clock must not count as already queued.
    early.clock.advance(100);
    screen.didChangeMetrics();
    EXPECT_EQ(early.clock.pendingTimers(), 1) << "a catch-up on this clock";
    // 100 + 400 reaches the 500 ms limit.
    early.clock.advance(400);
    EXPECT_EQ(classOf(screen), SizeClass::desktop);
}

TEST(ScreenSizeClasses, OrientationRuleOnlyWhenLargenessChanges)
{
    fw::ScopedManualClock clock;
    qreal width = 500;
    ScreenUtils screen([&] { return width; });
    QSignalSpy applied(&screen, &ScreenUtils::orientationsApplied);
    const Qt::ScreenOrientations portrait = Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
    const Qt::ScreenOrientations all = portrait | Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation;
    EXPECT_EQ(screen.allowedOrientations(), portrait);

    // Going from 500 to 700 crosses the 600 limit, so the rule is applied and landscape becomes
    // allowed.
    width = 700;
    screen.didChangeMetrics();
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(screen.allowedOrientations(), all);

    // Tablet to desktop changes the class, but both are large, so no signal follows. The 600 ms
    // step lets the change apply at once.
    width = 1300;
    clock.clock.advance(600);
    screen.didChangeMetrics();
    EXPECT_EQ(classOf(screen), SizeClass::desktop);
    EXPECT_EQ(applied.count(), 1);

    screen.initScreenSize();
    screen.initScreenSize();
    EXPECT_EQ(applied.count(), 3); // each call re-applies the rule
    EXPECT_TRUE(screen.isObserving());
}

TEST(ScreenSizeClasses, FollowTheMainWindowNotTheScreen)
{
    fw::ScopedManualClock clock;
    fw::AppWindow window;
    window.show();
    // Without a width callback the main window is the source, so it has to exist first.
    ScreenUtils screen;
    ASSERT_EQ(fw::AppWindow::current(), &window);
    EXPECT_EQ(classOf(screen), SizeClass::desktop); // 1280 wide on an 800-wide offscreen screen
    screen.initScreenSize();
    screen.initScreenSize();

    window.resize(590, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.isMobile(); }));
    // Manual time stands still while waitUntil runs. Without this step the second resize would
    // fall within 500 ms of the first and wait for a timer that does not fire.
    clock.clock.advance(600);
    window.resize(900, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.isTablet(); }));
    EXPECT_EQ(classOf(screen), SizeClass::tablet);
}

} // namespace
