/*
 * Drives the learning statistics page against a stub server with hand-moved time, and checks the
 * pure rules its views share. A page test sets the server's answer first, opens the page at a
 * chosen size and tab, waits for a named widget, then inspects the widgets and often saves a
 * picture. Answers are replaced while a page is up, so the next refresh, retry or filter click
 * meets the new one. The services are process-wide and keep caches, so tests that open several
 * pages clear them or leave for a blank route in between. The rules at the end need no window and
 * are called with literal values.
 */
#include "modules/statistics/statistics_page_fixture.h"

#include "config/api.h"
#include "modules/statistics/views/invite_ranking_tab_view.h"
#include "modules/statistics/views/leaderboard_tab_view.h"
#include "modules/statistics/views/ranking_widgets.h"
#include "modules/statistics/views/statistics_charts.h"
#include "modules/statistics/views/statistics_tab_view.h"
#include "support/frozen_animation_clock.h"
#include "utils/app_utils.h"
#include "widgets/plain_ui.h"
#include "widgets/unified_app_bar_button.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace testsupport {
namespace {

// Time comes from two sources that tests move by hand: `clock->clock` for holds and time-outs,
// `animations` for the cards' fades. A check that needs time to pass has to move the right one.
class LearningStatisticsPageTest : public SteppedStatisticsPageTest {
protected:
    // Looks at labels only, so text painted by other kinds of widget is not found.
    // isVisibleTo(root) leaves out labels in a hidden subtree but ignores whether root itself is
    // on screen. The match is by substring: "57" would also be found in "157".
    static bool showsText(QWidget *root, const QString &text)
    {
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->isVisibleTo(root) && l->text().contains(text))
                return true;
        return false;
    }
    /// Saves the window and checks the shot is not blank (more than one colour in its middle band).
    void shoot(const QString &name)
    {
        // Lets queued layout and show work run first, so that cards it brings up have begun their
        // fade before the animation clock is stepped.
        spinEvents(30);
        animations->step(400); // the cards' fade-in has ended
        const QString path = screenshot(QStringLiteral("statistics"), name);
        const QImage shot(path);
        // A null image means the file was not written or cannot be read. The ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_FALSE(shot.isNull()) << path.toStdString();
        QSet<QRgb> colours;
        // Samples every seventh pixel both ways in the middle half of the height. An image of 420
        // x 2600 gives rows 650 to 1949, so 186 rows of 60 points.
        for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                colours.insert(shot.pixel(x, y));
        // At least nine different colours are needed, more than a flat page with a border or two
        // would give.
        EXPECT_GT(colours.size(), 8) << name.toStdString();
    }
    // Wraps the board in the success envelope. The answer set last is the one the next request
    // gets, which lets a test change the board between loads.
    void answerBoard(const Json &page)
    {
        server->on("GET", LeaderboardService::leaderboardPath, Response::json(okEnvelope(page)));
    }
};

// Puts the same statistics through five window shapes. At 420 wide the phone layout shows the
// header summary card; at 700 and 1400 the large layout shows the today card instead, so the two
// are never expected together.
TEST_F(LearningStatisticsPageTest, StatisticsTabInPhoneAndLargeLayouts)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
        // The expected layout, not an input: the view chooses it from the window it gets.
        bool large;
    };
    for (const Case &c : { Case{ "statistics_phone_light", QSize(420, 2600), false, false },
             Case{ "statistics_phone_dark", QSize(420, 2600), true, false },
             Case{ "statistics_700_light", QSize(700, 1700), false, true },
             Case{ "statistics_1400_light", QSize(1400, 1300), false, true },
             Case{ "statistics_1400_dark", QSize(1400, 1300), true, true } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        // The service is shared by the whole process; without this a later case could be served
        // from an earlier one's cache instead of the server.
        LearningStatisticsService::instance().clearCache();
        answerStatistics();
        LearningStatisticsPage *page = open(c.size);
        ASSERT_NE(page, nullptr);
        // Views added to a shown page become visible on the next turn.
        ASSERT_TRUE(waitUntil([&] { return showsText(page, QStringLiteral("详细数据")); }));
        auto *tab = page->findChild<StatisticsTabView *>();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->largeLayout(), c.large);
        EXPECT_TRUE(showsText(page, QStringLiteral("详细数据")));
        EXPECT_TRUE(showsText(page, QStringLiteral("学习趋势 (7天)")));
        EXPECT_EQ(showsText(page, QStringLiteral("今日数据")), c.large); // the today card is the large layout's
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("headerSummaryCard")) != nullptr, !c.large);
        EXPECT_TRUE(page->shareButton()->isVisible());
        shoot(QString::fromLatin1(c.name));
        // Leaves the page and runs the loop, so it can be torn down before the next case opens its
        // own.
        replaceAll(QStringLiteral("/blank"));
        spinEvents(10);
    }
}

