// The holiday banner: when it shows, how it goes, what it stores; and the dancing-bear dialog.
#include "widgets/window_fixture.h"

#include "framework/modal_layer.h"
#include "widgets/cached_layer.h"
#include "widgets/holiday/dancing_bear_dialog.h"
#include "widgets/holiday/dancing_bear_easter_egg.h"
#include "widgets/holiday/holiday_banner_overlay.h"
#include "widgets/holiday/holiday_banner_utils.h"
#include "widgets/unified_app_bar.h"

#include <QDir>
#include <QPointer>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
// The duration is a parameter because the tests' waits are measured against it: a test passing 4s
// sees the banner time out a second earlier than with the default.
HolidayInfo testHoliday(std::chrono::milliseconds duration = 5s)
{
    return HolidayInfo{QStringLiteral("情人节"),
                       QStringLiteral("💕 520快乐！在这个充满爱意的日子，愿你对俄语的热爱如初恋般炽热，每一个单词都是给自己最温柔的告白！"),
                       QStringLiteral("💕"),
                       0xFFFF69B4,
                       duration,
                       HolidayEffectType::heartRain,
                       {}};
}
} // namespace

// Tests set up a service through serviceWith(), ask HolidayBannerUtils for a banner and find it
// again through banners(), since the call hands nothing back to them. Time moves only through
// advance(), so display times can be checked to within milliseconds.
class BannerFixture : public WindowFixture {
protected:
    // Searches the whole widget tree under the window. A closed banner stays a child until its
    // deletion has run in the event loop, so removed ones are filtered out; otherwise a check made
    // right after a click would still count it.
    QList<HolidayBannerOverlay *> banners() const
    {
        QList<HolidayBannerOverlay *> shown;
        for (HolidayBannerOverlay *b : window->findChildren<HolidayBannerOverlay *>()) {
            if (!b->isRemoved())
                shown << b;
        }
        return shown;
    }

    /// Today (2025-11-04) has no holiday of its own; the debug override gives it `holiday`.
    HolidayEggService &serviceWith(const std::optional<HolidayInfo> &holiday)
    {
        // The date is fixed so that neither the result nor the stored date depends on the day the
        // tests run. With an empty optional, the override and debug mode are left untouched.
        HolidayEggService &s = serviceOn(QDate(2025, 11, 4));
        if (holiday) {
            s.setOverrideHoliday(holiday);
            s.setDebugMode(true);
        }
        return s;
    }

    // Looks for the key and not its value, so false means that no mark was written at all.
    bool stored() const { return store->containsKey(QStringLiteral("holiday_egg_has_shown_today")); }
};

