/*
 * Tests the parts of the statistics page that open a day's details or share something: the bar
 * chart's dialog, the daily check-in chip, the milestone card and the milestone unlock dialog.
 * Sharing is observed at one of two depths. Replacing the poster functions records the figures
 * passed to them, while replacing the share backend lets the real posters render and records what
 * reaches the share sheet. Most waits depend on the manual clock or on spun events, so a test
 * clicks, moves the time if needed and then checks. The hooks are process-wide, which is why the
 * fixture resets them at teardown.
 */
#include "modules/statistics/statistics_page_fixture.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/platform/haptics.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "modules/statistics/views/day_detail_dialog.h"
#include "modules/statistics/views/milestone_card.h"
#include "modules/statistics/views/share_chip.h"
#include "modules/statistics/views/statistics_charts.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/statistics_posters.h"
#include "modules/statistics/views/today_statistics_card.h"
#include "support/frozen_animation_clock.h"
#include "support/log_capture.h"
#include "utils/share_poster/offscreen_renderer.h"
#include "utils/share_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/gradient_circle.h"
#include "widgets/plain_ui.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

/// One call the share sheet received.
struct SheetCall {
    // Tells the two backend entry points apart: true for shareFiles(), false for shareText().
    bool files = false;
    QString subject;
};

// Keeps only the kind of call and its subject; text and file paths are dropped. It does not own
// the list it writes to, so the list has to live at least as long as the installed backend.
class RecordingSheet : public ShareBackend {
public:
    explicit RecordingSheet(QList<SheetCall> *calls) : m_calls(calls) { }
    QString shareText(const QString &, const QString &subject) override
    {
        m_calls->append({ false, subject });
        return QStringLiteral("recorded");
    }
    QString shareFiles(const QStringList &, const QString &, const QString &subject) override
    {
        m_calls->append({ true, subject });
        return QStringLiteral("recorded");
    }

private:
    QList<SheetCall> *m_calls;
};

// The defaulted comparison lets a test check all figures of a share at once, so two swapped
// arguments fail as clearly as a wrong one.
struct DailyShare {
    int streakDays, wordsToday, minutesToday;
    bool operator==(const DailyShare &) const = default;
};
// Fields stand in the parameter order of the statistics poster function, because the recorder
// fills them by position. Reordering them here without changing the recorder would mix up the
// integers without a compile error.
struct StatisticsShare {
    QString level;
    int streakDays, masteredWords, wordsToReview, totalMinutes, totalLearnedWords;
    bool operator==(const StatisticsShare &) const = default;
};

