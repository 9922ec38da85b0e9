/*
 * Checks the request bodies that LoginApi builds, without sending anything. Each body is dumped to
 * text and compared as a string, so the order of keys matters as much as their values. The tests
 * go from sign-in and code requests, through registration with its optional members, to the
 * conversion of a reset code from text to a number.
 */
#include "base/api/login_api.h"

#include <gtest/gtest.h>

namespace {

std::string dump(const Json &j)
{
    return j.dump();
}

} // namespace

TEST(LoginApiBodies, SignInKeepsOrderAndThePasswordAsTyped)
{
    // The spaces around and inside the password must survive, because trimming would send a
    // different password from the one typed.
    EXPECT_EQ(dump(LoginApi::loginBody(LoginType::email, QStringLiteral("li@qq.com"), QStringLiteral(" pass word "))),
              R"({"loginType":"email","email":"li@qq.com","password":" pass word "})");
    EXPECT_EQ(loginTypeText(LoginType::email), QStringLiteral("LoginType.email"));
    EXPECT_EQ(dump(LoginApi::sendCodeBody(QStringLiteral("li@qq.com"))), R"({"email":"li@qq.com"})");
}

TEST(LoginApiBodies, RegistrationSendsOptionalKeysOnlyWithText)
{
    struct Case {
        const char *name;
        RegisterRequest request;
        const char *body;
    };
    const QString n = QStringLiteral("小李"), e = QStringLiteral("li@qq.com"), p = QStringLiteral(" secret");
    // A null userIdentifier and a gender of 0 are sent in each row. Optional texts are tested for
    // being blank but not trimmed: three spaces drop the invite code, whereas " AB12 " is sent
    // with its spaces.
    const Case cases[] = {
        {"minimal", {n, e, p, {}, std::nullopt, std::nullopt, std::nullopt, {}},
         R"({"nickname":"小李","email":"li@qq.com","password":" secret","registerType":"email","userIdentifier":null,"gender":0})"},
        {"blank invite code and blank invite arguments",
         {n, e, p, QStringLiteral("   "), QStringLiteral(" "), QStringLiteral(""), QStringLiteral(""), {}},
         R"({"nickname":"小李","email":"li@qq.com","password":" secret","registerType":"email","userIdentifier":null,"gender":0})"},
        {"everything, invite code with its spaces",
         {n, e, p, QStringLiteral(" AB12 "), QStringLiteral("2024-05-01"), QStringLiteral("c-9"),
          QStringLiteral("https://cdn/a.jpg"), QStringLiteral("012345")},
         R"({"nickname":"小李","email":"li@qq.com","password":" secret","registerType":"email","userIdentifier":null,"gender":0,)"
         R"("inviteCode":" AB12 ","inviteMakeUpDate":"2024-05-01","inviteMakeUpChallengeId":"c-9","avatar":"https://cdn/a.jpg","code":"012345"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dump(LoginApi::registerBody(c.request)), c.body) << c.name;
}

TEST(LoginApiBodies, ResetCodeTravelsAsANumber)
{
    // The whole text must form a 64-bit integer, otherwise the result is 0: "12a4" is not read as
    // 12, and a value too large does not wrap. Leading zeros are lost, so "012345" becomes 12345.
    const std::pair<const char *, qint64> cases[] = {
        {"012345", 12345},
        {"", 0},
        {"12a4", 0},
        {"1.5", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", 0}, // one past the 64-bit range
        {"99999999999999999999999", 0},
    };
    for (const auto &[code, number] : cases)
        EXPECT_EQ(LoginApi::codeNumber(QString::fromLatin1(code)), number) << code;
    EXPECT_EQ(dump(LoginApi::modifyPasswordBody(QStringLiteral("0420"), QStringLiteral("li@qq.com"), QStringLiteral(" new pw"))),
              R"({"email":"li@qq.com","password":" new pw","code":420})");
}
