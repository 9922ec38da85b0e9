/*
 * Runs DeclensionService against a local server that gives prepared answers, and checks the record
 * or error each word leads to. A word is first reduced to its Cyrillic part and checked for
 * length, then posted; a failed request raises an error with a message for the log and a reason
 * for the learner, except that a pronoun gets a built-in table. The service runs as a coroutine
 * that writes into a shared outcome, which tests wait for while they control the clock. Toasts are
 * drained after a call so that they are not counted for the next one.
 */
#include "global/services/morphology/declension_service.h"
#include "global/services/morphology/morph_fixture.h"
#include "support/hostile_bodies.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::Response;

const QString kAnalyzePath = QStringLiteral("/api/analyze");
// A complete answer in the standard form. Its normal form is дом whatever word was asked, which
// lets a test tell the server's record from the built-in table.
const QByteArray kStandardDom = R"({"success":true,"data":{"original":null,"normal_form":"дом","pos":"NOUN",
"cases":{"nominative":"дом","genitive":"дома","dative":"дому","accusative":"дом","instrumental":"домом",
"prepositional":"доме"},"gender":"masc","number":"sing"},"error":null})";

/// What one analyze call came to: the record, or the error it raised (as logged, and the reason
/// the learner reads).
struct DeclensionOutcome {
    bool done = false;
    std::optional<AnalysisData> data;
    QString error;
    QString shown;
};

// Awaits one analyze call and turns a DeclensionError into fields, so that the tests can compare
// it after the coroutine has ended. The word is taken by value because the coroutine outlives the
// caller's argument. done is set last, on both paths, so whoever sees it true finds the other
// fields filled in.
QCoro::Task<> declensionTestRun(QString word, std::shared_ptr<DeclensionOutcome> out)
{
    try {
        auto task = DeclensionService::_instance().analyze(word);
        out->data = co_await std::move(task);
    } catch (const DeclensionError &e) {
        out->error = e.message();
        out->shown = e.shown();
    }
    out->done = true;
}

class DeclensionServiceTest : public testsupport::MorphServerTest {
protected:
    // Begins a call without waiting, for tests that move the clock while it is pending. The
    // outcome is shared with the coroutine, so a late answer still has somewhere to write after a
    // test has given up.
    std::shared_ptr<DeclensionOutcome> start(const QString &word)
    {
        auto out = std::make_shared<DeclensionOutcome>();
        fw::fireAndForget(declensionTestRun(word, out), QStringLiteral("test"));
        return out;
    }
    // Runs a call to its end by spinning events until done is set. If that takes too long, the
    // expectation fails and an unfinished outcome is returned, with neither data nor error.
    DeclensionOutcome analyze(const QString &word)
    {
        auto out = start(word);
        EXPECT_TRUE(testsupport::waitUntil([&] { return out->done; }, 10000)) << word.toStdString();
        return *out;
    }
    int analyzeRequests() const { return morph->requestCount("POST", kAnalyzePath); }
};