// Compares each channel on its own and ignores alpha. With a tolerance of 3, red 10 against 13
// still matches and 10 against 14 does not, however close the other channels are.
bool closeTo(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class StatisticsShareAndDayTest : public StatisticsPageTest {
protected:
    void SetUp() override
    {
        StatisticsPageTest::SetUp();
        animations = std::make_unique<SteppedAnimationClock>();
        fw::Haptics::instance().clearRequests();
        fw::Haptics::instance().setFailure({});
        // Everything here undoes a process-wide setting. The recorders capture this fixture and
        // the backend points at its list, so they must be gone before the fixture is destroyed.
        atTearDown([this] {
            animations.reset();
            StatisticsPosters::setDailyCheckIn({});
            StatisticsPosters::setStatistics({});
            ShareUtils::setBackend(nullptr);
            OffscreenRenderer::setEncoder({});
            fw::Haptics::instance().clearRequests();
            fw::Haptics::instance().setFailure({});
        });
    }

    // Answers the request before the window exists, then waits in two stages: first for the page,
    // then for the bar chart, which the tests need. The later events let the layout settle before
    // anything is clicked. The page pointer is tested before use, so a failed navigation is
    // reported without a crash.
    LearningStatisticsPage *open(QSize size)
    {
        answerStatistics();
        showWindow(routes(), size);
        push(Routes::learningStatistics);
        EXPECT_TRUE(waitUntil([] { return currentPage<LearningStatisticsPage>() != nullptr; }));
        LearningStatisticsPage *page = currentPage<LearningStatisticsPage>();
        EXPECT_TRUE(page && waitUntil([page] { return page->findChild<SevenDaysBarChart *>() != nullptr; }));
        spinEvents(20);
        return page;
    }
    template <typename W> W *named(QWidget *root, const QString &name) const
    {
        // Accepts a null root, so lookups can be chained and a single null check at the end covers
        // them all.
        return root ? root->findChild<W *>(name) : nullptr;
    }
    DayDetailDialog *openDialog() const
    {
        // Gives null when there is no window, when nothing is open and when the top content is
        // some other kind of dialog, so waiting for non-null waits for exactly this dialog.
        return window ? qobject_cast<DayDetailDialog *>(window->modalLayer()->topContent()) : nullptr;
    }
    static QString rowValue(QWidget *dialog, const char *row)
    {
        QWidget *r = dialog->findChild<QWidget *>(QString::fromLatin1(row));
        QLabel *value = r ? r->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
        // The marker keeps a row or label that was not found apart from one with empty text, and
        // it shows up readably in a failed comparison.
        return value ? value->text() : QStringLiteral("<none>");
    }
    /// Records every daily check-in share; `failWith` makes each one throw.
    void recordDailyShares(QString failWith = {})
    {
        // The lambda is a coroutine because of its co_return, so the exception is kept in the
        // returned task and reaches whoever awaits it, not the code that merely calls the
        // function.
        StatisticsPosters::setDailyCheckIn([this, failWith](int streak, int words, int minutes) -> QCoro::Task<> {
            // Recorded before the throw, so the list counts attempts and a failed share still adds
            // an entry.
            dailyShares.append({ streak, words, minutes });
            if (!failWith.isEmpty())
                throw std::runtime_error(failWith.toStdString());
            co_return;
        });
    }
    void recordStatisticsShares(QString failWith = {})
    {
        StatisticsPosters::setStatistics([this, failWith](QString level, int streak, int mastered, int review,
                                             int minutes, int learned) -> QCoro::Task<> {
            statisticsShares.append({ level, streak, mastered, review, minutes, learned });
            if (!failWith.isEmpty())
                throw std::runtime_error(failWith.toStdString());
            co_return;
        });
    }
    /// The real posters, rendered but encoded as a few bytes, to a recording share sheet.
    void useRecordingSheet()
    {
        ShareUtils::setBackend(std::make_unique<RecordingSheet>(&sheet));
        OffscreenRenderer::setEncoder([](const QImage &) { return QByteArray("poster"); });
    }
    // The assertion leaves only this helper; the calling test goes on after a failure. Tests set
    // their marks before opening the page, so that the milestone card is built with them.
    void setMark(const QString &key) { ASSERT_TRUE(runTask(sp->setBool(key, true))); }
    /// Brings `widget` into its scroll area's view and saves the window.
    QImage shoot(const QString &name, QWidget *inView = nullptr)
    {
        if (inView) {
            // Walks up to the nearest enclosing scroll area and stops there; a widget outside any
            // scroll area is left where it is.
            for (QWidget *w = inView->parentWidget(); w; w = w->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                    scroll->ensureWidgetVisible(inView, 40, 40);
                    break;
                }
        }
        spinEvents(30);
        // Animations stand still unless stepped, so without this the picture could catch a fade or
        // a transition at its start.
        animations->step(400);
        // The saved picture is loaded again for pixel checks. If loading fails the image is null,
        // which callers check before sampling it.
        return QImage(screenshot(QStringLiteral("statistics"), name));
    }
    QColor pixelOf(const QImage &shot, QWidget *widget, QPoint at) const
    {
        // Window coordinates are used directly as image pixels, so the screenshot has to be taken
        // at one pixel per logical unit.
        return shot.pixelColor(widget->mapTo(window.get(), at));
    }

    // Created after the base set-up and stepped by shoot().
    std::unique_ptr<SteppedAnimationClock> animations;
    QList<DailyShare> dailyShares;
    QList<StatisticsShare> statisticsShares;
    QList<SheetCall> sheet;
};

// The day dialog ---------------------------------------------------------------------------------

TEST_F(StatisticsShareAndDayTest, ClickingABarOpensThatDaysFiguresUntilClosed)
{
    LearningStatisticsPage *page = open(QSize(420, 2600));
    auto *chart = page->findChild<SevenDaysBarChart *>();
    ASSERT_NE(chart, nullptr);
    // Counts the chart's signal apart from the dialog, which later shows that a held press emits
    // nothing at all.
    QSignalSpy clicked(chart, &SevenDaysBarChart::dayClicked);
    struct Case {
        int bar;
        const char *date, *words, *minutes, *status;
        bool byScrim;
    };
    // Newest first: today has the server's 36 words and 18 minutes, the days before none.
    for (const Case &c : { Case{ 0, "2026-03-15", "36 词", "18 分钟", "已学习", false },
             Case{ 1, "2026-03-14", "0 词", "0 分钟", "未学习", true },
             Case{ 6, "2026-03-09", "0 词", "0 分钟", "未学习", false } }) {
        // The expected values come from the page's own reckoning and not from the reply's daily
        // rows: statsData() sends 17 words for 14 March, yet that day is expected to read 0.
        SCOPED_TRACE(c.date);
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(c.bar).center().toPoint());
        ASSERT_TRUE(waitUntil([this] { return openDialog() != nullptr; }));
        DayDetailDialog *dialog = openDialog();
        EXPECT_EQ(dialog->day().date, QString::fromLatin1(c.date));
        EXPECT_EQ(rowValue(dialog, "dayDate"), QString::fromLatin1(c.date));
        EXPECT_EQ(rowValue(dialog, "dayWords"), QString::fromUtf8(c.words));
        EXPECT_EQ(rowValue(dialog, "dayMinutes"), QString::fromUtf8(c.minutes));
        EXPECT_EQ(rowValue(dialog, "dayStatus"), QString::fromUtf8(c.status));
        // One open entry per click shows that a click does not stack a second dialog and that the
        // previous round left none behind.
        EXPECT_EQ(window->modalLayer()->openCount(), 1);
        if (c.byScrim) {
            // The point lies in the corner, well away from the centred dialog. The ancestor check
            // makes sure the widget found there is not one of the dialog's children, so the click
            // really tests closing from outside.
            QWidget *scrim = window->modalLayer()->childAt(4, 4);
            ASSERT_NE(scrim, nullptr);
            ASSERT_FALSE(dialog->isAncestorOf(scrim));
            QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
    }
    EXPECT_EQ(clicked.count(), 3);

    // A held press shows the tooltip and opens nothing when it ends.
    const QPoint at = chart->barRect(0).center().toPoint();
    QTest::mousePress(chart, Qt::LeftButton, {}, at);
    // The hold is timed on the manual clock, so half a second passes without real waiting. Bar 0
    // must be selected before the release, or the gesture would count as an ordinary click.
    clock->clock.advance(500);
    EXPECT_EQ(chart->selected(), 0);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at);
    spinEvents(20);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    // Still 3, one for each case above: the release after a hold emits no day click.
    EXPECT_EQ(clicked.count(), 3);
}