// Takes one page from loading through failure to success by its retry button, then opens a second
// one to reach the state where no statistics were ever asked for.
TEST_F(LearningStatisticsPageTest, StatisticsTabLoadingFailedAndEmpty)
{
    // The time-out is a process-wide setting. It is shortened so that the unanswered request soon
    // fails, and put back at tear-down so that later tests keep the default.
    HttpUtils::instance().setTimeoutMs(300);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    // With no answer the page stays in its loading state until the request times out, so that
    // state can be examined without a race.
    server->on("GET", LearningStatisticsService::statisticsPath, Response::neverAnswer());
    LearningStatisticsPage *page = open(QSize(420, 760));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("rankingLoading")) != nullptr; }));
    EXPECT_TRUE(page->refreshButton()->isLoading());
    EXPECT_FALSE(page->shareButton()->isVisible());
    shoot(QStringLiteral("statistics_loading"));
    // This wait is given the manual clock, because the failure depends on time passing and not
    // only on queued events.
    ASSERT_TRUE(pumpUntil(
        clock->clock, [&] { return page->findChild<QWidget *>(QStringLiteral("rankingError")) != nullptr; }, 15000,
        50));
    EXPECT_TRUE(showsText(page, QStringLiteral("加载学习统计数据失败，请稍后重试")));
    EXPECT_FALSE(page->refreshButton()->isLoading());
    shoot(QStringLiteral("statistics_failed"));
    // Set before the click, so that the request started by the retry finds a working answer.
    answerStatistics();
    auto *retry = page->findChild<QPushButton *>(QStringLiteral("retryButton"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("coreStatisticsCard")) != nullptr; }));

    replaceAll(QStringLiteral("/blank"));
    spinEvents(10);

    // Opened on the leaderboard, the statistics tab stays empty until something loads it.
    server->on("GET", LeaderboardService::leaderboardPath, Response::json(okEnvelope(boardPage(1, 5, 1, false))));
    // `initialTab` counts from 0: statistics, then the leaderboard, then the invite ranking.
    page = open(QSize(420, 760), QVariantMap{ { QStringLiteral("initialTab"), 1 } });
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("podiumCard")) != nullptr; }));
    // Counted once the board is up, so that requests made while opening do not enter the
    // comparison below.
    const int before = statisticsRequests();
    QTest::mouseClick(page->tabBar()->findChild<QWidget *>(QStringLiteral("statisticsTab0")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("statisticsEmpty")) != nullptr; }));
    EXPECT_TRUE(showsText(page, QStringLiteral("暂无学习数据")));
    // Switching tabs only shows what is already held: it sends no statistics request, which is why
    // the tab has its own empty state.
    EXPECT_EQ(statisticsRequests(), before);
    EXPECT_TRUE(page->tabBar()->findChild<QWidget *>(QStringLiteral("statisticsTab0"))->property("selected").toBool());
    shoot(QStringLiteral("statistics_empty"));
}

