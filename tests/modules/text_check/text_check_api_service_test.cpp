/*
 * Feeds scripted HTTP answers to the text check service and checks the three things that come out:
 * the optional response, the toast and the log line. The builders nest: error entries go into a
 * data object, which goes into the envelope the server sends, and a test then spoils or removes
 * single fields. An empty optional stands for a 2xx answer that could not be read, while a refusal
 * or a transport failure still yields a response with success false. The last test sends a small
 * and a large answer through the same path to show that the reading thread changes and the record
 * does not.
 */
#include "modules/text_check/text_tools_fixture.h"

#include "modules/text_check/services/text_tool_client.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <optional>
#include <vector>

namespace {

using testsupport::Response;

const QString kTcPath = QStringLiteral("/api/text-check/check");
/// A decoder's failure as the learner reads it.
const char *const kMalformedToast = "文本检查异常: 服务器返回的数据有误，请稍后重试";

// Passing std::nullopt leaves the errorType key out altogether instead of writing null, which is
// how a test gets an entry without a type.
Json tcError(const QString &wrong, const QString &right, std::optional<QString> type = QStringLiteral("grammar"))
{
    Json e = Json::object();
    e["position"] = 3;
    e["errorText"] = toStdString(wrong);
    e["correction"] = toStdString(right);
    e["description"] = "说明";
    if (type)
        e["errorType"] = toStdString(*type);
    return e;
}

// The data key is written even when no data is given; it then holds JSON null, as in the refusals
// below.
Json tcEnvelope(bool success, qint64 code, const QString &message, const Json &data = Json(nullptr))
{
    Json e = Json::object();
    e["success"] = success;
    e["code"] = code;
    e["message"] = toStdString(message);
    e["data"] = data;
    return e;
}

// The arguments are the lengths of the two error lists, so tcData(2, 1) describes three errors.
// overallScore is an integer and grammarScore a real, so both number forms pass through the
// decoder.
Json tcData(int grammar, int spelling)
{
    Json d = Json::object();
    d["originalText"] = "Я учусь русский язык.";
    d["correctedText"] = "Я учу русский язык.";
    d["overallScore"] = 87;
    d["grammarScore"] = 80.5;
    d["spellingScore"] = 95;
    Json g = Json::array();
    for (int i = 0; i < grammar; ++i)
        g.push_back(tcError("учусь", "учу"));
    Json s = Json::array();
    for (int i = 0; i < spelling; ++i)
        s.push_back(tcError("язик", "язык", QStringLiteral("spelling")));
    d["grammarErrors"] = g;
    d["spellingErrors"] = s;
    d["overallComment"] = "不错";
    d["suggestions"] = Json::array({ "多练习" });
    return d;
}

class TextCheckApiServiceTest : public testsupport::TextToolsTest {
protected:
    // Runs the service call to its end, so the toast and the log line can be checked as soon as
    // this returns.
    std::optional<TextCheckResponse> check(const QString &text = QStringLiteral("Я учусь русский язык."))
    {
        return runTask(find<TextCheckApiService>().checkText(TextCheckRequest{ text }));
    }
};

} // namespace

TEST_F(TextCheckApiServiceTest, TheRequestIsTheOneKeyObject)
{
    server->on("POST", kTcPath, Response::json(body(tcEnvelope(true, 2000, "ok", tcData(0, 0)))));
    // The two trailing blanks have to arrive unchanged: the service sends what it is given, and
    // trimming is left to the controller.
    check(QStringLiteral("Привет  "));
    ASSERT_EQ(server->requestCount("POST", kTcPath), 1);
    // Compares the raw body, so an additional key would fail too.
    EXPECT_EQ(server->lastRequest().body.toStdString(), R"({"rerororText":"Привет  "})");
}