TEST_F(StatisticsShareAndDayTest, DayDialogInLightAndDarkAt700And1400)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
    };
    for (const Case &c : { Case{ "day_dialog_700_light", QSize(700, 1100), false },
             Case{ "day_dialog_700_dark", QSize(700, 1100), true },
             Case{ "day_dialog_1400_light", QSize(1400, 1000), false },
             Case{ "day_dialog_1400_dark", QSize(1400, 1000), true } }) {
        SCOPED_TRACE(c.name);
        // Set before the page is opened, so that its widgets are built in the theme being tested.
        setDark(c.dark);
        // The service outlives each round's page, so its cache is emptied to make every round load
        // the statistics anew.
        LearningStatisticsService::instance().clearCache();
        LearningStatisticsPage *page = open(c.size);
        ASSERT_NE(page, nullptr);
        auto *chart = page->findChild<SevenDaysBarChart *>();
        // Taken before the dialog opens, as the brightness to compare the dimmed page with.
        const QImage before = shoot(QString::fromLatin1(c.name) + QStringLiteral("_page"), chart);
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(0).center().toPoint());
        ASSERT_TRUE(waitUntil([this] { return openDialog() != nullptr; }));
        DayDetailDialog *dialog = openDialog();
        const QImage shot = shoot(QString::fromLatin1(c.name));
        ASSERT_FALSE(shot.isNull());
        // Centred on the window, on the dialog's own surface, over a dimmed page.
        const QRect box(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        // The tolerance absorbs integer rounding. A 300 wide box at x = 200 in a 700 wide window
        // has its QRect centre at 349, while half the window is 350.
        EXPECT_LE(std::abs(box.center().x() - window->width() / 2), 2);
        EXPECT_LE(std::abs(box.center().y() - window->height() / 2), 2);
        EXPECT_TRUE(
            closeTo(pixelOf(shot, dialog, QPoint(8, dialog->height() / 2)), StatisticsPalette::dialogFill(c.dark), 3))
            << pixelOf(shot, dialog, QPoint(8, dialog->height() / 2)).name().toStdString();
        // The same corner pixel is compared in both pictures, so the check needs no fixed scrim
        // colour and works in light and dark alike.
        EXPECT_LT(shot.pixelColor(4, 4).lightness(), before.pixelColor(4, 4).lightness());
        // The learned day's status mark is green.
        QWidget *status = dialog->findChild<QWidget *>(QStringLiteral("dayStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(rowValue(dialog, "dayStatus"), QStringLiteral("已学习"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
        // Leaves the page so that the next round's open() waits for a new one and does not meet
        // this one.
        replaceAll(QStringLiteral("/blank"));
        spinEvents(10);
    }
}

// The today card's chip ---------------------------------------------------------------------------

TEST_F(StatisticsShareAndDayTest, TodayCardHasTheChipOnlyOnceTheDayHasLearning)
{
    // Built directly, without a route, container or server: the card needs only the controller's
    // statistics value, so each case sets that and builds a fresh card.
    LearningStatisticsController controller;
    struct Case {
        qint64 words, minutes;
        bool chip;
    };
    // Either figure is enough: 0 words with 5 minutes shows the chip, and so does 3 words with 0
    // minutes. Only 0 and 0 hides it.
    for (const Case &c : { Case{ 0, 0, false }, Case{ 0, 5, true }, Case{ 3, 0, true }, Case{ 36, 18, true } }) {
        SCOPED_TRACE(testing::Message() << c.words << " words, " << c.minutes << " minutes");
        LearningStatisticsDto s;
        s.todayLearnedWords = c.words;
        s.todayLearningMinutes = c.minutes;
        controller.statistics.set(s);
        // The card has no parent, so the test owns it and it is destroyed at the end of each
        // round, before the controller it was built from.
        std::unique_ptr<QWidget> card(TodayStatisticsCard::build(false, controller));
        auto *chip = card->findChild<ShareChip *>(QStringLiteral("dailyCheckInShareChip"));
        EXPECT_EQ(chip != nullptr, c.chip);
        if (chip)
            EXPECT_EQ(chip->text(), QStringLiteral("打卡分享"));
    }
}

TEST_F(StatisticsShareAndDayTest, TheChipSharesTheFiguresItWasDrawnWithAndReportsAFailure)
{
    LearningStatisticsPage *page = open(QSize(1400, 1000));
    auto *chip = named<ShareChip>(page, QStringLiteral("dailyCheckInShareChip"));
    ASSERT_NE(chip, nullptr);
    // Installed after the page is built and still effective, because the poster function is looked
    // up when the chip is tapped.
    recordDailyShares();
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return dailyShares.size() == 1; }));
    // 36 and 18 are the reply's figures for today; 7 is the streak that both the reply and the
    // signed-in user carry.
    EXPECT_EQ(dailyShares.first(), (DailyShare{ 7, 36, 18 }));
    // Each tap starts another share: there is no guard.
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return dailyShares.size() == 2; }));
    // Gives a late failure toast time to appear before its absence is checked. The check has to
    // come before the failing round below, which produces that very text.
    spinEvents(10);
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("分享失败，请重试")));

    // Has to exist before the failing tap, since it counts only what is logged while it is alive.
    LogCapture log(TodayStatisticsCard::logTag);
    recordDailyShares(QStringLiteral("share sheet gone"));
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("分享失败，请重试")); }));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("分享每日打卡失败: ")), 1);
    // The exception's own text has to reach the log; the toast shows the user only a general
    // message.
    EXPECT_EQ(log.countContaining(QStringLiteral("share sheet gone")), 1);
    // The card stays as it was.
    EXPECT_EQ(named<ShareChip>(page, QStringLiteral("dailyCheckInShareChip")), chip);
}