// Walks one leaderboard page through loading, time-out, retry and scrolling to the end. Of the 60
// users, three stand on the podium and 57 become rows; that this equals the user's rank of 57 is a
// coincidence of the numbers.
TEST_F(LearningStatisticsPageTest, LeaderboardTabStatesPodiumsAndPinnedCard)
{
    HttpUtils::instance().setTimeoutMs(300);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    server->on("GET", LeaderboardService::leaderboardPath, Response::neverAnswer());
    LearningStatisticsPage *page = open(QSize(420, 900), QVariantMap{ { QStringLiteral("initialTab"), 1 } });
    EXPECT_TRUE(page->tabBar()->findChild<QWidget *>(QStringLiteral("statisticsTab1"))->property("selected").toBool());
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("rankingLoading")) != nullptr; }));
    EXPECT_TRUE(showsText(page, QStringLiteral("正在加载排行榜...")));
    EXPECT_FALSE(page->shareButton()->isVisible());
    shoot(QStringLiteral("leaderboard_loading"));
    ASSERT_TRUE(pumpUntil(
        clock->clock, [&] { return page->findChild<QWidget *>(QStringLiteral("rankingError")) != nullptr; }, 15000,
        50));
    shoot(QStringLiteral("leaderboard_failed"));

    // Retry brings a board with the user at rank 57: the pinned card shows.
    Json rows = boardPage(1, 60, 1, false);
    // Index 56 is rank 57, as the list starts at rank 1. The row is replaced and not added, so the
    // board still has 60 users.
    rows["topUsers"][56] = userRow("u1", 57, true);
    answerBoard(rows);
    page->findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("podiumCard")) != nullptr; }));
    auto *view = page->findChild<LeaderboardTabView *>();
    ASSERT_NE(view, nullptr);
    spinEvents(20);
    // Some rows must exist without scrolling, but not all 57. Building every row at once would
    // fail the second check.
    EXPECT_GT(view->builtRows(), 0);
    EXPECT_LT(view->builtRows(), 57); // rows are built as they come into view
    auto *pinned = view->findChild<QWidget *>(QStringLiteral("pinnedUserCard"));
    ASSERT_NE(pinned, nullptr);
    EXPECT_TRUE(showsText(pinned, QStringLiteral("57")));
    EXPECT_NE(pinned->findChild<QWidget *>(QStringLiteral("meTag")), nullptr);
    shoot(QStringLiteral("leaderboard_full"));
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    // The scroll range can grow as rows are added, so the maximum is read again on each turn. A
    // single jump to the first maximum could stop short of the last row.
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return view->builtRows() == 57;
    }));
    // The end card counts the podium too: it says 60, although only 57 rows were built.
    ASSERT_NE(view->findChild<QWidget *>(QStringLiteral("leaderboardEndCard")), nullptr);
    EXPECT_TRUE(showsText(view, QStringLiteral("排行榜仅显示前 60 名")));
    shoot(QStringLiteral("leaderboard_end"));
}

// Opens boards of one, two and three users and then one with none, each on a fresh page with an
// empty cache.
TEST_F(LearningStatisticsPageTest, PodiumsWithOneToThreePlacesAndAnEmptyBoard)
{
    struct Case {
        const char *name;
        int places;
        bool dark;
    };
    for (const Case &c : { Case{ "leaderboard_podium_1", 1, false }, Case{ "leaderboard_podium_2", 2, true },
             Case{ "leaderboard_podium_3", 3, false } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        // Clearing is a task and must have finished before the page opens, or the previous case's
        // board could still be shown.
        runTask(LeaderboardService::instance().clearAllCache());
        answerBoard(boardPage(1, c.places, 1, false));
        LearningStatisticsPage *page = open(QSize(420, 760), QVariantMap{ { QStringLiteral("initialTab"), 1 } });
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("podiumCard")) != nullptr; }));
        // Places up to the number of users must exist and later ones must not. With two users,
        // podiumUser1 and podiumUser2 are found and podiumUser3 is null.
        for (int place = 1; place <= 3; ++place)
            EXPECT_EQ(
                page->findChild<QWidget *>(QStringLiteral("podiumUser%1").arg(place)) != nullptr, place <= c.places);
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("pinnedUserCard")), nullptr);
        shoot(QString::fromLatin1(c.name));
        replaceAll(QStringLiteral("/blank"));
        spinEvents(10);
    }
    setDark(false);
    runTask(LeaderboardService::instance().clearAllCache());
    // An empty list is a valid answer and no failure: the end card appears with a count of 0 and
    // the podium is left out altogether.
    answerBoard(boardPage(1, 0, 1, false));
    LearningStatisticsPage *page = open(QSize(420, 760), QVariantMap{ { QStringLiteral("initialTab"), 1 } });
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("leaderboardEndCard")) != nullptr; }));
    EXPECT_TRUE(showsText(page, QStringLiteral("排行榜仅显示前 0 名")));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("podiumCard")), nullptr);
    shoot(QStringLiteral("leaderboard_no_rows"));
}

