// The response envelope, its envelope factories and the response factories built on them.
#include "base/api/factory_guard.h"
#include "base/api/model_factories.h"
#include "base/model/api_response.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// These prefixes are compared with the start of captured log lines, so they must match the logged
// text character for character. The first marks a failed decode of the whole payload, the second
// one dropped list item, the third the line that carries the body.
const QString kDecodeFailed = QStringLiteral("ApiResponse.fromJson 解析失败: ");
const QString kItemFailed = QStringLiteral("解析列表项失败: ");
const QString kRawData = QStringLiteral("原始数据: ");

// Takes the base class so that results with different payload types can share one check. What
// `data` holds differs between factories, so each caller checks that itself.
void expectEmptyBodyEnvelope(const BaseModel &m)
{
    EXPECT_EQ(m.success, false);
    EXPECT_EQ(m.message, QStringLiteral("响应数据为空"));
    EXPECT_EQ(m.code, -1);
    EXPECT_FALSE(m.isOk());
}

// Holds just enough for a learning record to decode. The id doubles as a marker by which a test
// can tell records apart and check their order.
Json record(const char *id)
{
    Json r = Json::object();
    r["learningId"] = 1;
    r["wordbookId"] = id;
    return r;
}

} // namespace

TEST(Envelope, SimpleFactoriesReadDataStrictly)
{
    // `data` is the expected payload, with nullopt for a dropped one. `decodeFailures` is 0 or 1
    // and also switches on the checks of the log tags.
    struct Case {
        const char *body;
        std::optional<bool> data;
        int decodeFailures;
    } cases[] = {
        {R"({"success": true, "code": 2000, "data": true})", true, 0},
        {R"({"success": true, "code": 2000, "data": false})", false, 0},
        // No data: the envelope itself reaches the decoder and is no bool; never the default false.
        {R"({"success": true, "code": 2000})", std::nullopt, 1},
        {R"({"success": true, "code": 2000, "data": null})", std::nullopt, 1},
        {R"({"success": true, "code": 2000, "data": "true"})", std::nullopt, 1},
        {R"({"success": true, "code": 2000, "data": 1})", std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each case keeps the counts below from including lines of the case
        // before.
        LogCapture logs;
        const Json body = Json::parse(c.body);
        const ApiResponse<bool> r = BoolModelFactory::fromJson(&body);
        EXPECT_EQ(r.data, c.data);
        // A payload that cannot be decoded costs only `data`. The envelope around it keeps its
        // values and still counts as ok.
        EXPECT_EQ(r.success, true);
        EXPECT_TRUE(r.isOk());
        EXPECT_EQ(logs.countStartingWith(kDecodeFailed), c.decodeFailures);
        if (c.decodeFailures) {
            EXPECT_EQ(logs.first(kDecodeFailed)->tag, "ErrorStack");
            EXPECT_EQ(logs.first(kDecodeFailed)->secTag, "ApiResponse");
            EXPECT_EQ(logs.countStartingWith(kRawData), 1);
        }
    }

    const Json text = Json::parse(R"({"code": 2000, "data": "https://x/y.png"})");
    EXPECT_EQ(StringModelFactory::fromJson(&text).data, "https://x/y.png");
    LogCapture logs;
    // The number 5 must not be turned into the text "5"; it is dropped and logged like a
    // wrong-typed bool.
    const Json number = Json::parse(R"({"code": 2000, "data": 5})");
    EXPECT_FALSE(StringModelFactory::fromJson(&number).data);
    EXPECT_EQ(logs.countStartingWith(kDecodeFailed), 1);
}

TEST(Envelope, NoBodyGivesTheFailureEnvelope)
{
    const Json jsonNull;
    // Covers both forms of "no body": no pointer at all and a pointer to JSON null. The cast gives
    // both list elements the type `const Json *`; a bare nullptr would have another type and the
    // list's element type could not be deduced.
    for (const Json *body : {static_cast<const Json *>(nullptr), &jsonNull}) {
        LogCapture logs;
        const auto b = BoolModelFactory::fromJson(body);
        expectEmptyBodyEnvelope(b);
        EXPECT_FALSE(b.data);
        const auto h = HintModelFactory::fromJson(body);
        expectEmptyBodyEnvelope(h);
        EXPECT_FALSE(h.data);
        const auto u = UserModelFactory::fromJson(body);
        expectEmptyBodyEnvelope(u);
        EXPECT_FALSE(u.data);
        const auto l = LearningRecordsModelFactory::fromJson(body);
        expectEmptyBodyEnvelope(l);
        // Unlike the three factories above, the list factory gives a present but empty list, so a
        // caller can iterate without testing `data` first.
        ASSERT_TRUE(l.data);
        EXPECT_TRUE(l.data->isEmpty());
        expectEmptyBodyEnvelope(BaseModel::fromJson(body));
        // A missing body is reported through the envelope alone; it is not a decode error and must
        // leave no log line.
        EXPECT_TRUE(logs.lines.isEmpty());
    }
}

TEST(Envelope, ListDropsItemsThatFailAndKeepsOrder)
{
    LogCapture logs;
    Json body = Json::parse(R"({"success": true, "code": 2000, "message": "ok"})");
    // The bad item stands between two good ones. This shows that decoding goes on after a failure
    // and that the survivors close up in their old order.
    body["data"] = Json::array({record("first"), 5, record("second")});
    const auto r = LearningRecordsModelFactory::fromJson(&body);
    ASSERT_TRUE(r.data);
    ASSERT_EQ(r.data->size(), 2);
    EXPECT_EQ(r.data->at(0).wordbookId, "first");
    EXPECT_EQ(r.data->at(1).wordbookId, "second");
    ASSERT_EQ(logs.countStartingWith(kItemFailed), 1);
    EXPECT_EQ(logs.first(kItemFailed)->tag, "ApiResponse.list");
    // The line ends with the rejected item as JSON, here 5, so the log tells which element was
    // dropped.
    EXPECT_TRUE(logs.first(kItemFailed)->message.endsWith(", item: 5"));
    EXPECT_EQ(logs.countStartingWith(kDecodeFailed), 0);
    EXPECT_EQ(r.message, "ok");
}

TEST(Envelope, ListOfSomethingElseIsEmpty)
{
    // An object, a text and a missing `data` all give an empty list without a log line, where the
    // bool factory drops its payload and logs a failure.
    for (const char *text : {R"({"code": 2000, "data": {"learningId": 1}})", R"({"code": 2000, "data": "x"})",
                             R"({"code": 2000})"}) {
        SCOPED_TRACE(text);
        LogCapture logs;
        const Json body = Json::parse(text);
        const auto r = UserWordbooksListModelFactory::fromJson(&body);
        ASSERT_TRUE(r.data);
        EXPECT_TRUE(r.data->isEmpty());
        EXPECT_TRUE(r.isOk());
        EXPECT_TRUE(logs.lines.isEmpty());
    }
}

TEST(Envelope, ObjectWithoutDataIsBuiltFromTheEnvelope)
{
    // The payload's members stand beside `code` instead of under `data`, so the decoder must be
    // handed the envelope itself to find them.
    const Json body = Json::parse(R"({"success": true, "code": 2000, "latestVersion": "2.1.0", "needUpdate": 1})");
    const auto r = AppConfigModelFactory::fromJson(&body);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->latestVersion, "2.1.0");
    EXPECT_EQ(r.data->needUpdate, 1.0);
    EXPECT_FALSE(r.data->userDto);
}

TEST(Envelope, UndecodableDataIsLoggedMaskedAndDropped)
{
    LogCapture logs;
    const std::string token = "tok-0123456789abcdefghijklmnopqrstuv";
    Json body = Json::parse(R"({"success": true, "code": 2000, "message": "登录成功"})");
    // Only `gender` has the wrong type: a text where the decoder wants something else. That one
    // member fails the whole user, and the logged error must name it.
    body["data"] = {{"sessionToken", token}, {"userId", "u1"}, {"gender", "1"}};
    const auto r = UserModelFactory::fromJson(&body);
    EXPECT_FALSE(r.data);
    EXPECT_TRUE(r.isOk());
    EXPECT_EQ(r.message, QStringLiteral("登录成功"));
    ASSERT_EQ(logs.countStartingWith(kDecodeFailed), 1);
    EXPECT_TRUE(logs.first(kDecodeFailed)->message.contains("\"gender\""));
    ASSERT_EQ(logs.countStartingWith(kRawData), 1);
    EXPECT_EQ(logs.first(kRawData)->tag, "ApiResponse");
    EXPECT_TRUE(logs.first(kRawData)->message.contains("\"userId\":\"u1\""));
    // The substring leaves out four characters at each end, "tok-" and "stuv". A mask may
    // therefore show the ends of the token, but the 28 characters between them must appear in no
    // captured line.
    EXPECT_FALSE(logs.anyContains(QString::fromStdString(token.substr(4, token.size() - 8))));
}

TEST(Envelope, WrongTypedEnvelopeMembersReachThePlainFactoryCaller)
{
    // Only failures inside `data` are absorbed. A wrong-typed envelope member, or a body that is
    // no object, throws out of the plain factory, and a caller who wants an envelope regardless
    // goes through `guardedDecode`.
    for (const char *text : {R"({"code": "2000"})", R"({"success": "true"})", R"({"message": 5})", R"([1, 2])",
                             R"("text")"}) {
        SCOPED_TRACE(text);
        const Json body = Json::parse(text);
        EXPECT_THROW(HintModelFactory::fromJson(&body), JsonDecodeError);
        EXPECT_THROW(LearningRecordsModelFactory::fromJson(&body), JsonDecodeError);
    }
}

TEST(Envelope, CodeKeepsFractionsAndHintKeepsRawData)
{
    // The success code is compared as a number with its fraction: 2000.0 passes, while 2000.5 must
    // not be cut down to 2000. The last case shows that `success` alone does not make an answer
    // ok.
    struct Case {
        const char *body;
        bool ok;
    } cases[] = {
        {R"({"code": 2000})", true},
        {R"({"code": 2000.0})", true},
        {R"({"code": 2000.5})", false},
        {R"({"code": 2004})", false},
        {R"({"success": true})", false},
    };
    for (const Case &c : cases) {
        const Json body = Json::parse(c.body);
        EXPECT_EQ(BaseModel::fromJson(&body).isOk(), c.ok) << c.body;
    }

    const Json body = Json::parse(R"({"code": 2000, "data": {"wordbookId": 7, "list": [1, "a"]}})");
    const auto r = AddWordbookModelFactory::fromJson(&body);
    ASSERT_TRUE(r.data);
    // The raw payload comes through unconverted: the id stays a number and the list keeps its
    // mixed types.
    EXPECT_EQ(*r.data, body["data"]);
    const Json noData = Json::parse(R"({"code": 2000, "data": null})");
    EXPECT_FALSE(HintModelFactory::fromJson(&noData).data);
}

TEST(Envelope, ToJsonWritesDataOnlyWhenPresent)
{
    const Json body = Json::parse(
        R"({"success": true, "code": 2000, "message": "ok", "data": {"wordbookId": "9", "reviewWordIds": ["a"]}})");
    const auto r = SingleLearningRecordModelFactory::fromJson(&body);
    ASSERT_TRUE(r.data);
    const Json out = r.toJson();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.begin().key(), "success");
    // `code` can hold fractions, yet a whole value must be written as 2000 and not as 2000.0.
    EXPECT_EQ(out["code"].dump(), "2000");
    EXPECT_EQ(out["data"], r.data->toJson());
    // Reading the written JSON back must give an equal envelope, so a member added to only one
    // direction shows up here.
    EXPECT_EQ(SingleLearningRecordModelFactory::fromJson(&out), r);

    // Unset envelope members are written as null, but an unset `data` is left out. The text
    // comparison also fixes the member order.
    ApiResponse<bool> none;
    const Json bare = none.toJson();
    EXPECT_EQ(bare.dump(), R"({"success":null,"message":null,"code":null})");

    // The envelope for a missing body already holds an empty list, so the append needs no list to
    // be created first.
    ApiResponse<QList<LearningRecordBean>> list = LearningRecordsModelFactory::fromJson(nullptr);
    list.data->append(*r.data);
    EXPECT_EQ(list.toJson()["data"], Json::array({r.data->toJson()}));

    ApiResponse<Json> raw;
    // The optional is set here but holds JSON null, which must be treated like an absent payload.
    raw.data = Json();
    EXPECT_FALSE(raw.toJson().contains("data"));
    raw.data = Json::parse(R"({"k": 1})");
    EXPECT_EQ(raw.toJson()["data"], Json::parse(R"({"k": 1})"));
}