TEST_F(TextCheckApiServiceTest, EachAnswerEndsInItsResultToastAndLogLine)
{
    struct Case {
        const char *name;
        Response answer;
        // True when the service returns no response at all. The success, message and code of such
        // a case are placeholders and are not compared.
        bool none;
        bool success;
        std::optional<QString> message; ///< a prefix; none: absent
        qint64 code;
        QString toast; ///< a prefix; empty: no toast
        QString logLine;
    };
    // Each of these four answers is a valid envelope with a single value of the wrong type. One
    // bad value makes the whole answer unreadable: a 3 beside a proper suggestion does not give a
    // record with one suggestion.
    Json codeAsText = tcEnvelope(true, 2000, "ok", tcData(1, 0));
    codeAsText["code"] = "2000";
    Json numberSuggestion = tcEnvelope(true, 2000, "ok", tcData(0, 0));
    numberSuggestion["data"]["suggestions"] = Json::array({ "好", 3 });
    Json errorAsText = tcEnvelope(true, 2000, "ok", tcData(0, 0));
    errorAsText["data"]["grammarErrors"] = Json::array({ "учусь" });
    Json scoreAsText = tcEnvelope(true, 2000, "ok", tcData(0, 0));
    scoreAsText["data"]["overallScore"] = "87";
    // Readable 2xx refusals and unreadable 2xx answers are toasted by the service itself. The
    // other failures return a response without a toast, which leaves the message to the caller. A
    // 400 with an envelope keeps the server's 4001 and its wording, a 400 without a usable body
    // falls back to 400 and the app's wording, and a 500 ignores the envelope's "boom". A lost
    // connection is reported as 500 too.
    const std::vector<Case> cases{
        { "2xx success", Response::json(body(tcEnvelope(true, 2000, "ok", tcData(2, 1)))), false, true,
            QStringLiteral("ok"), 2000, "", "文本检查成功: 3 个错误" },
        { "2xx failure", Response::json(body(tcEnvelope(false, 5003, "文本无法识别"))), false, false,
            QStringLiteral("文本无法识别"), 5003, "文本无法识别", "文本检查失败: 文本无法识别" },
        // A failure the server did not word gets the service's own, never an empty toast.
        { "2xx failure without a message", Response::json(body(tcEnvelope(false, 5003, ""))), false, false, QString(),
            5003, "文本检查失败", "文本检查失败: " },
        { "2xx without body", Response::json(QByteArray()), true, false, std::nullopt, 0, "文本检查失败: 响应数据为空",
            "响应数据为空" },
        // An answer cut off inside its JSON has a body the app cannot read, not an empty one.
        { "cut-off JSON", Response::json(R"({"success":true,"code":2000,"data":{"gra)"), true, false, std::nullopt, 0,
            kMalformedToast, "检查文本异常: " },
        { "400 with an envelope", Response::json(400, body(tcEnvelope(false, 4001, "文本过长"))), false, false,
            QStringLiteral("文本过长"), 4001, "", "API请求失败: Bad Request (code: 400)" },
        // The learner reads the app's reason; the log keeps the status line and the transport's words.
        { "400 with a bad body", Response::text(400, "nope"), false, false, QStringLiteral("请求失败，请稍后重试"), 400,
            "", "API请求失败: Bad Request (code: 400)" },
        { "400 without body", Response::json(400, QByteArray()), false, false, QStringLiteral("请求失败，请稍后重试"),
            400, "", "API请求失败: " },
        { "500 with a body", Response::json(500, body(tcEnvelope(false, 1, "boom"))), false, false,
            QStringLiteral("服务器繁忙，请稍后重试"), 500, "", "API请求失败: Internal Server Error (code: 500)" },
        { "no connection", Response::closeWithoutAnswer(), false, false, QStringLiteral("网络连接异常，请稍后重试"),
            500, "", "API请求失败: Can not connect" },
        { "a JSON list", Response::json("[]"), true, false, std::nullopt, 0, kMalformedToast, "检查文本异常: " },
        { "code as text", Response::json(body(codeAsText)), true, false, std::nullopt, 0, kMalformedToast,
            "检查文本异常: " },
        { "a number among the suggestions", Response::json(body(numberSuggestion)), true, false, std::nullopt, 0,
            kMalformedToast, "检查文本异常: " },
        { "an error as text", Response::json(body(errorAsText)), true, false, std::nullopt, 0, kMalformedToast,
            "检查文本异常: " },
        { "a score as text", Response::json(body(scoreAsText)), true, false, std::nullopt, 0, kMalformedToast,
            "检查文本异常: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        // The result is dropped on purpose: this takes the toasts of the previous case away, so
        // that the list read further down belongs to this one.
        newToasts();
        server->on("POST", kTcPath, c.answer);
        LogCapture log;
        const std::optional<TextCheckResponse> r = check();
        if (c.none) {
            EXPECT_FALSE(r.has_value());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->success, c.success);
            // Presence is compared first, because the check below dereferences r->message whenever
            // the case expects a text.
            ASSERT_EQ(r->message.has_value(), c.message.has_value());
            if (c.message) {
                EXPECT_TRUE(r->message->startsWith(*c.message)) << r->message->toStdString();
            }
            EXPECT_EQ(r->code, c.code);
        }
        const QStringList shown = newToasts();
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.first().startsWith(c.toast)) << shown.first().toStdString();
            // A Latin letter in a toast would mean that wording from the parser or the transport
            // had reached the learner. The pattern is static, so it is compiled once for the whole
            // table.
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            EXPECT_FALSE(shown.first().contains(latin)) << "the app's Chinese only: " << shown.first().toStdString();
        }
        // Exactly one matching line: a missing entry and a doubled one both fail.
        EXPECT_EQ(log.countContaining(c.logLine), 1) << c.logLine.toStdString();
    }
}

