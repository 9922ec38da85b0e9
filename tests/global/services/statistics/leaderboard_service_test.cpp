/*
 * Runs the leaderboard service against a scripted server, real preferences and a manual clock, and
 * checks when it asks the server, what it stores and how it works out the rank change. A page
 * fetched from the server that holds the user's rank is compared with the rank record in the
 * preferences; a cached page is returned without that comparison. The service is a shared
 * instance, so tests set the rank change to a known value first when they need to see it kept or
 * cleared. The last tests cover decoding, paging and merging of the records alone.
 */
#include "global/services/statistics/statistics_fixture.h"

#include "base/bean/leaderboard_response_dto.h"
#include "base/bean/rank_history.h"
#include "global/services/leaderboard_service.h"

namespace testsupport {
namespace {

Json row(const char *id, int rank, bool me = false)
{
    return Json::object({ { "userid", id }, { "nickname", std::string("N") + id }, { "avatar", "" }, { "rank", rank },
        { "totalWordsLearned", 1000 - rank }, { "continuousLearningDays", 3 }, { "score", 12.5 },
        { "isCurrentUser", me } });
}

// The totals agree with each other: 300 users at 20 per page make 15 pages. The rows are taken by
// value so that they can be moved into the list.
Json page(std::vector<Json> rows, int currentPage = 1, std::optional<Json> currentUser = std::nullopt)
{
    Json list = Json::array();
    for (Json &r : rows)
        list.push_back(std::move(r));
    Json p = Json::object({ { "topUsers", list }, { "totalUsers", 300 }, { "updateTime", "2026-03-15 18:00" },
        { "isInTopHundred", true }, { "currentPage", currentPage }, { "pageSize", 20 }, { "totalPages", 15 } });
    // Without a current user the member is written as null, not left out.
    p["currentUser"] = currentUser ? *currentUser : Json();
    return p;
}

class LeaderboardServiceTest : public StatisticsServicesTest {
protected:
    LeaderboardService &service() { return LeaderboardService::instance(); }
    SpService &sp() { return find<SpService>(); }
    int requests() const { return int(server->requests("GET", LeaderboardService::leaderboardPath).size()); }
    void answer(const Json &data)
    {
        server->on("GET", LeaderboardService::leaderboardPath, Response::json(statsEnvelope(data)));
    }
    // The answer has two rows, which lets a test tell it from a stored page with a different
    // number of rows.
    void answerRank(int rank) { answer(page({ row("a", 1), row("u1", rank, true) })); }
    std::optional<LeaderboardResponseDto> load(bool force = false, int p = 1)
    {
        return runTask(service().getLeaderboard(force, p, 20));
    }
};

// The change is the recorded rank minus the new one, so climbing gives a positive number: 10 to 7
// is 3, and 7 to 9 is -2. The record is rewritten only when it is from an earlier day.
TEST_F(LeaderboardServiceTest, RankHistoryComparesWithTheFirstRecordOfAnEarlierDay)
{
    // Yesterday the user stood at 10.
    runTask(sp().setString(LeaderboardService::_getRankHistoryKey(QStringLiteral("u1")),
        QStringLiteral("{\"rank\":10,\"date\":\"2026-03-14T20:00:00.000\"}")));
    answerRank(7);
    ASSERT_TRUE(load(true).has_value());
    ASSERT_TRUE(service().rankChange().has_value());
    EXPECT_EQ(service().rankChange()->change, 3);
    const QString written = sp().getString(LeaderboardService::_getRankHistoryKey(QStringLiteral("u1")));
    // The record now holds today's rank and date, so it has become the base for the next
    // comparison.
    const RankHistory stored = RankHistory::fromJson(Json::parse(written.toStdString()));
    EXPECT_EQ(stored.rank, 7);
    EXPECT_EQ(stored.date.date(), QDate(2026, 3, 15));

    // Later the same day at 9: compared with 7, nothing written.
    manual().advance(3 * 3600 * 1000);
    answerRank(9);
    ASSERT_TRUE(load(true).has_value());
    ASSERT_TRUE(service().rankChange().has_value());
    EXPECT_EQ(service().rankChange()->change, -2);
    EXPECT_EQ(service().rankChange()->absoluteChange(), 2);
    // The stored text is identical, so the day's first rank of 7 stays the base and the later 9
    // leaves no trace.
    EXPECT_EQ(sp().getString(LeaderboardService::_getRankHistoryKey(QStringLiteral("u1"))), written);
}

// In every case the comparison ends without a change, and a readable record with rank 5 is in the
// preferences afterwards. A record that cannot be read is treated like none and is overwritten.
TEST_F(LeaderboardServiceTest, RankChangeIsNoneWithoutHistoryOrMovement)
{
    struct Case {
        const char *name;
        QString stored;
        Json answer;
    };
    // In the last case the user is not among the rows, so the rank has to come from "currentUser".
    // If it were not found there, the change set beforehand would stay, as the next test shows.
    const QList<Case> cases{
        { "no history", QString(), page({ row("u1", 5, true) }) },
        { "same rank", QStringLiteral("{\"rank\":5,\"date\":\"2026-03-10T08:00:00\"}"), page({ row("u1", 5, true) }) },
        { "unreadable history", QStringLiteral("{\"rank\":\"five\"}"), page({ row("u1", 5, true) }) },
        { "rank from currentUser", QStringLiteral("{\"rank\":5,\"date\":\"2026-03-10T08:00:00\"}"),
            page({ row("a", 1) }, 1, row("u1", 5)) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An arbitrary value to start from: an empty change afterwards proves that the load
        // cleared it, not merely that it was never set.
        service().setRankChange(RankChange{ 99 });
        runTask(sp().setString(LeaderboardService::_getRankHistoryKey(QStringLiteral("u1")), c.stored));
        answer(c.answer);
        ASSERT_TRUE(load(true).has_value());
        EXPECT_FALSE(service().rankChange().has_value());
        const QString written = sp().getString(LeaderboardService::_getRankHistoryKey(QStringLiteral("u1")));
        EXPECT_EQ(RankHistory::fromJson(Json::parse(written.toStdString())).rank, 5);
    }
}

// When a page does not say where the user stands there is nothing to compare, so the earlier
// result is kept and not cleared.
TEST_F(LeaderboardServiceTest, ThePageWithoutTheUsersRankLeavesTheChangeAlone)
{
    service().setRankChange(RankChange{ 4 });
    answer(page({ row("a", 1), row("b", 2) }));
    ASSERT_TRUE(load(true).has_value());
    ASSERT_TRUE(service().rankChange().has_value());
    EXPECT_EQ(service().rankChange()->change, 4);
}

TEST_F(LeaderboardServiceTest, PageOneIsCachedForADayAndOnlyPageOne)
{
    answerRank(7);
    ASSERT_TRUE(load().has_value());
    EXPECT_EQ(requests(), 1);

    // 23 hours is still within the day for which page one is kept.
    manual().advance(23LL * 3600 * 1000);
    // Cleared by hand so that a comparison made for the cached page would be noticed.
    service().setRankChange(std::nullopt);
    const std::optional<LeaderboardResponseDto> cached = load();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->topUsers.size(), 2);
    EXPECT_EQ(requests(), 1);
    EXPECT_FALSE(service().rankChange().has_value()); // no comparison for a cached page

    // Page 2 is loaded twice because a single request would not show whether its answer had been
    // stored. The total goes from 1 to 3.
    ASSERT_TRUE(load(false, 2).has_value());
    ASSERT_TRUE(load(false, 2).has_value());
    EXPECT_EQ(requests(), 3); // later pages always ask

    ASSERT_TRUE(load(true).has_value());
    EXPECT_EQ(requests(), 4); // forced

    // One second over 24 hours, counted from the forced load, so the entry is too old whether or
    // not that load renewed its time stamp.
    manual().advance(24LL * 3600 * 1000 + 1000);
    ASSERT_TRUE(load().has_value());
    EXPECT_EQ(requests(), 5); // expired
    const QList<Request> log = server->requests("GET", LeaderboardService::leaderboardPath);
    // Entry 0 is the first load of page one, so entry 1 is the first request for page 2.
    EXPECT_TRUE(log[1].target.contains("page=2&pageSize=20")) << log[1].target.toStdString();
}

TEST_F(LeaderboardServiceTest, AnUnreadableCacheIsRemovedAndTheServerAsked)
{
    struct Case {
        const char *name;
        QString json;
        QString stamp;
    };
    // The first two cases have a readable time stamp, so only the JSON can be at fault. The third
    // has a valid page with one row, so only the stamp can be.
    const QList<Case> cases{
        { "not JSON", QStringLiteral("{{{"), QStringLiteral("2026-03-15T17:00:00") },
        { "wrong kinds", QStringLiteral("{\"topUsers\":5}"), QStringLiteral("2026-03-15T17:00:00") },
        { "bad time stamp", QString::fromStdString(page({ row("x", 1) }).dump()), QStringLiteral("yesterday-ish") },
    };
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites what the answer of the previous round may have left in the cache; otherwise
        // that page would be served and no request made.
        runTask(sp().setString(LeaderboardService::_getCacheKey(QStringLiteral("u1")), c.json));
        runTask(sp().setString(LeaderboardService::_getCacheTimestampKey(QStringLiteral("u1")), c.stamp));
        answerRank(3);
        const std::optional<LeaderboardResponseDto> got = load();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(requests(), ++expected);
        // Two rows mean the server's answer; the stored page of the third case has only one.
        EXPECT_EQ(got->topUsers.size(), 2);
    }
}

// The loads are forced so that no cached page can hide a failure, and the count shows one attempt
// each, with no retry. A single bad value is enough to reject a page: the rank 1.5 in "rank as
// real" is not rounded.
TEST_F(LeaderboardServiceTest, FailuresGiveNoneWithOneRequestEach)
{
    struct Case {
        const char *name;
        Response answer;
    };
    const QList<Case> cases{ { "server error", Response::json(503, "{}") },
        { "business error", Response::json(statsEnvelope(Json(), 4001, false)) },
        { "no data", Response::json(statsEnvelope(Json())) }, { "not JSON", Response::text("gateway") },
        { "rows not a list", Response::json(statsEnvelope(Json::object({ { "topUsers", "x" } }))) },
        { "rank as real",
            Response::json(statsEnvelope(page({ Json::object({ { "userid", "a" }, { "rank", 1.5 } }) }))) } };
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("GET", LeaderboardService::leaderboardPath, c.answer);
        EXPECT_FALSE(load(true).has_value());
        EXPECT_EQ(requests(), ++expected);
    }
    // Signed out, even a forced load sends nothing, so the total stays where the loop left it.
    signOut();
    EXPECT_FALSE(load(true).has_value());
    EXPECT_EQ(requests(), expected);
}