namespace {

// A guarded factory of the shape the check-in subsystem uses.
struct GuardCase {
    const char *name;
    FactoryGuard guard;
};

// Wraps the plain list factory: when it throws, the guard logs as configured and answers with a
// failure envelope holding the empty list passed last.
ApiResponse<QList<LearningRecordBean>> guardedRecords(const Json *body, const FactoryGuard &guard)
{
    return guardedDecode<QList<LearningRecordBean>>(
        body, guard, [](const Json *b) { return LearningRecordsModelFactory::fromJson(b); },
        QList<LearningRecordBean>{});
}

} // namespace

TEST(Envelope, GuardedFactoryFallsBack)
{
    const FactoryGuard plain{QStringLiteral("CalendarDayListModelFactory"), QStringLiteral("日历数据解析失败: ")};
    const Json codeAsText = Json::parse(R"({"code": "2000"})");
    {
        LogCapture logs;
        const auto r = guardedRecords(&codeAsText, plain);
        EXPECT_EQ(r.success, false);
        EXPECT_EQ(r.message, QStringLiteral("数据解析失败"));
        EXPECT_EQ(r.code, -1);
        ASSERT_TRUE(r.data);
        EXPECT_TRUE(r.data->isEmpty());
        ASSERT_EQ(logs.lines.size(), 1);
        EXPECT_EQ(logs.lines[0].tag, "CalendarDayListModelFactory");
        EXPECT_TRUE(logs.lines[0].message.startsWith(QStringLiteral("日历数据解析失败: ")));
        EXPECT_TRUE(logs.lines[0].message.contains("\"code\""));
    }

    // The fallback keeps the members that have the right type.
    const Json mixed = Json::parse(R"({"success": true, "message": "服务繁忙", "code": 5000, "data": 3})");
    // `mixed` decodes without an exception, since a `data` of 3 merely gives an empty list.
    // Turning `success` into a text is what makes the plain factory throw and brings in the
    // fallback.
    Json broken = mixed;
    broken["success"] = "yes";
    {
        LogCapture logs;
        const auto r = guardedRecords(&broken, plain);
        EXPECT_EQ(r.success, false);
        EXPECT_EQ(r.message, QStringLiteral("服务繁忙"));
        EXPECT_EQ(r.code, 5000);
    }
    // A body that decodes passes through untouched.
    EXPECT_EQ(guardedRecords(&mixed, plain), LearningRecordsModelFactory::fromJson(&mixed));

    // An array has no envelope members of its own. The 2000 inside its element must not be picked
    // up, so code and message take their fallback values.
    const Json array = Json::parse(R"([{"code": 2000}])");
    const auto fromArray = guardedRecords(&array, plain);
    EXPECT_EQ(fromArray.code, -1);
    EXPECT_EQ(fromArray.message, QStringLiteral("数据解析失败"));
}

