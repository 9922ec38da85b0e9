#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/json_elements.h"
#include "base/log_mask.h"
#include "base/model/base_model.h"
#include "base/request_options.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "utils/network_exceptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QNetworkAccessManager;

/// Request headers in sending order.
using HttpHeaders = QList<QPair<QString, QString>>;
/// Query parameters in order (decoded form; HttpUtils encodes them, "+" and "&" included).
using QueryParams = QList<QPair<QString, QString>>;
/// Turns the body into T: the parsed JSON of a JSON answer, a JSON string of the text for any
/// other answer (malformed JSON included), nullptr for an empty body. A decoder that throws makes
/// the whole call throw that error. Nothing reads the value after the decoder, so a decoder that
/// keeps it may move it instead of copying (a decoder taking `const Json *` fits as well).
template <class T> using HttpDecoder = std::function<T(Json *body)>;
/// Bytes done so far and the total (-1 when unknown).
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

template <class T>
struct GetArgs {
    /// Extra headers of this call (the common headers replace same-named ones).
    HttpHeaders headers;
    /// Sent as "content-type" when set.
    QString contentType;
    QueryParams query;
    HttpDecoder<T> decoder;
    /// The decoder walks its lists through jsonread::forEachItem and jsonread::itemCount only, so a
    /// large JSON answer may reach it with its largest array read one item at a time (JsonElements):
    /// the answer is then never held as one tree.
    bool elementwise = false;
    int retryCount = 0;
    std::optional<RequestOptions> options;
};

/// One part of a multipart form: a text field, or a file when `fileName` is set.
struct MultipartField {
    QString name;
    QByteArray value;
    /// Set for a file part: the part's file name.
    std::optional<QString> fileName;
    /// The part's own content type; none for a plain text field.
    QString contentType;

    static MultipartField text(QString name, QString value);
    static MultipartField file(QString name, QByteArray bytes, QString fileName, QString contentType);
    /// False when the name, file name or content type holds CR or LF (such a part is refused).
    bool isSafe() const;
};
/// The parts in sending order.
using MultipartForm = QList<MultipartField>;

/// A POST carries no headers of its own besides the common ones.
template <class T>
struct PostArgs {
    /// Empty: "application/json; charset=utf-8".
    QString contentType;
    QueryParams query;
    HttpDecoder<T> decoder;
    /// As GetArgs::elementwise.
    bool elementwise = false;
    ProgressCallback uploadProgress;
    int retryCount = 0;
    std::optional<RequestOptions> options;
    /// The whole call, retries and their waits included: past it the transfer is aborted, no
    /// retry follows and the call throws TimeoutException.
    std::optional<qint64> wholeCallLimitMs;
};

/// The application's one HTTP client (one QNetworkAccessManager, UI thread only).
///
/// Every request gets the common headers (HttpUtils::commonHeaders); "session-token" goes only to
/// the system's own servers, decided again on every redirect hop (at most 5, followed here, never
/// by Qt); a 307/308 that would re-send a body to a foreign host fails the call instead. Connecting
/// plus waiting for the head of the answer is bounded by `timeoutMs()`; the body by `bodyLimits()`
/// (silence, total time, size; see BodyLimits). Every answer is logged once ("addResponseModifier" /
/// "NetResponse") with its duration and with secrets masked; a transport failure logs a failure
/// line instead. `get` and `post` retry a failed call twice (after 2 s, then 4 s more) unless the
/// status is 401/403 or the connectivity probe fails. An envelope answer with code 2001, 2002 or
/// 2004 signs the user out and leaves only "/login" on the navigator.
///
/// No method throws for an HTTP status or a transport failure (the response then has no status
/// code); a throwing decoder, a passed time limit of `getBytes`/`postBytes`/`downloadToFile`
/// (TimeoutException), a download whose body breaks off or outgrows its limits, and a multipart
/// part with a line break in its header values (HttpException, nothing sent) do throw.
class HttpUtils : public QObject {
    Q_OBJECT
public:
    /// Retries of one call; a `retryCount` of this many asks for none.
    static constexpr int maxRetries = 2;