TEST_F(StatisticsShareAndDayTest, ChipInLightAndDarkAt700And1400)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
    };
    for (const Case &c : { Case{ "today_chip_700_light", QSize(700, 1100), false },
             Case{ "today_chip_700_dark", QSize(700, 1100), true },
             Case{ "today_chip_1400_light", QSize(1400, 1000), false },
             Case{ "today_chip_1400_dark", QSize(1400, 1000), true } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        LearningStatisticsService::instance().clearCache();
        LearningStatisticsPage *page = open(c.size);
        ASSERT_NE(page, nullptr);
        QWidget *card = named<QWidget>(page, QStringLiteral("todayStatisticsCard"));
        auto *chip = named<ShareChip>(page, QStringLiteral("dailyCheckInShareChip"));
        ASSERT_TRUE(card && chip);
        // The card is scrolled into view first, because the pixel sampled below has to lie inside
        // the window.
        const QImage shot = shoot(QString::fromLatin1(c.name), card);
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(chip->isVisible());
        // The chip sits at the header's right end, inside the card, in the theme's gradient.
        const QRect chipBox(chip->mapTo(card, QPoint(0, 0)), chip->size());
        // Measured in the card's coordinates, so the check holds for both window widths and any
        // scroll position: the chip starts past the card's middle and ends within it.
        EXPECT_GT(chipBox.left(), card->width() / 2);
        EXPECT_LE(chipBox.right(), card->width());
        // Sampled near the chip's left end, where the gradient is closest to the primary colour.
        // The tolerance of 30 leaves room for the gradient having already moved a little by then.
        const QColor left = pixelOf(shot, chip, QPoint(4, chip->height() / 2));
        EXPECT_TRUE(closeTo(left, DesignTokens::primary(), 30)) << left.name().toStdString();
        replaceAll(QStringLiteral("/blank"));
        spinEvents(10);
    }
}

