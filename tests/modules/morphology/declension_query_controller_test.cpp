/*
 * Runs the declension lookup against a scripted server and a manual clock. A word goes in through
 * updateQuery and has to be there before analyze, which takes no word itself; the tests then read
 * the result, the loading flag, the toasts and the number of requests. They cover words refused
 * before sending, broken answers, the built-in table for pronouns, copying, and two lookups that
 * overlap. The timeout is reached by moving the clock, while the overlap uses delays in the
 * server's replies.
 */
#include "modules/morphology/word_tools_fixture.h"

#include "modules/morphology/declension/declension_query_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using testsupport::Response;

const QString kDqAnalyze = QStringLiteral("/api/analyze");
// A complete answer with all six cases. The line breaks of the raw string fall between JSON
// members, so the text stays valid.
const QByteArray kDqStol = R"({"success":true,"data":{"normal_form":"стол","pos":"NOUN","gender":"masc","number":"sing",
    "cases":{"nominative":"стол","genitive":"стола","dative":"столу","accusative":"стол","instrumental":"столом",
    "prepositional":"столе"}}})";

class DeclensionQueryControllerTest : public testsupport::WordToolsTest {
protected:
    // Runs a lookup to its end. Tests that look at the state in between call updateQuery and
    // analyze themselves and keep the task.
    void query(const QString &word)
    {
        controller.updateQuery(word);
        runTask(controller.analyze());
    }
    int posts() const { return morph->requestCount("POST", kDqAnalyze); }

    // One controller serves all the cases of a test, so its result and query carry over from one
    // case to the next.
    DeclensionQueryController controller;
};

TEST_F(DeclensionQueryControllerTest, APronounAnswered500OrSilentForTenSecondsTakesTheBuiltInTable)
{
    morph->on("POST", kDqAnalyze, Response::json(500, R"({"error":{"message":"down"}})"));
    // An inflected form goes in and the headword comes out: "меня" finds the table of "я". The
    // user sees no failure message when that table can answer.
    query(QStringLiteral(u"меня"));
    ASSERT_TRUE(controller.result());
    EXPECT_EQ(controller.result()->normalForm, QStringLiteral(u"я"));
    EXPECT_EQ(controller.result()->partOfSpeech, QStringLiteral("NPRO"));
    EXPECT_FALSE(controller.isLoadingValue());
    EXPECT_EQ(toasts(QStringLiteral(u"查询失败，请稍后重试")), 0);

    // Cleared so that the checks after the timeout cannot pass on the table left by the first
    // half.
    controller.resultValue.set(std::nullopt);
    morph->on("POST", kDqAnalyze, Response::neverAnswer());
    controller.updateQuery(QStringLiteral(u"меня"));
    auto running = controller.analyze();
    // The count includes the request of the first half, hence 2. The clock may move only once this
    // request has gone out, or the wait might not have begun.
    ASSERT_TRUE(morph->waitForRequests(2));
    EXPECT_TRUE(controller.isLoadingValue());
    // The limit is 10000 ms on the manual clock: at 9999 the lookup still waits, and one more
    // millisecond ends it.
    clock->clock.advance(9999);
    testsupport::spinEvents(20);
    EXPECT_FALSE(running.isReady()) << "still waiting just before the limit";
    clock->clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return running.isReady(); }));
    ASSERT_TRUE(controller.result());
    EXPECT_EQ(controller.result()->normalForm, QStringLiteral(u"я"));
    EXPECT_FALSE(controller.isLoadingValue());
}

TEST_F(DeclensionQueryControllerTest, OnlyOneRerororWordIsSent)
{
    morph->on("POST", kDqAnalyze, Response::json(kDqStol));
    struct Case {
        const char16_t *query;
        const char16_t *toast;
    };
    // Blank input has its own message; Latin letters, two words and punctuation share the other.
    // The last word is spelled correctly but carries a combining stress mark, U+0301, which is
    // refused as well.
    const Case refused[] = {
        { u"", u"请输入俄语单词" },
        { u"  ", u"请输入俄语单词" },
        { u"hello", u"仅支持俄语单词查询" },
        { u"два слова", u"仅支持俄语单词查询" },
        { u"мир!", u"仅支持俄语单词查询" },
        { u"сто\u0301л", u"仅支持俄语单词查询" },
    };
    for (const Case &c : refused) {
        // Several cases share a message, so the count is compared with the one before the lookup
        // instead of with a fixed number.
        const int before = toasts(QString::fromUtf16(c.toast));
        query(QString::fromUtf16(c.query));
        EXPECT_EQ(toasts(QString::fromUtf16(c.toast)), before + 1) << QString::fromUtf16(c.query).toStdString();
        EXPECT_FALSE(controller.isLoadingValue());
        nextCase();
    }
    EXPECT_EQ(posts(), 0);

    query(QStringLiteral(u"  стол  "));
    // The surrounding spaces are gone from the stored query too, and the request carries the same
    // trimmed word.
    EXPECT_EQ(controller.query(), QStringLiteral(u"стол"));
    ASSERT_EQ(posts(), 1);
    EXPECT_EQ(Json::parse(morph->lastRequest().body.toStdString())["word"], "стол");
    ASSERT_TRUE(controller.result());
    EXPECT_EQ(controller.result()->cases.instrumental, QStringLiteral(u"столом"));

    query(QStringLiteral(u"по-русски"));
    EXPECT_EQ(posts(), 2) << "the hyphen is allowed";

    const int before = toasts(QStringLiteral(u"查询失败，请稍后重试"));
    query(QString(51, QChar(u'д')));
    EXPECT_EQ(posts(), 2) << "the service refuses 51 letters itself";
    EXPECT_EQ(toasts(QStringLiteral(u"查询失败，请稍后重试")), before + 1);
    // The table of the previous lookup must not stay on show beside a word that failed.
    EXPECT_FALSE(controller.result());
}

