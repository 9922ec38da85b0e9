/*
 * Tests what the personal centre loads, when it loads it and what it writes back, from the data
 * coordinator up to the controller. Triggers come in as sign-ins, saved user records, tab switches
 * and the learning flag; their effects are read from the fixture's call counters, the fake
 * server's request counts and the controller's observables. Time passes only through the manual
 * clock, so delays and limits are stepped over explicitly. Several checks compare against a count
 * taken just before the trigger, because sign-in starts loads of its own. The final tests cover
 * the annual report, from the service's requests to the badge and the unread total.
 */
#include "mine_centre_fixture.h"

#include "config/routes.h"
#include "global/services/annual_report_service.h"
#include "global/services/annual_report_viewed.h"
#include "global/services/app_badge_service.h"
#include "global/user_manager.h"
#include "support/log_capture.h"
#include "utils/sp_service.h"

#include <QSignalSpy>

namespace {

using namespace minetest;

class MineCentreTest : public MineCentreFixture { };

// Which parts each trigger's options fetch, seen at the sources and on the server.
TEST_F(MineCentreTest, EachOptionSetFetchesExactlyItsParts)
{
    // No controller is started here, so the counted calls come from the coordinator alone.
    signIn(QStringLiteral("tok-u-1"), UserInfoBean{ .userId = QStringLiteral("u-1"), .nickname = QStringLiteral("A") });
    spinEvents(0);
    struct Case {
        const char *name;
        MineLoadOptions options;
        bool profile, statistics, tiles, announcements, ranking, rankingInResult;
    };
    // The two tab-switch rows show how the arguments work: the first flag suppresses the
    // announcement check soon after start, the second suppresses the ranking when one is already
    // shown. So (true, false) fetches just the ranking and (false, true) just the announcements.
    const Case cases[] = {
        { "pull to refresh", MineLoadOptions::pullToRefresh(), true, true, true, true, true, false },
        { "initial", MineLoadOptions::initial(), true, true, true, false, true, true },
        { "user info change", MineLoadOptions::userInfoChange(), true, true, true, true, true, true },
        { "learning completed", MineLoadOptions::learningCompleted(), true, true, true, true, true, true },
        { "login with id", MineLoadOptions::loginWithId(), true, true, true, true, true, true },
        { "login without id", MineLoadOptions::loginWithoutId(), true, false, true, false, false, false },
        { "logout", MineLoadOptions::logout(), false, false, true, false, false, false },
        { "tab switch, recent, no ranking", MineLoadOptions::tabSwitch(true, false), false, false, false, false, true,
            false },
        { "tab switch, later, ranking shown", MineLoadOptions::tabSwitch(false, true), false, false, false, true, false,
            false },
    };
    MineDataCoordinator coordinator;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        statisticsCalls = leaderboardCalls = 0;
        // The server's count cannot be zeroed like the fixture's counters, so the case works with
        // the difference.
        const int announcementsBefore = announcementChecks();
        std::optional<MineUserRanking> late;
        int lateCalls = 0;
        // The callback is the hand-over for background loads. In "pull to refresh" the result has
        // no ranking and the callback delivers rank 42; in "initial" the result carries it and the
        // callback must stay silent.
        const MineLoadResult result = runTask(coordinator.loadData(k.options, [&](std::optional<MineUserRanking> r) {
            late = r;
            ++lateCalls;
        }));
        drain();
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.profile.has_value(), k.profile);
        EXPECT_EQ(statisticsCalls, k.statistics ? 1 : 0);
        EXPECT_EQ(!result.featureServices.isEmpty(), k.tiles);
        // The check may reach the server after loadData has returned, hence the wait. Where none
        // is expected the condition already holds at zero.
        EXPECT_TRUE(waitUntil([&] { return announcementChecks() - announcementsBefore == (k.announcements ? 1 : 0); }));
        EXPECT_EQ(leaderboardCalls, k.ranking ? 1 : 0);
        EXPECT_EQ(result.userRanking.has_value(), k.rankingInResult)
            << "a background load never carries the ranking in its result";
        // A background ranking comes later, through the hand-over.
        const int lateExpected = (k.ranking && k.options.background) ? 1 : 0;
        EXPECT_TRUE(waitUntil([&] { return lateCalls == lateExpected; }));
        if (lateCalls)
            EXPECT_EQ(late->rank, 42);
        // A profile loaded without statistics carries default values, not numbers left over from
        // the previous case, which ran on the same coordinator.
        if (k.profile && !k.statistics)
            EXPECT_EQ(result.profile->learningStatistics, LearningStatistics{});
        if (k.profile && k.statistics)
            EXPECT_EQ(result.profile->learningStatistics.wordsLearned, 120);
    }
}