TEST(DeclensionSanitiser, KeepsTheFirstRunOfCyrillicLettersAndHyphens)
{
    struct Case {
        const char16_t *input;
        const char16_t *expected;
    };
    // Accents and apostrophes inside a word are dropped before the run is cut; otherwise Приве́т
    // would end at its accent. Other characters end the run, so only дом is left of "дом, улица".
    // The letter ё has its own row because it lies outside the а to я range in Unicode.
    const Case cases[] = {
        { u"  Приве\u0301т!  ", u"Привет" },
        { u"по-русски", u"по-русски" },
        { u"hello мир", u"мир" },
        { u"дом, улица", u"дом" },
        { u"hello", u"" },
        { u"«дом»", u"дом" },
        { u"д'о`м\u2019", u"дом" },
        { u"(ёлка) Ёж", u"ёлка" },
        { u"123", u"" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeclensionService::_sanitizeWord(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
}

TEST(DeclensionSanitiser, TruncatesLongLogTextsWithTheirLength)
{
    // Exactly 500 characters are still unchanged; from there on the text is cut to 500 and its
    // full length is added in brackets.
    EXPECT_EQ(DeclensionService::_truncate(QString(500, QLatin1Char('a'))), QString(500, QLatin1Char('a')));
    EXPECT_EQ(DeclensionService::_truncate(QString(700, QLatin1Char('a'))),
        QString(500, QLatin1Char('a')) + QStringLiteral("...(700)"));
}

TEST_F(DeclensionServiceTest, RefusedInputSendsNothingAndShowsNoToast)
{
    struct Case {
        QString input;
        const char16_t *error;
    };
    // Latin letters, digits and blanks leave nothing after cleaning, so they count as an empty
    // word. The last row is 13 * 4 = 52 letters: although меня is a pronoun, its repetition is no
    // word of the table and is refused like the 51 letters above it.
    const Case cases[] = {
        { QStringLiteral("hello"), u"单词不能为空" },
        { QStringLiteral("   "), u"单词不能为空" },
        { QStringLiteral("12345"), u"单词不能为空" },
        { QString(51, QChar(0x0434)), u"单词长度不能超过50个字符" },
        { QStringLiteral(u"меня").repeated(13), u"单词长度不能超过50个字符" },
    };
    for (const Case &c : cases) {
        const DeclensionOutcome out = analyze(c.input);
        EXPECT_FALSE(out.data);
        EXPECT_EQ(out.error, QString::fromUtf16(c.error)) << c.input.toStdString();
    }
    // The count covers all rows: refused words cost no request and leave it to the caller to show
    // the error.
    EXPECT_EQ(analyzeRequests(), 0);
    EXPECT_TRUE(takeToasts().isEmpty());
    // Fifty letters are still a word: it reaches the server.
    morph->on("POST", kAnalyzePath, Response::json(200, kStandardDom));
    EXPECT_TRUE(analyze(QString(50, QChar(0x0434))).data);
    EXPECT_EQ(analyzeRequests(), 1);
}

TEST_F(DeclensionServiceTest, SendsTheSanitisedWordToTheAnalyzeAddress)
{
    morph->on("POST", kAnalyzePath, Response::json(200, kStandardDom));
    const DeclensionOutcome out = analyze(QStringLiteral(u"  Приве\u0301т! "));
    ASSERT_TRUE(out.data);
    EXPECT_EQ(out.data->cases.instrumental, QStringLiteral(u"домом"));
    EXPECT_EQ(out.data->gender, QStringLiteral("masc"));
    // Comparing parsed JSON ignores spacing and key order. The accent and the exclamation mark
    // must be gone from the word sent.
    EXPECT_EQ(Json::parse(morph->lastRequest().body.toStdString()), Json::parse(R"({"word":"Привет"})"));
}

TEST_F(DeclensionServiceTest, StatusAndShapeMatrixWithThePronounFallback)
{
    struct Case {
        const char *name;
        Response answer;
        /// For дом: the normal form on success, else the raised message and the learner's reason.
        QString normalForm;
        // The raised message, which goes to the log and may name a status code or a decoding
        // fault.
        QString error;
        QString shown;
    };
    const QString failed = QStringLiteral(u"变格查询失败");
    const QString malformed = QStringLiteral(u"服务器返回的数据有误，请稍后重试");
    const QString busy = QStringLiteral(u"服务器繁忙，请稍后重试");
    // A usable message from the server is both raised and shown. Without one, a status or decoding
    // fault is raised in detail but shown as a general reason, such as busy for a 500. A 500 whose
    // error object has a null or empty message falls back to the plain failure text, while a
    // message of the wrong type counts as no error object at all.
    const Case cases[] = {
        { "standard success", Response::json(200, kStandardDom), QStringLiteral(u"дом"), {}, {} },
        { "standard, data null", Response::json(200, R"({"success":true,"data":null})"), {}, failed, failed },
        { "standard, failure with message",
            Response::json(200, R"({"success":false,"data":null,"error":{"code":"E1","message":"没有这个词"}})"), {},
            QStringLiteral(u"没有这个词"), QStringLiteral(u"没有这个词") },
        // Without the server's message the app's own follows the prefix: never the prefix alone.
        { "standard, error without message", Response::json(200, R"({"success":false,"data":null,"error":{}})"), {},
            failed, failed },
        { "standard, blank message",
            Response::json(200, R"({"success":false,"data":null,"error":{"code":"E1","message":" "}})"), {}, failed,
            failed },
        { "flat", Response::json(200, R"({"normal_form":"дом","cases":{"genitive":"дома"}})"), QStringLiteral(u"дом"),
            {}, {} },
        { "flat, success false", Response::json(200, R"({"success":false,"cases":{}})"), {}, failed, failed },
        { "neither data nor cases", Response::json(200, R"({"word":"дом"})"), {}, failed, failed },
        { "empty body", Response::text(200, ""), {}, QStringLiteral(u"变格查询失败（响应为空）"), malformed },
        { "JSON array", Response::json(200, "[]"), {}, QStringLiteral(u"变格查询失败（响应不是JSON对象）"), malformed },
        { "wrong kind", Response::json(200, R"({"success":"yes","data":{"cases":{}}})"), {},
            QStringLiteral(R"("success": expected a boolean, got string)"), malformed },
        { "cases missing", Response::json(200, R"({"success":true,"data":{"normal_form":"дом"}})"), {},
            QStringLiteral(R"("cases": missing)"), malformed },
        { "500, not JSON", Response::text(500, "Internal"), {}, QStringLiteral(u"变格查询失败（HTTP 500）"), busy },
        { "500, error message", Response::json(500, R"({"error":{"message":"服务器忙"}})"), {},
            QStringLiteral(u"服务器忙"), QStringLiteral(u"服务器忙") },
        { "500, error without message", Response::json(500, R"({"error":{"message":null}})"), {}, failed, failed },
        { "500, empty message", Response::json(500, R"({"error":{"message":""}})"), {}, failed, failed },
        { "500, no error object", Response::json(500, R"({"error":"busy"})"), {},
            QStringLiteral(u"变格查询失败（HTTP 500）"), busy },
        { "500, message not text", Response::json(500, R"({"error":{"message":3}})"), {},
            QStringLiteral(u"变格查询失败（HTTP 500）"), busy },
        { "204", Response::text(204, ""), {}, QStringLiteral(u"变格查询失败（HTTP 204）"),
            QStringLiteral(u"请求失败，请稍后重试") },
    };
    for (const Case &c : cases) {
        morph->on("POST", kAnalyzePath, c.answer);
        const DeclensionOutcome dom = analyze(QStringLiteral(u"дом"));
        // Taken before the pronoun call below, whose own check expects no toast.
        const QStringList domToasts = takeToasts();
        if (!c.normalForm.isEmpty()) {
            // A row with a normal form expects success, so it has no error to compare and skips
            // the pronoun part.
            ASSERT_TRUE(dom.data) << c.name << " " << dom.error.toStdString();
            EXPECT_EQ(dom.data->normalForm, c.normalForm) << c.name;
            EXPECT_TRUE(domToasts.isEmpty()) << c.name;
            continue;
        }
        EXPECT_FALSE(dom.data) << c.name;
        EXPECT_EQ(dom.error, c.error) << c.name;
        // The decoder's words and the status line stay in the log.
        EXPECT_EQ(domToasts, QStringList{ QStringLiteral(u"变格查询异常: ") + c.shown }) << c.name;

        // A pronoun gets the built-in table instead, silently.
        const DeclensionOutcome pronoun = analyze(QStringLiteral(u"меня"));
        // The table answers for every kind of failure above, including a well-formed refusal by
        // the server. меня leads to its normal form я, which no prepared answer contains.
        ASSERT_TRUE(pronoun.data) << c.name;
        EXPECT_EQ(pronoun.data->normalForm, QStringLiteral(u"я")) << c.name;
        EXPECT_EQ(pronoun.data->partOfSpeech, QStringLiteral("NPRO")) << c.name;
        EXPECT_TRUE(takeToasts().isEmpty()) << c.name;
    }
}

// The table is a fallback and not a shortcut: the server is asked about pronouns too, and its
// answer wins. The reply about дом makes it visible which source was used.
TEST_F(DeclensionServiceTest, APronounTheServerAnswersGetsTheServersRecord)
{
    morph->on("POST", kAnalyzePath, Response::json(200, kStandardDom));
    const DeclensionOutcome out = analyze(QStringLiteral(u"меня"));
    ASSERT_TRUE(out.data);
    EXPECT_EQ(out.data->normalForm, QStringLiteral(u"дом"));
}

TEST_F(DeclensionServiceTest, TenSecondsOfSilenceEndTheCall)
{
    morph->on("POST", kAnalyzePath, Response::neverAnswer());
    struct Case {
        QString word;
        bool expectTable;
    };
    const Case cases[] = { { QStringLiteral(u"меня"), true }, { QStringLiteral(u"дом"), false } };
    for (const Case &c : cases) {
        // Requests from the previous word are still counted, so the wait below is for one more
        // than before.
        const int before = analyzeRequests();
        auto out = start(c.word);
        // The clock may move only after the request has arrived, otherwise the limit could pass
        // before there is a call to end.
        ASSERT_TRUE(morph->waitForRequests(before + 1));
        // One millisecond short of the limit the call must still be pending; the single step that
        // follows has to end it. The two steps together pin the limit exactly.
        clock->clock.advance(DeclensionService::requestLimitMs - 1);
        testsupport::spinEvents(20);
        EXPECT_FALSE(out->done) << c.word.toStdString();
        clock->clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }, 2000)) << c.word.toStdString();
        // Running out of time is treated like any other failure: the pronoun gets its table
        // without a toast, and дом raises an error that mentions the time-out.
        if (c.expectTable) {
            ASSERT_TRUE(out->data);
            EXPECT_EQ(out->data->normalForm, QStringLiteral(u"я"));
            EXPECT_EQ(out->data->partOfSpeech, QStringLiteral("NPRO"));
            EXPECT_TRUE(takeToastsFromWindow(false).isEmpty());
        } else {
            EXPECT_FALSE(out->data);
            EXPECT_TRUE(out->error.contains(QStringLiteral(u"超时"))) << out->error.toStdString();
            EXPECT_EQ(
                takeToastsFromWindow(false), QStringList{ QStringLiteral(u"变格查询异常: 请求超时，请检查网络速度") });
        }
    }
    // The abandoned requests end here, while failed calls are still not retried.
    morph.reset();
    testsupport::spinEvents(50);
}

