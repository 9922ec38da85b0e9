// Outside JSON is bounded before anything walks it: deep nesting is refused, walks stop.
#include "base/json.h"
#include "base/log_mask.h"
#include "base/outside_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(int depth, char open = '[', char close = ']')
{
    return std::string(std::size_t(depth), open) + std::string(std::size_t(depth), close);
}

/// A value nested `depth` arrays deep, built without recursion.
Json deepValue(int depth)
{
    Json root = Json::array();
    Json *cur = &root;
    for (int i = 1; i < depth; ++i) {
        cur->push_back(Json::array());
        cur = &(*cur)[0];
    }
    return root;
}

} // namespace

TEST(JsonDepth, ScanCountsOnlyStructureOutsideStrings)
{
    struct Case {
        const char *what;
        std::string text;
        bool tooDeep;
    };
    const Case cases[] = {
        { "at the limit", nested(maxJsonDepth), false },
        { "one past the limit", nested(maxJsonDepth + 1), true },
        { "objects and arrays together", std::string(200, '[') + std::string(57, '{'), true },
        { "siblings do not add up", nested(200) + "," + nested(200), false },
        { "brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", false },
        { "escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", false },
        { "escaped backslash ends before the quote", "[\"\\\\\"," + nested(maxJsonDepth) + "]", true },
        { "the body that crashed the app", "{\"code\":2000,\"data\":" + nested(30000) + "}", true },
        { "stray closers", std::string(1000, ']') + nested(10), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exceedsJsonDepth(c.text), c.tooDeep);
        const Json parsed = parseOutsideJson(c.text);
        if (c.tooDeep)
            EXPECT_TRUE(parsed.is_discarded());
    }
    EXPECT_EQ(parseOutsideJson(R"({"code":2000,"data":[1,{"a":null}]})")["data"][1].size(), 1u);
    EXPECT_TRUE(parseOutsideJson("{\"code\": 20").is_discarded());
}

TEST(JsonDepth, MaskingNeverRecursesPastTheLimit)
{
    // Deep text is masked by the text rules instead of being parsed.
    const std::string body = "{\"code\":2000,\"password\":\"hunter2\",\"data\":" + nested(30000) + "}";
    const QString masked = maskSecrets(QString::fromStdString(body));
    EXPECT_FALSE(masked.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(masked.startsWith(QStringLiteral("{\"code\":2000")));

    // A value already built that deep (not from our parser) is cut where the walk stops.
    const Json deep = deepValue(30000);
    const QString dumped = maskedDump(deep);
    EXPECT_TRUE(dumped.contains(QStringLiteral("<nested too deep>")));
    EXPECT_EQ(dumped.count(QLatin1Char('[')), maxJsonDepth);
}

TEST(JsonDepth, HugeValuesAreDumpedAsABoundedPrefixWithTheirSize)
{
    Json big = Json::object();
    big["code"] = 2000;
    big["data"] = std::string(300000, 'x');
    const QString dumped = maskedDump(big);
    EXPECT_LE(dumped.size(), maxDumpChars + 40);
    EXPECT_TRUE(dumped.startsWith(QStringLiteral("{\"code\":2000,\"data\":\"xxx")));
    EXPECT_TRUE(dumped.endsWith(QStringLiteral("(共 300023 字符)"))) << dumped.right(40).toStdString();
}

TEST(LogMask, VerificationCodesInAnswersAreMaskedButNotTheResultCode)
{
    struct Case {
        const char *body;
        const char *mustContain;
        const char *mustNotContain;
    };
    const Case cases[] = {
        { R"({"code":2000,"data":{"code":"483920"}})", R"({"code":2000,"data":{"code":"***"}})", "483920" },
        { R"({"code":2000,"data":{"verifyCode":"483920","email":"a@b.c"}})", R"("verifyCode":"***","email":"***")",
            "a@b.c" },
        { R"({"code":2000,"smsCode":483920})", R"({"code":2000,"smsCode":"***"})", "483920" },
        { R"({"code":2000,"data":[{"code":483920}]})", R"("data":[{"code":"***"}])", "483920" },
        { R"({"code":4001,"message":"bad"})", R"({"code":4001,"message":"bad")", "***" },
        // Cut answers (not JSON) still lose a named code.
        { R"({"code":2000,"data":{"verifyCode":"4839201234567890123)", R"("verifyCode":"***)", "4839" },
        { "email=a%40b.c&verifyCode=483920", "email=***&verifyCode=***", "483920" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const QString masked = maskSecrets(QString::fromUtf8(c.body));
        EXPECT_TRUE(masked.contains(QString::fromUtf8(c.mustContain))) << masked.toStdString();
        EXPECT_FALSE(masked.contains(QString::fromUtf8(c.mustNotContain))) << masked.toStdString();
    }
    const Json envelope = Json::parse(R"({"code":2000,"data":{"code":"483920","smsCode":"1"}})");
    const Json masked = maskSecrets(envelope);
    EXPECT_EQ(masked["code"], 2000);
    EXPECT_EQ(masked["data"]["code"], "***");
    EXPECT_EQ(masked["data"]["smsCode"], "***");
}
