/*
 * Tests the holiday display on the home page by forcing a holiday and stepping a manual clock past
 * each of its delays. Each test installs the clock first, then the forced service, and only then
 * opens the app, so the app meets both at its start. The expected course is a banner, an effect, a
 * greeting toast and the banner's departure. The helpers read the result from the window's child
 * widgets and its toast layer.
 */
#include "home_fixture.h"

#include "config/routes.h"
#include "framework/clock.h"
#include "global/services/holiday_egg_service.h"
#include "widgets/effects/fireworks_utils.h"
#include "widgets/effects/heart_rain_utils.h"
#include "widgets/holiday/holiday_banner_overlay.h"
#include "widgets/unified_app_bar.h"

using testsupport::spinEvents;

namespace {

class HomeHolidayTest : public HomeFixture {
protected:
    // Puts a new service into the container with a holiday of its own, so the tests need no real
    // feast day. Call it before openApp. The returned reference belongs to the container and is
    // valid as long as the service stays there.
    HolidayEggService &forceHoliday(HolidayEffectType effect, QStringList greetings)
    {
        auto &eggs = fw::Container::instance().put<HolidayEggService>(std::make_unique<HolidayEggService>(), {}, true);
        HolidayInfo holiday;
        holiday.name = QStringLiteral("测试节");
        holiday.greeting = QStringLiteral("节日快乐");
        holiday.emoji = QStringLiteral("🎉");
        holiday.displayDuration = std::chrono::milliseconds(5000);
        holiday.effectType = effect;
        holiday.alternativeGreetings = std::move(greetings);
        eggs.setDebugMode(true);
        eggs.setOverrideHoliday(holiday);
        return eggs;
    }

    // Counts overlays whether visible or not, so zero means that the widget has left the window
    // and is not merely hidden.
    int bannersOnScreen() const { return int(app->window()->findChildren<HolidayBannerOverlay *>().size()); }

    QStringList toastTitles() const
    {
        QStringList out;
        for (QWidget *w : app->window()->toastLayer()->toasts())
            if (auto *bar = qobject_cast<ToastBar *>(w))
                out << bar->title();
        return out;
    }

    // Moving the manual clock makes timers due; the short real spin afterwards lets the event loop
    // handle what they started.
    void advance(fw::ScopedManualClock &time, qint64 ms)
    {
        time.clock.advance(ms);
        spinEvents(10);
    }
};

TEST_F(HomeHolidayTest, BannerThenEffectThenGreetingOnTheirDelays)
{
    fw::ScopedManualClock time(QDateTime(QDate(2026, 7, 1), QTime(10, 0)).toMSecsSinceEpoch());
    // With a single alternative greeting the choice is certain, so the toast's text can be
    // compared exactly. It also differs from the holiday's main greeting, which shows that the
    // alternative was used.
    HolidayEggService &eggs = forceHoliday(HolidayEffectType::fireworks, {QStringLiteral("唯一的祝福")});
    ASSERT_TRUE(eggs.shouldShowEgg());
    openApp(Routes::home, QSize(1280, 720));

    advance(time, 1400);
    EXPECT_EQ(bannersOnScreen(), 0) << "the egg waits 1.5 s after the home is ready";
    // 1600 ms in all, just past the 1500 ms delay.
    advance(time, 200);
    EXPECT_EQ(bannersOnScreen(), 1);
    EXPECT_EQ(FireworksUtils::current(), nullptr);

    // 2100 ms in all: the effect has started, but the toast is still to come.
    advance(time, 500);
    EXPECT_NE(FireworksUtils::current(), nullptr);
    EXPECT_FALSE(toastTitles().contains(QStringLiteral("测试节")));

    // 3100 ms in all, by which time the toast must be up.
    advance(time, 1000);
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("测试节")));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("唯一的祝福")));

    // The banner goes after its display time and today's egg counts as shown.
    advance(time, 5000);
    EXPECT_EQ(bannersOnScreen(), 0);
    EXPECT_TRUE(eggs.hasShownToday.value());
    EXPECT_FALSE(eggs.shouldShowEgg());
}