TEST_F(DeclensionServiceTest, AnswersNestedTooDeepAreNoObjectAndThePronounTableStillAnswers)
{
    const QString noObject = QStringLiteral(u"变格查询失败（响应不是JSON对象）");
    for (const int depth : testsupport::hostileDepths) {
        const QByteArray body = testsupport::deepAnswer(depth);
        // The content type makes no difference to a 200 answer: both forms are reported as not
        // being a JSON object. With a 500 the status is reported instead, as for any body without
        // a readable error message.
        const struct {
            const char *served;
            Response answer;
            QString error;
            QString shown;
        } forms[] = {
            { "200 as JSON", Response::json(200, body), noObject, QStringLiteral(u"服务器返回的数据有误，请稍后重试") },
            { "200 as text", Response::text(200, body), noObject, QStringLiteral(u"服务器返回的数据有误，请稍后重试") },
            { "500 as JSON", Response::json(500, body), QStringLiteral(u"变格查询失败（HTTP 500）"),
                QStringLiteral(u"服务器繁忙，请稍后重试") },
        };
        for (const auto &form : forms) {
            SCOPED_TRACE(testing::Message() << form.served << " depth " << depth);
            morph->on("POST", kAnalyzePath, form.answer);
            const DeclensionOutcome dom = analyze(QStringLiteral(u"дом"));
            EXPECT_FALSE(dom.data);
            EXPECT_EQ(dom.error, form.error);
            EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral(u"变格查询异常: ") + form.shown });
            // A pronoun still gets its table.
            const DeclensionOutcome pronoun = analyze(QStringLiteral(u"меня"));
            // Failing to read the body must not stop the fallback, so the table is checked again
            // for every depth and form.
            ASSERT_TRUE(pronoun.data);
            EXPECT_EQ(pronoun.data->normalForm, QStringLiteral(u"я"));
            EXPECT_TRUE(takeToasts().isEmpty());
        }
    }
}