TEST_F(DeclensionQueryControllerTest, ABrokenAnswerEndsIdleWithoutAResultAndOneMessage)
{
    struct Case {
        const char *name;
        Response response;
    };
    // Transport errors, unreadable bodies, wrong JSON types and a refusal by the server all have
    // to end alike. A usable normal form beside a malformed case list does not count as a partial
    // result.
    const Case cases[] = {
        { "500", Response::json(500, R"({"error":{"message":"down"}})") },
        { "204", Response::text(204, "") },
        { "empty body", Response::text(200, "") },
        { "not json", Response::text(200, "not json at all") },
        { "json array", Response::json(R"([1,2])") },
        { "wrong kind", Response::json(R"({"success":true,"data":{"normal_form":5,"cases":{}}})") },
        { "cases not an object", Response::json(R"({"success":true,"data":{"normal_form":"стол","cases":[]}})") },
        { "business failure", Response::json(R"({"success":false,"data":null,"error":{"message":"нет"}})") },
    };
    for (const Case &c : cases) {
        morph->on("POST", kDqAnalyze, c.response);
        // This noun has no built-in table to fall back on, so the failure reaches the user, unlike
        // the pronoun above.
        query(QStringLiteral(u"стол"));
        // One message: the service's own, with its reason; the page adds no second one.
        const QStringList shown = takeToastsFromWindow(false);
        ASSERT_EQ(shown.size(), 1) << c.name << ": " << shown.join('|').toStdString();
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral(u"变格查询异常: "))) << shown.first().toStdString();
        EXPECT_FALSE(controller.result()) << c.name;
        EXPECT_FALSE(controller.isLoadingValue()) << c.name;
        nextCase();
    }
}

TEST_F(DeclensionQueryControllerTest, CopyWritesElevenLinesAndNothingWithoutAResult)
{
    // A known text on the clipboard shows that copying without a result leaves it untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runTask(controller.copyTable());
    EXPECT_EQ(toasts(QStringLiteral(u"暂无可复制的结果")), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Gender and number are left out of this answer and the nominative is a dash, to show how gaps
    // are copied.
    morph->on("POST", kDqAnalyze, Response::json(R"({"success":true,"data":{"normal_form":"себя","pos":"NPRO",
        "cases":{"nominative":"-","genitive":"себя","dative":"себе","accusative":"себя","instrumental":"собой",
        "prepositional":"себе"}}})"));
    query(QStringLiteral(u"себя"));
    runTask(controller.copyTable());
    // Four heading lines, one blank line and six cases make the eleven. Missing gender and number
    // leave their labels with nothing after them, and the dash is copied as it came.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral(
            u"=== 名词/形容词变格查询 ===\n原型: себя\n词性: NPRO\n性:  数: \n\n主格: -\n生格: себя\n与格: себе\n"
            u"宾格: себя\n工具格: собой\n前置格: себе\n"));
    EXPECT_EQ(toasts(QStringLiteral(u"已复制变格表")), 1);
}

TEST_F(DeclensionQueryControllerTest, TheNewestQueryOwnsTheResultAndTheLoadingFlag)
{
    morph->onHandler("POST", kDqAnalyze, [](const testsupport::Request &r) {
        // The word is matched as raw UTF-8, so this relies on a request body that does not escape
        // it; an escaped word would get the fast answer.
        const bool slow = r.body.contains("медленно");
        const Response answer = Response::json(slow
                ? QStringLiteral(R"({"success":true,"data":{"normal_form":"медленно","cases":{}}})").toUtf8()
                : kDqStol);
        // The first word answers after 400 ms and the second after 50, so the replies come back in
        // the opposite order to the questions.
        return slow ? answer.withDelay(400) : answer.withDelay(50);
    });
    controller.updateQuery(QStringLiteral(u"медленно"));
    auto first = controller.analyze();
    // The first request must have arrived before the query changes, which fixes the order of the
    // two lookups.
    ASSERT_TRUE(morph->waitForRequests(1));
    controller.updateQuery(QStringLiteral(u"стол"));
    auto second = controller.analyze();
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isReady(); }));
    // The older lookup is still open here, so the loading flag checked next belongs to the newest
    // one and drops without waiting for the other.
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(controller.isLoadingValue());
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady(); }));
    ASSERT_TRUE(controller.result());
    EXPECT_EQ(controller.result()->normalForm, QStringLiteral(u"стол")) << "the late answer is dropped";
    EXPECT_FALSE(controller.isLoadingValue());
}

} // namespace