TEST_F(LeaderboardServiceTest, ClearAllCacheRemovesTheUsersKeysAndTheChange)
{
    answerRank(7);
    ASSERT_TRUE(load().has_value());
    // The load alone leaves no change, because there was no earlier record to compare with. One is
    // set here so that there is something to clear.
    service().setRankChange(RankChange{ 2 });
    // The clearing is a task and has to be run to its end before the preferences are read.
    runTask(service().clearAllCache());
    for (const QString &k : { LeaderboardService::_getCacheKey(QStringLiteral("u1")),
             LeaderboardService::_getCacheTimestampKey(QStringLiteral("u1")),
             LeaderboardService::_getRankHistoryKey(QStringLiteral("u1")) })
        EXPECT_TRUE(sp().getString(k).isEmpty()) << k.toStdString();
    EXPECT_FALSE(service().rankChange().has_value());
}

// A missing page count is worked out from the users and the page size, rounded up: 45 users at the
// default 20 give 3 pages. A page size of 0 gives 0 pages instead of a division by zero.
TEST(LeaderboardRecords, PagingDefaults)
{
    struct Case {
        const char *name;
        Json json;
        qint64 totalPages;
        bool hasMore;
    };
    // With both page numbers given, there is more while the current page is below the total: 2 of
    // 5 is true, 5 of 5 is false. An explicit "hasMore" wins over that, and without the page
    // numbers it is true, even with 0 pages. Null counts as left out.
    const QList<Case> cases{
        { "neither", Json::object({ { "totalUsers", 45 } }), 3, true },
        { "last page", Json::object({ { "totalPages", 5 }, { "currentPage", 5 } }), 5, false },
        { "middle page", Json::object({ { "totalPages", 5 }, { "currentPage", 2 } }), 5, true },
        { "explicit hasMore", Json::object({ { "totalPages", 5 }, { "currentPage", 2 }, { "hasMore", false } }), 5,
            false },
        { "page size 0", Json::object({ { "totalUsers", 45 }, { "pageSize", 0 } }), 0, true },
        { "nulls", Json::object({ { "totalUsers", nullptr }, { "currentPage", nullptr }, { "topUsers", nullptr } }), 0,
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LeaderboardResponseDto p = LeaderboardResponseDto::fromJson(c.json);
        EXPECT_EQ(p.totalPages, c.totalPages);
        EXPECT_EQ(p.hasMore, c.hasMore);
        // Values worked out while decoding are written back out, so a second decoding gives an
        // equal record.
        EXPECT_EQ(LeaderboardResponseDto::fromJson(p.toJson()), p);
    }
    EXPECT_EQ(LeaderboardResponseDto::fromJson(Json::object()).pageSize, 20);
    EXPECT_EQ(LeaderboardResponseDto::fromJson(Json::object()).currentPage, 1);
    // A whole number is accepted where a real one is expected, but a number given as text is
    // refused, as the next line shows.
    EXPECT_DOUBLE_EQ(LeaderboardUserDto::fromJson(Json::object({ { "score", 7 } })).score, 7.0);
    EXPECT_THROW(LeaderboardUserDto::fromJson(Json::object({ { "rank", "1" } })), JsonDecodeError);
    EXPECT_THROW(LeaderboardResponseDto::fromJson(Json::array()), JsonDecodeError);
}

// Both pages hold "c", at rank 3 and at rank 30. The first copy wins, so the result is a1, b2, c3,
// d4, sorted although the first page arrives out of order.
TEST(LeaderboardRecords, MergeKeepsFirstCopiesOrdersByRankAndTakesPagingFromTheNextPage)
{
    LeaderboardResponseDto first = LeaderboardResponseDto::fromJson(page({ row("a", 1), row("c", 3), row("b", 2) }));
    // Leaves the first page without a current user, so the one in the merged page can only come
    // from the next page.
    first.currentUser.reset();
    Json nextJson = page({ row("c", 30), row("d", 4) }, 2, row("me", 50));
    // These members are set to differ from the first page, so each check below shows which side a
    // value was taken from.
    nextJson["hasMore"] = false;
    nextJson["pageSize"] = 40;
    nextJson["isInTopHundred"] = false;
    nextJson["totalUsers"] = 301;
    const LeaderboardResponseDto next = LeaderboardResponseDto::fromJson(nextJson);
    const LeaderboardResponseDto merged = first.mergeWith(next);
    QStringList ids;
    for (const LeaderboardUserDto &u : merged.topUsers)
        ids << u.userid + QString::number(u.rank);
    EXPECT_EQ(ids, (QStringList{ "a1", "b2", "c3", "d4" }));
    ASSERT_TRUE(merged.currentUser.has_value());
    EXPECT_EQ(merged.currentUser->userid, QStringLiteral("me"));
    EXPECT_EQ(merged.currentPage, 2);
    EXPECT_FALSE(merged.hasMore);
    EXPECT_EQ(merged.totalUsers, 301);
    // The page size and the top-hundred flag stay as in the first page, although the next one says
    // 40 and false.
    EXPECT_EQ(merged.pageSize, 20);
    EXPECT_TRUE(merged.isInTopHundred);
}

// There is no default for either member: a rank without a date, or a date without a rank, is
// refused, and so are an unreadable date and a fractional rank such as 3.5.
TEST(LeaderboardRecords, RankHistoryNeedsBothMembers)
{
    EXPECT_THROW(RankHistory::fromJson(Json::object({ { "rank", 3 } })), JsonDecodeError);
    EXPECT_THROW(RankHistory::fromJson(Json::object({ { "date", "2026-03-01T00:00:00" } })), JsonDecodeError);
    EXPECT_THROW(RankHistory::fromJson(Json::object({ { "rank", 3 }, { "date", "soon" } })), JsonDecodeError);
    EXPECT_THROW(
        RankHistory::fromJson(Json::object({ { "rank", 3.5 }, { "date", "2026-03-01T00:00:00" } })), JsonDecodeError);
    const RankHistory h = RankHistory::fromJson(Json::object({ { "rank", 3 }, { "date", "2026-03-01T08:30:00" } }));
    EXPECT_EQ(h.rank, 3);
    EXPECT_EQ(h.date.time(), QTime(8, 30));
    EXPECT_EQ(RankChange{ -4 }.absoluteChange(), 4);
}

} // namespace
} // namespace testsupport