TEST_F(MineCentreTest, CoordinatorResultsForTheSessionAndTheLeaderboard)
{
    MineDataCoordinator coordinator;
    // Signed out: only the tiles, and only when asked.
    MineLoadResult out = runTask(coordinator.loadData(MineLoadOptions::tabSwitch(false, false)));
    EXPECT_TRUE(out.success);
    EXPECT_TRUE(out.featureServices.isEmpty());
    EXPECT_EQ(leaderboardCalls, 0);
    // Asking for everything while signed out still yields the ten tiles but no profile.
    out = runTask(coordinator.loadData(MineLoadOptions::pullToRefresh()));
    EXPECT_EQ(out.featureServices.size(), 10);
    EXPECT_FALSE(out.profile.has_value());

    // Signed in without a stored id: the one reported failure, whatever the options.
    AuthService::to().login(QStringLiteral("tok-without-id"));
    spinEvents(0);
    out = runTask(coordinator.loadData(MineLoadOptions::initial()));
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.error, QStringLiteral("用户信息为空"));
    // The failure comes without tiles, although these options ask for them.
    EXPECT_TRUE(out.featureServices.isEmpty());

    struct RowCase {
        const char *name;
        MineLeaderboardPage page;
        std::optional<int> rank;
    };
    // As the leaderboard finds the user's row, so that both show the same rank.
    const RowCase rows[] = {
        { "in the top hundred, flagged", { true, { row(1), row(7, true) }, row(99, true) }, 7 },
        { "in the top hundred, by the user's id", { true, { row(1), row(37) }, std::nullopt }, 37 },
        { "in the top hundred, none flagged: the own row", { true, { row(1), row(2) }, row(99, true) }, 99 },
        { "in the top hundred, nothing of the user", { true, { row(1), row(2) }, std::nullopt }, std::nullopt },
        { "outside the top hundred", { false, { row(1) }, row(150, true) }, 150 },
        { "outside, no own row", { false, { row(1) }, std::nullopt }, std::nullopt },
    };
    for (const RowCase &k : rows) {
        SCOPED_TRACE(k.name);
        // The user is "u-37". A flagged row in the list wins first, so row 7 is picked over the
        // own row 99 although its id differs. Next comes a listed row with the user's id, giving
        // 37. Failing both, the own row is used: 99, or 150 outside the top hundred. With none of
        // these the result is empty.
        const std::optional<MineUserRanking> picked = MineDataCoordinator::pickUserRow(k.page, QStringLiteral("u-37"));
        // An assertion rather than an expectation, because the next step dereferences the expected
        // rank whenever a row was picked.
        ASSERT_EQ(picked.has_value(), k.rank.has_value());
        if (picked)
            EXPECT_EQ(picked->rank, *k.rank);
    }
}

