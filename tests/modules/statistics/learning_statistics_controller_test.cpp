/*
 * Tests the statistics page's controller with a scripted server and a clock the tests move by
 * hand. Most tests set up server answers first, then load through a bare controller or open the
 * page's route, and check the observables, the count of requests sent and the state after a delay.
 * Sessions, caches and the milestone queue are reached through shared instances, so some tests
 * clear them or undo their changes at teardown. The last two tests need no fixture: they put a
 * record straight into a controller and check the figures its getters derive.
 */
#include "modules/statistics/statistics_page_fixture.h"

#include "framework/async.h"
#include "global/auth_service.h"
#include "global/global.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "modules/statistics/views/leaderboard_tab_view.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace testsupport {
namespace {

// Adds two helpers to the page fixture: one opens the real page and hands out its controller, the
// other scripts the leaderboard's pages.
class LearningStatisticsControllerTest : public StatisticsPageTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the navigator is built on what it prepares; these
        // tests mostly need routes and controllers, not a visible window.
        StatisticsPageTest::SetUp();
        useNavigatorWithoutWindow(routes());
    }
    // Pushes the route and waits until the page's controller exists. The reference is valid only
    // while that page's controller lives, which a sign-out ends.
    LearningStatisticsController &open(QVariant arguments = {})
    {
        push(Routes::learningStatistics, std::move(arguments));
        EXPECT_TRUE(waitUntil([] { return controller() != nullptr; }));
        return *controller();
    }
    // Gives page1 for page 1 and page2 for every other page number. Without page2, each request
    // gets page1 again. Calling it again replaces what later requests are answered.
    void answerBoard(const Json &page1, std::optional<Json> page2 = std::nullopt)
    {
        server->onHandler("GET", LeaderboardService::leaderboardPath, [page1, page2](const Request &r) {
            const bool second = r.query().queryItemValue(QStringLiteral("page")) != QStringLiteral("1");
            return Response::json(okEnvelope(second && page2 ? *page2 : page1));
        });
    }
};

TEST_F(LearningStatisticsControllerTest, TwoLoadsInOneTurnShowOneRecordAndNoError)
{
    answerStatistics();
    LearningStatisticsController c;
    // A QCoro task starts running when it is called, so both loads are under way before either is
    // awaited.
    QCoro::Task<> first = c.loadStatistics();
    QCoro::Task<> second = c.loadStatistics();
    // The second load is awaited first: it must finish with the record in place, without relying
    // on the caller having awaited the first.
    runTask(std::move(second));
    runTask(std::move(first));
    ASSERT_TRUE(c.statistics.value().has_value());
    EXPECT_EQ(c.statistics.value()->totalLearnedWords, 120);
    EXPECT_FALSE(c.hasError.value());
    EXPECT_TRUE(c.errorMessage.value().isEmpty());
    EXPECT_FALSE(c.isLoading.value());
    // Both loads share one request, so the later one neither asks again nor reports an error for
    // finding a load in progress.
    EXPECT_EQ(statisticsRequests(), 1);
    EXPECT_EQ(c.achievements.size(), 6);
}

TEST_F(LearningStatisticsControllerTest, AFailedLoadKeepsTheRecordAndALaterSuccessClearsTheError)
{
    LearningStatisticsController c;
    // The 500 answer must surface as the fixed message for the user, not as the server's own text.
    server->on("GET", LearningStatisticsService::statisticsPath, Response::json(500, "{}"));
    runTask(c.loadStatistics());
    EXPECT_TRUE(c.hasError.value());
    EXPECT_EQ(c.errorMessage.value(), QStringLiteral("加载学习统计数据失败，请稍后重试"));
    EXPECT_FALSE(c.statistics.value().has_value());
    answerStatistics();
    runTask(c.loadStatistics());
    // The flag set by the failed load has to be dropped by the next success; otherwise the page
    // would go on showing an error beside a good record.
    EXPECT_FALSE(c.hasError.value());
    ASSERT_TRUE(c.statistics.value().has_value());
}

