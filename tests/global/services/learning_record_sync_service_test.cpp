/*
 * Checks that saving learning records reports success only on a clear confirmation from the
 * server. A helper sends one record set through a new service, and the tests compare its result
 * with the prepared answer and the requests the server counted. Input that cannot be paired up is
 * refused before any request is made.
 */
#include "global/http_fixture.h"

#include "global/services/learning_record_sync_service.h"

namespace {

const QString kLearningRecordSyncServiceTestPath = QStringLiteral("/api/learning/updateRecords");

class LearningRecordSyncServiceTest : public HttpSessionTest {
protected:
    bool save(QList<bool> correct, QStringList ids)
    {
        // The service keeps nothing between calls, as each call gets its own; wordbook, mode and
        // the review flag are the same throughout.
        LearningRecordSyncService service;
        return runTask(service.saveLearningRecord(QStringLiteral("wb1"), correct, true, QStringLiteral("flashcard"), ids));
    }
};

} // namespace

TEST_F(LearningRecordSyncServiceTest, SavedOnlyWhenTheServerConfirms)
{
    struct Case {
        const char *name;
        testsupport::Response answer;
        bool saved;
    };
    const QList<Case> cases = {
        {"confirmed", testsupport::Response::json(R"({"code":2000,"data":true})"), true},
        {"data false", testsupport::Response::json(R"({"code":2000,"data":false})"), false},
        {"no data", testsupport::Response::json(R"({"code":2000})"), false},
        {"server error", testsupport::Response::text(500, "oops"), false},
    };
    for (const Case &c : cases) {
        server->on("POST", kLearningRecordSyncServiceTestPath, c.answer);
        server->clearRequests();
        EXPECT_EQ(save({true, false}, {QStringLiteral("w1"), QStringLiteral("w2")}), c.saved) << c.name;
        // Exactly one request is expected even for the 500 answer, so a failed save is not
        // repeated.
        ASSERT_EQ(server->requestCount("POST", kLearningRecordSyncServiceTestPath), 1) << c.name;
    }
    const Json body = bodyOf(server->lastRequest());
    // Every row sends the same words, so the last request stands for all. Comparing the dumped
    // text also fixes the order of the keys.
    EXPECT_EQ(body.dump(), R"({"wordbookId":"wb1","learningMode":"flashcard","wordIds":["w1","w2"],"correctList":[true,false],"review":true})");
}

TEST_F(LearningRecordSyncServiceTest, NothingIsSentForNoWordsOrAnswersThatDoNotMatchTheWords)
{
    // The server would confirm any save, so a false result below can come only from the check made
    // before sending.
    server->on("POST", kLearningRecordSyncServiceTestPath, testsupport::Response::json(R"({"code":2000,"data":true})"));
    LogCapture log;
    EXPECT_FALSE(save({}, {}));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("跳过保存: 无学习记录")), 1);
    EXPECT_FALSE(save({true}, {QStringLiteral("w1"), QStringLiteral("w2")}));
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(LearningRecordSyncServiceTest, UnreachableServerGivesFalse)
{
    Api::baseUrl = deadBaseUrl();
    EXPECT_FALSE(save({true}, {QStringLiteral("w1")}));
}