TEST(Envelope, GuardReportsAsConfigured)
{
    const std::string token = "secret-token-0123456789abcdefghij";
    // Both `code` and `message` have the wrong type, so nothing usable is left for the message and
    // the guard's own fallback text must show.
    Json body = Json::parse(R"({"code": "x", "message": 1})");
    body["sessionToken"] = token;
    struct Case {
        FactoryGuard guard;
        int lines;
        bool stack;
        bool raw;
    } cases[] = {
        {{"Silent", "", false, false, "文章详情解析失败"}, 0, false, false},
        {{"WithBody", "失败: ", false, true}, 2, false, true},
        {{"WithStack", "失败: ", true, true}, 2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guard.factory.toStdString());
        LogCapture logs;
        const auto r = guardedRecords(&body, c.guard);
        EXPECT_EQ(r.message, c.guard.fallbackMessage);
        ASSERT_EQ(logs.lines.size(), c.lines);
        if (!c.lines)
            continue;
        EXPECT_EQ(logs.lines[0].tag == "ErrorStack", c.stack);
        // With the stack report the tag is "ErrorStack" and the factory's name moves to the second
        // tag; otherwise the name is the tag itself.
        EXPECT_EQ(c.stack ? logs.lines[0].secTag : logs.lines[0].tag, c.guard.factory);
        EXPECT_EQ(logs.countStartingWith(kRawData), c.raw ? 1 : 0);
        if (c.raw) {
            // Both lines must survive the logger's per-key throttle.
            const auto key = [](const LogCapture::Line *l) { return l->tag + '|' + l->secTag; };
            EXPECT_NE(key(&logs.lines[0]), key(logs.first(kRawData)));
        }
        EXPECT_FALSE(logs.anyContains(QString::fromStdString(token.substr(4, token.size() - 8))));
    }
}

