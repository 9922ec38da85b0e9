#include "base/log_mask.h"

#include "base/json_elements.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <string>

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

namespace {

/// Keeps the first `keep` bytes written and counts the whole output in UTF-16 units (the
/// serializer replaces bad UTF-8, so what it writes is valid).
class CountingHead : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit CountingHead(std::size_t keep) : m_keep(keep) { }
    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char *s, std::size_t length) override
    {
        const std::size_t room = m_keep - std::min(m_keep, m_head.size());
        m_head.append(s, std::min(length, room));
        m_cut = m_cut || length > room;
        for (std::size_t i = 0; i < length; ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if ((b & 0xC0) != 0x80)
                m_units += b >= 0xF0 ? 2 : 1;
        }
    }
    bool full() const { return m_head.size() >= m_keep; }
    /// Some of what was written did not fit the head.
    bool cut() const { return m_cut; }
    const std::string &head() const { return m_head; }
    qsizetype units() const { return m_units; }

private:
    std::size_t m_keep;
    std::string m_head;
    qsizetype m_units = 0;
    bool m_cut = false;
};

/// Writes a value masked as maskSecrets masks it (or as it is, `masked` false), compactly, without
/// building the masked copy or the whole text. `wholeLength` false stops once the head is full (the
/// length is then unknown), so what lies past the head is never visited.
class MaskedWriter {
public:
    MaskedWriter(std::size_t keepBytes, bool wholeLength, bool masked = true)
        : m_out(std::make_shared<CountingHead>(keepBytes))
        , m_writer(m_out, ' ', Json::error_handler_t::replace)
        , m_keep(keepBytes)
        , m_whole(wholeLength)
        , m_masked(masked)
    {
    }

    void write(const Json &value, int depth)
    {
        if (done())
            return;
        if (!value.is_object() && !value.is_array()) {
            scalar(value);
            return;
        }
        if (depth >= maxJsonDepth) {
            m_tooDeep = true;
            scalar(Json(kTooDeep));
            return;
        }
        const bool object = value.is_object();
        m_out->write_character(object ? '{' : '[');
        // The emptied array of a large answer read item by item: written as the whole text holds it.
        if (const JsonElements *items = object ? nullptr : JsonElements::standingFor(value)) {
            for (qsizetype i = 0; i < items->size(); ++i) {
                if (done())
                    return;
                if (i > 0)
                    m_out->write_character(',');
                write(items->at(i), depth + 1);
            }
            m_out->write_character(']');
            return;
        }
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (done())
                return;
            if (!first)
                m_out->write_character(',');
            first = false;
            if (!object) {
                write(*it, depth + 1);
                continue;
            }
            text(it.key());
            m_out->write_character(':');
            if (!m_masked) {
                write(it.value(), depth + 1);
                continue;
            }
            const QString key = toQString(it.key());
            if (isSecretKey(key))
                scalar(maskedValue(key, it.value()));
            else if (isCodeKey(key, depth))
                scalar(Json("***"));
            else
                write(it.value(), depth + 1);
        }
        m_out->write_character(object ? '}' : ']');
    }

    const CountingHead &out() const { return *m_out; }
    /// A container was cut at maxJsonDepth in what was written.
    bool tooDeep() const { return m_tooDeep; }

private:
    bool done() const { return !m_whole && m_out->full(); }

    void scalar(const Json &value)
    {
        // Only the head of a long text is escaped when the rest is not counted.
        if (!m_whole && value.is_string() && value.get_ref<const std::string &>().size() > m_keep)
            m_writer.dump(Json(value.get_ref<const std::string &>().substr(0, m_keep)), false, false, 0);
        else
            m_writer.dump(value, false, false, 0);
    }

    void text(const std::string &value)
    {
        scalar(Json(!m_whole && value.size() > m_keep ? value.substr(0, m_keep) : value));
    }

    std::shared_ptr<CountingHead> m_out;
    nlohmann::detail::serializer<Json> m_writer;
    std::size_t m_keep;
    bool m_whole;
    bool m_masked;
    bool m_tooDeep = false;
};

// Four bytes per character at most, and a few more for a character the cut splits: the head
// always holds `chars` whole characters when the text is longer.
std::size_t headBytes(qsizetype chars)
{
    return std::size_t(chars) * 4 + 8;
}

} // namespace

QString maskedDump(const Json &value)
{
    try {
        MaskedWriter writer(headBytes(maxDumpChars), true);
        writer.write(value, 0);
        const std::string &head = writer.out().head();
        const QString text = QString::fromUtf8(head.data(), qsizetype(head.size()));
        if (writer.out().units() > maxDumpChars)
            return text.left(maxDumpChars) + QStringLiteral("…(共 %1 字符)").arg(writer.out().units());
        return text;
    } catch (...) {
        return QStringLiteral("<unprintable JSON>");
    }
}

QString maskedHead(const Json &value, qsizetype chars)
{
    try {
        MaskedWriter writer(headBytes(chars), false);
        writer.write(value, 0);
        const std::string &head = writer.out().head();
        return QString::fromUtf8(head.data(), qsizetype(head.size())).left(chars);
    } catch (...) {
        return QStringLiteral("<unprintable JSON>");
    }
}

QString boundedDump(const Json &value)
{
    try {
        // Only the head is written: walking or writing the rest of a value of megabytes would cost
        // as much as the whole text, for a line that shows its start.
        MaskedWriter writer(headBytes(maxDumpChars), false, false);
        writer.write(value, 0);
        if (writer.tooDeep())
            return QString::fromLatin1(kTooDeep);
        const std::string &head = writer.out().head();
        const QString text = QString::fromUtf8(head.data(), qsizetype(head.size()));
        if (!writer.out().cut() && text.size() <= maxDumpChars)
            return text;
        return text.left(maxDumpChars) + boundedDumpCut;
    } catch (...) {
        return QStringLiteral("<unprintable JSON>");
    }
}

qsizetype textLength(const QByteArray &utf8)
{
    // Broken sequences and a byte-order mark: whatever the decoder makes of them.
    if (!utf8.isValidUtf8() || utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8).size();
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1; // four-byte sequences are surrogate pairs
    }
    return units;
}

QString cutForLog(const QByteArray &body)
{
    if (body.size() <= maxDumpChars)
        return QString::fromUtf8(body);
    const QString head = QString::fromUtf8(body.left(maxDumpChars * 4));
    if (head.size() <= maxDumpChars && body.size() <= maxDumpChars * 4)
        return head;
    return head.left(maxDumpChars) + QStringLiteral("…(共 %1 字节)").arg(body.size());
}

QString cutForLog(const QString &text)
{
    if (text.size() <= maxDumpChars)
        return text;
    return text.left(maxDumpChars) + QStringLiteral("…(共 %1 字符)").arg(text.size());
}