    /// Bounds on an answer's body, so a server that never ends or trickles cannot hold a call or
    /// fill the memory. A body over its size or time is a failed call (a download throws).
    struct BodyLimits {
        /// Longest silence once the head arrived.
        qint64 idleMs = 30000;
        /// Whole call (head included) of an answer kept in memory (get, post, getBytes, postBytes).
        qint64 memoryTotalMs = 120000;
        /// Largest body kept in memory; no real answer comes near it.
        qint64 memoryBytes = 32LL * 1024 * 1024;
        /// Whole call of `downloadToFile` without its own time-out: a voice on a slow line fits.
        qint64 downloadTotalMs = 2LL * 60 * 60 * 1000;
        /// Largest file `downloadToFile` writes (it streams to disk, so it may be far larger).
        qint64 downloadBytes = 4LL * 1024 * 1024 * 1024;
    };
    /// Longest part of a body written to the log; the line names the full size.
    static constexpr qsizetype loggedBodyChars = maxDumpChars;
    /// Bodies above this size are parsed, masked for the log, decoded and freed on a worker thread,
    /// so a large answer never stalls the UI.
    static constexpr qsizetype parseOnWorkerBytes = answerBesideUiBytes;

    static constexpr qint64 defaultTimeoutMs = 30000;
    static constexpr int maxRedirects = 5;
    /// Slower answers are logged at error level.
    static constexpr qint64 slowResponseMs = 5000;
    static constexpr qint64 postBytesLimitMs = 30000;
    static inline const QString defaultContentType = QStringLiteral("application/json; charset=utf-8");
    static inline const QString onlyWriteLoggingHeader = QStringLiteral("x-http-utils-only-write-logging");
    static inline const QString ttsStreamPath = QStringLiteral("/tts/generate-stream");

    /// The client, created on first use (owned by the application object).
    static HttpUtils &instance();
    /// Ends the client, and with it the network thread of its requests, while the application
    /// object still exists: a socket event reaching that thread after it would crash the exit.
    static void releaseInstance();
    /// Ends at once every transfer to `origin` (scheme, host and port) still in flight, each as a
    /// transport failure; nothing when no client exists. Qt sends a request whose kept-alive
    /// connection closed before the answer once more, on a new connection to the same port: a
    /// server that goes away takes its calls with it this way, instead of whatever listens there next.
    static void abortTransfersTo(const QUrl &origin);
    ~HttpUtils() override;

    template <class T>
    QCoro::Task<HttpResponse<T>> get(QString url, GetArgs<T> args = {});
    /// `body` (an object or a list) is sent as JSON.
    template <class T>
    QCoro::Task<HttpResponse<T>> post(QString url, Json body, PostArgs<T> args = {});
    /// POST of a multipart form ("multipart/form-data" with its boundary; `args.contentType` is not
    /// used). Logged, retried and decoded like `post`; `args.uploadProgress` gets the bytes sent.
    template <class T>
    QCoro::Task<HttpResponse<T>> postMultipart(QString url, MultipartForm form, PostArgs<T> args = {});

    /// DELETE of `url` on the application server (no body), decoded like `post` and sent once:
    /// a removal is never repeated on its own.
    template <class T>
    QCoro::Task<HttpResponse<T>> deleteRequest(QString url, HttpDecoder<T> decoder = {});

    /// GET collecting the body as bytes: only status 200 keeps its body, never parsed (the caller
    /// reads it as it needs). The whole call is bounded by `timeLimitMs` (TimeoutException).
    /// `headers` are the call's own, as for `get`.
    QCoro::Task<HttpResponse<QByteArray>> getBytes(QString url, RequestOptions options, QueryParams query = {},
                                                   qint64 timeLimitMs = 30000, HttpHeaders headers = {});
    /// POST of `body` ("application/json") to "/tts/generate-stream" on the options' base URL,
    /// bounded by 30 s as a whole; status 200 keeps its body.
    QCoro::Task<HttpResponse<QByteArray>> postBytes(Json body, RequestOptions options);
    /// GET streamed into `path`: only status 200 replaces the file, and only once the whole body
    /// arrived (a temporary file beside it is renamed then), so a failed download leaves the earlier
    /// file as it was. `progress` gets the bytes so far and the announced length (-1 when none).
    /// Without `timeoutOverrideMs` the download as a whole has no limit.
    QCoro::Task<HttpResponse<QByteArray>> downloadToFile(QString url, QString path, ProgressCallback progress,
                                                         std::optional<RequestOptions> options = std::nullopt,
                                                         QueryParams query = {},
                                                         std::optional<qint64> timeoutOverrideMs = std::nullopt);

    /// `read(answer)`, on a worker thread when the answer's body is large and here otherwise: walking
    /// and freeing the parsed value of a body of megabytes would hold the UI for longer than a frame.
    /// What `read` returns or throws comes back on the caller's thread; `read` gets the answer by
    /// value (so the value is freed where it ran) and must not touch state of the UI thread.
    template <class R, class T, class F>
    static QCoro::Task<R> readBesideUi(HttpResponse<T> answer, F read);
    /// Frees `answer` on a worker thread when its body is large (see readBesideUi).
    template <class T>
    static void releaseBesideUi(HttpResponse<T> &&answer);

