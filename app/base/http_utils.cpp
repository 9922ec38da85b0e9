#include "base/http_utils.h"

#include "base/outside_json.h"

#include "base/base_controller.h"
#include "base/log_mask.h"
#include "config/api.h"
#include "config/app_package_info.h"
#include "config/data_observe_manager.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "utils/app_utils.h"
#include "utils/device_info_utils.h"
#include "utils/log_utils.h"
#include "utils/network_exceptions.h"
#include "utils/network_utils.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrlQuery>

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace {

const QString kHttpUtilsTag = QStringLiteral("HttpUtils");
const QString kFailurePrefix = QStringLiteral("Can not connect to server. Reason: ");

std::function<HttpUtils::Identity()> &identitySource()
{
    static std::function<HttpUtils::Identity()> source;
    return source;
}

HttpUtils::SignOutHook &signOutHook()
{
    static HttpUtils::SignOutHook hook;
    return hook;
}

QPointer<HttpUtils> &slot()
{
    static QPointer<HttpUtils> client;
    return client;
}

void httpUtilsLog(const QString &message)
{
    LogUtils::printLog(kHttpUtilsTag, message);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void removeHeader(HttpHeaders &headers, const QString &name)
{
    headers.removeIf([&name](const QPair<QString, QString> &h) { return sameName(h.first, name); });
}

std::optional<QString> headerValue(const HttpHeaders &headers, const QString &name)
{
    for (const auto &h : headers) {
        if (sameName(h.first, name))
            return h.second;
    }
    return std::nullopt;
}

/// A verification code in a request body is as secret as a password for as long as it is valid.
bool isRequestSecretKey(QStringView key)
{
    return isSecretKey(key) || key.compare(u"code", Qt::CaseInsensitive) == 0
        || key.compare(u"verifyCode", Qt::CaseInsensitive) == 0 || key.compare(u"smsCode", Qt::CaseInsensitive) == 0;
}

Json maskRequestBody(const Json &value, int depth = 0)
{
    if (depth >= maxJsonDepth && (value.is_object() || value.is_array()))
        return "<nested too deep>";
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = toQString(it.key());
            if (!isRequestSecretKey(key))
                out[it.key()] = maskRequestBody(it.value(), depth + 1);
            else if (isSecretKey(key))
                out[it.key()] = maskSecrets(Json::object({{it.key(), it.value()}}))[it.key()];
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
    if (isSecretKey(key))
        return maskSecret(value, !sameName(key, QStringLiteral("password")) && !sameName(key, QStringLiteral("newPassword")));
    if (isRequestSecretKey(key))
        return QStringLiteral("***");
    return value;
}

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
    QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (auto &item : items)
        item.second = maskedQueryValue(item.first, item.second);
    return items;
}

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

QString headersText(const HttpHeaders &headers)
{
    HttpHeaders shown = headers;
    for (auto &h : shown) {
        if (isSecretKey(h.first))
            h.second = maskSecret(h.second);
    }
    return mapText(shown);
}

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

/// Errors Qt raises for an answer that did arrive with a status (404, 500, ...).
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299 && error != QNetworkReply::ContentReSendError) || (code >= 401 && code <= 499);
}

/// A body that goes along with a redirect goes only to our own servers (the token's rule).
bool keepsBody(int status)
{
    return status == 307 || status == 308;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QMap<QString, QString> responseHeaders(const QNetworkReply *reply)
{
    QMap<QString, QString> out;
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromUtf8(value);
        auto it = out.find(key);
        if (it == out.end())
            out.insert(key, text);
        else
            *it += QLatin1Char(',') + text;
    }
    return out;
}

