/*
 * Runs the translate service against the fixture's test server and compares what comes out of a
 * call: the response handed to the caller, the toasts shown and the lines logged. A test builds an
 * answer as a JSON envelope, registers it for the translate path, runs the call to its end and
 * only then looks at the results. Server, clock and toast record belong to the fixture and carry
 * over between calls, so the loops mark each new case before they register its answer. The
 * language table is checked on its own, without a call.
 */
#include "modules/text_check/text_tools_fixture.h"

#include "modules/translate/models/supported_language.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

namespace {

using testsupport::Response;

const QString kTrPath = QStringLiteral("/api/ai/translate");

// The language pair is fixed because translate() below asks for zh to ru; only the text and the
// cache flag differ between tests.
Json trData(const QString &text, bool fromCache = false)
{
    Json d = Json::object();
    d["translatedText"] = toStdString(text);
    d["fromCache"] = fromCache;
    d["sourceLanguage"] = "zh";
    d["targetLanguage"] = "ru";
    return d;
}

// Without a data argument the envelope still has the key "data", holding JSON null. The failure
// cases and the success without data are built this way.
Json trEnvelope(bool success, qint64 code, const QString &message, const Json &data = Json(nullptr))
{
    Json e = Json::object();
    e["success"] = success;
    e["message"] = toStdString(message);
    e["code"] = code;
    e["data"] = data;
    return e;
}

class TranslateApiServiceTest : public testsupport::TextToolsTest {
protected:
    // Waits until the call is over, so toasts and log lines can be read right after it. An empty
    // optional means the service gave the caller no response at all, which is different from a
    // response with success false.
    std::optional<TranslationResponse> translate(const QString &text = QStringLiteral("你好"))
    {
        return runTask(find<TranslateApiService>().translate(TranslationRequest{ text, "zh", "ru" }));
    }
};

} // namespace

TEST_F(TranslateApiServiceTest, TheLanguageTableIsFixed)
{
    const QList<SupportedLanguage> all = SupportedLanguage::getAllLanguages();
    ASSERT_EQ(all.size(), 15);
    // Together with the size, the first two entries and the last one pin the order, so a language
    // put in front or appended fails here.
    EXPECT_EQ(all.first().code, QStringLiteral("zh"));
    EXPECT_EQ(all.at(1).code, QStringLiteral("ru"));
    EXPECT_EQ(all.at(1).englishName, QStringLiteral("Reroror"));
    EXPECT_EQ(all.last(), (SupportedLanguage{ "ky", "吉尔吉斯语", "Kyrgyz" }));
    EXPECT_TRUE(SupportedLanguage::isSupported(QStringLiteral("mk")));
    EXPECT_FALSE(SupportedLanguage::isSupported(QStringLiteral("ZH"))) << "case-sensitive";
    EXPECT_FALSE(SupportedLanguage::isSupported(QString()));
    // An unknown code is handled in two ways: the lookup gives nothing, while displayName() falls
    // back to the code itself, so "xx" is shown as "xx".
    EXPECT_FALSE(SupportedLanguage::getLanguageByCode(QStringLiteral("xx")).has_value());
    EXPECT_EQ(SupportedLanguage::displayName(QStringLiteral("xx")), QStringLiteral("xx"));
    EXPECT_EQ(SupportedLanguage::displayName(QStringLiteral("uk")), QStringLiteral("乌克兰语"));
}

TEST_F(TranslateApiServiceTest, TheRequestCarriesExactlyTheThreeKeys)
{
    server->on("POST", kTrPath, Response::json(body(trEnvelope(true, 2000, "ok", trData("Привет")))));
    translate(QStringLiteral("你好"));
    ASSERT_EQ(server->requestCount("POST", kTrPath), 1);
    // Compares the raw body and not parsed JSON, so an additional key, another key order or
    // escaped Chinese characters would fail too.
    EXPECT_EQ(server->lastRequest().body.toStdString(),
        R"({"sourceText":"你好","sourceLanguage":"zh","targetLanguage":"ru"})");
}