TEST_F(LearningStatisticsControllerTest, TheInitialTabLoadsOnlyItsOwnData)
{
    answerStatistics();
    answerBoard(boardPage(1, 20, 1));
    // The route argument picks tab 1 before any load starts, so the leaderboard is requested and
    // the statistics of tab 0 are not.
    LearningStatisticsController &c = open(QVariantMap{ { QStringLiteral("initialTab"), 1 } });
    ASSERT_TRUE(waitUntil([&] { return c.leaderboard.value().has_value(); }));
    EXPECT_EQ(c.currentTabIndex.value(), 1);
    EXPECT_EQ(boardRequests(), 1);
    // Switching to tab 0 here sends no statistics request and leaves the record unset. The events
    // are spun so that a stray request would reach the server before the count is read.
    c.switchTab(0);
    spinEvents(20);
    EXPECT_EQ(statisticsRequests(), 0);
    EXPECT_FALSE(c.statistics.value().has_value());
    c.switchTab(1); // loaded already: nothing more
    spinEvents(20);
    EXPECT_EQ(boardRequests(), 1);
    EXPECT_EQ(inviteRequests(), 0);
}

TEST_F(LearningStatisticsControllerTest, SignedOutEveryTabTellsWhyWithoutARequest)
{
    signOut();
    // With nobody signed in, opening the page starts the load of tab 0, which must fail locally.
    // Each tab has its own error flag and message, so the three are checked one after another.
    LearningStatisticsController &c = open();
    ASSERT_TRUE(waitUntil([&] { return c.hasError.value(); }));
    EXPECT_EQ(c.errorMessage.value(), QStringLiteral("加载学习统计数据失败，请稍后重试"));
    c.switchTab(1);
    ASSERT_TRUE(waitUntil([&] { return c.hasLeaderboardError.value(); }));
    EXPECT_EQ(c.leaderboardErrorMessage.value(), QStringLiteral("请先登录后查看排行榜"));
    c.switchTab(2);
    ASSERT_TRUE(waitUntil([&] { return c.hasInviteRankingError.value(); }));
    EXPECT_EQ(c.inviteRankingErrorMessage.value(), QStringLiteral("请先登录后查看邀请排行榜"));
    // Counts cannot be negative, so a sum of 0 proves that none of the three services was asked.
    EXPECT_EQ(statisticsRequests() + boardRequests() + inviteRequests(), 0);
}

