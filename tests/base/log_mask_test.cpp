// Secrets never reach a log line in full.
#include "base/log_mask.h"

#include <gtest/gtest.h>

namespace {

// 34 characters: four that may be shown, 26 that must not, and four that may be shown. The middle
// constant is exactly those 26, so searching a masked text for it detects a leak.
const QString kToken = QStringLiteral("AbCd0123456789SECRETmiddlePartWxYz");
const QString kTokenMiddle = QStringLiteral("0123456789SECRETmiddlePart");

} // namespace

TEST(LogMask, SecretValues)
{
    // Long secrets keep their first and last four characters so that log lines can be matched up.
    // The false argument turns that off, and the 11 characters of "short-token" are too few to
    // show any of them.
    EXPECT_EQ(maskSecret(kToken), "AbCd***WxYz");
    EXPECT_EQ(maskSecret(kToken, false), "***");
    EXPECT_EQ(maskSecret("short-token"), "***");
    EXPECT_EQ(maskSecret(""), "***");
    // Key matching ignores case and hyphens but compares the whole name: "sessionTokenExpiry" and
    // plain "token" do not count. "code" has to stay readable because it carries the result code
    // of an answer.
    for (const char *key : { "sessionToken", "session-token", "Session-Token", "password", "newPassword" })
        EXPECT_TRUE(isSecretKey(QString::fromLatin1(key))) << key;
    for (const char *key : { "code", "token", "message", "sessionTokenExpiry" })
        EXPECT_FALSE(isSecretKey(QString::fromLatin1(key))) << key;
}

TEST(LogMask, JsonAtAnyDepth)
{
    Json body = Json::parse(R"({"code": 2000, "message": "ok", "data": {"users": [{"nickname": "n"}]}})");
    const std::string token = kToken.toStdString();
    body["sessionToken"] = token;
    body["data"]["users"][0]["sessionToken"] = token;
    body["data"]["session-token"] = token;
    body["data"]["password"] = "hunter2hunter2hunter2";
    body["data"]["newPassword"] = "x";
    // A number on purpose: masking goes by the key, so the value need not be text.
    body["data"]["users"][0]["password"] = 123456;

    const Json masked = maskSecrets(body);
    EXPECT_EQ(masked["sessionToken"], "AbCd***WxYz");
    EXPECT_EQ(masked["data"]["users"][0]["sessionToken"], "AbCd***WxYz");
    EXPECT_EQ(masked["data"]["session-token"], "AbCd***WxYz");
    EXPECT_EQ(masked["data"]["password"], "***");
    EXPECT_EQ(masked["data"]["newPassword"], "***");
    EXPECT_EQ(masked["data"]["users"][0]["password"], "***");
    // The result code and everything else stay as they are, in their order.
    EXPECT_EQ(masked["code"], 2000);
    EXPECT_EQ(masked.begin().key(), "code");
    EXPECT_EQ(masked["data"]["users"][0]["nickname"], "n");

    // Dumps the original body, not the masked copy, so maskedDump has to do the masking itself.
    const QString dumped = maskedDump(body);
    EXPECT_FALSE(dumped.contains(kTokenMiddle));
    EXPECT_FALSE(dumped.contains("hunter2"));
}

TEST(LogMask, TextBodies)
{
    // Text that parses as JSON is masked by key and written again compactly, which is why the
    // first row expects no space after the colon. Text that does not parse is edited in place, so
    // its spacing survives, as in "sessionToken" : "AbCd***WxYz". Header lines and form data take
    // that second path too.
    struct Case {
        QString text;
        const char *mustContain;
    } cases[] = {
        { R"({"sessionToken": ")" + kToken + R"(", "code": "123456"})", R"("code":"123456")" },
        // Truncated JSON is no JSON: the textual rules still catch the token.
        { R"({"code":2000,"data":{"sessionToken":")" + kToken.left(30), R"("code":2000)" },
        { R"({"data": {"sessionToken" : ")" + kToken + R"("}, "x": [)", R"("sessionToken" : "AbCd***WxYz")" },
        { R"({"password": 123456789, "x": 1)", R"("password": "***")" },
        { "session-token: " + kToken + "\nuuid: 1", "session-token: AbCd***WxYz\nuuid: 1" },
        { "a=1&sessionToken=" + kToken + "&password=hunter2&b=2", "a=1&sessionToken=AbCd***WxYz&password=***&b=2" },
        { "nothing secret here", "nothing secret here" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString masked = maskSecrets(c.text);
        // Looks for the first 12 characters of the middle only, so a partly masked token is caught
        // as well. This matters for the truncated row, whose token is cut after 30 characters and
        // has no closing quote.
        EXPECT_FALSE(masked.contains(kTokenMiddle.left(12))) << masked.toStdString();
        EXPECT_FALSE(masked.contains("hunter2"));
        EXPECT_FALSE(masked.contains("123456789"));
        EXPECT_TRUE(masked.contains(QString::fromUtf8(c.mustContain))) << masked.toStdString();
    }
}

// The e-mail and phone of a sign-in or user-info answer are personal: never in clear.
TEST(LogMask, PersonalDataIsMaskedLikeAToken)
{
    const Json answer = Json::parse(R"({"code":2000,"message":"ok","data":{"userId":"u-1","nickname":"阿丽娜",
        "email":"alina.petrova@example.com","phone":"13800138000","sessionToken":"AbCd0123456789SECRETmiddlePartWxYz"}})");
    const QString dumped = maskedDump(answer);
    EXPECT_FALSE(dumped.contains("petrova")) << dumped.toStdString();
    EXPECT_FALSE(dumped.contains("13800138000")) << dumped.toStdString();
    // The address follows the token rule, with four characters kept at each end: "alin" and
    // ".com". The phone number has 11 characters and is hidden entirely.
    EXPECT_TRUE(dumped.contains(R"("email":"alin***.com")")) << dumped.toStdString();
    EXPECT_TRUE(dumped.contains(R"("phone":"***")")) << dumped.toStdString();
    EXPECT_TRUE(dumped.contains("阿丽娜")) << "a nickname is not personal data";
    // The same data in forms that are not valid JSON, including a phone number without quotes, so
    // the textual rules are exercised here.
    for (const QString &text : { QStringLiteral(R"({"email": "alina.petrova@example.com", "x": [)"),
             QStringLiteral("a=1&email=alina.petrova@example.com&phone=13800138000"),
             QStringLiteral(R"({"phone": 13800138000, "x": 1)") }) {
        SCOPED_TRACE(text.toStdString());
        const QString masked = maskSecrets(text);
        EXPECT_FALSE(masked.contains("petrova")) << masked.toStdString();
        EXPECT_FALSE(masked.contains("13800138000")) << masked.toStdString();
    }
}