    /// The common headers for a request to `target`, in sending order. `deviceInfo` is
    /// DeviceInfoUtils::getDeviceInfoHeaders.
    HttpHeaders commonHeaders(const QUrl &target, const QMap<QString, QString> &deviceInfo) const;
    /// "+08:00", "-03:30", "+00:00".
    static QString formatTimezoneOffset(int offsetSeconds);

    /// The base URL the last call was built with (Api::baseUrl unless a call chose another).
    QString baseUrl() const { return m_baseUrl; }
    qint64 timeoutMs() const { return m_timeoutMs; }
    /// Changes the connect-and-head limit (tests use a short one).
    void setTimeoutMs(qint64 ms) { m_timeoutMs = ms; }
    const BodyLimits &bodyLimits() const { return m_bodyLimits; }
    /// Replaces the body limits (tests use small ones).
    void setBodyLimits(const BodyLimits &limits) { m_bodyLimits = limits; }
    /// Replaces the retry rule's connectivity probe; empty restores the DNS lookup of
    /// ServerConfig::probeHost.
    void setConnectivityProbe(std::function<QCoro::Task<bool>()> probe) { m_probe = std::move(probe); }
    /// Replaces the local UTC offset (seconds) used for "timezone"; empty restores the system's.
    void setUtcOffsetProvider(std::function<int(const QDateTime &now)> provider) { m_utcOffset = std::move(provider); }
    /// Requests whose answer has not passed the response stage yet (start-time entries).
    int pendingRequestCount() const { return int(m_pending.size()); }
    /// Where those requests went (masked as in the log), for a test to name what it left behind.
    QStringList pendingRequestUrls() const;

    /// Who the identity headers name. Start-up installs the user manager as the source; without
    /// one the headers carry no session.
    struct Identity {
        QString sessionToken;
        QString uuid;
        std::optional<QString> userId;
    };
    static void setIdentitySource(std::function<Identity()> source);

    /// What the sign-out codes reach. Start-up installs the sign-in service here, so the client
    /// names no service above it; the client replaces the stack with "/login" afterwards.
    struct SignOutHook {
        /// A sign-out already running ends on "/login" itself.
        std::function<bool()> isSigningOut;
        /// Signs out; completes with false when there is no one to sign out with.
        std::function<QCoro::Task<bool>()> signOut;
    };
    static void setSignOutHook(SignOutHook hook);

private:
    enum class BodyMode { text, bytes, file };

    struct Call {
        QByteArray method;
        QString url;
        QueryParams query;
        HttpHeaders headers;
        QString contentType;
        std::optional<Json> jsonBody;
        std::optional<MultipartForm> multipart;
        std::optional<RequestOptions> options;
        ProgressCallback uploadProgress;
        BodyMode mode = BodyMode::text;
        std::optional<qint64> totalLimitMs;
        QString filePath;
        ProgressCallback downloadProgress;
        std::optional<qint64> wholeCallLimitMs;
        bool elementwise = false;
    };

    /// The outcome of one call after redirects.
    struct Exchange {
        bool answered = false;
        std::optional<int> statusCode;
        QString statusMessage;
        QMap<QString, QString> headers;
        QByteArray body;
        /// The body parsed for the decoder (calls that keep text only): parsed once, and the log
        /// line is made from the same value.
        std::optional<Json> parsed;
        /// For an elementwise call with a large answer: the items of the array `parsed` holds empty
        /// at `elementsPath`.
        std::shared_ptr<const JsonElements> elements;
        std::vector<std::string> elementsPath;
        /// Thrown to the caller instead of returning (time limits, broken downloads).
        std::exception_ptr error;
    };

    struct Hop;

    HttpUtils();

    QCoro::Task<Exchange> _send(Call call);
    QCoro::Task<Hop> _hop(const Call &call, QUrl url, QByteArray method, bool withBody, HttpHeaders headers,
                          std::optional<qint64> deadlineMs);
    void _modifyRequest(quint64 id, const QUrl &url, HttpHeaders &headers);
    /// Drops what was kept of request `id` once its answer or failure is logged.
    void _forget(quint64 id);
    void _logResponse(quint64 id, const Call &call, const QUrl &url, const HttpHeaders &sent, const Exchange &ex,
        const QString &loggedBody);
    void _logFailure(quint64 id, const QUrl &url, const QString &error);
    QString _logRequestParameters(const Call &call, const QUrl &url, const HttpHeaders &sent) const;
    /// The retry rule after a failed answer: logs, waits and returns true when the call should be
    /// made again.
    QCoro::Task<bool> _retryAfterWait(QString url, std::optional<int> status, QString statusText, int retryCount);
    QCoro::Task<bool> _checkNetworkConnectivity();
    QCoro::Task<> _onEnvelopeCode(double code);