// The one ranking address answers with an empty list, then eight inviters, then status 500. The
// page picks up each change only through a refresh or a filter click.
TEST_F(LearningStatisticsPageTest, InviteRankingTabStatesAndFilters)
{
    server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(Json::array())));
    LearningStatisticsPage *page = open(QSize(420, 900), QVariantMap{ { QStringLiteral("initialTab"), 2 } });
    // A view put into a shown layout is shown a turn later: wait for it to be seen, not built.
    ASSERT_TRUE(waitUntil([&] {
        auto *empty = page->findChild<QWidget *>(QStringLiteral("rankingEmpty"));
        return empty && empty->isVisibleTo(page);
    }));
    EXPECT_TRUE(showsText(page, QStringLiteral("暂无邀请排行榜数据")));
    shoot(QStringLiteral("invite_empty"));

    Json list = Json::array();
    // Rank 5 carries the id u1, the user whose entry gets pinned. The last figure falls by 3 per
    // rank, from 37 at rank 1 to 16 at rank 8.
    for (int r = 1; r <= 8; ++r)
        list.push_back(inviter(r == 5 ? "u1" : "i" + std::to_string(r), r, 40 - r * 3));
    server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(list)));
    runTask(page->controller()->refreshData());
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("inviteFilterBar")) != nullptr; }));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("pinnedInviterCard")), nullptr);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("inviteType_registration"))->property("selected").toBool());
    shoot(QStringLiteral("invite_full"));
    setDark(true);
    spinEvents(20);
    // Loads again after the theme change, so that the list is built under the dark setting before
    // its picture is taken.
    runTask(page->controller()->refreshData());
    spinEvents(20);
    shoot(QStringLiteral("invite_full_dark"));
    setDark(false);

    // From here on the server fails, so the error view below can only come from a new request sent
    // by choosing the other filter.
    server->on("POST", InviteRankingService::rankingPath, Response::json(500, "{}"));
    auto *membership = page->findChild<PlainUi::TapPanel *>(QStringLiteral("inviteType_membership"));
    ASSERT_NE(membership, nullptr);
    QTest::mouseClick(membership, Qt::LeftButton);
    // A view put into a shown layout is shown a turn later: wait for it to be seen, not built.
    ASSERT_TRUE(waitUntil([&] {
        auto *error = page->findChild<QWidget *>(QStringLiteral("rankingError"));
        return error && error->isVisibleTo(page);
    }));
    EXPECT_TRUE(showsText(page, QStringLiteral("加载邀请排行榜数据失败，请稍后重试")));
    shoot(QStringLiteral("invite_failed"));
}

