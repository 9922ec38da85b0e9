/*
 * Builds the environment for tests of the personal centre: a signed-out app on a manual clock, a
 * fake server, and counted sources for statistics and leaderboard. A test normally calls start,
 * signs in, moves the clock past the sign-in pause and drains before it looks at the controller.
 * Either source can be held open through an optional completion, which lets a test act while a
 * load is still waiting. The sources and the tab switcher capture the fixture, so teardown has to
 * detach them.
 */
#pragma once

#include "support/app_harness.h"

#include "base/bean/learning_statistics_dto.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/home_tabs.h"
#include "global/user_manager.h"
#include "modules/check_in/check_in_api.h"
#include "modules/mine/mine_binding.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/services/mine_data_coordinator.h"
#include "modules/mine/services/user_profile_service.h"
#include "support/run_task.h"
#include "utils/screen_utils.h"

#include <QDateTime>

#include <memory>

namespace minetest {

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

inline const QString kAnnouncementsPath = QStringLiteral("/api/announcements/page");

// Success is derived from the code, so any code other than 2000 also produces a failed envelope.
inline QByteArray envelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

// The id follows the rank, so row(37) belongs to user "u-37"; tests rely on this to match a row by
// user id.
inline MineUserRanking row(int rank, bool me = false)
{
    return MineUserRanking{ rank, QStringLiteral("u-%1").arg(rank), QStringLiteral("学员%1").arg(rank), me };
}

/// The personal centre over real sign-in services, a manual clock and a loopback application
/// server, with fakes for the leaderboard, the statistics, the home's tab index and the
/// "learning_completed" flag. Counts what each source was asked.
class MineCentreFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        // Makes the signed-out state explicit, so that a later sign-in is a real change.
        AuthService::to().isLoggedIn.set(false);
        fw::Container &c = fw::Container::instance();
        c.put<AnnouncementService>(std::make_unique<AnnouncementService>());
        // The container owns the flag and the fixture keeps a plain pointer, valid until the
        // container is reset at teardown. The name is part of the registration.
        learningCompleted = &c.put<fw::Observable<bool>>(
            std::make_unique<fw::Observable<bool>>(false), QStringLiteral("learning_completed"));
        server->on(
            "POST", kAnnouncementsPath, Response::json(envelope(Json{ { "records", Json::array() }, { "total", 0 } })));
        server->on("POST", CheckInApi::activityStatusPath,
            Response::json(envelope(Json{ { "showEntry", true }, { "activityName", "春季打卡" } })));
        // Stands in for the home page: the controller sees tab changes through this observable
        // without any home widget.
        HomeTabs::Switcher tabs;
        tabs.current = [this]() -> fw::Observable<int> * { return &tabIndex; };
        tabs.set = [this](int index) {
            tabIndex.set(index);
            return true;
        };
        HomeTabs::setSwitcher(tabs);
        UserProfileService::instance().setStatisticsSource([this]() { return statistics(); });
        MineDataCoordinator::setLeaderboardSource([this]() { return leaderboard(); });
        // These settings live outside the fixture object. Clearing them keeps later tests from
        // calling into a destroyed fixture or inheriting a shortened ranking limit.
        atTearDown([] {
            MineDataCoordinator::setLeaderboardSource({});
            MineDataCoordinator::setRankChangeSource({});
            MineDataCoordinator::setRankingLimitMs(MineDataCoordinator::defaultRankingLimitMs);
            UserProfileService::instance().setStatisticsSource({});
            HomeTabs::setSwitcher({});
            fw::Container::instance().reset();
        });
        // Window resizes leave the screen class settling on this test's clock: let it settle
        // before the clock goes, or the next test's class waits on a clock that no longer runs.
        atTearDown([this] {
            clock->clock.advance(ScreenUtils::metricsSettleMs + 10);
            spinEvents(0);
        });
    }

    // Registers the dependencies and gives queued start-up work two turns before the controller is
    // handed out. A test that wants the load of an already signed-in user signs in before calling
    // this.
    MineController &start()
    {
        MineBinding::dependencies({});
        spinEvents(0);
        spinEvents(0);
        return find<MineController>();
    }

    // Time moves first, then the event loop runs twice, so work queued by the first turn also gets
    // its chance.
    void advance(qint64 ms)
    {
        clock->clock.advance(ms);
        spinEvents(0);
        spinEvents(0);
    }

    /// Past the pause after a sign-in, and the loads it starts.
    void settle() { advance(MineController::loginLoadDelayMs + 1); }

    // Returns once the delayed load has been started, not when it has ended; call drain before
    // checking its results.
    void signInAs(const QString &id, const QString &name = QStringLiteral("阿丽娜"))
    {
        signIn(QStringLiteral("tok-") + id, UserInfoBean{ .userId = id, .nickname = name });
        settle();
    }

    int announcementChecks() const { return server->requestCount("POST", kAnnouncementsPath); }
    int statusRequests() const { return server->requestCount("POST", CheckInApi::activityStatusPath); }

    /// Waits until the controller's guarded load has ended, then lets queued turns run.
    void drain()
    {
        // Tests that use the coordinator alone have no controller, and then only the queued turns
        // are run.
        if (auto *c = fw::Container::instance().tryFind<MineController>())
            EXPECT_TRUE(waitUntil([c] { return !c->isLoadInProgress(); }));
        for (int i = 0; i < 4; ++i)
            spinEvents(0);
    }

    // The call is counted before the hold is checked, so a test can see that a request was made
    // while its answer is still pending.
    QCoro::Task<std::optional<LearningStatisticsDto>> statistics()
    {
        ++statisticsCalls;
        if (holdStatistics) {
            std::optional<LearningStatisticsDto> held
                = co_await fw::Completion<std::optional<LearningStatisticsDto>>::wait(*holdStatistics);
            co_return held;
        }
        LearningStatisticsDto dto;
        dto.totalLearnedWords = 120;
        dto.totalReviewWords = 7;
        dto.continuousLearningDays = 5;
        co_return dto;
    }

    QCoro::Task<std::optional<MineLeaderboardPage>> leaderboard()
    {
        // Counted before any wait, as for the statistics.
        ++leaderboardCalls;
        if (holdLeaderboard) {
            std::optional<MineLeaderboardPage> held
                = co_await fw::Completion<std::optional<MineLeaderboardPage>>::wait(*holdLeaderboard);
            co_return held;
        }
        co_return page;
    }

    fw::Observable<int> tabIndex{ 0 };
    fw::Observable<bool> *learningCompleted = nullptr;
    int statisticsCalls = 0;
    int leaderboardCalls = 0;
    // The default answer puts the user outside the top hundred with no listed rows, so the ranking
    // comes from the own row: 42.
    std::optional<MineLeaderboardPage> page = MineLeaderboardPage{ false, {}, row(42, true) };
    // Empty means an immediate answer. Emplace a completion before the trigger to hold the
    // request, and reset it to return to immediate answers.
    std::optional<fw::Completion<std::optional<LearningStatisticsDto>>> holdStatistics;
    std::optional<fw::Completion<std::optional<MineLeaderboardPage>>> holdLeaderboard;
};

} // namespace minetest