QByteArray headerBytes(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    // A null value would make Qt drop the header; an empty one is still sent.
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

QString durationText(qint64 elapsedMs)
{
    return QStringLiteral("接口耗时: ") + QString::number(double(elapsedMs) / 1000.0, 'f', 2) + QStringLiteral("秒 (")
        + QString::number(elapsedMs) + QStringLiteral("ms)");
}

/// A fresh form for one hop: a redirect that keeps the body sends it again.
QHttpMultiPart *buildMultipart(const MultipartForm &form)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField &field : form) {
        QHttpPart part;
        // Quotes and line breaks would end the header value early.
        auto quoted = [](QString text) {
            text.replace(QLatin1Char('"'), QLatin1String("%22"));
            text.replace(QLatin1Char('\r'), QLatin1String("%0D"));
            text.replace(QLatin1Char('\n'), QLatin1String("%0A"));
            return QLatin1Char('"') + text + QLatin1Char('"');
        };
        QString disposition = QStringLiteral("form-data; name=") + quoted(field.name);
        if (field.fileName)
            disposition += QStringLiteral("; filename=") + quoted(*field.fileName);
        part.setRawHeader("Content-Disposition", disposition.toUtf8());
        if (!field.contentType.isEmpty())
            part.setRawHeader("Content-Type", field.contentType.toUtf8());
        part.setBody(field.value);
        multi->append(part);
    }
    return multi;
}

} // namespace

MultipartField MultipartField::text(QString name, QString value)
{
    MultipartField field;
    field.name = std::move(name);
    field.value = value.toUtf8();
    return field;
}

