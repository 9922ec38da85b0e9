/*
 * Turns the outcome of one request into one log line. HttpUtils::_send has _readBody turn a text
 * answer into both the value for the decoder and the masked text for the log, then calls
 * _logResponse when an answer came and _logFailure when none did. Both take the start time from
 * m_pending and then drop the request's entry, so a duration appears only for a request that
 * _modifyRequest registered. Query items, headers and JSON request bodies are masked by key, each
 * in a helper that works on a copy, so what is sent stays as it was.
 */
#include "base/http_utils.h"

#include "base/http_utils_internal.h"
#include "base/log_mask.h"
#include "base/outside_json.h"
#include "framework/clock.h"
#include "utils/log_utils.h"

#include <QUrlQuery>

// What the log shows of a call: the request's parameters and headers and the answer, with every
// secret masked, and the time the call took.

namespace {

/// A verification code in a request body is as secret as a password for as long as it is valid.
bool isRequestSecretKey(QStringView key)
{
    // The three code names must match as a whole, in any letter case: "SMSCODE" is hidden, while
    // "codeType" is left to isSecretKey.
    return isSecretKey(key) || key.compare(u"code", Qt::CaseInsensitive) == 0
        || key.compare(u"verifyCode", Qt::CaseInsensitive) == 0 || key.compare(u"smsCode", Qt::CaseInsensitive) == 0;
}

// Builds a masked copy by recursion, with depth counting the containers around the value: the root
// is 0, a member of the root 1. Scalars come back unchanged, as the key above them has already
// decided whether they are secret.
Json maskRequestBody(const Json &value, int depth = 0)
{
    // Bounds the recursion, so an extremely nested body cannot exhaust the stack. A scalar at this
    // depth is still shown.
    if (depth >= maxJsonDepth && (value.is_object() || value.is_array()))
        return "<nested too deep>";
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = toQString(it.key());
            // A key that isSecretKey knows is wrapped in an object of one member, so that
            // maskSecrets sees the key along with the value. A key secret in requests only loses
            // its whole value, even an object or a list.
            if (!isRequestSecretKey(key))
                out[it.key()] = maskRequestBody(it.value(), depth + 1);
            else if (isSecretKey(key))
                out[it.key()] = maskSecrets(Json::object({ { it.key(), it.value() } }))[it.key()];
            else
                out[it.key()] = "***";
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(maskRequestBody(item, depth + 1));
        return out;
    }
    return value;
}

QString maskedQueryValue(const QString &key, const QString &value)
{
    // isSecretKey is asked first because isRequestSecretKey includes it; the second test then
    // catches just the code names. The flag given to maskSecret is false for "password" and
    // "newPassword" in any letter case and true for other secret keys.
    if (isSecretKey(key))
        return maskSecret(value,
            !httpinternal::sameName(key, QStringLiteral("password"))
                && !httpinternal::sameName(key, QStringLiteral("newPassword")));
    if (isRequestSecretKey(key))
        return QStringLiteral("***");
    return value;
}

// Keeps order and duplicates: the pairs (a, 1) and (b, 2) give "{a: 1, b: 2}", and an empty list
// gives "{}".
QString mapText(const QList<QPair<QString, QString>> &pairs)
{
    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto &p : pairs)
        parts << p.first + QStringLiteral(": ") + p.second;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QList<QPair<QString, QString>> maskedQueryItems(const QUrl &url)
{
    // Decoded before the keys are compared, so a key written as "pass%77ord" is still recognised
    // as "password".
    QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (auto &item : items)
        item.second = maskedQueryValue(item.first, item.second);
    return items;
}

QString headersText(const HttpHeaders &headers)
{
    HttpHeaders shown = headers;
    for (auto &h : shown) {
        if (isSecretKey(h.first))
            h.second = maskSecret(h.second);
    }
    return mapText(shown);
}

// Seconds are rounded to two decimals and the exact milliseconds follow: 1234 gives 1.23 and 1234.
QString durationText(qint64 elapsedMs)
{
    return QStringLiteral("接口耗时: ") + QString::number(double(elapsedMs) / 1000.0, 'f', 2) + QStringLiteral("秒 (")
        + QString::number(elapsedMs) + QStringLiteral("ms)");
}

} // namespace

namespace httpinternal {

QString maskedUrl(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QUrl copy = url;
    QUrlQuery query;
    for (const auto &item : maskedQueryItems(url))
        query.addQueryItem(item.first, item.second);
    copy.setQuery(query);
    return copy.toString();
}

} // namespace httpinternal

