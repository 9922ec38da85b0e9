// A follow-reading attempt's record: the engine's score text read into it, the grade bands, and
// its saving on the application server.
#include "global/http_fixture.h"

#include "global/services/follow_reading_api.h"
#include "global/services/follow_reading_result.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Response;

// One table covers both outcomes: a row with an error text must throw with that reason, the others
// must yield exactly the listed scores.
TEST(FollowReadingResultTest, ScoreTextsAreReadOrRefusedWithTheirReason)
{
    struct Case {
        const char *name;
        const char *text;
        // An empty optional means that the score was absent, which is not an error and differs
        // from a score of zero.
        std::optional<double> overall;
        std::optional<double> pronunciation;
        const char *error; // non-null: the read fails with a text containing this
    };
    // Absence is tolerated for a single score but not for result itself, and a null result counts
    // as missing rather than as the wrong type. Numbers are not read from text, so "90" in quotes
    // is refused.
    const Case cases[] = {
        { "both scores", R"({"result":{"overall":89.9,"pronunciation":75}})", 89.9, 75.0, nullptr },
        { "other members ignored", R"({"result":{"overall":60,"fluency":"n/a","details":[1,2]},"x":1})", 60.0,
            std::nullopt, nullptr },
        { "only pronunciation", R"({"result":{"pronunciation":42.5}})", std::nullopt, 42.5, nullptr },
        { "empty result", R"({"result":{}})", std::nullopt, std::nullopt, nullptr },
        { "no result", R"({"overall":90})", {}, {}, "评测结果格式错误：缺少result字段" },
        { "null result", R"({"result":null})", {}, {}, "缺少result字段" },
        { "result is text", R"({"result":"90"})", {}, {}, "result不是对象" },
        { "overall is text", R"({"result":{"overall":"90"}})", {}, {}, "overall不是数字" },
        { "not JSON", "score: 90", {}, {}, "不是有效的JSON" },
        { "JSON array", "[1,2]", {}, {}, "不是有效的JSON" },
        { "empty", "", {}, {}, "不是有效的JSON" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        if (c.error) {
            try {
                // Only two scores are requested, which is why the row with "fluency":"n/a" reads
                // without error.
                FollowReadingResult::fromScoreText(text, FollowReadingResult::Scores::overallAndPronunciation);
                // Reached only when nothing was thrown. Without it a text that is wrongly accepted
                // would pass unnoticed.
                ADD_FAILURE() << "read without error";
            } catch (const FollowReadingScoreError &error) {
                EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.error))) << error.what();
            }
            // Leaves the row here, since the read below would throw again outside the try block.
            continue;
        }
        const FollowReadingResult result
            = FollowReadingResult::fromScoreText(text, FollowReadingResult::Scores::overallAndPronunciation);
        EXPECT_EQ(result.overall, c.overall);
        EXPECT_EQ(result.pronunciation, c.pronunciation);
        EXPECT_FALSE(result.hasError);
    }
    // The readers read all five scores, and then every one must be a number.
    const FollowReadingResult all = FollowReadingResult::fromScoreText(
        QStringLiteral(R"({"result":{"overall":81,"pronunciation":82,"fluency":83,"completeness":84,"prosody":85}})"));
    EXPECT_EQ(all.fluency, 83.0);
    EXPECT_EQ(all.completeness, 84.0);
    EXPECT_EQ(all.prosody, 85.0);
    // The same "n/a" that the narrower read ignored is refused here, because the default reads
    // fluency too.
    EXPECT_THROW(
        FollowReadingResult::fromScoreText(QStringLiteral(R"({"result":{"fluency":"n/a"}})")), FollowReadingScoreError);
}

TEST(FollowReadingResultTest, OutsizedOrDeeplyNestedScoreTextsAreRefused)
{
    // The padding alone is as long as the limit, so the whole text exceeds it. It is valid JSON
    // with a valid score, which leaves the size as the reason to refuse it.
    const QString huge = QStringLiteral(R"({"result":{"overall":1,"pad":")")
        + QString(FollowReadingResult::maxScoreTextChars, QLatin1Char('x')) + QStringLiteral("\"}}");
    EXPECT_THROW(FollowReadingResult::fromScoreText(huge), FollowReadingScoreError);
    // The brackets balance, so the text is well formed. Its 100000 levels must end in the ordinary
    // score error and not in an exhausted stack.
    const QString deep = QStringLiteral("{\"result\":") + QString(100000, QLatin1Char('['))
        + QString(100000, QLatin1Char(']')) + QLatin1Char('}');
    EXPECT_THROW(FollowReadingResult::fromScoreText(deep), FollowReadingScoreError);
}