bool MultipartField::isSafe() const
{
    auto clean
        = [](const QString &text) { return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')); };
    return clean(name) && clean(fileName.value_or(QString())) && clean(contentType);
}

MultipartField MultipartField::file(QString name, QByteArray bytes, QString fileName, QString contentType)
{
    MultipartField field;
    field.name = std::move(name);
    field.value = std::move(bytes);
    field.fileName = std::move(fileName);
    field.contentType = std::move(contentType);
    return field;
}

struct HttpUtils::Hop {
    bool answered = false;
    std::optional<int> status;
    QString reason;
    QMap<QString, QString> headers;
    QByteArray body;
    QUrl redirectTo;
    QString failure;
    std::exception_ptr error;
};

namespace {

/// What the signal handlers of one reply share with the coroutine waiting for it.
struct HopState {
    bool headArrived = false;
    bool headTimedOut = false;
    bool totalTimedOut = false;
    bool idleTimedOut = false;
    bool tooLarge = false;
    qint64 lastActivityMs = 0;
    /// The body of an answer kept in memory, read as it arrives so Qt's buffer stays small.
    QByteArray body;
    std::unique_ptr<QSaveFile> file;
    qint64 received = 0;
    qint64 total = -1;
    std::exception_ptr sinkError;

    void discardFile()
    {
        if (file) {
            file->cancelWriting();
            file.reset();
        }
    }
};

} // namespace

HttpUtils &HttpUtils::instance()
{
    if (!slot())
        slot() = new HttpUtils();
    return *slot();
}

HttpUtils::HttpUtils() : QObject(QCoreApplication::instance())
{
    m_timeoutMs = defaultTimeoutMs;
    Api::baseUrl = Api::defaultBaseUrl();
    m_baseUrl = Api::baseUrl;
    m_observer = DataObserveManager::instance().addApiObserver([this](const QString &url) { m_baseUrl = url; });
    m_nam = new QNetworkAccessManager(this);
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpUtils::~HttpUtils()
{
    DataObserveManager::instance().removeApiObserver(m_observer);
}

void HttpUtils::setIdentitySource(std::function<Identity()> source)
{
    identitySource() = std::move(source);
}

void HttpUtils::setSignOutHook(SignOutHook hook)
{
    signOutHook() = std::move(hook);
}

QString HttpUtils::formatTimezoneOffset(int offsetSeconds)
{
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int size = std::abs(offsetSeconds);
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(size / 3600, 2, 10, QLatin1Char('0'))
        .arg((size % 3600) / 60, 2, 10, QLatin1Char('0'));
}

HttpHeaders HttpUtils::commonHeaders(const QUrl &target, const QMap<QString, QString> &deviceInfo) const
{
    const Identity identity = identitySource() ? identitySource()() : Identity{};
    const AppPackageInfo &package = AppPackageInfo::current();
    const qint64 nowMs = fw::Clock::instance().nowMs();
    const QString timestamp = QString::number(nowMs);

    HttpHeaders h;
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
    const QString signatureHash = AppUtils::buildSignatureHash(timestamp);
    if (!signatureHash.isEmpty())
        h.append({QStringLiteral("build-signature-hash"), signatureHash});
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const int offset = m_utcOffset ? m_utcOffset(now) : now.offsetFromUtc();
    h.append({QStringLiteral("timezone"), formatTimezoneOffset(offset)});
    return h;
}

void HttpUtils::_modifyRequest(quint64 id, HttpHeaders &headers)
{
    m_startTimes.insert(id, fw::Clock::instance().nowMs());
    if (const std::optional<QString> marker = headerValue(headers, onlyWriteLoggingHeader)) {
        RequestOptions options;
        options.onlyWriteLogging = *marker != QLatin1String("false");
        m_requestOptions.insert(id, options);
        removeHeader(headers, onlyWriteLoggingHeader);
    }
}

QCoro::Task<HttpUtils::Exchange> HttpUtils::_send(Call call)
{
    const bool otherBase = call.options && call.options->baseUrl && !call.options->baseUrl->isEmpty()
        && *call.options->baseUrl != Api::baseUrl;
    m_baseUrl = otherBase ? *call.options->baseUrl : Api::baseUrl;
    const QUrl requested = resolveUrl(m_baseUrl, call.url, call.query);

    if (!call.contentType.isEmpty()) {
        removeHeader(call.headers, QStringLiteral("content-type"));
        call.headers.prepend({QStringLiteral("content-type"), call.contentType});
    }
    if (call.options && call.options->onlyWriteLogging)
        call.headers.append({onlyWriteLoggingHeader, QStringLiteral("true")});
    const quint64 id = m_nextRequestId++;
    _modifyRequest(id, call.headers);

    const QMap<QString, QString> device = co_await DeviceInfoUtils::instance().getDeviceInfoHeaders();
    // Every call has a time limit: a download the caller's or its own, a body kept in memory at most
    // the memory limit.
    const qint64 memoryLimitMs = m_bodyLimits.memoryTotalMs;
    const qint64 limitMs = call.mode == BodyMode::file
        ? call.totalLimitMs.value_or(m_bodyLimits.downloadTotalMs)
        : std::min(call.totalLimitMs.value_or(memoryLimitMs), memoryLimitMs);
    const std::optional<qint64> deadline = fw::Clock::instance().nowMs() + limitMs;

    QUrl url = requested;
    QByteArray method = call.method;
    bool withBody = call.jsonBody.has_value() || call.multipart.has_value();
    HttpHeaders base = call.headers;
    HttpHeaders sent;
    Hop hop;
    for (int redirects = 0;; ++redirects) {
        // Decided again for every hop: a redirect to a foreign host must not carry the session.
        sent = base;
        for (const auto &header : commonHeaders(url, device)) {
            removeHeader(sent, header.first);
            sent.append(header);
        }
        hop = co_await _hop(call, url, method, withBody, sent, deadline);
        if (!hop.redirectTo.isValid())
            break;
        if (redirects == maxRedirects) {
            hop = Hop{};
            hop.failure = HttpException(QStringLiteral("Redirect limit exceeded")).text();
            break;
        }
        if (!isHttpScheme(hop.redirectTo)) {
            const QString target = hop.redirectTo.toString();
            hop = Hop{};
            hop.failure = HttpException(QStringLiteral("Redirect to an unsupported address: ") + target).text();
            break;
        }
        if (withBody && keepsBody(*hop.status) && !ServerConfig::isOwnServer(hop.redirectTo)) {
            const QString target = hop.redirectTo.host();
            hop = Hop{};
            hop.failure
                = HttpException(QStringLiteral("Redirect would send the request body to a foreign host: ") + target)
                      .text();
            break;
        }
        const bool toGet = *hop.status == 303 || ((*hop.status == 301 || *hop.status == 302) && method == "POST");
        if (toGet) {
            method = QByteArrayLiteral("GET");
            withBody = false;
            removeHeader(base, QStringLiteral("content-type"));
        }
        url = hop.redirectTo;
    }

    Exchange ex;
    ex.error = hop.error;
    if (hop.answered) {
        ex.answered = true;
        ex.statusCode = hop.status;
        ex.statusMessage = hop.reason;
        ex.headers = hop.headers;
        ex.body = hop.body;
        co_await _logResponse(id, call, requested, sent, ex);
    } else {
        ex.statusMessage = kFailurePrefix + hop.failure;
        _logFailure(id, requested, hop.failure);
    }
    co_return ex;
}

QCoro::Task<HttpUtils::Hop> HttpUtils::_hop(const Call &call, QUrl url, QByteArray method, bool withBody,
                                            HttpHeaders headers, std::optional<qint64> deadlineMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), headerBytes(value));

    QByteArray payload;
    if (withBody && call.jsonBody && !call.jsonBody->is_null())
        payload = QByteArray::fromStdString(call.jsonBody->dump(-1, ' ', false, Json::error_handler_t::replace));

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = m_nam->get(request);
    else if (method == "POST" && withBody && call.multipart) {
        QHttpMultiPart *multi = buildMultipart(*call.multipart);
        reply = m_nam->post(request, multi);
        multi->setParent(reply);
    } else if (method == "POST")
        reply = m_nam->post(request, payload);
    else
        reply = m_nam->sendCustomRequest(request, method, payload);

    auto state = std::make_shared<HopState>();
    const BodyMode mode = call.mode;
    const QString filePath = call.filePath;
    const ProgressCallback downloadProgress = call.downloadProgress;

    fw::Clock &clock = fw::Clock::instance();
    const qint64 maxBytes = mode == BodyMode::file ? m_bodyLimits.downloadBytes : m_bodyLimits.memoryBytes;
    const qint64 idleMs = m_bodyLimits.idleMs;
    auto writeChunk = [reply, state, downloadProgress, maxBytes] {
        if (!state->file || state->sinkError)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (state->received + chunk.size() > maxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        if (state->file->write(chunk) != chunk.size()) {
            state->sinkError = std::make_exception_ptr(
                std::runtime_error(("FileSystemException: " + state->file->errorString()).toStdString()));
            reply->abort();
            return;
        }
        state->received += chunk.size();
        if (downloadProgress) {
            try {
                downloadProgress(state->received, state->total);
            } catch (...) {
                state->sinkError = std::current_exception();
                reply->abort();
            }
        }
    };

    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, mode, filePath, maxBytes] {
        state->headArrived = true;
        state->lastActivityMs = fw::Clock::instance().nowMs();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        if (mode != BodyMode::file || state->file || state->sinkError)
            return;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        state->total = length.isValid() ? length.toLongLong() : -1;
        state->file = std::make_unique<QSaveFile>(filePath);
        if (!state->file->open(QIODevice::WriteOnly)) {
            state->sinkError = std::make_exception_ptr(std::runtime_error(
                ("FileSystemException: " + state->file->errorString() + ", path = '" + filePath + "'").toStdString()));
            state->file.reset();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, mode, maxBytes, writeChunk] {
        state->lastActivityMs = fw::Clock::instance().nowMs();
        if (mode == BodyMode::file) {
            writeChunk();
            return;
        }
        if (state->tooLarge)
            return;
        const QByteArray chunk = reply->readAll();
        if (state->body.size() + chunk.size() > maxBytes) {
            state->tooLarge = true;
            state->body.clear();
            reply->abort();
            return;
        }
        state->body += chunk;
    });
    if (call.uploadProgress) {
        const ProgressCallback upload = call.uploadProgress;
        connect(reply, &QNetworkReply::uploadProgress, reply, [upload](qint64 sent, qint64 total) {
            try {
                upload(sent, total);
            } catch (...) {
                fw::reportError(QStringLiteral("HttpUtils.uploadProgress"),
                                fw::describeException(std::current_exception()));
            }
        });
    }

    // A body that stops arriving ends the call; checked again when the silence could have run out.
    auto idleCheck = std::make_shared<std::function<void()>>();
    *idleCheck = [reply, state, idleMs, weak = std::weak_ptr<std::function<void()>>(idleCheck)] {
        if (reply->isFinished())
            return;
        fw::Clock &now = fw::Clock::instance();
        const qint64 quiet = now.nowMs() - state->lastActivityMs;
        if (state->headArrived && quiet >= idleMs) {
            state->idleTimedOut = true;
            reply->abort();
            return;
        }
        if (auto again = weak.lock())
            now.singleShot(state->headArrived ? idleMs - quiet : idleMs, reply, *again);
    };
    clock.singleShot(idleMs, reply, *idleCheck);
    clock.singleShot(m_timeoutMs, reply, [reply, state] {
        if (!state->headArrived && !reply->isFinished()) {
            state->headTimedOut = true;
            reply->abort();
        }
    });
    if (deadlineMs) {
        clock.singleShot(std::max<qint64>(0, *deadlineMs - clock.nowMs()), reply, [reply, state] {
            if (!reply->isFinished()) {
                state->totalTimedOut = true;
                reply->abort();
            }
        });
    }

    co_await reply;
    idleCheck.reset();

    Hop hop;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        hop.status = status.toInt();
    hop.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    hop.headers = responseHeaders(reply);
    const QNetworkReply::NetworkError error = reply->error();

    if (state->totalTimedOut) {
        const TimeoutException timeout(QStringLiteral("Request to %1 took longer than the limit").arg(maskedUrl(url)));
        hop.failure = timeout.text();
        hop.error = std::make_exception_ptr(timeout);
    } else if (state->headTimedOut) {
        hop.failure = TimeoutException(QStringLiteral("No answer within %1 ms").arg(m_timeoutMs)).text();
    } else if (state->idleTimedOut) {
        const TimeoutException timeout(QStringLiteral("The answer stopped for %1 ms").arg(idleMs));
        hop.failure = timeout.text();
        if (mode == BodyMode::file)
            hop.error = std::make_exception_ptr(timeout);
    } else if (state->tooLarge) {
        const HttpException large(QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes));
        hop.failure = large.text();
        if (mode == BodyMode::file)
            hop.error = std::make_exception_ptr(large);
    } else if (state->sinkError) {
        hop.failure = fw::describeException(state->sinkError);
        hop.error = state->sinkError;
    } else if (!hop.status || (error != QNetworkReply::NoError && !isStatusError(error))) {
        hop.failure = NetworkUtils::errorText(error, reply->errorString());
        // A download that broke off reaches the caller; the earlier file stays as it was.
        if (mode == BodyMode::file && state->file)
            hop.error = std::make_exception_ptr(NetworkException(hop.failure.section(QStringLiteral(": "), 0, 0),
                                                                 hop.failure.section(QStringLiteral(": "), 1)));
    } else {
        hop.answered = true;
        const int code = *hop.status;
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (isRedirectStatus(code) && location.isValid())
            hop.redirectTo = url.resolved(location.toUrl());
        else if (mode == BodyMode::text || (mode == BodyMode::bytes && code == 200))
            hop.body = state->body + reply->readAll();
        else if (mode == BodyMode::file && state->file) {
            writeChunk();
            if (!state->sinkError && !state->file->commit())
                state->sinkError = std::make_exception_ptr(std::runtime_error(
                    ("FileSystemException: " + state->file->errorString() + ", path = '" + filePath + "'").toStdString()));
            if (state->sinkError) {
                hop.answered = false;
                hop.failure = fw::describeException(state->sinkError);
                hop.error = state->sinkError;
            }
            state->file.reset();
        }
    }
    if (!hop.answered)
        state->discardFile();
    reply->deleteLater();
    co_return hop;
}

