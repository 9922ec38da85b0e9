/*
 * Checks e-mail addresses against one shared compiled pattern, and turns a countdown's seconds
 * into the text to show.
 */
#include "widgets/account/account_email_rule.h"

#include <QRegularExpression>

namespace {

// Compiled on the first call and reused by both checks below.
const QRegularExpression &compiled()
{
    // No UseUnicodePropertiesOption: \w matches [A-Za-z0-9_] only.
    static const QRegularExpression re(AccountEmailRule::pattern);
    return re;
}

} // namespace

const QString AccountEmailRule::pattern = QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)");

bool AccountEmailRule::isValidEmail(const QString &text)
{
    return compiled().isValid() && compiled().match(text).hasMatch();
}

bool AccountEmailRule::patternIsValid()
{
    return compiled().isValid();
}

QString verificationCountdownText(int seconds)
{
    if (seconds <= 0)
        return QStringLiteral("发送验证码");
    // Two digits is a minimum width: 125 gives "02:05" and 6000 gives "100:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
