/*
 * Builds a signed-in application with a manual clock, a fake server and a small route table for
 * tests of the statistics page, along with the JSON replies that server gives. The data builders
 * return plain payloads; okEnvelope() wraps one, and answerStatistics() registers it under the
 * statistics path. A test registers its replies first, then opens the route, and then waits on
 * conditions while moving the time itself. The stepped fixture also puts Qt's animations under the
 * test's control.
 */
#pragma once

#include "support/app_harness.h"

#include "base/bean/user_info_bean.h"
#include "base/http_utils.h"
#include "base/json.h"
#include "config/routes.h"
#include "framework/container.h"
#include "framework/route_page.h"
#include "global/services/invite_ranking_service.h"
#include "global/services/leaderboard_service.h"
#include "global/services/learning_milestone_service.h"
#include "global/services/learning_statistics_service.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/learning_statistics_binding.h"
#include "modules/statistics/learning_statistics_page.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/frozen_animation_clock.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <ostream>

// GoogleTest finds PrintTo through argument-dependent lookup, so this overload has to sit in the
// global namespace beside QString. Inside testsupport it would not be found, and failed
// comparisons would print in the generic form.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

/// 2026-03-15 18:00 at UTC+8.
inline constexpr qint64 kPageNowMs = 1'773'568'800'000;