QString HttpUtils::_logRequestParameters(const Call &call, const QUrl &url, const HttpHeaders &sent) const
{
    const std::optional<QString> contentType = httpinternal::headerValue(sent, QStringLiteral("content-type"));
    // The body is logged just for a POST whose content type as sent equals defaultContentType
    // exactly. Other calls log their query, including postBytes, whose type has no charset.
    if (call.method == "POST" && call.jsonBody && contentType && *contentType == defaultContentType) {
        Json lines = Json::array();
        lines.push_back(toStdString(maskedDump(maskRequestBody(*call.jsonBody))));
        // Bytes that are not valid UTF-8 are replaced; the default handler of dump would throw on
        // them.
        return toQString(lines.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QStringLiteral("query: ") + mapText(maskedQueryItems(url));
}

// Static and without shared state, so it can run on a worker. A large elementwise JSON body is
// split first; when no split is possible, it falls through to the ordinary parse.
HttpUtils::ReadBody HttpUtils::_readBody(const QByteArray &body, const QString &contentType, bool elementwise)
{
    ReadBody read;
    const QString type = contentType.toLower();
    const bool json = type.contains(QLatin1String("application/json")) || type.contains(QLatin1String("+json"));
    if (elementwise && json && body.size() > parseOnWorkerBytes) {
        if (std::optional<JsonElements::Split> split = JsonElements::splitLargestArray(body)) {
            read.parsed = std::move(split->rest);
            read.elements = std::move(split->elements);
            read.elementsPath = std::move(split->path);
            // Written from the rest, its emptied array standing for the items: the line the whole
            // tree gives (below).
            const JsonElements::Scope items(*read.parsed, read.elementsPath, read.elements.get());
            // Has to run while `items` is alive, since that scope lets the emptied array stand for
            // its elements.
            read.logged = maskSecrets(maskedHead(*read.parsed, loggedBodyChars))
                + QStringLiteral("…(共 %1 字节)").arg(body.size());
            return read;
        }
    }
    read.parsed = _parseBody(body, contentType);
    // The log shows the whole of a short body, otherwise its first loggedBodyChars characters
    // followed by the full size.
    if (body.size() <= loggedBodyChars) {
        // The size is in bytes, but UTF-8 never decodes to more UTF-16 units than it has bytes, so
        // the text fits the limit too.
        read.logged = maskSecrets(QString::fromUtf8(body));
        return read;
    }
    // A JSON answer is masked by its structure as it is written out, from the value the decoder
    // gets; the cut text is masked again by its text rules, which also catch a secret the cut split.
    const bool structured = read.parsed && (read.parsed->is_object() || read.parsed->is_array());
    // A UTF-8 character takes at most four bytes, so this prefix is enough for loggedBodyChars
    // characters and the rest of a large body is never decoded.
    const QString head = structured ? maskedHead(*read.parsed, loggedBodyChars)
                                    : QString::fromUtf8(body.left(loggedBodyChars * 4)).left(loggedBodyChars);
    read.logged = maskSecrets(head) + QStringLiteral("…(共 %1 字节)").arg(body.size());
    return read;
}

// Catches whatever building or printing the line throws, so a logging problem cannot fail a call
// that has its answer. `url` is the address first requested, while `sent` holds the headers of the
// last hop.
void HttpUtils::_logResponse(quint64 id, const Call &call, const QUrl &url, const HttpHeaders &sent,
    const Exchange &ex, const QString &body)
{
    try {
        const auto start = m_pending.constFind(id);
        QString duration;
        LogLevel level = LogLevel::debug;
        if (start != m_pending.constEnd()) {
            const qint64 elapsed = fw::Clock::instance().nowMs() - start->startMs;
            duration = durationText(elapsed);
            // Exactly 5000 ms is still logged at debug level, 5001 ms at error level.
            level = elapsed > slowResponseMs ? LogLevel::error : LogLevel::debug;
        }
        // Comes after the last use of `start`, because removing the entry invalidates that
        // iterator.
        _forget(id);

        const QString text = QStringLiteral("响应拦截 接口url: ") + httpinternal::maskedUrl(url)
            + QStringLiteral(",statusCode:")
            + (ex.statusCode ? QString::number(*ex.statusCode) : QStringLiteral("null"))
            + QStringLiteral(" ， 请求参数:") + _logRequestParameters(call, url, sent)
            + QStringLiteral(" , 请求头信息 ") + headersText(sent) + QStringLiteral(" ,x-server-version: ")
            + ex.headers.value(QStringLiteral("x-server-version"), QStringLiteral("null")) + QLatin1Char(' ')
            + (duration.isEmpty() ? QString() : QStringLiteral(", 接口耗时：") + duration)
            + QStringLiteral(" ,响应json数据: \n") + body;
        LogUtils::printLog(QStringLiteral("addResponseModifier"), text, QStringLiteral("NetResponse"), level, true);
    } catch (...) {
        _forget(id);
    }
}

void HttpUtils::_logFailure(quint64 id, const QUrl &url, const QString &error)
{
    // As in _logResponse, the entry is read before it is dropped; without one the line simply ends
    // after the error.
    const auto start = m_pending.constFind(id);
    QString duration;
    if (start != m_pending.constEnd())
        duration = QStringLiteral(" ，") + durationText(fw::Clock::instance().nowMs() - start->startMs);
    _forget(id);
    LogUtils::printLog(httpinternal::tag,
        QStringLiteral("请求失败 接口url: ") + httpinternal::maskedUrl(url) + QStringLiteral(" ，错误: ") + error
            + duration,
        QStringLiteral("NetFailure"), LogLevel::warn, true);
}
