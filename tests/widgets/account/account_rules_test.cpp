/*
 * Table tests for the account form's rules: which e-mail addresses are accepted, how the countdown
 * for a verification code reads, and which completions are offered for a partly typed address. The
 * functions are called directly with plain values, so no widget is created and the rows do not
 * depend on each other.
 */
#include "widgets/account/account_email_rule.h"
#include "widgets/account/email_autocomplete_field.h"
#include "widgets/account/email_domains.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(AccountEmailRule, PatternCompilesAndDecidesAddresses)
{
    // Checked first, because the verdicts below mean nothing without a usable pattern.
    ASSERT_TRUE(AccountEmailRule::patternIsValid());
    struct Case {
        const char *address;
        bool valid;
    };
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
    // 65 seconds is 1 minute and 5 seconds, shown as "01:05". There is no hours part, so 3600
    // gives "60:00", and zero or less gives the button's send text.
    const std::pair<int, const char *> cases[] = {{0, "发送验证码"}, {-3, "发送验证码"}, {300, "05:00"}, {120, "02:00"},
                                                  {65, "01:05"},   {59, "00:59"},       {1, "00:01"},   {3600, "60:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(verificationCountdownText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(EmailDomains, SuggestionsFollowTheTypedText)
{
    const QStringList &domains = EmailDomains::standard();
    ASSERT_EQ(domains.size(), 31);
    // A set drops duplicates, so equal sizes prove that no domain is listed twice.
    EXPECT_EQ(QSet<QString>(domains.begin(), domains.end()).size(), 31);
    for (const QString &d : domains)
        EXPECT_EQ(d, d.toLower());

    // Builds the expected list in the order of the domains, since the comparison below is
    // sensitive to order.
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