TEST_F(LearningStatisticsPageTest, RowsCompleteAvatarAddressesAsServerPathsThePodiumDropsFileSchemes)
{
    struct Case {
        const char *avatar;
        QString row; // rows and the pinned card
        QString podium; // the podium
    };
    const QString base = Api::baseUrl;
    const Case cases[] = {
        { "file://x.png", AppUtils::appendHost(QStringLiteral("file://x.png")), base + QStringLiteral("/x.png") },
        { "up/a.png", AppUtils::appendHost(QStringLiteral("up/a.png")), base + QStringLiteral("/up/a.png") },
        { "https://cdn.test/a.png", QStringLiteral("https://cdn.test/a.png"),
            QStringLiteral("https://cdn.test/a.png") },
        { "", QString(), QString() },
    };
    // Checks the first table value against a literal. Taken from appendHost alone, the expectation
    // would change along with that function and prove nothing about the address.
    ASSERT_EQ(cases[0].row, base + QStringLiteral("/file://x.png"));
    // The page opens on an empty list, so every address seen later has come in through the refresh
    // inside the loop.
    server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(Json::array())));
    LearningStatisticsPage *page = open(QSize(420, 900), QVariantMap{ { QStringLiteral("initialTab"), 2 } });
    ASSERT_NE(page, nullptr);
    // Gathers the avatar addresses of the list rows and the pinned card; podium avatars stay out
    // because they follow the other rule. The widgets are looked up on each call, as a refresh may
    // have built them anew.
    const auto rowUrls = [page] {
        QStringList urls;
        for (QWidget *card : page->findChildren<QWidget *>())
            if (card->objectName() == QLatin1String("inviteRankingRow")
                || card->objectName() == QLatin1String("pinnedInviterCard"))
                for (const AvatarCircle *avatar : card->findChildren<AvatarCircle *>())
                    urls << avatar->url();
        return urls;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.avatar);
        Json list = Json::array();
        // Five inviters are the fewest that give two rows: ranks 1 to 3 go to the podium, 4 and 5
        // to the list. Rank 5 is also the pinned user, which makes three addresses in all.
        for (int r = 1; r <= 5; ++r) {
            Json e = inviter(r == 5 ? "u1" : "i" + std::to_string(r), r, 40 - r * 3);
            e["inviterAvatar"] = c.avatar;
            list.push_back(e);
        }
        server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(list)));
        runTask(page->controller()->refreshData());
        // Two rows and the pinned card, all with the row's completion.
        const QStringList expected{ c.row, c.row, c.row };
        // Compares the whole list, so rows left from the previous case keep the wait going until
        // the new ones are in.
        EXPECT_TRUE(waitUntil([&] { return rowUrls() == expected; })) << rowUrls().join(u' ').toStdString();
        // The podium's rule is checked on the function itself and not on a widget.
        EXPECT_EQ(RankingWidgets::getFullAvatarUrl(QString::fromUtf8(c.avatar)), c.podium);
    }
}