TEST(FollowReadingResultTest, GradesFollowTheRealOverallScore)
{
    struct Case {
        std::optional<double> overall;
        const char *score;
        const char *label;
    };
    // The text cuts the decimals off while the grade looks at the real score: 89.9 shows as 89 and
    // stays below 优秀, and 79.99 shows as 79 and stays below 良好. Each lower bound belongs to its
    // band. A missing score shows 0 like a real zero but gets the label 未评分 instead of 需改进.
    const Case cases[] = { { 100, "100 分", "优秀" }, { 90, "90 分", "优秀" }, { 89.9, "89 分", "良好" },
        { 80, "80 分", "良好" }, { 79.99, "79 分", "中等" }, { 70, "70 分", "中等" }, { 60, "60 分", "及格" },
        { 59.99, "59 分", "需改进" }, { 0, "0 分", "需改进" }, { std::nullopt, "0 分", "未评分" } };
    for (const Case &c : cases) {
        FollowReadingResult result;
        result.overall = c.overall;
        // An unscored case prints as -1 in the failure message, which no row uses as a real score.
        EXPECT_EQ(result.scoreText(), QString::fromUtf8(c.score)) << c.overall.value_or(-1);
        EXPECT_EQ(FollowReadingResult::gradeLabel(result.grade()), QString::fromUtf8(c.label))
            << c.overall.value_or(-1);
    }
    // An empty reason is replaced by a general text, so the message does not end after the colon.
    EXPECT_EQ(FollowReadingResult::failure({}).failureText(), QStringLiteral("评测失败: 未知错误"));
    EXPECT_EQ(FollowReadingResult::failure(QStringLiteral("x")).failureText(), QStringLiteral("评测失败: x"));
}

class FollowReadingApiTest : public HttpSessionTest {
protected:
    FollowReadingApi api;
};

TEST_F(FollowReadingApiTest, TheSaveBodyHoldsTheGivenScoresInOrder)
{
    server->on("POST", FollowReadingApi::savePath, Response::json(R"({"success":true,"code":2000,"message":"ok"})"));
    const ApiResponse<Json> bare = runTask(api.saveRecord(QStringLiteral("дом"), 89.9));
    EXPECT_EQ(bare.success, true);
    EXPECT_EQ(bare.code, 2000);
    ASSERT_EQ(server->requestCount("POST", FollowReadingApi::savePath), 1);
    const Json first = bodyOf(server->requests().last());
    // Comparing the serialised text pins the order and shows that scores not given are left out
    // rather than sent as null.
    EXPECT_EQ(first.dump(), R"({"wordText":"дом","overallScore":89.9})") << "exactly the two members";

    // Each extra is set to a value of its own, apart from the word and the two main scores, which
    // are passed as arguments.
    FollowReadingSaveExtras extras;
    extras.fluencyScore = 70;
    extras.completenessScore = 71.5;
    extras.prosodyScore = 72;
    extras.learningMode = QStringLiteral("reading");
    runTask(api.saveRecord(QStringLiteral("добрый день"), 80, 81.25, extras));
    const Json full = bodyOf(server->requests().last());
    QStringList keys;
    for (const auto &item : full.items())
        keys << QString::fromStdString(item.key());
    // The pronunciation score comes before the extras although it is a separate argument, and the
    // learning mode comes last.
    EXPECT_EQ(keys,
        (QStringList{ "wordText", "overallScore", "pronunciationScore", "fluencyScore", "completenessScore",
            "prosodyScore", "learningMode" }));
    EXPECT_EQ(full["pronunciationScore"].get<double>(), 81.25);
    EXPECT_EQ(full["learningMode"].get<std::string>(), "reading");
}

TEST_F(FollowReadingApiTest, AnswersWithoutAnEnvelopeBecomeTheSaveFailureOthersKeepTheirEnvelope)
{
    // The expected fields are optional because those of the answer are, so a missing value would
    // not pass as false or zero.
    struct Case {
        const char *name;
        Response response;
        std::optional<bool> success;
        std::optional<QString> message;
        std::optional<double> code;
    };
    // What decides is whether the body is an envelope object, not the status: a 400 with an
    // envelope keeps code 4001, while a 200 with an empty body or an array becomes the local
    // failure with code -1.
    const QList<Case> cases = {
        { "refused envelope", Response::json(200, R"({"success":false,"code":4001,"message":"参数错误"})"), false,
            QStringLiteral("参数错误"), 4001 },
        // A refusal with an error status still carries the server's own envelope.
        { "bad request", Response::json(400, R"({"success":false,"code":4001,"message":"参数错误"})"), false,
            QStringLiteral("参数错误"), 4001 },
        { "empty body", Response::text(200, ""), false, QStringLiteral("保存失败"), -1 },
        { "plain text", Response::text(500, "Internal Server Error"), false, QStringLiteral("保存失败"), -1 },
        { "array", Response::json(200, "[1]"), false, QStringLiteral("保存失败"), -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a new answer for the same path on each pass, so every save meets the response of
        // its own row.
        server->on("POST", FollowReadingApi::savePath, c.response);
        const ApiResponse<Json> answer = runTask(api.saveRecord(QStringLiteral("дом"), 50));
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.message, c.message);
        EXPECT_EQ(answer.code, c.code);
    }
    // No server at all.
    Api::baseUrl = deadBaseUrl();
    // A failed connection must come back as the same local failure as an unreadable answer,
    // without an exception reaching the caller.
    const ApiResponse<Json> offline = runTask(api.saveRecord(QStringLiteral("дом"), 50));
    EXPECT_EQ(offline.message, QStringLiteral("保存失败"));
    EXPECT_EQ(offline.code, -1);
}

} // namespace