    static std::optional<Json> _parseBody(const QByteArray &body, const QString &contentType);
    /// The answer's parsed value and the masked body of its log line, made from one parse.
    struct ReadBody {
        std::optional<Json> parsed;
        QString logged;
        std::shared_ptr<const JsonElements> elements;
        std::vector<std::string> elementsPath;
    };
    /// `elementwise`: a large JSON body is split at its largest array when it can be (JsonElements).
    static ReadBody _readBody(const QByteArray &body, const QString &contentType, bool elementwise = false);
    /// `_readBody`, on a worker thread for a large body.
    static QCoro::Task<ReadBody> _readBodyOffThread(QByteArray body, QString contentType, bool elementwise);
    /// The caller's view of a raw transfer: status, reason and headers, and for byte calls the body.
    static HttpResponse<QByteArray> _rawResponse(const Exchange &ex, bool withBody);

    template <class T>
    static HttpResponse<T> _decoded(const Exchange &ex, const HttpDecoder<T> &decoder, std::optional<Json> parsed);
    template <class T>
    QCoro::Task<HttpResponse<T>> _finish(Exchange &ex, const HttpDecoder<T> &decoder);
    /// Sends `call` until it succeeds or the retry rule gives up (the same call each time).
    template <class T>
    QCoro::Task<HttpResponse<T>> _sendRetrying(Call call, HttpDecoder<T> decoder, int retryCount);

    /// Built on the first request, not with the client: the client is made before the first frame,
    /// its first request comes about a second later.
    QNetworkAccessManager &_nam();

    QNetworkAccessManager *m_nam = nullptr;
    QString m_baseUrl;
    qint64 m_timeoutMs = defaultTimeoutMs;
    BodyLimits m_bodyLimits;
    int m_observer = 0;
    quint64 m_nextRequestId = 1;
    /// A request whose answer has not been logged yet: when it started and where it went.
    struct Pending {
        qint64 startMs = 0;
        QUrl url;
    };
    QHash<quint64, Pending> m_pending;
    QHash<quint64, RequestOptions> m_requestOptions;
    std::function<QCoro::Task<bool>()> m_probe;
    std::function<int(const QDateTime &)> m_utcOffset;
};

template <class R, class T, class F>
QCoro::Task<R> HttpUtils::readBesideUi(HttpResponse<T> answer, F read)
{
    if (answer.body.size() <= parseOnWorkerBytes)
        co_return read(std::move(answer));
    auto held = std::make_shared<HttpResponse<T>>(std::move(answer));
    auto slot = std::make_shared<std::optional<R>>();
    auto reading = fw::runOnWorker([held, slot, read] {
        // An answer kept as items stands for them while it is read (the items' array keeps its
        // place when the value moves on to `read`).
        std::optional<JsonElements::Scope> items;
        if constexpr (std::is_same_v<T, Json>) {
            if (held->elements && held->data)
                items.emplace(*held->data, held->elementsPath, held->elements.get());
        }
        slot->emplace(read(std::move(*held)));
    });
    co_await std::move(reading);
    co_return std::move(**slot);
}

template <class T>
void HttpUtils::releaseBesideUi(HttpResponse<T> &&answer)
{
    // The response hands a large value to a worker as it goes (HttpResponse).
    const HttpResponse<T> gone(std::move(answer));
    answer.data.reset();
}