TEST_F(MineCentreTest, ARankingThatNeverAnswersEndsAsNoneAndFreesTheNextLoad)
{
    // Shortened before the load starts, so that advancing the clock by 500 ms reaches the limit.
    MineDataCoordinator::setRankingLimitMs(500);
    holdLeaderboard.emplace();
    // Keeps a handle to the pending request, since the fixture's own completion is reset before
    // the late answer is sent.
    const fw::Completion<std::optional<MineLeaderboardPage>> abandoned = *holdLeaderboard;
    MineController &c = start();
    signInAs(QStringLiteral("u-9"));
    // Without this wait the clock could pass the limit before the request had even begun.
    ASSERT_TRUE(waitUntil([this] { return leaderboardCalls == 1; }));
    EXPECT_FALSE(c.userProfile.value().has_value()) << "a sign-in load waits for its ranking";
    advance(500);
    drain();
    ASSERT_TRUE(c.userProfile.value().has_value()) << "the limit ends the wait";
    // The timeout costs only the ranking; the profile from the same load is still written.
    EXPECT_FALSE(c.userRanking.value().has_value());

    // The load has ended: a new trigger loads again instead of being dropped.
    holdLeaderboard.reset();
    LogCapture log(QStringLiteral("MineController"));
    const int before = statisticsCalls;
    learningCompleted->set(true);
    advance(1);
    drain();
    EXPECT_EQ(statisticsCalls - before, 1);
    // This line would mean the trigger met a load still marked as running and was dropped.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("数据正在加载中")), 0);
    ASSERT_TRUE(c.userRanking.value().has_value());
    EXPECT_EQ(c.userRanking.value()->rank, 42);
    // A late answer of the abandoned request changes nothing.
    fw::Completion<std::optional<MineLeaderboardPage>> late = abandoned;
    // Rank 3 differs from the 42 on screen, so a write from the old request would be visible
    // below.
    late.complete(MineLeaderboardPage{ false, {}, row(3, true) });
    drain();
    EXPECT_EQ(c.userRanking.value()->rank, 42);
}

TEST_F(MineCentreTest, SignInWithAndWithoutIdAndTheUserInfoListener)
{
    // Set up before the controller exists, so that the failure toast of its first sign-in is
    // caught.
    captureToastsWithoutWindow();
    MineController &c = start();
    // Without a stored id the load fails loudly; the activity is still asked for.
    AuthService::to().login(QStringLiteral("tok-no-id"));
    settle();
    drain();
    EXPECT_FALSE(c.userProfile.value().has_value());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("加载数据失败，请稍后重试")), 1);
    // The activity status does not depend on the user's id, so its request goes out even though
    // the load failed.
    EXPECT_TRUE(waitUntil([this] { return statusRequests() == 1; }));

    // The session is closed first, so that the next sign-in is a fresh change with a fresh delay.
    signOut();
    settle();
    signInAs(QStringLiteral("u-100"), QStringLiteral("伊万"));
    drain();
    ASSERT_TRUE(waitUntil([&c] { return c.userProfile.value().has_value(); }));
    EXPECT_EQ(c.userProfile.value()->username, QStringLiteral("伊万"));
    ASSERT_TRUE(c.userRanking.value().has_value()) << "sign-in with an id loads the ranking";
    EXPECT_EQ(c.userRanking.value()->rank, 42);
    ASSERT_TRUE(waitUntil([&c] { return c.activityStatus.value().has_value(); }));
    EXPECT_EQ(c.activityStatus.value()->activityName, QStringLiteral("春季打卡"));

    // The same id saved again loads nothing; another id does.
    const int loads = statisticsCalls;
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u-100"), .nickname = QStringLiteral("伊万") }));
    // Passes the whole sign-in delay, so a load that was merely postponed would show up in the
    // count.
    settle();
    EXPECT_EQ(statisticsCalls, loads);
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u-200"), .nickname = QStringLiteral("娜塔莎") }));
    settle();
    drain();
    EXPECT_EQ(statisticsCalls, loads + 1);
    // Confirms that the reload used the new record and did not just run again for "u-100".
    EXPECT_TRUE(waitUntil([&c] { return c.userProfile.value()->id == QStringLiteral("u-200"); }));

    // Sign-out clears the user, keeps the tiles and the last activity status.
    signOut();
    // The reload after sign-out fetches only tiles, which is why they are present while the user's
    // data is gone.
    settle();
    EXPECT_FALSE(c.userProfile.value().has_value());
    EXPECT_FALSE(c.userRanking.value().has_value());
    EXPECT_EQ(c.featureServices.value().size(), 10);
}