TEST_F(HomeHolidayTest, NoEffectAndNoToastWhenTheHolidayHasNone)
{
    fw::ScopedManualClock time(QDateTime(QDate(2026, 7, 1), QTime(10, 0)).toMSecsSinceEpoch());
    forceHoliday(HolidayEffectType::none, {});
    openApp(Routes::home, QSize(1280, 720));
    advance(time, 1600);
    EXPECT_EQ(bannersOnScreen(), 1);
    // 3600 ms in all, later than the 3100 ms at which the full sequence has shown both effect and
    // toast, so their absence here is meaningful.
    advance(time, 2000);
    EXPECT_EQ(FireworksUtils::current(), nullptr);
    EXPECT_EQ(HeartRainUtils::current(), nullptr);
    EXPECT_FALSE(toastTitles().contains(QStringLiteral("测试节")));
}

TEST_F(HomeHolidayTest, EggsSwitchedOffShowNothing)
{
    fw::ScopedManualClock time(QDateTime(QDate(2026, 7, 1), QTime(10, 0)).toMSecsSinceEpoch());
    HolidayEggService &eggs = forceHoliday(HolidayEffectType::fireworks, {QStringLiteral("祝福")});
    // Switched off before the app opens, so the forced holiday is present but must be ignored.
    eggs.eggEnabled.set(false);
    openApp(Routes::home, QSize(1280, 720));
    advance(time, 4000);
    EXPECT_EQ(bannersOnScreen(), 0);
    EXPECT_EQ(FireworksUtils::current(), nullptr);
}

} // namespace

TEST_F(HomeHolidayTest, TheBannerDropsInBelowTheHomeAppBar)
{
    fw::ScopedManualClock time(QDateTime(QDate(2026, 7, 1), QTime(10, 0)).toMSecsSinceEpoch());
    forceHoliday(HolidayEffectType::none, {});
    openApp(Routes::home, QSize(1280, 720));
    advance(time, 1600);
    const QList<HolidayBannerOverlay *> banners = app->window()->findChildren<HolidayBannerOverlay *>();
    ASSERT_EQ(banners.size(), 1);
    HolidayBannerOverlay *banner = banners.first();
    advance(time, HolidayBannerOverlay::entranceMs); // the card fully in for the shots
    for (const QSize size : { QSize(1280, 720), QSize(500, 800) }) {
        SCOPED_TRACE(size.width());
        app->window()->resize(size);
        spinEvents(20);
        // cardRect is relative to the banner, so the banner's position is added to compare it with
        // the app bar's place in the window.
        const QRect card = banner->cardRect().toRect().translated(banner->pos());
        int bars = 0;
        for (UnifiedAppBar *bar : app->window()->findChildren<UnifiedAppBar *>()) {
            // Skips bars on hidden pages, which are still children of the window.
            if (!bar->isVisibleTo(app->window()))
                continue;
            ++bars;
            const QRect barRect(bar->mapTo(app->window(), QPoint(0, 0)), bar->size());
            EXPECT_FALSE(card.intersects(barRect)) << "card " << card.y() << ".." << card.bottom() << " over bar "
                                                   << barRect.y() << ".." << barRect.bottom();
            // QRect::bottom() is the last row inside the bar. With a bar over rows 0 to 55, a card
            // starting at 79 gives 24 and passes, while one at 80 fails.
            EXPECT_LE(card.top() - barRect.bottom(), 24) << "right under the bar";
        }
        // Without this the test would pass with no bar found, since the checks above would not run
        // at all.
        EXPECT_GE(bars, 1) << "the home shows its app bar";
        screenshot(QStringLiteral("holiday_banner_%1").arg(size.width()));
    }
    // The loop ends at 500 by 800, which is the size this dark picture is taken at.
    setDark(true);
    spinEvents(20);
    screenshot(QStringLiteral("holiday_banner_500_dark"));
}