inline QByteArray okEnvelope(const Json &data)
{
    Json body = Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" } });
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

// The arguments change only the totals and the streak. Today's figures stay at 36 words and 18
// minutes, whatever the daily rows say.
inline Json statsData(qint64 learned = 120, qint64 mastered = 50, qint64 streak = 7, qint64 review = 80)
{
    Json week = Json::array();
    Json month = Json::array();
    const QDate today(2026, 3, 15);
    for (int i = 0; i < 30; ++i) {
        // The remainders give varied but repeatable days: i = 0 has 0 words and counts as not
        // learned, i = 1 has 17 words in 7 minutes, and i = 6 has 102 % 45 = 12 words in 2
        // minutes.
        const int words = (i * 17) % 45;
        Json d = Json::object({ { "date", today.addDays(-i).toString(Qt::ISODate).toStdString() },
            { "wordCount", words }, { "durationMinutes", (i * 7) % 40 }, { "hasLearned", words > 0 } });
        // Rows run from today backwards, so the week is the newest seven of the same thirty rows
        // and the two lists agree on their shared days.
        if (i < 7)
            week.push_back(d);
        month.push_back(d);
    }
    // The slot percentages follow from the slots' words: 30 + 90 + 30 = 150, so 30 words are 20 %
    // and 90 are 60 %. Keep them in step when changing a count.
    return Json::object({ { "totalLearnedWords", learned }, { "totalReviewWords", review },
        { "totalMasteredWords", mastered }, { "todayLearnedWords", 36 }, { "totalLearningMinutes", 640 },
        { "todayLearningMinutes", 18 }, { "recentSevenDays", week }, { "memoryCurve", Json::array() },
        { "timeSlotDistribution",
            Json::array({ Json::object(
                              { { "timeSlot", "早晨" }, { "count", 2 }, { "wordCount", 30 }, { "percentage", 20.0 } }),
                Json::object({ { "timeSlot", "晚上" }, { "count", 6 }, { "wordCount", 90 }, { "percentage", 60.0 } }),
                Json::object(
                    { { "timeSlot", "深夜" }, { "count", 1 }, { "wordCount", 30 }, { "percentage", 20.0 } }) }) },
        { "learningCalendar", month }, { "continuousLearningDays", streak } });
}

inline Json userRow(const std::string &id, qint64 rank, bool me = false)
{
    // Figures fall as the rank number grows: rank 1 has 4990 words and a score of 979.5, rank 20
    // has 4800 and 960.5. The remainder keeps the streak between 1 and 30 days for ranks from 1
    // up.
    return Json::object({ { "userid", id }, { "nickname", "学员" + id }, { "avatar", "" }, { "rank", rank },
        { "totalWordsLearned", 5000 - rank * 10 }, { "continuousLearningDays", 30 - rank % 30 },
        { "score", 980.5 - rank }, { "isCurrentUser", me } });
}

/// A page of `count` rows starting at `firstRank` (ids "r<rank>").
inline Json boardPage(
    int firstRank, int count, int page, bool hasMore = true, std::optional<Json> current = std::nullopt)
{
    Json rows = Json::array();
    // A second page would be boardPage(21, 20, 2), which gives "r21" to "r40". The page number is
    // only reported; it does not shift the ranks.
    for (int r = firstRank; r < firstRank + count; ++r)
        rows.push_back(userRow("r" + std::to_string(r), r));
    Json p = Json::object({ { "topUsers", rows }, { "totalUsers", 500 }, { "updateTime", "2026-03-15" },
        { "isInTopHundred", true }, { "currentPage", page }, { "pageSize", 20 }, { "hasMore", hasMore } });
    // The key is present even without a current user; it then holds a default-constructed Json.
    p["currentUser"] = current ? *current : Json();
    return p;
}

inline Json inviter(const std::string &id, qint64 rank, qint64 count)
{
    return Json::object({ { "inviterUserId", id }, { "inviterNickname", "邀请达人" + id }, { "inviterAvatar", "" },
        { "inviteCount", count }, { "rank", rank } });
}

/// Manual clock at UTC+8, start-up services, the application server as a fake (no retries), the
/// milestone service, signed in as "u1".
class StatisticsPageTest : public AppHarness {
protected:
    // The clock is set before the services start, so nothing they do at start-up reads the real
    // time. Signing in comes last, when the fake server and the milestone service are already in
    // place.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(kPageNowMs);
        // With this offset kPageNowMs reads as 18:00 on 15 March, the same day statsData() uses as
        // its newest row.
        clock->clock.setUtcOffsetSeconds(8 * 3600);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        fw::Container::instance().put<LearningMilestoneService>(std::make_unique<LearningMilestoneService>(sp));
        // The queue is a singleton that outlives the test, so it is emptied on both sides to keep
        // dialogs from leaking between tests.
        MilestoneDialogQueue::instance().clear();
        atTearDown([] { MilestoneDialogQueue::instance().clear(); });
        signIn(QStringLiteral("tok-statistics-page-abcdefghij"),
            UserInfoBean{ .userId = QStringLiteral("u1"), .continuousLearning = 7 });
    }

    static fw::RoutePage statisticsRoute()
    {
        fw::RoutePage page;
        page.name = Routes::learningStatistics;
        page.page = [](const fw::RouteContext &) -> QWidget * { return new LearningStatisticsPage; };
        page.bindings = { &LearningStatisticsBinding::dependencies };
        return page;
    }
    static QList<fw::RoutePage> routes()
    {
        return { statisticsRoute(), stubRoute(Routes::learningRecord, QStringLiteral("RecordStub")),
            stubRoute(Routes::myAudio, QStringLiteral("AudioStub")) };
    }

    void answerStatistics(const Json &data = statsData())
    {
        server->on("GET", LearningStatisticsService::statisticsPath, Response::json(okEnvelope(data)));
    }
    int requests(const QByteArray &method, const QString &path) const
    {
        return int(server->requests(method, path).size());
    }
    int statisticsRequests() const { return requests("GET", LearningStatisticsService::statisticsPath); }
    int boardRequests() const { return requests("GET", LeaderboardService::leaderboardPath); }
    int inviteRequests() const { return requests("POST", InviteRankingService::rankingPath); }

    static LearningStatisticsController *controller()
    {
        // Looked up on every call, so the result follows the container when a route is opened
        // again.
        return fw::Container::instance().tryFind<LearningStatisticsController>();
    }
    /// Spins until `done`, stepping the manual clock by `stepMs` between turns.
    bool settle(const std::function<bool()> &done, qint64 stepMs = 0)
    {
        // The clock moves before the condition is checked, so with a non-zero step even a
        // condition that already holds costs one step. With the default of 0 the time stands
        // still.
        return waitUntil([&] {
            if (stepMs)
                clock->clock.advance(stepMs);
            return done();
        });
    }
};

/// The statistics page on the route table, with Qt's animation clock moved by the test alone.
class SteppedStatisticsPageTest : public StatisticsPageTest {
protected:
    void SetUp() override
    {
        StatisticsPageTest::SetUp();
        animations = std::make_unique<SteppedAnimationClock>();
        // Released during teardown, not left to the destruction of the fixture's members, which
        // comes later.
        atTearDown([this] { animations.reset(); });
    }
    std::unique_ptr<SteppedAnimationClock> animations;

    // Registers no reply of its own; a test that needs statistics calls answerStatistics() first.
    // EXPECT is used because ASSERT cannot return from a function with a result, so a page that
    // never appears is reported and the caller still gets the return value.
    LearningStatisticsPage *open(QSize size, QVariant arguments = {})
    {
        showWindow(routes(), size);
        push(Routes::learningStatistics, std::move(arguments));
        EXPECT_TRUE(waitUntil([] { return currentPage<LearningStatisticsPage>() != nullptr; }));
        return currentPage<LearningStatisticsPage>();
    }
};

} // namespace testsupport