TEST_F(MineCentreTest, LearningCompletedReloadsAndARepeatedInitOnlyWarns)
{
    MineController &c = start();
    signInAs(QStringLiteral("u-5"));
    drain();
    LogCapture log(QStringLiteral("MineController"));
    // Calls the initialiser a second time on a live controller. The reload count further down
    // shows whether this added a second listener.
    c.onInit();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("警告：MineController 重复初始化")), 1);

    const int loads = statisticsCalls;
    const int checks = announcementChecks();
    // The rise to true is the trigger. Counts are compared with values taken after sign-in, which
    // had already loaded once.
    learningCompleted->set(true);
    advance(1);
    drain();
    EXPECT_EQ(statisticsCalls, loads + 1) << "one listener, one reload";
    EXPECT_TRUE(waitUntil([&] { return announcementChecks() == checks + 1; }));
    EXPECT_TRUE(learningCompleted->value()) << "this controller never resets the pulse";
    // Falling back to false is no completed lesson, so the count must not move.
    learningCompleted->set(false);
    advance(1);
    EXPECT_EQ(statisticsCalls, loads + 1);
}

TEST_F(MineCentreTest, ATabSwitchChecksAnnouncementsOnlyFromThreeSecondsAfterReady)
{
    // Signing in before start means the controller finds a session already open. Its first load
    // brings a ranking, which the tab switch then has no reason to fetch again.
    signIn(QStringLiteral("tok-u-3"), UserInfoBean{ .userId = QStringLiteral("u-3"), .nickname = QStringLiteral("B") });
    spinEvents(0);
    MineController &c = start();
    drain();
    const int checks = announcementChecks();
    const int boards = leaderboardCalls;
    // Together with the later steps this gives the timeline: the first switch comes 2000 ms after
    // ready, the second at 2000 + 1 + 1000 = 3001 ms, just past the three-second mark.
    advance(2000);
    tabIndex.set(MineController::tabIndex);
    advance(1);
    drain();
    EXPECT_EQ(announcementChecks(), checks) << "2 s after ready counts as right after start";
    EXPECT_EQ(leaderboardCalls, boards) << "a ranking is shown already";

    // Leaves the tab first, because setting the index it already has would not be a switch.
    tabIndex.set(0);
    advance(1000);
    tabIndex.set(MineController::tabIndex);
    advance(1);
    drain();
    EXPECT_TRUE(waitUntil([&] { return announcementChecks() == checks + 1; }));

    // Another tab, or this one while signed out, loads nothing.
    const int after = announcementChecks();
    tabIndex.set(2);
    // The tab index is away from this page during sign-out, so the set that follows is a genuine
    // switch made without a session.
    signOut();
    settle();
    tabIndex.set(MineController::tabIndex);
    advance(1);
    drain();
    EXPECT_EQ(announcementChecks(), after);
    EXPECT_FALSE(c.userProfile.value().has_value());
}

// A load that outlives its session writes nothing back.
TEST_F(MineCentreTest, ALoadEndingAfterSignOutWritesNoProfileRankingOrBadge)
{
    // Registered before the controller starts, so a badge update has a service to reach. The
    // pointer is borrowed; the container owns the object.
    auto *badge = &fw::Container::instance().put<AppBadgeService>(std::make_unique<AppBadgeService>());
    MineController &c = start();
    signInAs(QStringLiteral("u-77"));
    drain();
    ASSERT_TRUE(c.userProfile.value().has_value());

    // Held before the refresh begins, so that its statistics request cannot finish until the test
    // completes it.
    holdStatistics.emplace();
    // Started without waiting: running the task to its end here would block on the held
    // statistics.
    fw::fireAndForget(c.refreshData(), QStringLiteral("test.refresh"));
    drain();
    signOut();
    settle();
    ASSERT_FALSE(c.userProfile.value().has_value());
    // Read after the sign-out has settled, so that any change the sign-out itself makes is already
    // included.
    const int badgeBefore = badge->badgeCount.value();
    LearningStatisticsDto late;
    // Differs from the 7 review words of the fixture's normal answer, so that a late write can be
    // told apart from old data.
    late.totalReviewWords = 33;
    holdStatistics->complete(late);
    drain();
    EXPECT_FALSE(c.userProfile.value().has_value()) << "the signed-out tab must not show the last user";
    EXPECT_FALSE(c.userRanking.value().has_value());
    EXPECT_EQ(badge->badgeCount.value(), badgeBefore);
}