TEST_F(BannerFixture, NothingShowsWhenTheEggMayNotShow)
{
    // Each case starts from a service that would show the banner and changes one condition.
    // prepare makes that change and also returns the widget to show the banner from.
    struct Case {
        const char *label;
        std::function<QWidget *(HolidayEggService &)> prepare;
    } cases[] = {
        {"eggs off", [this](HolidayEggService &s) { s.eggEnabled.set(false); return window.get(); }},
        {"shown today", [this](HolidayEggService &s) { s.hasShownToday.set(true); return window.get(); }},
        {"no holiday", [this](HolidayEggService &s) { s.setOverrideHoliday(std::nullopt); return window.get(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one store. A mark left by an earlier case could keep the banner away for
        // the wrong reason.
        runTask(store->clear());
        HolidayEggService &s = serviceWith(testHoliday());
        // prepare runs while the argument is evaluated, so the service is already changed when
        // showHolidayBanner starts.
        HolidayBannerUtils::showHolidayBanner(c.prepare(s));
        EXPECT_TRUE(banners().isEmpty());
        // Six seconds is longer than the 5 s display time, so a timer started without a visible
        // banner would have written its mark by now.
        advance(6000);
        EXPECT_FALSE(stored());
    }
    serviceWith(testHoliday());
    // The service would allow the banner here. What stops it is that this widget has no parent and
    // so does not belong to the fixture's window.
    QWidget detached;
    HolidayBannerUtils::showHolidayBanner(&detached);
    EXPECT_TRUE(banners().isEmpty());
    advance(6000);
    EXPECT_FALSE(stored());
}

TEST_F(BannerFixture, TheBannerStaysForItsDisplayTimeThenMarksTheEgg)
{
    HolidayEggService &s = serviceWith(testHoliday(5s));
    // Called with a button deep in the page, yet the banner is placed against the whole window, as
    // the margins below show.
    HolidayBannerUtils::showHolidayBanner(button);
    ASSERT_EQ(banners().size(), 1);
    HolidayBannerOverlay *banner = banners().front();
    EXPECT_TRUE(banner->isVisible());
    // cardRect() is in the banner's own coordinates, so it is moved by the banner's position
    // before being compared with the window. QRect::right() is the last pixel inside, hence the
    // extra 1 below: in a window 1280 wide, a card ending at pixel 1263 leaves 1280 - 1263 - 1 =
    // 16.
    const QRect card = banner->cardRect().translated(banner->pos()).toRect();
    EXPECT_EQ(card.left(), 16);
    EXPECT_EQ(card.top(), 10);
    EXPECT_EQ(window->width() - card.right() - 1, 16);
    // 4990 + 10 ms is exactly the 5 s display time, so these two steps catch a banner that goes
    // early as well as one that goes late.
    advance(4990);
    EXPECT_EQ(banners().size(), 1);
    EXPECT_FALSE(s.hasShownToday());
    advance(10);
    EXPECT_TRUE(banners().isEmpty());
    EXPECT_TRUE(s.hasShownToday());
    // The service's flag is checked first; the stored values are read after the event loop has had
    // a turn to complete the write.
    testsupport::spinEvents(0);
    EXPECT_TRUE(store->getBool(QStringLiteral("holiday_egg_has_shown_today")));
    // The day has no leading zero, so code reading this date must not expect 2025-11-04.
    EXPECT_EQ(store->getString(QStringLiteral("holiday_egg_last_shown_date")), QStringLiteral("2025-11-4"));

    // Marked: the next call shows nothing.
    HolidayBannerUtils::showHolidayBanner(window.get());
    EXPECT_TRUE(banners().isEmpty());
}

TEST_F(BannerFixture, AClickOnTheCardClosesItAtOnceAndTheLateTimerIsHarmless)
{
    for (const bool onClose : {false, true}) {
        SCOPED_TRACE(onClose ? "close mark" : "card");
        runTask(store->clear());
        HolidayEggService &s = serviceWith(testHoliday(4s));
        HolidayBannerUtils::showHolidayBanner(window.get());
        ASSERT_EQ(banners().size(), 1);
        HolidayBannerOverlay *banner = banners().front();
        // The click comes at 600 ms, well before the 4 s timer. The later 4000 ms brings the total
        // to 4600, past the moment the timer was due.
        advance(600);
        const QPointF local = onClose ? banner->closeRect().center() : banner->cardRect().center();
        // The click goes to the native window in window coordinates, so Qt itself picks the widget
        // under it. This also proves that nothing covers the card.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, banner->mapTo(window.get(), local.toPoint()));
        EXPECT_TRUE(banners().isEmpty());
        EXPECT_TRUE(s.hasShownToday());
        advance(4000); // the timer fires on a banner already gone
        EXPECT_TRUE(banners().isEmpty());
        EXPECT_TRUE(store->getBool(QStringLiteral("holiday_egg_has_shown_today")));
    }
}

TEST_F(BannerFixture, ALongGreetingIsCutAfterTwoLines)
{
    HolidayInfo holiday = testHoliday();
    holiday.emoji.clear();
    holiday.greeting = holiday.greeting.repeated(6);
    serviceWith(holiday);
    HolidayBannerUtils::showHolidayBanner(window.get());
    ASSERT_EQ(banners().size(), 1);
    const QStringList lines = banners().front()->greetingLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();

    holiday.greeting = QStringLiteral("短祝福");
    // Built directly, so no service condition plays a part. It lives on the stack and removes
    // itself from the window when the test ends, before the window could delete it.
    HolidayBannerOverlay shortOne(holiday, {}, window.get());
    EXPECT_EQ(shortOne.greetingLines(), QStringList{QStringLiteral("短祝福")});
}

// Beside a side bar the page's app bar starts right of it: the card keeps to the bar's width,
// so the side bar's first item stays uncovered.
TEST_F(BannerFixture, TheCardKeepsToTheWidthOfTheAppBarAboveIt)
{
    auto *bar = new UnifiedAppBar({ QStringLiteral("Zorvik") }, window->routeHost()->currentWidget());
    // The bar spans x 260 to 1260 and ends at y 8 + 56 = 64, which are the limits the card is held
    // to below.
    bar->setGeometry(260, 8, 1000, 56);
    bar->show();
    serviceWith(testHoliday());
    HolidayBannerUtils::showHolidayBanner(window.get());
    advance(700);
    ASSERT_EQ(banners().size(), 1);
    HolidayBannerOverlay *banner = banners().front();
    const QRectF card = banner->cardRect().translated(banner->pos());
    EXPECT_GE(card.left(), 260);
    EXPECT_LE(card.right(), 1260);
    EXPECT_GE(card.top(), 64);
    EXPECT_GT(card.width(), 900) << "still as wide as the bar";
}

TEST_F(BannerFixture, EmojiSequencesStayWholeInTheirOwnRuns)
{
    using Run = HolidayBannerOverlay::TextRun;
    // The flag of a run is true for emoji. The runner is a joined sequence that contains the male
    // sign, while the last case has that sign alone, which counts as text. Digits stay text too,
    // although Unicode gives them the emoji property.
    struct Case {
        QString line;
        QList<Run> runs;
    };
    const QString runner = QStringLiteral("🏃‍♂️");
    for (const Case &c : { Case{ runner + QStringLiteral(" 年末冲刺！"),
                               { { runner, true }, { QStringLiteral(" 年末冲刺！"), false } } },
             Case{ QStringLiteral("520快乐💕💕"),
                 { { QStringLiteral("520快乐"), false }, { QStringLiteral("💕💕"), true } } },
             Case{ QStringLiteral("♂ plain"), { { QStringLiteral("♂ plain"), false } } } }) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(HolidayBannerOverlay::textRuns(c.line), c.runs);
    }
}

// While the card drops in, each frame paints it anew; once in, the page's repaints under it copy
// the card painted once.
TEST_F(BannerFixture, WhileDroppingInEachFrameIsPaintedAndOnceInTheCardIsPaintedOnce)
{
    serviceWith(testHoliday());
    HolidayBannerUtils::showHolidayBanner(window.get());
    ASSERT_EQ(banners().size(), 1);
    HolidayBannerOverlay *banner = banners().front();
    auto *layer = banner->findChild<CachedLayer *>();
    ASSERT_NE(layer, nullptr);
    advance(300);
    const QImage midway = banner->grab().toImage();
    EXPECT_EQ(layer->paintCount(), 0) << "the entrance is painted frame by frame";
    advance(400);
    const QImage in = banner->grab().toImage();
    EXPECT_TRUE(in != midway);
    // With the grab above, this makes four paints of the settled card, yet the layer's count must
    // stay at one.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(banner->grab().toImage() == in);
    EXPECT_EQ(layer->paintCount(), 1);
}

// The window-wide pixmap of the card's shadow is drawn only while the card drops in: once its
// layer holds the card, or once a card still dropping in is closed, it leaves the pixmap cache.
TEST_F(BannerFixture, TheCardsShadowLeavesThePixmapCacheOnceItsLayerHoldsItOrTheCardGoes)
{
    for (const bool closedMidway : { false, true }) {
        SCOPED_TRACE(closedMidway ? "closed while dropping in" : "in");
        // The pass before has marked the egg as shown, so without clearing the store no second
        // banner would appear.
        runTask(store->clear());
        serviceWith(testHoliday(4s));
        HolidayBannerUtils::showHolidayBanner(window.get());
        ASSERT_EQ(banners().size(), 1);
        HolidayBannerOverlay *banner = banners().front();
        // These values are copied out because kept() is also called after the banner has been
        // deleted; the lambda must not reach back into it.
        const QRectF card = banner->cardRect();
        const QList<BoxShadow> shadows = banner->cardShadows();
        const qreal dpr = banner->devicePixelRatioF();
        // all_of is true for an empty list, so without this check kept() would hold with no shadow
        // at all.
        ASSERT_FALSE(shadows.isEmpty());
        auto kept = [&] {
            return std::all_of(shadows.begin(), shadows.end(), [&](const BoxShadow &shadow) {
                return BoxShadowPainter::isKept(card, HolidayBannerOverlay::cardRadius, shadow, dpr);
            });
        };
        advance(300);
        // The grab forces a frame to be painted, and it is painting that puts the shadow into the
        // cache.
        banner->grab();
        ASSERT_TRUE(kept()) << "each frame of the entrance draws from it";
        QPointer<HolidayBannerOverlay> watched(banner);
        if (closedMidway) {
            const QPoint at = banner->mapTo(window.get(), banner->cardRect().center().toPoint());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            testsupport::spinEvents(0);
            ASSERT_TRUE(watched.isNull()) << "the banner is deleted once it goes";
        } else {
            advance(400);
            const QImage in = banner->grab().toImage();
            EXPECT_FALSE(kept());
            EXPECT_TRUE(banner->grab().toImage() == in) << "the layer draws the card as before";
        }
        EXPECT_FALSE(kept());
        // Runs past the 4 s timer, so the banner of this pass is gone before the next one expects
        // exactly one.
        advance(4000);
    }
}

TEST_F(BannerFixture, BannerScreenshot)
{
    serviceWith(testHoliday());
    HolidayBannerUtils::showHolidayBanner(window.get());
    advance(700);
    ASSERT_EQ(banners().size(), 1);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(testenv::savePng(shot, QDir(testenv::artefactDir(QStringLiteral("holidays"))).filePath(QStringLiteral("banner.png"))));
    // The card's pink reaches the middle of its top half.
    const QRect card = banners().front()->cardRect().translated(banners().front()->pos()).toRect();
    // The holiday colour 0xFFFF69B4 has red 255 and green 105, which meets both limits; a white
    // card would fail on green.
    const QColor c = shot.pixelColor(card.center().x(), card.top() + 12);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 170);
}

TEST_F(BannerFixture, DancingBearDialogWidthFollowsTheWindow)
{
    // The dialog stays 400 wide while there is room; a window of 400 gives 320, leaving 80 pixels
    // beside it.
    struct Case {
        int windowWidth;
        int dialogWidth;
    } cases[] = {{1280, 400}, {550, 400}, {400, 320}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        window->resize(c.windowWidth, 720);
        testsupport::spinEvents(0);
        DancingBearEasterEgg::show();
        testsupport::spinEvents(0);
        DancingBearDialog *dialog = DancingBearEasterEgg::current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->width(), c.dialogWidth);
        // Each case must close its dialog, so that current() in the next one returns a dialog made
        // for the new width.
        window->modalLayer()->dismissAll();
        advance(0);
        EXPECT_EQ(DancingBearEasterEgg::current(), nullptr);
    }
}