namespace {

/// The text of the masked copy, cut as a log line cuts it: what the streaming writers must give.
QString copiedDump(const Json &value, qsizetype chars)
{
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would throw on the row with bad bytes.
    const QString text = toQString(maskSecrets(value).dump(-1, ' ', false, Json::error_handler_t::replace));
    // The note after the cut gives the length of the full text, so the streaming writer must know
    // the total even though it outputs only the head.
    return text.size() > chars ? text.left(chars) + QStringLiteral("…(共 %1 字符)").arg(text.size()) : text;
}

// Builds from the inside out: two levels give [["bottom"]]. Moving the value avoids copying the
// whole nest at each step.
Json arraysInside(int levels)
{
    Json value = "bottom";
    for (int i = 0; i < levels; ++i)
        value = Json::array({ std::move(value) });
    return value;
}

} // namespace

TEST(LogMask, DumpsWrittenAsTheyGoMatchTheMaskedCopy)
{
    const std::string token = kToken.toStdString();
    const std::string longAscii(std::size_t(maxDumpChars) + 10, 'a');
    // Each letter is two bytes in UTF-8 but one QString character, so a writer that measured its
    // limit in bytes would cut too early.
    std::string longCyrillic;
    for (int i = 0; i < maxDumpChars; ++i)
        longCyrillic += "д";
    std::string longWide; // four bytes a character: the cut falls inside one
    for (int i = 0; i < maxDumpChars / 2 + 3; ++i)
        longWide += "\xF0\x9F\x98\x80";
    struct Case {
        const char *name;
        Json value;
    };
    Case cases[] = {
        { "secrets at every depth",
            Json::parse(R"({"code":2000,"sessionToken":")" + token
                + R"(","data":{"items":[{"code":"123456","password":"p","email":"someone@example.invalid"}],)"
                  R"("verifyCode":"1","list":[[],{},null,true,1.5,-3,"q\"uote\n"]}})") },
        { "scalars alone", Json::array({ Json(), 2.0, 2, "text", false }) },
        { "empty containers", Json::parse(R"({"a":{},"b":[],"c":[{}]})") },
        { "a long text ending the head", Json{ { "data", longAscii }, { "sessionToken", token } } },
        { "many small records", Json{ { "data", Json::array() } } },
        { "a text of two-byte characters", Json{ { "content", longCyrillic }, { "tail", 1 } } },
        { "a text of four-byte characters", Json{ { "content", longWide } } },
        { "a key longer than the head", Json{ { longAscii, 1 } } },
        { "bad UTF-8 is replaced", Json{ { "t", std::string("ok\xFF\xFE") } } },
        { "nested deeper than outside JSON may be", arraysInside(maxJsonDepth + 20) },
    };
    // Filled after the table because it needs a loop. The index ties it to the fifth row, "many
    // small records", so inserting a row before that one means changing the number.
    Json &records = cases[4].value["data"];
    for (int i = 0; i < 5000; ++i)
        records.push_back({ { "wordId", "w" + std::to_string(i) }, { "password", "x" }, { "code", i } });

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maskedDump(c.value), copiedDump(c.value, maxDumpChars));
        const QString whole = toQString(maskSecrets(c.value).dump(-1, ' ', false, Json::error_handler_t::replace));
        // maskedHead adds no note after the cut, so it is compared with a plain prefix. Where the
        // whole text is shorter than the limit, left() returns all of it, and so must the head.
        for (const qsizetype chars : { qsizetype(1), qsizetype(1000), maxDumpChars }) {
            SCOPED_TRACE(chars);
            EXPECT_EQ(maskedHead(c.value, chars), whole.left(chars));
        }
    }
}
