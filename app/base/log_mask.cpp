#include "base/log_mask.h"

#include <QRegularExpression>

namespace {

// The e-mail address and phone number are personal data: masked as a token is.
constexpr const char *kSecretKeys[] = { "sessionToken", "session-token", "password", "newPassword", "email", "phone" };
constexpr qsizetype kKeepEndsMinLength = 16;

bool isPasswordKey(QStringView key)
{
    return key.compare(u"password", Qt::CaseInsensitive) == 0 || key.compare(u"newPassword", Qt::CaseInsensitive) == 0;
}

// Only tokens keep their ends: a password or a code must not leak any of its characters.
bool keepsEnds(QStringView key)
{
    return isSecretKey(key) && !isPasswordKey(key);
}

const char *const kTooDeep = "<nested too deep>";

Json maskedValue(QStringView key, const Json &value)
{
    if (!value.is_string())
        return "***";
    return maskSecret(toQString(value.get_ref<const std::string &>()), !isPasswordKey(key)).toStdString();
}

} // namespace

bool isSecretKey(QStringView key)
{
    for (const char *secret : kSecretKeys) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString maskSecret(const QString &value, bool keepEnds)
{
    if (!keepEnds || value.size() < kKeepEndsMinLength)
        return QStringLiteral("***");
    return value.left(4) + QStringLiteral("***") + value.right(4);
}

bool isCodeKey(QStringView key, int depth)
{
    if (key.compare(u"verifyCode", Qt::CaseInsensitive) == 0 || key.compare(u"smsCode", Qt::CaseInsensitive) == 0)
        return true;
    return depth > 0 && key.compare(u"code", Qt::CaseInsensitive) == 0;
}

namespace {

Json maskAt(const Json &value, int depth)
{
    if (!value.is_object() && !value.is_array())
        return value;
    if (depth >= maxJsonDepth)
        return kTooDeep;
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = toQString(it.key());
            if (isSecretKey(key))
                out[it.key()] = maskedValue(key, it.value());
            else if (isCodeKey(key, depth))
                out[it.key()] = "***";
            else
                out[it.key()] = maskAt(it.value(), depth + 1);
        }
        return out;
    }
    Json out = Json::array();
    for (const Json &item : value)
        out.push_back(maskAt(item, depth + 1));
    return out;
}

} // namespace

Json maskSecrets(const Json &value)
{
    return maskAt(value, 0);
}

QString maskSecrets(const QString &text)
{
    try {
        const std::string utf8 = text.toStdString();
        const Json parsed = parseOutsideJson(utf8);
        if (parsed.is_object() || parsed.is_array())
            return maskedDump(parsed);
    } catch (...) {
        // Fall through to the textual masking.
    }
    // Text that is not JSON (truncated bodies, form bodies, query strings).
    static const QRegularExpression quoted(
        QStringLiteral(
            R"RX("(sessionToken|session-token|password|newPassword|email|phone|verifyCode|smsCode)"(\s*:\s*)"((?:[^"\\]|\\.)*)("?))RX"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(
        QStringLiteral(
            R"RX("(sessionToken|session-token|password|newPassword|email|phone|verifyCode|smsCode)"(\s*:\s*)([^\s,}\]"][^,}\]]*))RX"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression header(
        QStringLiteral(R"RX((?<![\w"-])(sessionToken|session-token|password|newPassword)(\s*:\s*)([^\s,;"]+))RX"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pair(
        QStringLiteral(
            R"RX((?<![\w-])(sessionToken|session-token|password|newPassword|email|phone|verifyCode|smsCode)=([^&\s]*))RX"),
        QRegularExpression::CaseInsensitiveOption);

    QString out;
    auto replaceAll = [](const QString &in, const QRegularExpression &re, auto build) {
        QString result;
        qsizetype last = 0;
        auto it = re.globalMatch(in);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result += in.mid(last, m.capturedStart() - last);
            result += build(m);
            last = m.capturedEnd();
        }
        result += in.mid(last);
        return result;
    };
    out = replaceAll(text, quoted, [](const QRegularExpressionMatch &m) {
        return QLatin1Char('"') + m.captured(1) + QLatin1Char('"') + m.captured(2) + QLatin1Char('"')
            + maskSecret(m.captured(3), keepsEnds(m.captured(1))) + m.captured(4);
    });
    out = replaceAll(out, bare, [](const QRegularExpressionMatch &m) {
        return QLatin1Char('"') + m.captured(1) + QLatin1Char('"') + m.captured(2) + QStringLiteral("\"***\"");
    });
    out = replaceAll(out, header, [](const QRegularExpressionMatch &m) {
        return m.captured(1) + m.captured(2) + maskSecret(m.captured(3), keepsEnds(m.captured(1)));
    });
    out = replaceAll(out, pair, [](const QRegularExpressionMatch &m) {
        return m.captured(1) + QLatin1Char('=') + maskSecret(m.captured(2), keepsEnds(m.captured(1)));
    });
    return out;
}

QString maskedDump(const Json &value)
{
    try {
        QString text = toQString(maskSecrets(value).dump(-1, ' ', false, Json::error_handler_t::replace));
        if (text.size() > maxDumpChars)
            text = text.left(maxDumpChars) + QStringLiteral("…(共 %1 字符)").arg(text.size());
        return text;
    } catch (...) {
        return QStringLiteral("<unprintable JSON>");
    }
}