// A body is decoded before it is measured. The 700 letters take 1400 bytes, yet the cut comes
// after 500 letters and the length given is 700; cutting by bytes would keep 250.
TEST(DeclensionSanitiser, TruncatesABodyByItsTextLength)
{
    const QByteArray cyrillic = QString(700, QChar(u'д')).toUtf8(); // two bytes a letter
    EXPECT_EQ(DeclensionService::_truncate(cyrillic), QString(500, QChar(u'д')) + QStringLiteral("...(700)"));
    EXPECT_EQ(DeclensionService::_truncate(QByteArray("short")), QStringLiteral("short"));
    const QByteArray emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(300).toUtf8(); // 600 UTF-16 units
    // An emoji takes two UTF-16 units, so 300 of them count as 600 and the 500 units kept are 250
    // whole emoji.
    EXPECT_EQ(DeclensionService::_truncate(emoji), QString::fromUtf8(emoji).left(500) + QStringLiteral("...(600)"));
}

// When the limit ends a call, the HTTP request beneath it must end too. The probe reports online
// so that the client would be free to retry; without that, a single request would prove nothing.
TEST_F(DeclensionServiceTest, TheLimitEndsTheRequestAndItsRetriesWithTheCaller)
{
    // Retries are allowed here: the connectivity probe answers online.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    morph->on("POST", kAnalyzePath, Response::neverAnswer());
    auto out = start(QStringLiteral(u"дом"));
    ASSERT_TRUE(morph->waitForRequests(1));
    // The whole limit passes in one step, and the caller gets its time-out error although the
    // server has not answered.
    clock->clock.advance(DeclensionService::requestLimitMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }, 2000));
    EXPECT_TRUE(out->error.contains(QStringLiteral(u"超时"))) << out->error.toStdString();
    // Well past the head time-out and both retry waits of the HTTP client.
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 5000 ms move the clock a minute on, and the events spun between them let
        // any retry that is still scheduled reach the server and be counted.
        clock->clock.advance(5000);
        testsupport::spinEvents(10);
    }
    EXPECT_EQ(analyzeRequests(), 1) << "nothing kept running after the caller gave up";
}

} // namespace
