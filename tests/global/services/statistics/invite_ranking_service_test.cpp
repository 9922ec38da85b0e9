/*
 * Drives the invite ranking service against a scripted server and a manual clock, and counts the
 * POST requests to tell a kept answer from a fresh one. A load looks in memory first, then in the
 * preferences, and asks the server last; a forced load goes straight to the server. The service is
 * one shared instance, and its entries are kept apart by user, type and range. The decoder is
 * tested without the fixture, on plain JSON bodies.
 */
#include "global/services/statistics/statistics_fixture.h"

#include "global/services/invite_ranking_service.h"

namespace testsupport {
namespace {

Json entry(const char *id, qint64 rank, qint64 count)
{
    return Json::object({ { "inviterUserId", id }, { "inviterNickname", "N" }, { "inviterAvatar", "" },
        { "inviteCount", count }, { "rank", rank } });
}

class InviteRankingServiceTest : public StatisticsServicesTest {
protected:
    InviteRankingService &service() { return InviteRankingService::instance(); }
    // Counts all requests so far, so the numbers expected in a test are running totals.
    int requests() const { return int(server->requests("POST", InviteRankingService::rankingPath).size()); }
    void answer(const QByteArray &body) { server->on("POST", InviteRankingService::rankingPath, Response::json(body)); }
    // No value means that the load failed or was not possible, while an empty list is a successful
    // answer. A `range` of nullopt is passed on as "no range" and is not replaced by the default
    // here.
    std::optional<QList<InviteRankingDto>> load(
        bool force = false, std::optional<QString> range = QStringLiteral("last-30-days"))
    {
        return runTask(service().getInviteRanking(QStringLiteral("registration"), range, force));
    }
};

TEST_F(InviteRankingServiceTest, AnswersAreKeptSixtyMinutesInMemoryAndPreferences)
{
    answer(statsEnvelope(Json::array({ entry("a", 1, 9) })));
    ASSERT_TRUE(load().has_value());
    // 59 minutes and 59 seconds, which is 3,599,000 ms and one second short of the limit.
    manual().advance(59 * 60 * 1000 + 59 * 1000);
    ASSERT_EQ(load()->size(), 1);
    EXPECT_EQ(requests(), 1);

    // The memory level gone, the preferences still answer and refill it.
    service().clearAllCache();
    ASSERT_EQ(load()->size(), 1);
    EXPECT_EQ(requests(), 1);

    // Refilling memory from the preferences did not renew the entry's age: 3,599,000 + 1,000 ms is
    // 3,600,000 ms since the first answer.
    manual().advance(1000); // exactly 60 minutes: stale
    ASSERT_TRUE(load().has_value());
    EXPECT_EQ(requests(), 2);
    ASSERT_TRUE(load(true).has_value()); // forced
    EXPECT_EQ(requests(), 3);

    // Without its time stamp the memory entry is not used.
    runTask(find<SpService>().remove(InviteRankingService::_getCacheTimestampKey(
        QStringLiteral("u1"), QStringLiteral("registration"), QStringLiteral("last-30-days"))));
    ASSERT_TRUE(load().has_value());
    EXPECT_EQ(requests(), 4);
}

TEST_F(InviteRankingServiceTest, KeysAndBodyFollowUserTypeAndRange)
{
    answer(statsEnvelope(Json::array()));
    const std::optional<QList<InviteRankingDto>> empty = load(false, std::nullopt);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty()); // an empty list is a result, and cached
    ASSERT_TRUE(load(false, std::nullopt).has_value());
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(Json::parse(server->requests("POST", InviteRankingService::rankingPath)[0].body.toStdString()),
        Json::parse(R"({"type":"registration","limit":100})"));
    // The body above has no member for the range, but the cache key still needs a value in that
    // place and uses "current_month".
    EXPECT_FALSE(
        find<SpService>().getString(QStringLiteral("invite_ranking_cache_u1_registration_current_month")).isEmpty());

    signInAs(QStringLiteral("u2"));
    ASSERT_TRUE(load(false, std::nullopt).has_value());
    EXPECT_EQ(requests(), 2); // another user's cache is not ours

    // The server would still answer, so the missing result and the unchanged count show that the
    // service stops before sending anything.
    signOut();
    EXPECT_FALSE(load().has_value());
    EXPECT_EQ(requests(), 2);
}

// Left-out envelope members get defaults: code 2000 and success true. A single object under "data"
// becomes a list of one, and null becomes an empty list. The decoder does not judge the code: 4001
// comes through with success still true.
TEST(InviteRankingDecoder, BodiesAndTheirEnvelopes)
{
    struct Case {
        const char *name;
        const char *body;
        bool decodes;
        double code;
        bool success;
        int entries;
    };
    const QList<Case> cases{
        { "bare array", R"([{"inviterUserId":"a","rank":1}])", true, 2000, true, 1 },
        { "data array", R"({"code":2000,"success":false,"data":[{"rank":1},{"rank":2}]})", true, 2000, false, 2 },
        { "data object", R"({"data":{"rank":1}})", true, 2000, true, 1 },
        { "data null", R"({"code":4001,"message":"no","data":null})", true, 4001, true, 0 },
        { "data text", R"({"data":"x"})", false, 0, false, 0 },
        { "number body", R"(12)", false, 0, false, 0 },
        { "element not an object", R"({"data":[{"rank":1},3]})", false, 0, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json body = Json::parse(c.body);
        if (!c.decodes) {
            EXPECT_ANY_THROW(InviteRankingService::decodeBody(&body));
            continue;
        }
        const ApiResponse<QList<InviteRankingDto>> r = InviteRankingService::decodeBody(&body);
        // The fallbacks are chosen to differ from the expected values, so a member that was left
        // unset fails the check instead of passing by chance.
        EXPECT_EQ(r.code.value_or(-99), c.code);
        EXPECT_EQ(r.success.value_or(!c.success), c.success);
        ASSERT_TRUE(r.data.has_value());
        EXPECT_EQ(r.data->size(), c.entries);
    }
    // A missing body is reported through code -1 and a message, whereas a body of the wrong shape
    // throws.
    const ApiResponse<QList<InviteRankingDto>> none = InviteRankingService::decodeBody(nullptr);
    EXPECT_EQ(none.code.value_or(0), -1);
    EXPECT_EQ(none.message.value_or(QString()), QStringLiteral("响应数据为空"));
}

// The loads are not forced, so a cached failure would show up as a missing request. The count
// rising by exactly one per case also rules out a silent retry.
TEST_F(InviteRankingServiceTest, FailuresGiveNoneAndAreNotCached)
{
    const QList<std::pair<const char *, Response>> failures{ { "server error", Response::json(502, "{}") },
        { "business error", Response::json(statsEnvelope(Json(), 5001, false)) },
        { "bad element", Response::json(statsEnvelope(Json::array({ 1 }))) }, { "text body", Response::text("oops") } };
    int expected = 0;
    for (const auto &[name, response] : failures) {
        SCOPED_TRACE(name);
        server->on("POST", InviteRankingService::rankingPath, response);
        EXPECT_FALSE(load().has_value());
        EXPECT_EQ(requests(), ++expected);
    }
}

} // namespace
} // namespace testsupport