QString HttpUtils::_logRequestParameters(const Call &call, const QUrl &url, const HttpHeaders &sent) const
{
    const std::optional<QString> contentType = headerValue(sent, QStringLiteral("content-type"));
    if (call.method == "POST" && call.jsonBody && contentType && *contentType == defaultContentType) {
        Json lines = Json::array();
        lines.push_back(toStdString(maskedDump(maskRequestBody(*call.jsonBody))));
        return toQString(lines.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QStringLiteral("query: ") + mapText(maskedQueryItems(url));
}

namespace {

/// Bodies above this size are masked on a worker thread, so a large answer never stalls the UI.
constexpr qsizetype kMaskOnWorkerBytes = 256 * 1024;

/// The masked body for the log: the whole of a short body, otherwise its first
/// HttpUtils::loggedBodyChars characters followed by the full size.
QString loggedBody(const QByteArray &body)
{
    if (body.size() <= HttpUtils::loggedBodyChars)
        return maskSecrets(QString::fromUtf8(body));
    // A complete JSON answer is masked by its structure before it is cut; the cut text is masked
    // again by its text rules, which also catch a secret the cut split.
    const Json parsed = parseOutsideJson(std::string_view(body.constData(), std::size_t(body.size())));
    QString text = parsed.is_object() || parsed.is_array()
        ? maskedDump(parsed)
        : QString::fromUtf8(body.left(HttpUtils::loggedBodyChars * 4));
    text = maskSecrets(text.left(HttpUtils::loggedBodyChars));
    return text + QStringLiteral("…(共 %1 字节)").arg(body.size());
}

} // namespace

QCoro::Task<> HttpUtils::_logResponse(
    quint64 id, const Call &call, const QUrl &url, const HttpHeaders &sent, const Exchange &ex)
{
    QString body;
    if (call.mode == BodyMode::text) {
        if (ex.body.size() > kMaskOnWorkerBytes) {
            const QByteArray raw = ex.body;
            QFuture<QString> masking = QtConcurrent::run([raw] { return loggedBody(raw); });
            body = co_await masking;
        } else {
            body = loggedBody(ex.body);
        }
    } else if (!ex.body.isEmpty()) {
        body = QStringLiteral("<%1 bytes>").arg(ex.body.size());
    }
    try {
        const auto start = m_startTimes.constFind(id);
        QString duration;
        LogLevel level = LogLevel::debug;
        if (start != m_startTimes.constEnd()) {
            const qint64 elapsed = fw::Clock::instance().nowMs() - *start;
            duration = durationText(elapsed);
            level = elapsed > slowResponseMs ? LogLevel::error : LogLevel::debug;
        }
        m_startTimes.remove(id);
        m_requestOptions.remove(id);

        const QString text = QStringLiteral("响应拦截 接口url: ") + maskedUrl(url) + QStringLiteral(",statusCode:")
            + (ex.statusCode ? QString::number(*ex.statusCode) : QStringLiteral("null")) + QStringLiteral(" ， 请求参数:")
            + _logRequestParameters(call, url, sent) + QStringLiteral(" , 请求头信息 ") + headersText(sent)
            + QStringLiteral(" ,x-server-version: ") + ex.headers.value(QStringLiteral("x-server-version"), QStringLiteral("null"))
            + QLatin1Char(' ') + (duration.isEmpty() ? QString() : QStringLiteral(", 接口耗时：") + duration)
            + QStringLiteral(" ,响应json数据: \n") + body;
        LogUtils::printLog(QStringLiteral("addResponseModifier"), text, QStringLiteral("NetResponse"), level, true);
    } catch (...) {
        m_startTimes.remove(id);
        m_requestOptions.remove(id);
    }
}

void HttpUtils::_logFailure(quint64 id, const QUrl &url, const QString &error)
{
    const auto start = m_startTimes.constFind(id);
    QString duration;
    if (start != m_startTimes.constEnd())
        duration = QStringLiteral(" ，") + durationText(fw::Clock::instance().nowMs() - *start);
    m_startTimes.remove(id);
    m_requestOptions.remove(id);
    LogUtils::printLog(kHttpUtilsTag,
        QStringLiteral("请求失败 接口url: ") + maskedUrl(url) + QStringLiteral(" ，错误: ") + error + duration,
        QStringLiteral("NetFailure"), LogLevel::warn, true);
}

QCoro::Task<bool> HttpUtils::_retryAfterWait(QString url, std::optional<int> status, QString statusText, int retryCount)
{
    if (retryCount >= 2) {
        httpUtilsLog(QStringLiteral("达到最大重试次数 %1，停止重试: %2").arg(retryCount).arg(url));
        co_return false;
    }
    if (status == 401 || status == 403)
        co_return false;
    const bool online = co_await _checkNetworkConnectivity();
    if (!online) {
        httpUtilsLog(QStringLiteral("网络不可用，停止重试: ") + url);
        co_return false;
    }
    const int seconds = (retryCount + 1) * 2;
    httpUtilsLog(QStringLiteral("第 %1 次重试，延迟 %2 秒: %3，状态码: %4，错误: %5")
                     .arg(retryCount + 1)
                     .arg(seconds)
                     .arg(url, status ? QString::number(*status) : QStringLiteral("null"), statusText));
    co_await fw::Clock::instance().sleep(qint64(seconds) * 1000);
    co_return true;
}

QCoro::Task<bool> HttpUtils::_checkNetworkConnectivity()
{
    QString failure;
    try {
        if (m_probe) {
            auto probe = m_probe();
            co_return co_await std::move(probe);
        }
        const QHostInfo info = co_await NetworkUtils::lookupHost(ServerConfig::probeHost());
        if (NetworkUtils::hasAddress(info))
            co_return true;
        failure = info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("no address");
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    httpUtilsLog(QStringLiteral("网络连接检测失败: ") + failure);
    co_return false;
}

QCoro::Task<> HttpUtils::_onEnvelopeCode(double code)
{
    if (code != 2001 && code != 2002 && code != 2004)
        co_return;
    const SignOutHook hook = signOutHook();
    // The sign-out that is running already ends on "/login".
    if (hook.isSigningOut && hook.isSigningOut())
        co_return;
    bool reached = false;
    std::exception_ptr failure;
    if (hook.signOut) {
        try {
            QCoro::Task<bool> signingOut = hook.signOut();
            reached = co_await std::move(signingOut);
        } catch (...) {
            failure = std::current_exception();
            reached = true;
        }
    }
    if (failure)
        LogUtils::printLog(
            kHttpUtilsTag, QStringLiteral("退出登录失败: ") + fw::describeException(failure), QStringLiteral("signOut"));
    else if (!reached)
        LogUtils::printLog(kHttpUtilsTag, QStringLiteral("AuthService 未注册，跳过退出登录"), QStringLiteral("signOut"));
    fw::Navigator &navigator = fw::Navigator::instance();
    if (navigator.stackNames() == QStringList{QStringLiteral("/login")})
        co_return;
    fw::fireAndForget(navigator.offAllNamed(QStringLiteral("/login")), QStringLiteral("HttpUtils.signOut"));
}

std::optional<Json> HttpUtils::_parseBody(const Exchange &ex)
{
    if (ex.body.isEmpty())
        return std::nullopt;
    const QString contentType = ex.headers.value(QStringLiteral("content-type")).toLower();
    const bool json
        = contentType.contains(QLatin1String("application/json")) || contentType.contains(QLatin1String("+json"));
    if (json) {
        // Too deep is refused like malformed JSON: the decoder gets the text and rejects it.
        Json parsed = parseOutsideJson(std::string_view(ex.body.constData(), std::size_t(ex.body.size())));
        if (!parsed.is_discarded())
            return parsed;
    }
    // Not JSON: the decoder sees the text itself (and a plain factory rejects it).
    return Json(toStdString(QString::fromUtf8(ex.body)));
}

HttpResponse<QByteArray> HttpUtils::_rawResponse(const Exchange &ex, bool withBody)
{
    if (ex.error)
        std::rethrow_exception(ex.error);
    HttpResponse<QByteArray> response;
    response.statusCode = ex.statusCode;
    response.statusMessage = ex.statusMessage;
    response.headers = ex.headers;
    if (withBody) {
        response.body = ex.body;
        // Only a whole answer (200) carries the bytes; any other status has no body for the caller.
        if (ex.answered && ex.statusCode == 200)
            response.data = ex.body;
    }
    return response;
}

QCoro::Task<HttpResponse<QByteArray>> HttpUtils::getBytes(QString url, RequestOptions options, QueryParams query,
                                                          qint64 timeLimitMs)
{
    Call call;
    call.method = QByteArrayLiteral("GET");
    call.url = url;
    call.query = query;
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
    call.totalLimitMs = timeoutOverrideMs;
    const Exchange ex = co_await _send(std::move(call));
    co_return _rawResponse(ex, false);
}