// The milestone card ------------------------------------------------------------------------------

TEST_F(StatisticsShareAndDayTest, MilestoneItemsFollowTheirReachedUnlockedAndSharedState)
{
    // 7 days, 120 words, 50 mastered reach "streak_7" and "words_100" only.
    setMark(QStringLiteral("learning_milestone_streak_7"));
    // Two kinds of key are stored per milestone: "learning_milestone_" plus the id marks it
    // unlocked, "share_reward_" plus the id marks it shared. This milestone gets both, so it must
    // refuse another tap.
    setMark(QStringLiteral("learning_milestone_words_100"));
    setMark(QStringLiteral("share_reward_words_100"));
    setMark(QStringLiteral("learning_milestone_words_500")); // unlocked on this device, no longer reached
    LearningStatisticsPage *page = open(QSize(420, 2600));
    QWidget *card = named<QWidget>(page, QStringLiteral("milestoneCard"));
    ASSERT_NE(card, nullptr);
    // The stored mark decides about tapping, while reaching the goal also matters for the icon.
    // "words_500" is marked but 120 words fall short of it, so it can be tapped and still shows a
    // lock; "streak_30" has neither and cannot be tapped.
    struct Case {
        const char *id;
        bool tappable, lock, shareIcon, sharedMark;
    };
    for (const Case &c : { Case{ "streak_7", true, false, true, false }, Case{ "words_100", false, false, false, true },
             Case{ "words_500", true, true, false, false }, Case{ "streak_30", false, true, false, false },
             Case{ "mastery_60", false, true, false, false } }) {
        SCOPED_TRACE(c.id);
        QWidget *item = named<QWidget>(card, QStringLiteral("milestoneItem_") + QString::fromLatin1(c.id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->property("tappable").toBool(), c.tappable);
        EXPECT_EQ(named<QWidget>(item, QStringLiteral("milestoneLock")) != nullptr, c.lock);
        EXPECT_EQ(named<QWidget>(item, QStringLiteral("milestoneShareIcon")) != nullptr, c.shareIcon);
        EXPECT_EQ(named<QWidget>(item, QStringLiteral("milestoneSharedMark")) != nullptr, c.sharedMark);
    }
    // Every milestone once, grouped by kind in the order 连续学习, 累计单词, 掌握率.
    QList<QWidget *> items;
    for (QWidget *w : card->findChildren<QWidget *>())
        if (w->objectName().startsWith(QStringLiteral("milestoneItem_")))
            items.append(w);
    // Asserted, not just expected, because items[4] and last() below rely on the list being
    // filled.
    ASSERT_EQ(items.size(), 11);
    // Sorted by position on the card, since the order of child widgets says nothing certain about
    // what the user sees. In this narrow window the tiles stand below one another, so y alone
    // gives the order.
    std::sort(items.begin(), items.end(),
        [card](QWidget *a, QWidget *b) { return a->mapTo(card, QPoint()).y() < b->mapTo(card, QPoint()).y(); });
    EXPECT_EQ(items.first()->objectName(), QStringLiteral("milestoneItem_streak_7"));
    // Index 4 follows the four streak milestones, so this also fixes where the second group
    // begins.
    EXPECT_EQ(items[4]->objectName(), QStringLiteral("milestoneItem_words_100"));
    EXPECT_EQ(items.last()->objectName(), QStringLiteral("milestoneItem_mastery_95"));
    QStringList groupTitles;
    for (QLabel *l : card->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("连续学习") || l->text() == QStringLiteral("累计单词")
            || l->text() == QStringLiteral("掌握率"))
            groupTitles << l->text();
    // Comparing the whole list also catches a title that appears twice.
    EXPECT_EQ(
        groupTitles, (QStringList{ QStringLiteral("连续学习"), QStringLiteral("累计单词"), QStringLiteral("掌握率") }));
    const QImage shot = shoot(QStringLiteral("milestone_card_phone_light"), card);
    ASSERT_FALSE(shot.isNull());
    // An unlocked tile wears its milestone's colour, a locked one stays grey.
    const auto circleColour = [&](const char *id) {
        QWidget *item = named<QWidget>(card, QStringLiteral("milestoneItem_") + QString::fromLatin1(id));
        auto *circle = item->findChild<GradientCircle *>();
        // Four pixels below the top edge, at half the width, the circle's fill is visible without
        // the icon over it.
        return pixelOf(shot, circle, QPoint(circle->width() / 2, 4)); // above the white icon
    };
    const QColor fire = QColor::fromRgba(LearningMilestoneService::milestoneTable().at(0).primaryColor);
    // Saturation runs from 0 to 255. It is checked before the hue because a grey has no meaningful
    // hue to compare.
    EXPECT_GT(circleColour("streak_7").saturation(), 120);
    EXPECT_LT(std::abs(circleColour("streak_7").hue() - fire.hue()), 20);
    EXPECT_LT(circleColour("streak_30").saturation(), 80);

    // In the large layout's narrow right column the trailing icons still fit inside their tiles.
    replaceAll(QStringLiteral("/blank"));
    spinEvents(10);
    setDark(true);
    LearningStatisticsService::instance().clearCache();
    page = open(QSize(700, 1100));
    card = named<QWidget>(page, QStringLiteral("milestoneCard"));
    ASSERT_NE(card, nullptr);
    shoot(QStringLiteral("milestone_card_700_dark"), card);
    for (const char *id : { "streak_7", "streak_30", "words_5000" }) {
        QWidget *item = named<QWidget>(card, QStringLiteral("milestoneItem_") + QString::fromLatin1(id));
        // Every text shows whole: a wrapping one on as many lines as it needs.
        for (QLabel *l : item->findChildren<QLabel *>()) {
            // A wrapping label is judged by the height it needs at its present width, a
            // single-line one by its natural width; using one rule for both would miss cut-off
            // text.
            if (l->wordWrap())
                EXPECT_LE(l->heightForWidth(l->width()), l->height()) << id << " " << l->text().toStdString();
            else
                EXPECT_LE(l->sizeHint().width(), l->width()) << id << " " << l->text().toStdString();
        }
        // An unlocked tile ends in the share icon and the others in the lock, so whichever exists
        // is measured: the share icon for "streak_7", the lock for "streak_30" and "words_5000".
        QWidget *trailing = named<QWidget>(item, QStringLiteral("milestoneShareIcon"));
        if (!trailing)
            trailing = named<QWidget>(item, QStringLiteral("milestoneLock"));
        ASSERT_NE(trailing, nullptr) << id;
        EXPECT_TRUE(trailing->isVisible());
        EXPECT_LE(trailing->mapTo(item, QPoint(trailing->width(), 0)).x(), item->width()) << id;
    }
}

TEST_F(StatisticsShareAndDayTest, TappingAnUnlockedMilestoneSharesTheStatisticsPosterAndMarksIt)
{
    setMark(QStringLiteral("learning_milestone_streak_7"));
    setMark(QStringLiteral("learning_milestone_words_100"));
    setMark(QStringLiteral("share_reward_words_100"));
    LearningStatisticsPage *page = open(QSize(420, 2600));
    QWidget *card = named<QWidget>(page, QStringLiteral("milestoneCard"));
    ASSERT_NE(card, nullptr);
    recordStatisticsShares();
    takeToastsFromWindow(false);

    // Locked and already-shared milestones take no tap.
    for (const char *id : { "streak_30", "words_100" }) {
        QTest::mouseClick(
            named<QWidget>(card, QStringLiteral("milestoneItem_") + QString::fromLatin1(id)), Qt::LeftButton);
    }
    // A share would start asynchronously, so events run before the lists are checked; otherwise
    // they could be empty only because it was too early.
    spinEvents(20);
    EXPECT_TRUE(statisticsShares.isEmpty());
    EXPECT_TRUE(fw::Haptics::instance().requests().isEmpty());

    LogCapture log(MilestoneCard::logTag);
    QTest::mouseClick(named<QWidget>(card, QStringLiteral("milestoneItem_streak_7")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("分享成功！")); }));
    // Exactly one impact also confirms that the two refused taps above gave none.
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{ fw::Haptics::Kind::mediumImpact });
    ASSERT_EQ(statisticsShares.size(), 1);
    // The numbers come from statsData(): streak 7, mastered 50, review 80, 640 minutes in total
    // and 120 learned. The level is read from the page's own controller, so the test does not
    // repeat how it is worked out.
    const StatisticsShare expected{ controller()->learningAchievementLevel(), 7, 50, 80, 640, 120 };
    EXPECT_EQ(statisticsShares.first(), expected);
    EXPECT_TRUE(sp->getBool(QStringLiteral("share_reward_streak_7")));
    // The date comes from the manual clock, so it is the fixture's day and not the day the test
    // runs.
    EXPECT_EQ(sp->getString(QStringLiteral("daily_share_date")), QStringLiteral("2026-03-15"));
    EXPECT_TRUE(sp->getBool(QStringLiteral("daily_first_share")));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("里程碑分享完成: streak_7")), 1);
}