TEST(EnvelopeList, AMillionBadItemsAreGivenUpAfterTheBound)
{
    using Texts = ApiResponse<QList<QString>>;
    // One good item, then a million that are not texts.
    Json data = Json::array();
    // The good item comes first to show that what was decoded before giving up is kept. The valid
    // text at the far end must not be reached.
    data.push_back("гора");
    for (int i = 0; i < 1000000; ++i)
        data.push_back(i);
    data.push_back("после");
    const Json body = { { "code", 2000 }, { "data", std::move(data) } };
    int tried = 0;
    const Texts r = Texts::list(&body, [&tried](const Json &item) {
        ++tried;
        return jsonread::as<QString>(item, "item");
    });
    ASSERT_TRUE(r.data);
    EXPECT_EQ(*r.data, QStringList{ QStringLiteral(u"гора") });
    // One call for the good item plus one for each bad item up to the bound. A larger count would
    // mean that the rest of the million was still being tried.
    EXPECT_EQ(tried, 1 + Texts::maxBadListItems);

    // Bad items below the bound are dropped one by one, the rest kept.
    const Json few = { { "code", 2000 }, { "data", { "a", 1, "b", 2, "c" } } };
    // Two bad items among five stay under the bound, so decoding runs to the end and "c" is still
    // found.
    const Texts kept = Texts::list(&few, [](const Json &item) { return jsonread::as<QString>(item, "item"); });
    ASSERT_TRUE(kept.data);
    EXPECT_EQ(*kept.data, (QStringList{ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
}