// Every kind of answer, with what the caller gets, what the user sees and the log's outcome line.
TEST_F(TranslateApiServiceTest, EachAnswerEndsInItsResultToastAndLogLine)
{
    struct Case {
        const char *name;
        Response answer;
        // When true, success, message and code are not compared, and their values in the table are
        // mere fillers.
        bool none;
        bool success;
        QString message; ///< a prefix for the no-connection text
        // The envelope's code where the service uses the envelope, else a status: 400 with a
        // readable envelope gives 4002, 400 with HTML gives 400, and 500 stays 500 although its
        // envelope says 9. A lost connection counts as 500 as well.
        qint64 code;
        QString toast; ///< a prefix; empty: no toast
        QString logLine; ///< a prefix of the outcome line, or of the error-stack line
    };
    Json listBody = Json::array({ 1, 2 });
    // Valid JSON with one value of the wrong kind. The same body is used twice: under 2xx it
    // leaves the caller without a response, under 400 it only costs the server's wording and code.
    Json codeAsText = trEnvelope(true, 2000, "ok", trData("Да"));
    codeAsText["code"] = "2000";
    Json dataAsList = trEnvelope(true, 2000, "ok");
    dataAsList["data"] = Json::array();
    Json badExtra = trEnvelope(true, 2000, "ok", trData("Да"));
    badExtra["extra"] = "x";
    // Error statuses and a lost connection return a response with a message but show no toast, so
    // displaying that text is left to the caller. In the 2xx cases that go wrong the service shows
    // the toast itself.
    const std::vector<Case> cases{
        { "2xx success", Response::json(body(trEnvelope(true, 2000, "ok", trData("Привет, мир")))), false, true, "ok",
            2000, "", "翻译成功: Привет, мир" },
        { "2xx failure", Response::json(body(trEnvelope(false, 5001, "今日额度已用完"))), false, false,
            "今日额度已用完", 5001, "今日额度已用完", "翻译失败: 今日额度已用完" },
        { "2xx success without data", Response::json(body(trEnvelope(true, 2000, "没有结果"))), false, true, "没有结果",
            2000, "没有结果", "翻译失败: 没有结果" },
        // A failure the server did not word gets the service's own, never an empty toast.
        { "2xx failure without a message", Response::json(body(trEnvelope(false, 5001, ""))), false, false, "", 5001,
            "翻译失败", "翻译失败: " },
        { "2xx without body", Response::json(QByteArray()), true, false, "", 0, "翻译失败: 响应数据为空",
            "响应数据为空" },
        // An answer cut off inside its JSON has a body the app cannot read, not an empty one.
        { "cut-off JSON", Response::json(R"({"success":true,"code":2000,"data":{"tra)"), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
        { "400 with an envelope", Response::json(400, body(trEnvelope(false, 4002, "文本过长"))), false, false,
            "文本过长", 4002, "", "API请求失败: Bad Request (code: 400)" },
        { "400 with a bad body", Response::text(400, "<html>oops</html>"), false, false, "请求失败，请稍后重试", 400,
            "", "API请求失败: Bad Request (code: 400)" },
        { "400 with a wrong kind", Response::json(400, body(codeAsText)), false, false, "请求失败，请稍后重试", 400, "",
            "API请求失败: " },
        { "400 without body", Response::json(400, QByteArray()), false, false, "请求失败，请稍后重试", 400, "",
            "API请求失败: " },
        { "500 with a body", Response::json(500, body(trEnvelope(false, 9, "boom"))), false, false,
            "服务器繁忙，请稍后重试", 500, "", "API请求失败: Internal Server Error (code: 500)" },
        // The learner reads the app's network text; the log keeps the transport's words.
        { "no connection", Response::closeWithoutAnswer(), false, false, "网络连接异常，请稍后重试", 500, "",
            "API请求失败: Can not connect to server." },
        { "a JSON list", Response::json(body(listBody)), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
        { "code as text", Response::json(body(codeAsText)), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
        { "data as a list", Response::json(body(dataAsList)), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
        { "extra not a map", Response::json(body(badExtra)), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
        { "not JSON", Response::text("<html>busy</html>"), true, false, "", 0,
            "翻译异常: 服务器返回的数据有误，请稍后重试", "翻译异常: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        // The result is dropped on purpose: what was shown before this case must not count in the
        // list read after the call.
        newToasts();
        server->on("POST", kTrPath, c.answer);
        // Created anew for each case, before the call, so that the count below covers this call
        // alone.
        LogCapture log;
        const std::optional<TranslationResponse> r = translate();
        if (c.none) {
            EXPECT_FALSE(r.has_value());
        } else {
            // Must stop here when empty, since the lines below read through the optional. It ends
            // the whole test, not just this case.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->success, c.success);
            EXPECT_TRUE(r->message.startsWith(c.message)) << r->message.toStdString();
            EXPECT_EQ(r->code, c.code);
        }
        const QStringList shown = newToasts();
        // An empty prefix matches every string, so "no toast" needs a branch of its own.
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.first().startsWith(c.toast)) << shown.first().toStdString();
            // The prefix check alone would let through a toast with exception or transport text
            // appended; looking for Latin letters catches that.
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            EXPECT_FALSE(shown.first().contains(latin)) << "the app's Chinese only: " << shown.first().toStdString();
        }
        EXPECT_EQ(log.countContaining(c.logLine), 1) << c.logLine.toStdString();
    }
}

TEST_F(TranslateApiServiceTest, ASuccessCarriesThePayloadAndTheExtraMap)
{
    // The cache flag is true here, so a flag that was never read cannot pass as the default false.
    Json e = trEnvelope(true, 2000, "ok", trData("Привет", true));
    e["extra"] = Json::object({ { "model", "m1" }, { "tokens", 12 } });
    server->on("POST", kTrPath, Response::json(body(e)));
    const std::optional<TranslationResponse> r = translate();
    ASSERT_TRUE(r && r->data);
    EXPECT_EQ(r->data->translatedText, QStringLiteral("Привет"));
    EXPECT_TRUE(r->data->fromCache);
    ASSERT_TRUE(r->extra);
    EXPECT_EQ((*r->extra)["tokens"], 12);
    // Text is compared with text, so data and extra must survive the round trip with the same
    // values and key order.
    EXPECT_EQ(r->toJson().dump(), e.dump()) << "written back with the same keys";
    // Missing keys are filled with defaults, unlike keys of the wrong kind, which make the answer
    // unreadable. An empty data object still counts as data present.
    Json sparse = Json::object({ { "success", true }, { "data", Json::object() } });
    const TranslationResponse defaults = TranslationResponse::fromJson(sparse);
    EXPECT_EQ(defaults.code, 0);
    EXPECT_EQ(defaults.data, TranslationData{});
}

TEST_F(TranslateApiServiceTest, TheSuccessLineCutsTheTranslationAfterFiftyCharacters)
{
    // The two texts sit on either side of the limit: 50 characters are logged whole, 51 become the
    // first 50 plus "...".
    const QString fifty(50, QChar(u'я'));
    for (const QString &text : { fifty, fifty + QStringLiteral("ь") }) {
        nextCase();
        server->on("POST", kTrPath, Response::json(body(trEnvelope(true, 2000, "ok", trData(text)))));
        LogCapture log;
        translate();
        const QString expected = text.size() > 50 ? fifty + QStringLiteral("...") : fifty;
        // Needs equality, as a prefix match would also accept the 51-character text logged uncut.
        EXPECT_EQ(log.countWhere([&](const LogCapture::Line &l) { return l.message == "翻译成功: " + expected; }), 1)
            << text.size();
    }
}

TEST_F(TranslateApiServiceTest, AnIdenticalFailureToastShowsOnceWithinFiveSeconds)
{
    server->on("POST", kTrPath, Response::json(body(trEnvelope(false, 5001, "服务繁忙"))));
    translate();
    translate();
    // The count runs over the whole test: 1 after two calls, 2 after the third. Only the toast is
    // held back, not the request.
    EXPECT_EQ(toasts(QStringLiteral("服务繁忙")), 1);
    EXPECT_EQ(server->requestCount("POST", kTrPath), 2) << "both calls went out";
    // Moves the test clock past the five-second window, without a real wait.
    clock->clock.advance(6000);
    translate();
    EXPECT_EQ(toasts(QStringLiteral("服务繁忙")), 2);
}