TEST_F(LearningStatisticsControllerTest, PreloadStartsFiveRowsBeforeTheEndAndMergesTheNextPage)
{
    // The arguments give the first rank, the number of rows and the page: ranks 1 to 20 on page 1,
    // then ranks 21 to 40 on page 2.
    answerBoard(boardPage(1, 20, 1), boardPage(21, 20, 2));
    LearningStatisticsController c;
    runTask(c.loadLeaderboard());
    ASSERT_TRUE(c.leaderboard.value().has_value());
    // With 20 rows loaded the threshold is index 20 - 5 = 15, so index 14 is still one row too
    // early.
    c.checkPreload(14);
    spinEvents(20);
    EXPECT_EQ(boardRequests(), 1);
    c.checkPreload(15);
    c.checkPreload(16); // while the page loads: no second request
    // The new rows are added to the old ones, 20 + 20 = 40; replacing them would leave 20 and the
    // wait would fail.
    ASSERT_TRUE(waitUntil([&] { return c.leaderboard.value()->topUsers.size() == 40; }));
    EXPECT_EQ(boardRequests(), 2);
    EXPECT_EQ(c.currentPage.value(), 2);
    EXPECT_TRUE(c.hasMoreData.value());
    const QList<Request> log = server->requests("GET", LeaderboardService::leaderboardPath);
    // Entry 0 of the log is the first load, so entry 1 is the request that the preload sent.
    EXPECT_EQ(log[1].query().queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
}

TEST_F(LearningStatisticsControllerTest, PagingStopsOnRepeatsOnAnEmptyPageAndAtAHundredRows)
{
    // One scripted second page, with the row count and page number expected after asking for it.
    struct Case {
        const char *name;
        Json next;
        int rowsAfter;
        int pageAfter;
    };
    // The first case sends ranks 1 to 20 again under page number 2, the second sends no rows.
    // Neither adds a row, so the list stays at 20 and the page at 1.
    const QList<Case> cases{
        { "only repeats", boardPage(1, 20, 2), 20, 1 },
        { "empty page", boardPage(21, 0, 2), 20, 1 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        answerBoard(boardPage(1, 20, 1), k.next);
        // A new controller for each case, so that the paging state left by one case cannot hide a
        // failure in the next.
        LearningStatisticsController c;
        runTask(c.loadLeaderboard(true));
        runTask(c.loadMoreLeaderboard());
        EXPECT_FALSE(c.hasMoreData.value());
        EXPECT_EQ(c.leaderboard.value()->topUsers.size(), k.rowsAfter);
        EXPECT_EQ(c.currentPage.value(), k.pageAfter);
        // Once hasMoreData is false, another call must end without a request. The count is
        // compared with the one just before because requests add up over the cases.
        const int before = boardRequests();
        runTask(c.loadMoreLeaderboard());
        EXPECT_EQ(boardRequests(), before);
    }

    // Five pages of 20 make 100 rows: no sixth request although the server has more.
    server->onHandler("GET", LeaderboardService::leaderboardPath, [](const Request &r) {
        // Each page has its own ranks, for instance page 3 starts at (3 - 1) * 20 + 1 = 41, so no
        // row is dropped as a repeat and only the limit can stop the paging.
        const int page = r.query().queryItemValue(QStringLiteral("page")).toInt();
        return Response::json(okEnvelope(boardPage((page - 1) * 20 + 1, 20, page, true)));
    });
    LearningStatisticsController c;
    runTask(c.loadLeaderboard(true));
    // The first four calls bring pages 2 to 5 and so 100 rows; the last two must leave rows and
    // page number unchanged.
    for (int i = 0; i < 6; ++i)
        runTask(c.loadMoreLeaderboard());
    EXPECT_EQ(c.leaderboard.value()->topUsers.size(), 100);
    EXPECT_FALSE(c.hasMoreData.value());
    EXPECT_EQ(c.currentPage.value(), 5);
}

TEST_F(LearningStatisticsControllerTest, ASilentServerEndsInTheErrorAndRetryWorks)
{
    HttpUtils::instance().setTimeoutMs(200);
    // The timeout belongs to a shared instance, so it is put back even if an assertion ends the
    // test early.
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    server->on("GET", LeaderboardService::leaderboardPath, Response::neverAnswer());
    LearningStatisticsController c;
    // The load is started without waiting for it, because the server never answers and the loop
    // below has to move the clock until the request times out.
    fw::fireAndForget(c.loadLeaderboard(true), QStringLiteral("test.load"));
    ASSERT_TRUE(pumpUntil(
        clock->clock, [&] { return !c.isLoadingLeaderboard.value(); }, 15000, 50));
    EXPECT_TRUE(c.hasLeaderboardError.value());
    EXPECT_EQ(c.leaderboardErrorMessage.value(), QStringLiteral("加载排行榜数据失败，请稍后重试"));
    // The failed load must not move the page number, or the retry would leave a gap in the list.
    EXPECT_EQ(c.currentPage.value(), 1);
    EXPECT_FALSE(c.isLoadingLeaderboard.value());
    // The same controller is used for the retry: it shows that the timeout released the loading
    // flag, since a flag left set could block the new load.
    answerBoard(boardPage(1, 5, 1, false));
    runTask(c.loadLeaderboard(true));
    EXPECT_FALSE(c.hasLeaderboardError.value());
    ASSERT_TRUE(c.leaderboard.value().has_value());
}

TEST_F(LearningStatisticsControllerTest, InviteRankingTypeAndRangeFollowTheFilters)
{
    server->on(
        "POST", InviteRankingService::rankingPath, Response::json(okEnvelope(Json::array({ inviter("a", 1, 9) }))));
    LearningStatisticsController c;
    runTask(c.loadInviteRanking());
    ASSERT_EQ(c.inviteRanking.size(), 1);
    // The type is already "registration", so choosing it again must not reload. The next switch
    // really changes it and brings the count to 2.
    c.switchInviteRankingType(QStringLiteral("registration")); // unchanged: nothing
    spinEvents(10);
    EXPECT_EQ(inviteRequests(), 1);
    c.switchInviteRankingType(QStringLiteral("membership"));
    ASSERT_TRUE(waitUntil([&] { return inviteRequests() == 2 && !c.isLoadingInviteRanking.value(); }));
    EXPECT_EQ(c.inviteRankingType.value(), QStringLiteral("membership"));
    // Entry 1 is the request sent after the switch. The whole body is compared, so a wrong range
    // or limit, or an additional field, fails too.
    const Json body = Json::parse(server->requests("POST", InviteRankingService::rankingPath)[1].body.toStdString());
    EXPECT_EQ(body, Json::parse(R"({"type":"membership","timeRange":"last-30-days","limit":100})"));
    c.switchInviteRankingTimeRange(); // already the one range
    spinEvents(10);
    EXPECT_EQ(inviteRequests(), 2);
}

TEST_F(LearningStatisticsControllerTest, TheLearningPulseReloadsAndIsResetHalfASecondLater)
{
    // The pulse has to be in the container before the page opens, so that the controller can find
    // it when it begins to listen.
    fw::Container::instance().put<fw::Observable<bool>>(
        std::make_unique<fw::Observable<bool>>(false), Global::learningCompletedTag);
    answerStatistics();
    LearningStatisticsController &c = open();
    ASSERT_TRUE(waitUntil([&] { return c.statistics.value().has_value(); }));
    // Both the record and the service's cache are emptied, so a value can come back only through a
    // second request to the server.
    c.statistics.set(std::nullopt);
    LearningStatisticsService::instance().clearCache();
    // The clock is moved past the listening delay before the pulse is set; a pulse sent earlier is
    // not what this test covers.
    clock->clock.advance(LearningStatisticsController::learningListenDelayMs);
    auto &pulse = fw::Container::instance().find<fw::Observable<bool>>(Global::learningCompletedTag);
    pulse.set(true);
    ASSERT_TRUE(waitUntil([&] { return c.statistics.value().has_value(); }));
    EXPECT_EQ(statisticsRequests(), 2);
    EXPECT_TRUE(pulse.value());
    // Checks both sides of the limit: one millisecond before pulseResetMs the pulse is still true,
    // and at that moment it turns false. Without the reset, the next completed session would set
    // true over true and change nothing.
    clock->clock.advance(LearningStatisticsController::pulseResetMs - 1);
    EXPECT_TRUE(pulse.value());
    clock->clock.advance(1);
    EXPECT_FALSE(pulse.value());
}

TEST_F(LearningStatisticsControllerTest, AUserRecordChangeInTheFirstTurnIsIgnoredAndLaterReloads)
{
    answerStatistics();
    push(Routes::learningStatistics);
    // The controller is built and initialised within this turn; the record changes before it ends.
    LearningStatisticsController *c = controller();
    ASSERT_NE(c, nullptr);
    // This change must not add a second load to the one the page's opening starts, so the count
    // below stays at 1.
    runTask(UserManager::instance().updateLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u1"), .continuousLearning = 7 }));
    ASSERT_TRUE(waitUntil([&] { return !c->isLoading.value() && c->statistics.value().has_value(); }));
    EXPECT_EQ(statisticsRequests(), 1);
    // Without this the reload could be served from the cache, and the request count would not show
    // it. The next record also differs, 8 days instead of 7, so that it is a real change.
    LearningStatisticsService::instance().clearCache();
    runTask(UserManager::instance().updateLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u1"), .continuousLearning = 8 }));
    ASSERT_TRUE(waitUntil([&] { return statisticsRequests() == 2; }));
}

TEST_F(LearningStatisticsControllerTest, SignOutEmptiesTheTabsAndClearsTheCaches)
{
    answerBoard(boardPage(1, 20, 1, true, userRow("u1", 12, true)));
    server->on(
        "POST", InviteRankingService::rankingPath, Response::json(okEnvelope(Json::array({ inviter("a", 1, 9) }))));
    // A guarded pointer, because the sign-out deletes the controller; it turns null then, which is
    // checked further down.
    QPointer<LearningStatisticsController> c(&open(QVariantMap{ { QStringLiteral("initialTab"), 1 } }));
    ASSERT_TRUE(waitUntil([&] { return c->leaderboard.value().has_value(); }));
    runTask(c->loadInviteRanking());
    runTask(c->loadMoreLeaderboard());
    // Proves that the cache was filled, so that finding it empty after the sign-out means
    // something.
    ASSERT_FALSE(sp->getString(QStringLiteral("leaderboard_cache_u1")).isEmpty());
    const int page = c->currentPage.value();
    // Registers the step that clears the leaderboard caches at sign-out. The registry is shared,
    // so the step is removed again at teardown.
    LeaderboardService::registerSessionHandoffs();
    atTearDown(
        [] { SessionHandoffRegistry::instance().unregisterStep(SessionHandoffRegistry::clearLeaderboardCache); });
    // The sign-out deletes the controller once its own watcher has emptied it: what it holds is
    // read right after that watcher, while it still lives.
    struct Seen {
        // Each start value is the opposite of what is expected or an impossible number, so a field
        // that was never filled in cannot pass.
        bool board = true, invites = true, statistics = true, boardError = true;
        int tab = -1, page = -1;
    };
    std::optional<Seen> seen;
    QObject watch;
    fw::ever(AuthService::to().isLoggedIn, &watch, [&](bool loggedIn) {
        // Ignores a sign-in, and a call that comes when the controller is already gone and could
        // not be read.
        if (loggedIn || !c)
            return;
        seen = Seen{ c->leaderboard.value().has_value(), !c->inviteRanking.isEmpty(), c->statistics.value().has_value(),
            c->hasLeaderboardError.value(), c->currentTabIndex.value(), c->currentPage.value() };
    });
    signOut();
    // The caches are cleared after signOut() has returned or during it, so the test waits until
    // both keys are empty instead of checking at once.
    ASSERT_TRUE(waitUntil([&] {
        return sp->getString(QStringLiteral("leaderboard_cache_u1")).isEmpty()
            && sp->getString(QStringLiteral("rank_history_u1")).isEmpty();
    }));
    ASSERT_TRUE(seen.has_value());
    EXPECT_FALSE(seen->board);
    EXPECT_FALSE(seen->invites);
    EXPECT_FALSE(seen->statistics);
    EXPECT_FALSE(seen->boardError);
    // Sign-out empties the data but leaves the chosen tab and the page number as they were.
    EXPECT_EQ(seen->tab, 1);
    EXPECT_EQ(seen->page, page);
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(sp->getString(QStringLiteral("rank_history_u1")).isEmpty());
    // The page stays on the leaderboard tab, empty: none of the rows of the user who left, and no
    // spinner waiting for a controller that is gone.
    spinEvents(20);
    auto *shown = currentPage<LearningStatisticsPage>();
    ASSERT_NE(shown, nullptr);
    QWidget *tab = shown->findChild<QWidget *>(QStringLiteral("statisticsTab1"));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->property("selected").toBool());
    auto *board = shown->findChild<LeaderboardTabView *>();
    ASSERT_NE(board, nullptr);
    QStringList texts;
    // Visibility is asked relative to the board, so labels count as shown although the page has no
    // window on screen, while those hidden inside the board are left out.
    for (const QLabel *label : board->findChildren<QLabel *>())
        if (label->isVisibleTo(board))
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无排行榜数据"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("正在加载排行榜...")));
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("学员r"))) << text.toStdString();
}

TEST_F(LearningStatisticsControllerTest, NewMilestonesAreQueuedAfterALoadOneDialogAtATime)
{
    // The figures reach two milestones at once: 7 days in a row give streak_7 and 120 learned
    // words give words_100.
    answerStatistics(statsData(120, 50, 7));
    signIn(QStringLiteral("tok-statistics-page-abcdefghij"),
        UserInfoBean{ .userId = QStringLiteral("u1"), .continuousLearning = 7 });
    // The dialog needs a window to appear in, and the screenshot is taken from it.
    showBareWindow(QSize(420, 760));
    LearningStatisticsController c;
    runTask(c.loadStatistics());
    // Two delays follow each other. After the first the queue is still empty; only after the
    // second does the first dialog open.
    clock->clock.advance(LearningStatisticsController::milestoneDelayMs);
    spinEvents(10);
    EXPECT_EQ(MilestoneDialogQueue::instance().pendingCount(), 0);
    clock->clock.advance(LearningStatisticsController::milestoneQueueDelayMs);
    ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() != nullptr; }));
    EXPECT_EQ(MilestoneUnlockDialog::current()->milestone().id, QStringLiteral("streak_7"));
    // One milestone is on screen and no longer counted, the other is still waiting.
    EXPECT_EQ(MilestoneDialogQueue::instance().pendingCount(), 1);
    EXPECT_EQ(MilestoneUnlockDialog::current()->shareButton()->text(), QStringLiteral("立即分享"));
    EXPECT_EQ(MilestoneUnlockDialog::current()->closeButton()->text(), QStringLiteral("稍后"));
    const QImage shot(screenshot(QStringLiteral("statistics"), QStringLiteral("milestone_dialog")));
    ASSERT_FALSE(shot.isNull());
    // The card's gradient starts in the milestone's colour.
    const QRect card = MilestoneUnlockDialog::current()->geometry();
    // The dialog's geometry is relative to its parent, while the screenshot uses the window's
    // coordinates, so the corner is mapped before a pixel is read.
    const QPoint inWindow = MilestoneUnlockDialog::current()->parentWidget()->mapTo(window.get(), card.topLeft());
    // Compares a point 6 pixels below the middle of the card's top edge with one near the window's
    // corner, outside the card.
    EXPECT_NE(shot.pixelColor(inWindow + QPoint(card.width() / 2, 6)), shot.pixelColor(4, 4));
    MilestoneUnlockDialog::current()->closeButton()->click();
    ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() == nullptr; }));
    // The gap counts from the closing of the first dialog: one millisecond short of it nothing may
    // open, and the last millisecond brings the second.
    clock->clock.advance(MilestoneDialogQueue::gapMs - 1);
    spinEvents(20);
    EXPECT_EQ(MilestoneUnlockDialog::current(), nullptr);
    clock->clock.advance(1);
    ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() != nullptr; }));
    EXPECT_EQ(MilestoneUnlockDialog::current()->milestone().id, QStringLiteral("words_100"));
    MilestoneUnlockDialog::current()->closeButton()->click();
    ASSERT_TRUE(waitUntil([] { return MilestoneUnlockDialog::current() == nullptr; }));
    // A second detection finds none.
    EXPECT_TRUE(LearningMilestoneService::to()->detectNewMilestones(*c.statistics.value()).isEmpty());
}