TEST_F(MineCentreTest, TheAnnualReportNeedsATokenAndAsksAsTheDeviceWhenTheRecordHasNoId)
{
    const int year = 2025;
    // The year is part of both paths, so the responses below serve this year alone.
    const QString available = AnnualReportService::availablePath + QString::number(year);
    const QString config = AnnualReportService::configPath + QString::number(year);
    // Both endpoints are ready to say yes before the signed-out calls, so a false or empty answer
    // there comes from the missing token and not from the server.
    server->on("POST", available, Response::json(envelope(Json(true))));
    server->on("GET", config,
        Response::json(envelope(Json{
            { "year", year }, { "enabled", true }, { "reportUrl", "https://r" }, { "displayLocation", "both" } })));
    AnnualReportService service;
    // Signed out: nothing is asked.
    EXPECT_FALSE(runTask(service.isAnnualReportAvailable(year)));
    EXPECT_FALSE(runTask(service.getAnnualReportConfig(year)).has_value());
    EXPECT_EQ(server->requestCount("POST", available), 0);
    EXPECT_EQ(server->requestCount("GET", config), 0);

    // A token with a record that has no user id: enough for the service to ask.
    signIn(QStringLiteral("tok-no-id"), UserInfoBean{ .nickname = QStringLiteral("无号") });
    settle();
    const int asked = server->requestCount("POST", available);
    EXPECT_TRUE(runTask(service.isAnnualReportAvailable(year)));
    EXPECT_EQ(server->requestCount("POST", available), asked + 1);
    const std::optional<AnnualReportConfig> got = runTask(service.getAnnualReportConfig(year));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->reportUrl, QStringLiteral("https://r"));
    const QList<testsupport::Request> sent = server->requests("GET", config);
    ASSERT_FALSE(sent.isEmpty());
    // The record has no id, yet the header matches what the user manager reports, and that value
    // is not empty. The token travels in a header of its own.
    EXPECT_EQ(QString::fromUtf8(sent.last().header("userid")), UserManager::instance().getUserid());
    EXPECT_FALSE(UserManager::instance().getUserid().isEmpty());
    EXPECT_EQ(sent.last().header("session-token"), QByteArray("tok-no-id"));
}