// A press becomes a hold at exactly 500 ms: after 499 nothing is selected (-1), one more
// millisecond selects bar 0.
TEST_F(LearningStatisticsPageTest, HoldingABarShowsItsTooltipOnTheEffectsLayer)
{
    answerStatistics();
    LearningStatisticsPage *page = open(QSize(420, 2600));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<SevenDaysBarChart *>() != nullptr; }));
    auto *chart = page->findChild<SevenDaysBarChart *>();
    spinEvents(20);
    // barRect is in the chart's own coordinates, the ones the mouse events take as well.
    const QPoint at = chart->barRect(0).center().toPoint();
    QTest::mousePress(chart, Qt::LeftButton, {}, at);
    clock->clock.advance(499);
    EXPECT_EQ(chart->selected(), -1);
    clock->clock.advance(1);
    EXPECT_EQ(chart->selected(), 0);
    // Searched under the window's effects layer, because the tooltip is laid over the page and is
    // no child of the chart.
    QWidget *tip = window->effectsLayer()->findChild<QWidget *>(QStringLiteral("sevenDaysTooltip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at);
    EXPECT_EQ(chart->selected(), -1);
    // The selection ends with the release itself, while the tooltip gets another 100 ms and a few
    // turns before it must be gone.
    clock->clock.advance(100);
    spinEvents(10);
    EXPECT_EQ(window->effectsLayer()->findChild<QWidget *>(QStringLiteral("sevenDaysTooltip")), nullptr);
}

// Holds the same bar twice. The first hold checks the tooltip's text, its place and the glow, and
// ends with a tap on the tooltip; the second ends by the chart being destroyed underneath it.
TEST_F(LearningStatisticsPageTest, TheTooltipShowsTheDayBesideThePointerAndGoesWhenTappedOrWithItsChart)
{
    answerStatistics();
    LearningStatisticsPage *page = open(QSize(1400, 1300)); // the chart in view, at the top
    ASSERT_TRUE(waitUntil([&] { return page->findChild<SevenDaysBarChart *>() != nullptr; }));
    // Turns null when the chart is destroyed, which the last part waits for. A raw pointer could
    // not tell.
    QPointer<SevenDaysBarChart> chart = page->findChild<SevenDaysBarChart *>();
    spinEvents(20);
    // The height follows from the width: a chart 340 wide is 200 high, with one pixel allowed for
    // rounding.
    EXPECT_NEAR(chart->height(), chart->width() / SevenDaysBarChart::aspectRatio, 1) << "1.7 : 1";
    // Today's bar: the one day of this week with words.
    const QList<LearningDayRecordDto> week = controller()->statistics.value()->recentSevenDays;
    const int index = 0;
    ASSERT_GT(week[index].wordCount, 0);
    const LearningDayRecordDto day = controller()->statistics.value()->recentSevenDays.at(index);
    const QPoint at = chart->barRect(index).center().toPoint();
    // Taken before the press, as the picture the glow is compared with.
    const QImage plain = chart->grab().toImage();
    // Presses without releasing and returns the tooltip, or null if there is none. The button is
    // still down on return, so the bar stays selected while the caller looks.
    const auto hold = [&] {
        QTest::mousePress(chart, Qt::LeftButton, {}, at);
        clock->clock.advance(500);
        spinEvents(5);
        return window->effectsLayer()->findChild<QWidget *>(QStringLiteral("sevenDaysTooltip"));
    };

    QWidget *tip = hold();
    ASSERT_NE(tip, nullptr);
    QStringList lines;
    for (const QLabel *l : tip->findChildren<QLabel *>())
        lines << l->text();
    // The order counts too: date, words, minutes.
    EXPECT_EQ(lines,
        (QStringList{ day.date, QStringLiteral("学习: %1 词").arg(day.wordCount),
            QStringLiteral("时长: %1 分钟").arg(day.durationMinutes) }));
    // Mapped by way of the window, since mapTo and mapFrom need an ancestor and the chart does not
    // lie inside the effects layer. The tooltip's corner is 50 left of the pointer and 80 above
    // it: a pointer at (200, 300) puts it at (150, 220).
    const QPoint pointer = window->effectsLayer()->mapFrom(window.get(), chart->mapTo(window.get(), at));
    EXPECT_EQ(tip->pos(), pointer + QPoint(-50, -80));
    // The held bar glows in the primary colour beside it.
    const QRect bar = chart->barRect(index).toAlignedRect();
    // Three pixels to the right of the bar at half its height. The point lies outside the bar, so
    // a change there is the glow and not the bar's own colour.
    const QPoint beside(bar.right() + 3, bar.center().y());
    EXPECT_NE(chart->grab().toImage().pixelColor(beside), plain.pixelColor(beside))
        << plain.pixelColor(beside).name().toStdString();

    // Tapped, it goes.
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->rect().center());
    spinEvents(10);
    EXPECT_EQ(window->effectsLayer()->findChild<QWidget *>(QStringLiteral("sevenDaysTooltip")), nullptr);
    // Ends the first hold, so that the next press counts as a new one.
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at);
    spinEvents(5);

    // Shown while the tab is built again: it goes with the chart it belonged to.
    ASSERT_NE(hold(), nullptr);
    // Sets the value it already holds. That still makes the tab build its cards again and drop the
    // old chart.
    controller()->statistics.set(controller()->statistics.value());
    ASSERT_TRUE(waitUntil([&] { return chart.isNull(); }));
    spinEvents(10);
    EXPECT_EQ(window->effectsLayer()->findChild<QWidget *>(QStringLiteral("sevenDaysTooltip")), nullptr);
}