TEST_F(LearningStatisticsControllerTest, ImpossibleFiguresFromTheServerUnlockNoMilestone)
{
    struct Case {
        const char *name;
        const char *json;
        QStringList unlocked;
    };
    // 2147483648 is one more than a signed 32-bit integer can hold. The second case pairs a
    // negative learned count with 500 mastered words. Neither may unlock anything, while the last
    // shows that the same path does work for ordinary figures.
    const Case cases[] = {
        { "2^31 words and days", R"({"totalLearnedWords":2147483648,"continuousLearningDays":2147483648})", {} },
        { "more mastered than learned, learned negative", R"({"totalLearnedWords":-120,"totalMasteredWords":500})",
            {} },
        { "sensible", R"({"totalLearnedWords":120,"totalMasteredWords":50,"continuousLearningDays":7})",
            { QStringLiteral("streak_7"), QStringLiteral("words_100") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The figures go through the real JSON parsing, so the result covers parsing and detection
        // together.
        const LearningStatisticsDto s = LearningStatisticsDto::fromJson(Json::parse(c.json));
        QStringList found;
        for (const LearningMilestone &m : LearningMilestoneService::to()->detectNewMilestones(s))
            found << m.id;
        EXPECT_EQ(found, c.unlocked); // the sensible case comes last: it sets unlock marks
    }
}

// Getters ------------------------------------------------------------------------------------

LearningStatisticsDto withCalendar(QList<qint64> minutes, QList<qint64> words = {})
{
    LearningStatisticsDto s;
    // A day without an entry in words gets 0 words, so callers may pass minutes alone. The last
    // field marks the day as learned when its minutes are above 0.
    for (int i = 0; i < minutes.size(); ++i)
        s.learningCalendar.append(LearningDayRecordDto{
            QStringLiteral("d%1").arg(i), i < words.size() ? words[i] : 0, minutes[i], minutes[i] > 0 });
    return s;
}

TEST(LearningStatisticsGetters, FiguresOfTheCards)
{
    // With no record set, each getter has to return its empty value instead of reading a missing
    // record.
    LearningStatisticsController c;
    EXPECT_EQ(c.learningAchievementLevel(), QStringLiteral("学习初学者"));
    EXPECT_EQ(c.goalProgress(), GoalProgressMetrics::zero());
    EXPECT_EQ(c.growthMetrics(), GrowthMetrics::empty());
    EXPECT_EQ(c.durationBuckets(), DurationBuckets::empty());
    EXPECT_EQ(c.mostActiveTimeSlot(), QStringLiteral("暂无数据"));

    // The two days of 3 minutes share the first bucket, 15 and 45 get one each, and the day of 0
    // minutes counts nowhere. The last number is the total, 2 + 1 + 1 = 4.
    c.statistics.set(withCalendar({ 3, 3, 15, 45, 0 }));
    EXPECT_EQ(c.durationBuckets(), (DurationBuckets{ 2, 1, 1, 4 }));
    EXPECT_EQ(c.totalLearningDays(), 4);

    // A level begins exactly at its threshold: 999 words are still the lowest level, 1000 already
    // the next.
    const QList<std::pair<qint64, QString>> levels{ { 0, "学习初学者" }, { 999, "学习初学者" }, { 1000, "学习新手" },
        { 2000, "学习达人" }, { 5000, "学习专家" }, { 10000, "学习大师" } };
    for (const auto &[words, level] : levels) {
        LearningStatisticsDto s;
        s.totalLearnedWords = words;
        c.statistics.set(s);
        EXPECT_EQ(c.learningAchievementLevel(), level) << words;
    }

    // The percentages imply daily goals of 200 words and 30 minutes: 300 / 200 = 150% and 15 / 30
    // = 50%. The week's goals are seven times that: 700 / 1400 and 105 / 210 are both 50%. Mastery
    // would be 250 / 200 = 125% and is held at 100.
    LearningStatisticsDto s;
    s.todayLearnedWords = 300;
    s.todayLearningMinutes = 15;
    s.totalLearnedWords = 200;
    s.totalMasteredWords = 250;
    s.recentSevenDays = { LearningDayRecordDto{ "a", 700, 105, true } };
    c.statistics.set(s);
    const GoalProgressMetrics g = c.goalProgress();
    EXPECT_DOUBLE_EQ(g.todayWordsPercent, 150);
    EXPECT_DOUBLE_EQ(g.todayMinutesPercent, 50);
    EXPECT_DOUBLE_EQ(g.weekWordsPercent, 50);
    EXPECT_DOUBLE_EQ(g.weekMinutesPercent, 50);
    EXPECT_EQ(g.weekWords, 700);
    EXPECT_DOUBLE_EQ(c.masteryRate(), 100); // clamped

    // A goal of 0 gives 0 instead of a division by zero. 500 of 100 would be 500% but stops at
    // 200, and a negative value stops at 0.
    EXPECT_DOUBLE_EQ(LearningStatisticsController::_calcPercent(5, 0), 0);
    EXPECT_DOUBLE_EQ(LearningStatisticsController::_calcPercent(500, 100), 200);
    EXPECT_DOUBLE_EQ(LearningStatisticsController::_calcPercent(-5, 100), 0);
}

TEST(LearningStatisticsGetters, GrowthComparesWeeksAndMonthsOfTheCalendar)
{
    LearningStatisticsController c;
    QList<qint64> minutes;
    QList<qint64> words;
    // The first seven entries are the current week and the next seven the week before. Words go
    // from 140 to 70, which is -50%; minutes go from 70 to 140, which is +100%. Opposite
    // directions reveal a swap of weeks or fields.
    for (int i = 0; i < 14; ++i) {
        minutes << (i < 7 ? 20 : 10);
        words << (i < 7 ? 10 : 20);
    }
    c.statistics.set(withCalendar(minutes, words));
    const GrowthMetrics g = c.growthMetrics();
    // The growth values are optional, so they must be known to exist before they are dereferenced
    // below.
    ASSERT_TRUE(g.weeklyWordsGrowth && g.weeklyMinutesGrowth);
    EXPECT_DOUBLE_EQ(*g.weeklyWordsGrowth, -50);
    EXPECT_DOUBLE_EQ(*g.weeklyMinutesGrowth, 100);
    EXPECT_FALSE(g.monthlyWordsGrowth.has_value()); // 30-day calendars have no previous month
    // Three days hold no previous week to compare with, so the growth has no value, which is
    // different from a growth of 0.
    c.statistics.set(withCalendar({ 5, 5, 5 }));
    EXPECT_FALSE(c.growthMetrics().weeklyWordsGrowth.has_value());
}

} // namespace
} // namespace testsupport