TEST_F(StatisticsShareAndDayTest, AFailedMilestoneShareLeavesItUnmarked)
{
    setMark(QStringLiteral("learning_milestone_streak_7"));
    LearningStatisticsPage *page = open(QSize(420, 2600));
    QWidget *item = named<QWidget>(page, QStringLiteral("milestoneItem_streak_7"));
    ASSERT_NE(item, nullptr);
    LogCapture log(MilestoneCard::logTag);
    recordStatisticsShares(QStringLiteral("poster failed"));
    QTest::mouseClick(item, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("分享失败，请重试")); }));
    // The recorder notes the attempt before throwing, which proves the failure came from the
    // poster and not from an ignored tap.
    EXPECT_EQ(statisticsShares.size(), 1);
    EXPECT_FALSE(sp->getBool(QStringLiteral("share_reward_streak_7")));
    EXPECT_TRUE(sp->getString(QStringLiteral("daily_share_date")).isEmpty());
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("分享成功！")));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("分享失败: ")), 1);

    // A haptic layer that fails does not keep the user from sharing.
    takeToastsFromWindow(false);
    fw::Haptics::instance().setFailure(QStringLiteral("no motor"));
    // Replaces the failing recorder but keeps its list, so the count reaches 2 after the next tap.
    // The same tile is tapped again, as a failed share has to leave it usable.
    recordStatisticsShares();
    QTest::mouseClick(item, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("分享成功！")); }));
    EXPECT_EQ(statisticsShares.size(), 2);
    EXPECT_TRUE(sp->getBool(QStringLiteral("share_reward_streak_7")));
}

