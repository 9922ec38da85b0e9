/*
 * Carries a request from its Call description to a logged Exchange. The byte and file methods fill
 * in a Call and await _send, which resolves the address, adds headers, follows redirects through
 * _hop, has text bodies parsed and logs the outcome; _rawResponse then builds the caller's
 * response or rethrows the stored error. Calls share m_baseUrl, the request counter and two maps
 * keyed by request id, which _modifyRequest fills and _forget clears once the outcome is logged.
 * The client sits in a guarded pointer that clears itself on deletion, so instance() can build
 * another.
 */
#include "base/http_utils.h"

#include "base/http_utils_internal.h"
#include "base/outside_json.h"

#include "base/base_controller.h"
#include "config/api.h"
#include "config/app_package_info.h"
#include "config/data_observe_manager.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "utils/app_utils.h"
#include "utils/device_info_utils.h"
#include "utils/log_utils.h"
#include "utils/network_exceptions.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSysInfo>

#include <algorithm>
#include <memory>

namespace {

const QString kFailurePrefix = QStringLiteral("Can not connect to server. Reason: ");

// A static inside a function exists from its first use, so a source can be installed before the
// client is created and whatever the order in which globals are initialised.
std::function<HttpUtils::Identity()> &identitySource()
{
    static std::function<HttpUtils::Identity()> source;
    return source;
}

// QPointer turns null when the client is destroyed, whether by releaseInstance or by its parent,
// the application object, so no stale pointer is left behind.
QPointer<HttpUtils> &slot()
{
    static QPointer<HttpUtils> client;
    return client;
}

// An absolute http or https `url` ignores `base`. Otherwise a missing slash is added between the
// two: a base ending in "/api" with "user" or "/user" ends in "/api/user". An empty `url` leaves
// the base as it is.
QUrl resolveUrl(const QString &base, const QString &url, const QueryParams &query)
{
    QUrl target;
    if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        target = QUrl(url);
    } else {
        QString joined = base;
        if (!url.isEmpty() && !url.startsWith(QLatin1Char('/')) && !joined.endsWith(QLatin1Char('/')))
            joined += QLatin1Char('/');
        target = QUrl(joined + url);
    }
    if (!query.isEmpty()) {
        // Encoded by hand: QUrlQuery would send "+" as it is, which servers read as a blank.
        QByteArray encoded = target.query(QUrl::FullyEncoded).toLatin1();
        // A query already in the address is kept and extended: "x=1" with the pair (a, 1+2)
        // becomes "x=1&a=1%2B2". StrictMode below takes this text as already encoded.
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        target.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return target;
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

/// A body that goes along with a redirect goes only to our own servers (the token's rule).
bool keepsBody(int status)
{
    // These two statuses repeat the request with its method and body unchanged.
    return status == 307 || status == 308;
}

} // namespace

namespace httpinternal {

HttpUtils::SignOutHook &signOutHook()
{
    static HttpUtils::SignOutHook hook;
    return hook;
}

void httpUtilsLog(const QString &message)
{
    LogUtils::printLog(tag, message);
}

bool sameName(const QString &a, const QString &b)
{
    // HTTP header names are case-insensitive, so "Content-Type" and "content-type" are one header.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void removeHeader(HttpHeaders &headers, const QString &name)
{
    // Drops each header of that name, not just the first, so a later append leaves a single one.
    headers.removeIf([&name](const QPair<QString, QString> &h) { return sameName(h.first, name); });
}

// The first match wins. A header that is present but empty gives an empty string, an absent one
// nullopt.
std::optional<QString> headerValue(const HttpHeaders &headers, const QString &name)
{
    for (const auto &h : headers) {
        if (sameName(h.first, name))
            return h.second;
    }
    return std::nullopt;
}

} // namespace httpinternal

HttpUtils &HttpUtils::instance()
{
    if (!slot())
        slot() = new HttpUtils();
    return *slot();
}

void HttpUtils::releaseInstance()
{
    // Deleting a null pointer does nothing, so this may be called without a client or twice.
    delete slot().data();
}

void HttpUtils::abortTransfersTo(const QUrl &origin)
{
    if (!slot() || !slot()->m_nam)
        return;
    // Qt makes each reply a child of its manager, so the replies need no list of their own.
    const QList<QNetworkReply *> replies = slot()->m_nam->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        // port() is -1 when the address names none, so `origin` must spell its port the way the
        // requests do.
        const QUrl url = reply->url();
        if (!reply->isFinished() && url.scheme() == origin.scheme() && url.host() == origin.host()
            && url.port() == origin.port())
            reply->abort();
    }
}

// Building the client sets Api::baseUrl to its default, so another base URL has to be chosen after
// the first instance() call. The application object must exist by then, as it becomes the parent
// that deletes the client.
HttpUtils::HttpUtils() : QObject(QCoreApplication::instance())
{
    m_timeoutMs = defaultTimeoutMs;
    Api::baseUrl = Api::defaultBaseUrl();
    m_baseUrl = Api::baseUrl;
    m_observer = DataObserveManager::instance().addApiObserver([this](const QString &url) { m_baseUrl = url; });
}

QNetworkAccessManager &HttpUtils::_nam()
{
    if (!m_nam) {
        m_nam = new QNetworkAccessManager(this);
        // Redirects have to come back to _send, which chooses the headers and checks the target
        // anew for each hop.
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_nam;
}

HttpUtils::~HttpUtils()
{
    // The observer's lambda holds `this`; left registered, it would write to a destroyed client at
    // the next change of address.
    DataObserveManager::instance().removeApiObserver(m_observer);
}

void HttpUtils::setIdentitySource(std::function<Identity()> source)
{
    identitySource() = std::move(source);
}

void HttpUtils::setSignOutHook(SignOutHook hook)
{
    httpinternal::signOutHook() = std::move(hook);
}

QString HttpUtils::formatTimezoneOffset(int offsetSeconds)
{
    // The sign is taken apart first so that the divisions work on a positive number. For -12600,
    // 12600 / 3600 is 3 and the remaining 1800 / 60 is 30, giving "-03:30". Zero gets "+", and
    // seconds short of a minute are dropped.
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int size = std::abs(offsetSeconds);
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(size / 3600, 2, 10, QLatin1Char('0'))
        .arg((size % 3600) / 60, 2, 10, QLatin1Char('0'));
}

HttpHeaders HttpUtils::commonHeaders(const QUrl &target, const QMap<QString, QString> &deviceInfo) const
{
    // Asked anew at each call, so a sign-in or sign-out shows from the next hop on.
    const Identity identity = identitySource() ? identitySource()() : Identity{};
    const AppPackageInfo &package = AppPackageInfo::current();
    const qint64 nowMs = fw::Clock::instance().nowMs();
    const QString timestamp = QString::number(nowMs);

    HttpHeaders h;
    // 19 is the count with the optional session token, user id and signature hash all present.
    h.reserve(19);
    if (ServerConfig::isOwnServer(target))
        h.append({ QStringLiteral("session-token"), identity.sessionToken });
    h.append({QStringLiteral("app-id"), QStringLiteral("1")});
    h.append({ QStringLiteral("uuid"), identity.uuid });
    const std::optional<QString> &userId = identity.userId;
    if (userId && !userId->isEmpty())
        h.append({QStringLiteral("userid"), *userId});
    h.append({QStringLiteral("latitude"), QStringLiteral("0.0")});
    h.append({QStringLiteral("longitude"), QStringLiteral("0.0")});
    const QString localeName = QLocale().name();
    // Just the part before the underscore is sent: "de_DE" gives "de". The "C" locale names no
    // language and gives an empty value.
    h.append({QStringLiteral("language"),
              localeName == QLatin1String("C") ? QString() : localeName.section(QLatin1Char('_'), 0, 0)});
    h.append({QStringLiteral("platform-system"), QSysInfo::kernelType().toLower()});
    h.append({QStringLiteral("device-name"), deviceInfo.value(QStringLiteral("deviceName"), QStringLiteral("Unknown"))});
    h.append({QStringLiteral("device-model"), deviceInfo.value(QStringLiteral("deviceModel"), QStringLiteral("Unknown"))});
    h.append({QStringLiteral("platform-system-version"),
              deviceInfo.value(QStringLiteral("systemVersion"), QSysInfo::productVersion())});
    h.append({QStringLiteral("package-name"), package.packageName});
    h.append({QStringLiteral("version-name"), package.version});
    h.append({QStringLiteral("build-number"), package.buildNumber});
    h.append({QStringLiteral("apkModeIsRelease"), QStringLiteral("true")});
    h.append({QStringLiteral("installer-store"),
              package.installerStore.isEmpty() ? QStringLiteral("unknown") : package.installerStore});
    h.append({QStringLiteral("request-timestamp"), timestamp});
    // The hash is made from the very string sent as "request-timestamp", so the two must come from
    // one clock reading. An empty hash leaves the header out.
    const QString signatureHash = AppUtils::buildSignatureHash(timestamp);
    if (!signatureHash.isEmpty())
        h.append({QStringLiteral("build-signature-hash"), signatureHash});
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // The offset is the one valid at this moment, so it follows daylight saving time.
    const int offset = m_utcOffset ? m_utcOffset(now) : now.offsetFromUtc();
    h.append({QStringLiteral("timezone"), formatTimezoneOffset(offset)});
    return h;
}

// Starts the clock for the logged duration and takes the internal marker out of `headers`, so it
// does not travel to the server. Any marker value but exactly "false" turns the option on.
void HttpUtils::_modifyRequest(quint64 id, const QUrl &url, HttpHeaders &headers)
{
    m_pending.insert(id, Pending{ fw::Clock::instance().nowMs(), url });
    if (const std::optional<QString> marker = httpinternal::headerValue(headers, onlyWriteLoggingHeader)) {
        RequestOptions options;
        options.onlyWriteLogging = *marker != QLatin1String("false");
        m_requestOptions.insert(id, options);
        httpinternal::removeHeader(headers, onlyWriteLoggingHeader);
    }
}

void HttpUtils::_forget(quint64 id)
{
    m_pending.remove(id);
    m_requestOptions.remove(id);
}

QStringList HttpUtils::pendingRequestUrls() const
{
    QStringList out;
    // m_pending is a hash, so the list is not in sending order.
    for (const Pending &pending : m_pending)
        out << httpinternal::maskedUrl(pending.url);
    return out;
}

// Runs one call through all its redirects and logs it once, at the end. `call` is taken by value
// because its headers are changed here and it must outlive the suspensions.
QCoro::Task<HttpUtils::Exchange> HttpUtils::_send(Call call)
{
    const bool otherBase = call.options && call.options->baseUrl && !call.options->baseUrl->isEmpty()
        && *call.options->baseUrl != Api::baseUrl;
    // Set on each call, so a base chosen by one call does not stick to the next. The address is
    // resolved before the first suspension, when no other call can have changed m_baseUrl.
    m_baseUrl = otherBase ? *call.options->baseUrl : Api::baseUrl;
    const QUrl requested = resolveUrl(m_baseUrl, call.url, call.query);

    if (!call.contentType.isEmpty()) {
        // Removed first, so the call's own content type replaces a header of the same name instead
        // of standing beside it.
        httpinternal::removeHeader(call.headers, QStringLiteral("content-type"));
        call.headers.prepend({QStringLiteral("content-type"), call.contentType});
    }
    if (call.options && call.options->onlyWriteLogging)
        call.headers.append({onlyWriteLoggingHeader, QStringLiteral("true")});
    const quint64 id = m_nextRequestId++;
    // Registered before the device lookup, so the logged duration includes that wait.
    _modifyRequest(id, requested, call.headers);

    const QMap<QString, QString> device = co_await DeviceInfoUtils::instance().getDeviceInfoHeaders();
    // Every call has a time limit: a download the caller's or its own, a body kept in memory at most
    // the memory limit.
    const qint64 memoryLimitMs = m_bodyLimits.memoryTotalMs;
    // A call kept in memory can shorten the limit but not extend it: with the default 120000 ms, a
    // request for 30000 gives 30000 and one for 300000 gives 120000. A download uses its own value
    // as given, or the default of two hours.
    const qint64 limitMs = call.mode == BodyMode::file
        ? call.totalLimitMs.value_or(m_bodyLimits.downloadTotalMs)
        : std::min(call.totalLimitMs.value_or(memoryLimitMs), memoryLimitMs);
    // One point in time shared by all hops, so a chain of redirects does not extend the limit.
    const std::optional<qint64> deadline = fw::Clock::instance().nowMs() + limitMs;

    QUrl url = requested;
    QByteArray method = call.method;
    bool withBody = call.jsonBody.has_value() || call.multipart.has_value();
    // Holds just the call's own headers. `sent` starts from it again at each hop, so common
    // headers meant for one host are not carried to the next.
    HttpHeaders base = call.headers;
    HttpHeaders sent;
    Hop hop;
    for (int redirects = 0;; ++redirects) {
        // Decided again for every hop: a redirect to a foreign host must not carry the session.
        sent = base;
        const bool plain = call.options && call.options->withoutCommonHeaders;
        for (const auto &header : plain ? HttpHeaders{} : commonHeaders(url, device)) {
            // Common headers win over the call's own of the same name, and each name goes out
            // once.
            httpinternal::removeHeader(sent, header.first);
            sent.append(header);
        }
        hop = co_await _hop(call, url, method, withBody, sent, deadline);
        if (!hop.redirectTo.isValid())
            break;
        // Five redirects are followed, which makes six requests at most; a redirect in the sixth
        // answer ends the call. The fresh Hop drops that answer, so its status is not taken for
        // the result.
        if (redirects == maxRedirects) {
            hop = Hop{};
            hop.failure = HttpException(QStringLiteral("Redirect limit exceeded")).text();
            break;
        }
        // Without this check a server could point the client at another kind of address, such as a
        // local file.
        if (!isHttpScheme(hop.redirectTo)) {
            const QString target = hop.redirectTo.toString();
            hop = Hop{};
            hop.failure = HttpException(QStringLiteral("Redirect to an unsupported address: ") + target).text();
            break;
        }
        // `withBody` is the state at this hop: a POST that an earlier redirect turned into a GET
        // has no body left and may go on to a foreign host.
        if (withBody && keepsBody(*hop.status) && !ServerConfig::isOwnServer(hop.redirectTo)) {
            const QString target = hop.redirectTo.host();
            hop = Hop{};
            hop.failure
                = HttpException(QStringLiteral("Redirect would send the request body to a foreign host: ") + target)
                      .text();
            break;
        }
        // 303 turns any method into GET, 301 and 302 turn just POST. A DELETE answered with 302 is
        // therefore repeated as DELETE. The content type goes with the body it described.
        const bool toGet = *hop.status == 303 || ((*hop.status == 301 || *hop.status == 302) && method == "POST");
        if (toGet) {
            method = QByteArrayLiteral("GET");
            withBody = false;
            httpinternal::removeHeader(base, QStringLiteral("content-type"));
        }
        url = hop.redirectTo;
    }

    Exchange ex;
    // Just carried along here, so the log line is still written before _rawResponse throws it.
    ex.error = hop.error;
    if (hop.answered) {
        ex.answered = true;
        ex.statusCode = hop.status;
        ex.statusMessage = hop.reason;
        ex.headers = hop.headers;
        ex.body = hop.body;
        QString logged;
        if (call.mode == BodyMode::text) {
            auto reading
                = _readBodyOffThread(ex.body, ex.headers.value(QStringLiteral("content-type")), call.elementwise);
            ReadBody read = co_await std::move(reading);
            // Moved on for the decoder, so a large body is neither parsed again nor copied as a
            // tree.
            ex.parsed = std::move(read.parsed);
            ex.elements = std::move(read.elements);
            ex.elementsPath = std::move(read.elementsPath);
            logged = std::move(read.logged);
        } else if (!ex.body.isEmpty()) {
            // Bytes are logged by their count alone; a call without a body in memory logs an empty
            // text.
            logged = QStringLiteral("<%1 bytes>").arg(ex.body.size());
        }
        _logResponse(id, call, requested, sent, ex, logged);
    } else {
        // The caller's message gets the prefix, the log line the bare reason.
        ex.statusMessage = kFailurePrefix + hop.failure;
        _logFailure(id, requested, hop.failure);
    }
    co_return ex;
}

// An empty body gives nullopt, which reaches a decoder as nullptr. A type such as
// "application/problem+json" counts as JSON through its suffix; malformed JSON falls through and
// is passed on as a string.
std::optional<Json> HttpUtils::_parseBody(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty())
        return std::nullopt;
    const QString type = contentType.toLower();
    const bool json = type.contains(QLatin1String("application/json")) || type.contains(QLatin1String("+json"));
    if (json) {
        // Too deep is refused like malformed JSON: the decoder gets the text and rejects it.
        Json parsed = parseOutsideBody(body);
        if (!parsed.is_discarded())
            return parsed;
    }
    // Not JSON: the decoder sees the text itself (and a plain factory rejects it). Valid UTF-8
    // without a byte-order mark reads the same without the round trip through UTF-16.
    if (body.isValidUtf8() && !body.startsWith("\xEF\xBB\xBF"))
        return Json(std::string(body.constData(), std::size_t(body.size())));
    // fromUtf8 drops a byte-order mark and replaces invalid sequences, so the resulting string is
    // valid UTF-8 and can be dumped later.
    return Json(toStdString(QString::fromUtf8(body)));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// copying a QByteArray shares its bytes.
QCoro::Task<HttpUtils::ReadBody> HttpUtils::_readBodyOffThread(QByteArray body, QString contentType, bool elementwise)
{
    // `elementwise` is left out here, as _readBody splits only bodies above this same size.
    if (body.size() <= parseOnWorkerBytes)
        co_return _readBody(body, contentType);
    // The value is moved out of the worker's slot: a future's result would be copied.
    auto slot = std::make_shared<ReadBody>();
    // The worker fills the slot and this coroutine reads it only after the await, so they never
    // touch it together. The shared pointer keeps it alive for the worker in any case.
    auto reading = fw::runOnWorker(
        [body, contentType, elementwise, slot] { *slot = _readBody(body, contentType, elementwise); });
    co_await std::move(reading);
    co_return std::move(*slot);
}

HttpResponse<QByteArray> HttpUtils::_rawResponse(const Exchange &ex, bool withBody)
{
    // Comes first, so a time limit or a broken download reaches the caller as an exception and not
    // as a response without a status.
    if (ex.error)
        std::rethrow_exception(ex.error);
    HttpResponse<QByteArray> response;
    response.statusCode = ex.statusCode;
    response.statusMessage = ex.statusMessage;
    response.headers = ex.headers;
    if (withBody) {
        // The body is kept for any status but `data` for 200 alone, so a 404 page can be read from
        // `body` while `data` stays empty.
        response.body = ex.body;
        // Only a whole answer (200) carries the bytes; any other status has no body for the caller.
        if (ex.answered && ex.statusCode == 200)
            response.data = ex.body;
    }
    return response;
}

// Goes straight to _send, so it is tried once. A `timeLimitMs` above the memory limit is cut down
// to that limit there.
QCoro::Task<HttpResponse<QByteArray>> HttpUtils::getBytes(QString url, RequestOptions options, QueryParams query,
                                                          qint64 timeLimitMs, HttpHeaders headers)
{
    Call call;
    call.method = QByteArrayLiteral("GET");
    call.url = url;
    call.query = query;
    call.headers = std::move(headers);
    call.options = options;
    call.mode = BodyMode::bytes;
    call.totalLimitMs = timeLimitMs;
    const Exchange ex = co_await _send(std::move(call));
    co_return _rawResponse(ex, true);
}

QCoro::Task<HttpResponse<QByteArray>> HttpUtils::postBytes(Json body, RequestOptions options)
{
    Call call;
    call.method = QByteArrayLiteral("POST");
    // A relative path, so the server comes from the base URL in `options`, or from Api::baseUrl
    // when they name none.
    call.url = ttsStreamPath;
    call.contentType = QStringLiteral("application/json");
    call.jsonBody = std::move(body);
    call.options = options;
    call.mode = BodyMode::bytes;
    call.totalLimitMs = postBytesLimitMs;
    const Exchange ex = co_await _send(std::move(call));
    co_return _rawResponse(ex, true);
}

QCoro::Task<HttpResponse<QByteArray>> HttpUtils::downloadToFile(QString url, QString path, ProgressCallback progress,
                                                                std::optional<RequestOptions> options,
                                                                QueryParams query,
                                                                std::optional<qint64> timeoutOverrideMs)
{
    Call call;
    call.method = QByteArrayLiteral("GET");
    call.url = url;
    call.query = query;
    call.options = options;
    call.mode = BodyMode::file;
    call.filePath = path;
    call.downloadProgress = std::move(progress);
    // Left empty, it makes _send use the download limit of m_bodyLimits.
    call.totalLimitMs = timeoutOverrideMs;
    const Exchange ex = co_await _send(std::move(call));
    // The content went to the file, so `body` and `data` stay empty even on success; the caller
    // tells the outcome by the status.
    co_return _rawResponse(ex, false);
}