template <class T>
HttpResponse<T> HttpUtils::_decoded(const Exchange &ex, const HttpDecoder<T> &decoder, std::optional<Json> parsed)
{
    HttpResponse<T> response;
    response.statusCode = ex.statusCode;
    response.statusMessage = ex.statusMessage;
    response.headers = ex.headers;
    response.body = ex.body;
    if (!ex.answered)
        return response;
    if (decoder && ex.elements && parsed) {
        const JsonElements::Scope items(*parsed, ex.elementsPath, ex.elements.get());
        response.data = decoder(&*parsed);
    } else if (decoder)
        response.data = decoder(parsed ? &*parsed : nullptr);
    else if constexpr (std::is_same_v<T, Json>) {
        // Moved, not copied: a large answer is held once.
        if (parsed)
            response.data = std::move(*parsed);
        response.elements = ex.elements;
        response.elementsPath = ex.elementsPath;
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!ex.body.isEmpty())
            response.data = QString::fromUtf8(ex.body);
    }
    return response;
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::_finish(Exchange &ex, const HttpDecoder<T> &decoder)
{
    HttpResponse<T> response;
    // A decoder (or the text of a large body) runs beside the UI; handing the parsed value over
    // costs nothing.
    const bool heavy = ex.answered && ex.body.size() > parseOnWorkerBytes
        && (decoder || std::is_same_v<T, QString>);
    if (heavy) {
        auto decoding = fw::runOnWorker([&ex, &decoder, &response] {
            response = _decoded<T>(ex, decoder, std::move(ex.parsed));
        });
        co_await std::move(decoding);
    } else {
        response = _decoded<T>(ex, decoder, std::move(ex.parsed));
    }
    if constexpr (std::is_base_of_v<BaseModel, T>) {
        if (response.data && response.data->code)
            co_await _onEnvelopeCode(*response.data->code);
    }
    co_return response;
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::_sendRetrying(Call call, HttpDecoder<T> decoder, int retryCount)
{
    const std::optional<qint64> deadline = call.wholeCallLimitMs
        ? std::optional<qint64>(fw::Clock::instance().nowMs() + *call.wholeCallLimitMs)
        : std::nullopt;
    const auto throwPastDeadline = [&] {
        if (deadline && fw::Clock::instance().nowMs() >= *deadline)
            throw TimeoutException(QStringLiteral("no answer within %1 ms").arg(*call.wholeCallLimitMs));
    };
    for (;;) {
        if (deadline)
            call.totalLimitMs = *deadline - fw::Clock::instance().nowMs();
        Exchange exchange = co_await _send(call);
        HttpResponse<T> response = co_await _finish<T>(exchange, decoder);
        if (response.isOk())
            co_return response;
        throwPastDeadline();
        const bool again = co_await _retryAfterWait(call.url, response.statusCode, response.statusMessage, retryCount);
        if (!again)
            co_return response;
        releaseBesideUi(std::move(response));
        throwPastDeadline();
        ++retryCount;
    }
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::get(QString url, GetArgs<T> args)
{
    Call call;
    call.method = QByteArrayLiteral("GET");
    call.url = url;
    call.query = args.query;
    call.headers = args.headers;
    call.contentType = args.contentType;
    call.options = args.options;
    call.elementwise = args.elementwise;
    auto sending = _sendRetrying<T>(std::move(call), std::move(args.decoder), args.retryCount);
    co_return co_await std::move(sending);
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::post(QString url, Json body, PostArgs<T> args)
{
    Call call;
    call.method = QByteArrayLiteral("POST");
    call.url = url;
    call.query = args.query;
    call.contentType = args.contentType.isEmpty() ? defaultContentType : args.contentType;
    call.jsonBody = body;
    call.options = args.options;
    call.uploadProgress = args.uploadProgress;
    call.wholeCallLimitMs = args.wholeCallLimitMs;
    call.elementwise = args.elementwise;
    auto sending = _sendRetrying<T>(std::move(call), std::move(args.decoder), args.retryCount);
    co_return co_await std::move(sending);
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::deleteRequest(QString url, HttpDecoder<T> decoder)
{
    Call call;
    call.method = QByteArrayLiteral("DELETE");
    call.url = url;
    auto sending = _send(std::move(call));
    Exchange exchange = co_await std::move(sending);
    auto finishing = _finish<T>(exchange, decoder);
    co_return co_await std::move(finishing);
}

template <class T>
QCoro::Task<HttpResponse<T>> HttpUtils::postMultipart(QString url, MultipartForm form, PostArgs<T> args)
{
    // A line break in a part's header values would add headers of the sender's choosing.
    for (const MultipartField &field : form) {
        if (!field.isSafe())
            throw HttpException(QStringLiteral("Multipart field \"%1\" has a line break in its name, file name or "
                                               "content type; nothing was sent")
                                    .arg(field.name.simplified()));
    }
    Call call;
    call.method = QByteArrayLiteral("POST");
    call.url = url;
    call.query = args.query;
    call.multipart = form;
    call.options = args.options;
    call.uploadProgress = args.uploadProgress;
    auto sending = _sendRetrying<T>(std::move(call), std::move(args.decoder), args.retryCount);
    co_return co_await std::move(sending);
}