TEST_F(StatisticsShareAndDayTest, TheUnlockDialogsShareToastComesLaterAndGoesWithItsWindow)
{
    useRecordingSheet();
    // Both rounds follow the same path up to the delayed toast; only the window's fate differs, so
    // a difference in the outcome can come from nothing else.
    for (const bool windowCloses : { false, true }) {
        SCOPED_TRACE(windowCloses ? "window closed before the toast" : "window stays");
        showBareWindow(QSize(420, 760));
        takeToastsFromWindow(false);
        sheet.clear();
        LearningMilestone milestone;
        milestone.id = QStringLiteral("words_100");
        milestone.title = QStringLiteral("百词达人");
        // Not awaited here: the test drives the dialog from outside and observes it through
        // current() and the share sheet.
        fw::fireAndForget(MilestoneUnlockDialog::show(milestone), QStringLiteral("test"));
        ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() != nullptr; }));
        MilestoneUnlockDialog::current()->shareButton()->click();
        ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() == nullptr; }));
        // The poster renders after a wait on the app's clock; the toast follows half a second later.
        ASSERT_TRUE(settle([this] { return !sheet.isEmpty(); }, 50));
        spinEvents(10);
        // The sheet has already been called, but the clock has not yet moved on by the toast's
        // delay, so the toast must still be pending.
        EXPECT_FALSE(toastMessages().contains(QStringLiteral("分享成功！")));
        if (windowCloses) {
            // The window is destroyed before the capture without a window is started, and both
            // happen before the clock moves, so the toast falls due when its window no longer
            // exists.
            window.reset();
            captureToastsWithoutWindow();
        }
        // One second is well past the half-second delay, so the toast is due in both rounds.
        clock->clock.advance(1000);
        spinEvents(10);
        if (windowCloses)
            EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("分享成功！")), 0);
        else
            EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("分享成功！")); }));
    }
}

