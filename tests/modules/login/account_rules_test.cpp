/*
 * Checks the rules of the account screens as plain function calls, with no window, server or state
 * shared between the tests. Tables pair an input with its exact result: whether an address passes,
 * a countdown label, the JSON body of a request, or the suggested addresses. Bodies are compared
 * as text, so key order, a missing key and null versus an empty string count as much as the
 * values.
 */
#include "modules/login/account_email_rule.h"
#include "modules/login/api/login_api.h"
#include "modules/login/views/email_autocomplete_field.h"
#include "modules/login/views/email_domains.h"
#include "modules/mine/mine_api/mine_api.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

std::string dump(const Json &j)
{
    return j.dump();
}

} // namespace

TEST(AccountEmailRule, PatternCompilesAndDecidesAddresses)
{
    ASSERT_TRUE(AccountEmailRule::patternIsValid());
    struct Case {
        const char *address;
        bool valid;
    };
    // The last label may have two to four characters: "cn" and "abcd" pass, "c", "abcde" and
    // "museum" do not. A plus sign in the local part and non-ASCII letters on either side of the @
    // are refused, while a hyphen may open a domain label, as in "-x.com".
    const Case cases[] = {
        {"li@qq.com", true},
        {"li.wei-01_x@mail.dept.example.cn", true}, // dots and hyphens in the local part, three labels
        {"a@b.museum", false},                        // last label of 6
        {"a@b.abcde", false},                         // last label of 5
        {"a@b.abcd", true},
        {"a@b.c", false},
        {"a+tag@qq.com", false},
        {"用户@qq.com", false},
        {"josé@mail.ru", false},
        {"li@почта.ru", false},
        {"li@qq", false},
        {"li@@qq.com", false},
        {"li@qq.com ", false}, // the rule sees the trimmed text; a blank inside fails
        {"", false},
        {"@qq.com", false},
        {"li@-x.com", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AccountEmailRule::isValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(AccountEmailRule, CountdownTextIsMinutesAndSeconds)
{
    // Zero and below give the send-code label instead of a time. Minutes are not folded into
    // hours: 65 is 1 × 60 + 5 and gives "01:05", while 3600 gives "60:00".
    const std::pair<int, const char *> cases[] = {{0, "发送验证码"}, {-3, "发送验证码"}, {300, "05:00"}, {120, "02:00"},
                                                  {65, "01:05"},   {59, "00:59"},       {1, "00:01"},   {3600, "60:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(verificationCountdownText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(LoginApiBodies, SignInKeepsOrderAndThePasswordAsTyped)
{
    // The blanks around the password must survive, since trimming would send a different password
    // from the one typed.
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
    // The requests are filled by position, so reordering the fields of RegisterRequest shifts the
    // values in these rows. A blank invite code counts as absent, yet " AB12 " goes out with its
    // spaces: blanks matter for the decision, not for the value. userIdentifier and gender are
    // sent even in the minimal row.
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
    // Text that is not a whole decimal number within qint64 gives 0 rather than an error. The
    // largest value that fits is 2^63 - 1, and one more already gives 0.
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
    // "0420" is read as decimal, so the leading zero is dropped and 420 is sent; read as octal it
    // would be 272.
    EXPECT_EQ(dump(LoginApi::modifyPasswordBody(QStringLiteral("0420"), QStringLiteral("li@qq.com"), QStringLiteral(" new pw"))),
              R"({"email":"li@qq.com","password":" new pw","code":420})");
}

TEST(MineApiBodies, OptionalFieldsAreLeftOut)
{
    EXPECT_EQ(dump(MineApi::updateUserInfoBody(std::nullopt, UserGender::male, QStringLiteral("小李"), QStringLiteral(""))),
              R"({"nickname":"小李","gender":1})");
    // The nickname is the exception: a null one is still sent, as an empty string, while the
    // absent gender leaves no key.
    EXPECT_EQ(dump(MineApi::updateUserInfoBody(QStringLiteral("https://a/b.png"), std::nullopt, QString(), QStringLiteral("138"))),
              R"({"avatar":"https://a/b.png","nickname":"","phone":"138"})");
    EXPECT_EQ(dump(MineApi::changeEmailBody(QStringLiteral("0077"), QStringLiteral("n@qq.com"), QString(), QString())),
              R"({"newEmail":"n@qq.com","code":77})");
    // The new password comes before the old one in the call, but "password" carries the old and
    // "newPassword" the new; swapped arguments would still compile.
    EXPECT_EQ(dump(MineApi::changeEmailBody(QStringLiteral("5"), QStringLiteral("n@qq.com"), QStringLiteral("new1"), QStringLiteral("old1"))),
              R"({"newEmail":"n@qq.com","code":5,"password":"old1","newPassword":"new1"})");
    EXPECT_EQ(dump(MineApi::bindInviteCodeBody(QStringLiteral("  XY9 \n"))), R"({"inviteCode":"XY9"})");
}

TEST(EmailDomains, SuggestionsFollowTheTypedText)
{
    const QStringList &domains = EmailDomains::standard();
    ASSERT_EQ(domains.size(), 31);
    EXPECT_EQ(QSet<QString>(domains.begin(), domains.end()).size(), 31);
    for (const QString &d : domains)
        EXPECT_EQ(d, d.toLower());

    auto withLocal = [&](const QString &local, const QStringList &list) {
        QStringList out;
        for (const QString &d : list)
            out << local + QLatin1Char('@') + d;
        return out;
    };
    QStringList yandex;
    for (const QString &d : domains)
        if (d.startsWith(QStringLiteral("yandex.")))
            yandex << d;
    ASSERT_EQ(yandex.size(), 5);

    struct Case {
        QString typed;
        QStringList expected;
    };
    // The local part ends at the first @ and the domain prefix starts after the last one, so
    // "a@b@yan" offers "a" with the yandex domains and drops "b". The prefix ignores case, but the
    // local part keeps the case typed. An empty prefix, or one that fits no domain, brings the
    // full list.
    const Case cases[] = {
        {QStringLiteral("l"), withLocal(QStringLiteral("l"), domains)},
        {QStringLiteral("li@"), withLocal(QStringLiteral("li@").chopped(1), domains)},
        {QStringLiteral("Li@GM"), {QStringLiteral("Li@gmail.com")}},
        {QStringLiteral("li@1"), {QStringLiteral("li@163.com"), QStringLiteral("li@126.com"), QStringLiteral("li@139.com"),
                                  QStringLiteral("li@189.cn"), QStringLiteral("li@188.com")}},
        {QStringLiteral("li@nowhere"), withLocal(QStringLiteral("li"), domains)},
        {QStringLiteral("a@b@yan"), withLocal(QStringLiteral("a"), yandex)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmailAutocompleteField::suggestionsFor(c.typed, domains), c.expected) << c.typed.toStdString();
}