TEST_F(MineCentreTest, AnnualReportBadgeAndTheUnreadTotal)
{
    // Taken from the manual clock, not the real date, so that the paths match the year the
    // controller asks about.
    const int year = QDateTime::fromMSecsSinceEpoch(clock->clock.nowMs()).date().year();
    const QString available = AnnualReportService::availablePath + QString::number(year);
    const QString config = AnnualReportService::configPath + QString::number(year);
    struct Case {
        const char *name;
        bool available;
        Json location;
        bool enabled;
        bool viewed;
        bool badge;
    };
    // The badge needs an available report, a place of "announcement" or "both", and no viewed mark
    // for the year. The enabled value does not hide it, as the second row shows.
    const Case cases[] = {
        { "announcement", true, "announcement", true, false, true },
        { "both, even when disabled", true, "both", false, false, true },
        { "another place", true, "home", true, false, false },
        { "no place", true, nullptr, true, false, false },
        { "not available", false, "both", true, false, false },
        { "viewed this year", true, "both", true, true, false },
    };
    MineController &c = start();
    LogCapture log(QStringLiteral("MineController"));
    signInAs(QStringLiteral("u-8"));
    drain();
    // The check the sign-in's load starts has ended before the table's own checks.
    ASSERT_TRUE(waitUntil([&log] { return log.countStartingWith(QStringLiteral("年度报告徽标")) >= 1; }));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        server->on("POST", available, Response::json(envelope(Json(k.available))));
        server->on("GET", config,
            Response::json(envelope(Json{ { "year", year }, { "enabled", k.enabled }, { "reportUrl", "https://r" },
                { "displayLocation", k.location } })));
        // The mark is stored under a key that ends in the year, so viewing one year's report
        // leaves the next year's badge alone.
        runTask(sp->setBool(QStringLiteral("annual_report_viewed_") + QString::number(year), k.viewed));
        // Starts from the opposite of the expected value, so the case passes only if the check
        // really writes the flag.
        c.showAnnualReportBadge.set(!k.badge);
        runTask(c._checkAnnualReportStatus());
        EXPECT_EQ(c.showAnnualReportBadge.value(), k.badge);
    }

    // A configuration without one of its required keys, or with another type, is none: no badge,
    // whatever its place says.
    const Json good{ { "year", year }, { "enabled", true }, { "reportUrl", "https://r" }, { "displayLocation", "both" } };
    struct Broken {
        const char *name;
        const char *key;
        Json value; // null: the key is left out
    };
    // A fractional year such as 2025.5 is refused, not rounded. The description is optional, being
    // absent from the good object, but a number in its place still voids the whole configuration.
    const Broken broken[] = {
        { "no enabled", "enabled", nullptr },
        { "no year", "year", nullptr },
        { "no reportUrl", "reportUrl", nullptr },
        { "enabled as text", "enabled", "true" },
        { "year as text", "year", std::to_string(year) },
        { "year as a fraction", "year", double(year) + 0.5 },
        { "reportUrl as a number", "reportUrl", 7 },
        { "description as a number", "description", 7 },
    };
    server->on("POST", available, Response::json(envelope(Json(true))));
    runTask(sp->setBool(QStringLiteral("annual_report_viewed_") + QString::number(year), false));
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.name);
        // Works on a copy, so that one case's damage does not carry over to the next.
        Json data = good;
        if (b.value.is_null())
            data.erase(b.key);
        else
            data[b.key] = b.value;
        server->on("GET", config, Response::json(envelope(data)));
        c.showAnnualReportBadge.set(true);
        runTask(c._checkAnnualReportStatus());
        EXPECT_FALSE(c.showAnnualReportBadge.value());
        // Asks the service directly as well, which shows that the badge went because the
        // configuration was rejected and not for some other reason.
        EXPECT_FALSE(runTask(AnnualReportService().getAnnualReportConfig(year)).has_value());
    }

    // The announcements page's hand-over re-checks: once viewed, the badge goes.
    server->on("POST", available, Response::json(envelope(Json(true))));
    server->on("GET", config,
        Response::json(envelope(Json{
            { "year", year }, { "enabled", true }, { "reportUrl", "https://r" }, { "displayLocation", "both" } })));
    runTask(sp->setBool(QStringLiteral("annual_report_viewed_") + QString::number(year), false));
    runTask(c._checkAnnualReportStatus());
    ASSERT_TRUE(c.showAnnualReportBadge.value());
    // The annual report counts as one: 2 + 1 = 3 while its badge shows, and 2 again once it has
    // gone.
    find<AnnouncementService>().unreadCount.set(2);
    EXPECT_EQ(c.getTotalUnreadCount(), 3) << "two announcements and the annual report";
    // The mark has to be saved before the notification, because the re-check reads it to decide on
    // the badge.
    runTask(sp->setBool(QStringLiteral("annual_report_viewed_") + QString::number(year), true));
    EXPECT_TRUE(AnnualReportViewed::notify());
    // The notification only starts the re-check, which has to ask the server, so the badge is
    // awaited.
    EXPECT_TRUE(waitUntil([&c] { return !c.showAnnualReportBadge.value(); }));
    EXPECT_EQ(c.getTotalUnreadCount(), 2);

    // Signed out the bell still counts the announcements.
    signOut();
    settle();
    EXPECT_EQ(c.getTotalUnreadCount(), 2);
}

} // namespace