TEST_F(StatisticsShareAndDayTest, TheCardsShareTheirOwnPostersThroughTheShareSheet)
{
    setMark(QStringLiteral("learning_milestone_streak_7"));
    // No poster function is replaced here, so the click runs the real path from card to sheet, and
    // the subject tells which poster was made.
    useRecordingSheet();
    LearningStatisticsPage *page = open(QSize(1400, 1000));
    struct Case {
        const char *widget;
        const char *subject;
    };
    for (const Case &c :
        { Case{ "dailyCheckInShareChip", "📚 今日学习打卡" }, Case{ "milestoneItem_streak_7", "我的学习统计" } }) {
        SCOPED_TRACE(c.widget);
        sheet.clear();
        QWidget *target = named<QWidget>(page, QString::fromLatin1(c.widget));
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        // The poster renders after a wait on the app's clock.
        ASSERT_TRUE(settle([this] { return !sheet.isEmpty(); }, 50));
        // The poster has to go out as a file; a call of shareText() would leave this false.
        EXPECT_TRUE(sheet.first().files);
        EXPECT_EQ(sheet.first().subject, QString::fromUtf8(c.subject));
    }
}

// The unlock dialog's buttons ----------------------------------------------------------------------

TEST_F(StatisticsShareAndDayTest, UnlockDialogButtonsGiveAMediumImpactAndStillWorkWithoutOne)
{
    // A bare window: the statistics page would queue dialogs of its own.
    showBareWindow(QSize(420, 760));
    useRecordingSheet();
    LearningMilestone milestone = LearningMilestoneService::milestoneTable().at(4); // "words_100"
    struct Case {
        const char *name;
        bool share;
        bool hapticsFail;
    };
    for (const Case &c : { Case{ "later", false, false }, Case{ "share now", true, false },
             Case{ "later, haptics failing", false, true }, Case{ "share now, haptics failing", true, true } }) {
        SCOPED_TRACE(c.name);
        // Requests and sheet calls from the previous round are cleared, so each case is judged by
        // its own click.
        fw::Haptics::instance().clearRequests();
        fw::Haptics::instance().setFailure(c.hapticsFail ? QStringLiteral("no motor") : QString());
        sheet.clear();
        int sharedCallbacks = 0;
        // The task is kept and run to its end below. Its callback refers to a counter local to
        // this round, so it must not be left pending when the round ends.
        QCoro::Task<> showing = MilestoneUnlockDialog::show(milestone, [&sharedCallbacks] { ++sharedCallbacks; });
        ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() != nullptr; }));
        QPushButton *button = c.share ? MilestoneUnlockDialog::current()->shareButton()
                                      : MilestoneUnlockDialog::current()->closeButton();
        button->click();
        ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() == nullptr; }));
        // The dialog closes before the share is finished, so the clock is stepped until the
        // callback reports it. After "later" there is nothing to wait for.
        if (c.share)
            ASSERT_TRUE(settle([&sharedCallbacks] { return sharedCallbacks == 1; }, 50));
        runTask(std::move(showing));
        // A failing haptic layer records no request, so an empty list is expected, while the
        // button's own effect has to stay the same.
        const QList<fw::Haptics::Kind> expected
            = c.hapticsFail ? QList<fw::Haptics::Kind>{} : QList<fw::Haptics::Kind>{ fw::Haptics::Kind::mediumImpact };
        EXPECT_EQ(fw::Haptics::instance().requests(), expected);
        EXPECT_EQ(sheet.size(), c.share ? 1 : 0);
        // Sharing from the dialog uses the milestone's title as the subject, unlike the milestone
        // card, which shares the general statistics poster.
        if (c.share)
            EXPECT_EQ(sheet.first().subject, milestone.title);
        EXPECT_EQ(sharedCallbacks, c.share ? 1 : 0);
    }
}

} // namespace
} // namespace testsupport