TEST_F(LearningStatisticsPageTest, MetricCardsOpenTheLearningRecord)
{
    answerStatistics();
    LearningStatisticsPage *page = open(QSize(420, 2600));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("reviewMetricCard")) != nullptr; }));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("reviewMetricCard")), Qt::LeftButton);
    // The arguments belong to the current route, so they are read only after the name shows that
    // the record page is open.
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::learningRecord; }));
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("filter")).toString(), QStringLiteral("review"));
}

TEST(StatisticsViewRules, AvatarAddressesLabelsShadingAndScale)
{
    const QString base = Api::baseUrl;
    const QList<std::pair<QString, QString>> avatars{ { QString(), QString() },
        { QStringLiteral("https://cdn.test/a.png"), QStringLiteral("https://cdn.test/a.png") },
        { QStringLiteral("http://cdn.test/a.png"), QStringLiteral("http://cdn.test/a.png") },
        { QStringLiteral("file:///up/a.png"), base + QStringLiteral("/up/a.png") },
        { QStringLiteral("file://up/a.png"), base + QStringLiteral("/up/a.png") },
        { QStringLiteral("up/a.png"), base + QStringLiteral("/up/a.png") },
        { QStringLiteral("/up/a.png"), base + QStringLiteral("/up/a.png") } };
    for (const auto &[in, out] : avatars)
        EXPECT_EQ(RankingWidgets::getFullAvatarUrl(in), out) << in.toStdString();

    // The current day is passed in, so the labels do not depend on the day the test runs.
    const QDate today(2026, 3, 15);
    // Today and yesterday get words, other dates month/day without leading zeros, even from
    // another year. Text that is no date is not refused: "bad-date-12-07" is cut to "12-07" and
    // "x7" comes back whole.
    const QList<std::pair<QString, QString>> labels{ { QStringLiteral("2026-03-15"), QStringLiteral("今天") },
        { QStringLiteral("2026-03-14"), QStringLiteral("昨天") },
        { QStringLiteral("2026-03-05"), QStringLiteral("3/5") },
        { QStringLiteral("2025-12-31"), QStringLiteral("12/31") },
        { QStringLiteral("bad-date-12-07"), QStringLiteral("12-07") }, { QStringLiteral("x7"), QStringLiteral("x7") } };
    for (const auto &[in, out] : labels)
        EXPECT_EQ(StatisticsCharts::_formatDateLabel(in, today), out) << in.toStdString();
    EXPECT_EQ(StatisticsCharts::_extractDay(QStringLiteral("2026-03-05")), QStringLiteral("5"));
    EXPECT_EQ(StatisticsCharts::_extractDay(QStringLiteral("nope")), QString());

    // The values fit words / 50 held between 0.3 and 1.0: 10 would give 0.2 and is raised, 25
    // gives 0.5, 60 would give 1.2 and is cut.
    for (const auto &[words, opacity] :
        QList<std::pair<qint64, double>>{ { 10, 0.3 }, { 25, 0.5 }, { 60, 1.0 }, { 0, 0.3 } })
        EXPECT_DOUBLE_EQ(StatisticsCharts::calendarOpacity(words), opacity) << words;

    auto days = [](QList<qint64> counts) {
        QList<LearningDayRecordDto> out;
        for (qint64 c : counts)
            out.append(LearningDayRecordDto{ QStringLiteral("d"), c, 0, c > 0 });
        return out;
    };
    // The scale never ends below 10, even for a week without words. Above that it gets a fifth of
    // headroom: 11 gives 13.2, while exactly 10 stays 10.
    EXPECT_DOUBLE_EQ(StatisticsCharts::scaleTop(days({ 0, 0, 0 })), 10);
    EXPECT_DOUBLE_EQ(StatisticsCharts::scaleTop(days({ 3, 10 })), 10);
    EXPECT_DOUBLE_EQ(StatisticsCharts::scaleTop(days({ 11, 2 })), 13.2);
    // The values fit the height less 32, held between 40 and 200: 50 would leave 18 and is raised
    // to 40, 150 leaves 118, 300 would leave 268 and is cut to 200.
    EXPECT_EQ(StatisticsCharts::barAreaHeight(50), 40);
    EXPECT_EQ(StatisticsCharts::barAreaHeight(150), 118);
    EXPECT_EQ(StatisticsCharts::barAreaHeight(300), 200);
}