TEST_F(BannerFixture, TheBearsPhraseChangesEveryThreeSecondsAndTheDialogCloses)
{
    DancingBearEasterEgg::show();
    testsupport::spinEvents(0);
    // QPointer turns null when the dialog is deleted, which is how the closing is checked below.
    QPointer<DancingBearDialog> dialog = DancingBearEasterEgg::current();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->phraseIndex(), 0);
    advance(3000);
    EXPECT_EQ(dialog->phraseIndex(), 1);
    // Fifteen seconds are five more steps, from 1 to 6. Landing on 0 means the phrases wrap
    // around, so their number must divide six.
    advance(15000);
    EXPECT_EQ(dialog->phraseIndex(), 0);

    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(testenv::savePng(shot, QDir(testenv::artefactDir(QStringLiteral("holidays"))).filePath(QStringLiteral("dancing_bear.png"))));

    // A click outside the dialog closes it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    advance(0);
    EXPECT_FALSE(dialog);

    // So does its close button.
    DancingBearEasterEgg::show();
    testsupport::spinEvents(0);
    dialog = DancingBearEasterEgg::current();
    ASSERT_TRUE(dialog);
    advance(700);
    const QPoint close = dialog->mapTo(window.get(), dialog->closeRect().center().toPoint());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, close);
    advance(0);
    EXPECT_FALSE(dialog);
    // The layer must have nothing open either, not just have lost this dialog.
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}