TEST_F(TextCheckApiServiceTest, TheRecordsReadDefaultsAndKeepServerOrder)
{
    Json data = tcData(2, 1);
    // Renaming the second grammar error makes the order visible. The combined list has to be
    // учусь, второй, язик, the last one without a type.
    data["grammarErrors"][1]["errorText"] = "второй";
    data["spellingErrors"][0].erase("errorType");
    server->on("POST", kTcPath, Response::json(body(tcEnvelope(true, 2000, "ok", data))));
    const std::optional<TextCheckResponse> r = check();
    ASSERT_TRUE(r && r->data);
    EXPECT_DOUBLE_EQ(r->data->overallScore, 87.0) << "an integer reads as a real";
    const QList<TextError> all = r->data->allErrors();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(1).errorText, QStringLiteral("второй"));
    EXPECT_EQ(all.at(2).errorText, QStringLiteral("язик")) << "spelling after grammar";
    EXPECT_EQ(all.at(2).errorType, QStringLiteral("grammar")) << "a missing type reads as grammar";

    nextCase();
    server->on("POST", kTcPath, Response::json(R"({"success":true,"code":2000,"data":{}})"));
    // Starts after the first check, so the single success line counted below comes from the empty
    // record.
    LogCapture log;
    const std::optional<TextCheckResponse> empty = check();
    ASSERT_TRUE(empty && empty->data);
    EXPECT_EQ(*empty->data, TextCheckData{});
    // The answer has no message key. It still reads as an empty string and not as an absent value,
    // since an empty optional would not compare equal to QString().
    EXPECT_EQ(empty->message, QString()) << "present but empty";
    EXPECT_EQ(log.countContaining(QStringLiteral("文本检查成功: 0 个错误")), 1);

    // Uses the first record, so the type that was filled in by default goes through writing and
    // reading as well.
    const TextCheckData back = TextCheckData::fromJson(r->data->toJson());
    EXPECT_EQ(back, *r->data) << "written back under the same keys";
}

namespace {

/// Notes the thread its record was read on.
struct ThreadProbe {
    QThread *readOn = nullptr;
    // Ignores the JSON and keeps the current thread, so the result tells where the decoder called
    // it.
    static ThreadProbe fromJson(const Json &) { return { QThread::currentThread() }; }
    static ThreadProbe failure(const QString &, int) { return {}; }
};

/// The text tools' own reading of an answer, reached from a test.
struct TextToolReader : TextToolClient {
    using TextToolClient::wireAnswer;
    using TextToolClient::WireAnswer;
};

} // namespace

TEST_F(TextCheckApiServiceTest, ALargeAnswerIsReadIntoItsRecordBesideTheUiThreadAndComesOutAsASmallOne)
{
    // Errors enough to pass the size read on a worker thread, and a few.
    const int manyErrors = int(HttpUtils::parseOnWorkerBytes / 100) + 100;
    // The larger count assumes about 100 bytes of JSON per error, with 100 more entries as a
    // margin. The ASSERT on the answer size checks that assumption, so a shorter entry format
    // fails there instead of testing the small case twice.
    for (const int errors : { 2, manyErrors }) {
        SCOPED_TRACE(errors);
        const bool large = errors == manyErrors;
        const QByteArray answer = body(tcEnvelope(true, 2000, "ok", tcData(errors, 1)));
        ASSERT_EQ(answer.size() > HttpUtils::parseOnWorkerBytes, large);
        server->on("POST", kTcPath, Response::json(answer));

        // The client's decoder reads the record: on a worker for a large answer.
        PostArgs<TextToolReader::WireAnswer<ThreadProbe>> args;
        args.decoder = &TextToolReader::wireAnswer<ThreadProbe>;
        // This request goes straight through HttpUtils with the probe as its record; the one
        // further down goes through the service. Both get the same scripted answer.
        const auto probe = runTask(HttpUtils::instance().post(kTcPath, Json::object(), std::move(args)));
        ASSERT_TRUE(probe.data && probe.data->read);
        // A small answer has to be read on the application's own thread and a large one on
        // another, so the comparison checks both directions.
        EXPECT_EQ(probe.data->read->readOn != qApp->thread(), large);
        // The log line holds the head only.
        EXPECT_EQ(probe.data->logged.endsWith(boundedDumpCut), large);
        // The bound is the permitted number of characters plus the cut mark, since the mark is
        // appended after the text has been shortened.
        EXPECT_LE(probe.data->logged.size(), maxDumpChars + boundedDumpCut.size());

        // The service's record is the same either way.
        nextCase();
        const std::optional<TextCheckResponse> r = check();
        ASSERT_TRUE(r && r->data);
        EXPECT_EQ(r->data->grammarErrors.size(), errors);
        EXPECT_EQ(r->data->spellingErrors.size(), 1);
        EXPECT_EQ(r->data->correctedText, QStringLiteral("Я учу русский язык."));
        nextCase();
    }
}