TEST(StatisticsViewRules, PodiumPlacesAndPinnedUsers)
{
    auto user = [](const char *id, qint64 rank, bool me = false) {
        LeaderboardUserDto u;
        u.userid = QString::fromLatin1(id);
        u.rank = rank;
        u.isCurrentUser = me;
        return u;
    };
    const auto rankOf = [](const LeaderboardUserDto &u) { return u.rank; };
    // Two users share rank 1 and nobody has rank 2, yet all three places are filled: the second of
    // the tied users takes the second place.
    const auto places
        = RankingWidgets::podiumPlaces<LeaderboardUserDto>({ user("a", 1), user("b", 1), user("c", 3) }, rankOf);
    EXPECT_EQ(places[0]->userid, QStringLiteral("a"));
    EXPECT_EQ(places[1]->userid, QStringLiteral("b"));
    EXPECT_EQ(places[2]->userid, QStringLiteral("c"));
    // Places without a user stay empty, so callers must test a place before reading it.
    const auto one = RankingWidgets::podiumPlaces<LeaderboardUserDto>({ user("a", 1) }, rankOf);
    EXPECT_TRUE(one[0] && !one[1] && !one[2]);

    LeaderboardResponseDto board;
    // While this flag is set the user is looked for in `topUsers`, and a rank on the podium pins
    // nothing because the user is in view there already.
    board.isInTopHundred = true;
    board.topUsers = { user("a", 1), user("me", 2, true), user("x", 57) };
    EXPECT_FALSE(LeaderboardTabView::pinnedUser(board, QStringLiteral("me")).has_value()); // on the podium
    board.topUsers = { user("a", 1), user("x", 56), user("me", 57, true) };
    EXPECT_EQ(LeaderboardTabView::pinnedUser(board, QStringLiteral("me"))->rank, 57);
    // The row's own flag is enough: "other" is pinned although the id asked for is "me".
    board.topUsers = { user("a", 1), user("other", 9, true) };
    EXPECT_EQ(LeaderboardTabView::pinnedUser(board, QStringLiteral("me"))->userid, QStringLiteral("other"));
    board.topUsers = { user("a", 1) };
    EXPECT_FALSE(LeaderboardTabView::pinnedUser(board, QStringLiteral("me")).has_value());
    // Outside the top hundred the entry comes from `currentUser`, whatever the list holds.
    board.isInTopHundred = false;
    board.currentUser = user("me", 240);
    EXPECT_EQ(LeaderboardTabView::pinnedUser(board, QStringLiteral("me"))->rank, 240);

    QList<InviteRankingDto> inviters(3);
    inviters[0].inviterUserId = QStringLiteral("a");
    inviters[1].inviterUserId = QStringLiteral("me");
    inviters[1].rank = 2;
    // Unlike the leaderboard, the invite ranking returns the user's entry even for a podium rank
    // such as 2.
    EXPECT_EQ(InviteRankingTabView::pinnedEntry(inviters, QStringLiteral("me"))->rank, 2);
    // The third inviter was never given an id. A missing user id must match nobody, not that
    // entry.
    EXPECT_FALSE(InviteRankingTabView::pinnedEntry(inviters, QString()).has_value());
}

} // namespace
} // namespace testsupport
