#include "base/http_utils.h"

#include "base/http_utils_internal.h"
#include "base/reply_finished.h"
#include "base/transfer_cancel.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "utils/network_exceptions.h"
#include "utils/network_utils.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <memory>

// One request on the wire: sent, its body read in memory or into a file within the limits, its
// timers armed, and what came back (an answer, a redirect or a failure).

namespace {

/// Errors Qt raises for an answer that did arrive with a status (404, 500, ...).
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt reports a 400 answer as a protocol error, although it came with its status and body.
    if (error == QNetworkReply::ProtocolInvalidOperationError)
        return true;
    const int code = int(error);
    return (code >= 201 && code <= 299 && error != QNetworkReply::ContentReSendError) || (code >= 401 && code <= 499);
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

/// What the signal handlers of one reply share with the coroutine waiting for it.
struct HopState {
    bool headArrived = false;
    bool headTimedOut = false;
    bool totalTimedOut = false;
    bool idleTimedOut = false;
    bool tooLarge = false;
    /// A further step of reading the body waits for the next turn of the event loop.
    bool stepQueued = false;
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

namespace httpinternal {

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

std::optional<SocketException> shortAnswer(const QNetworkReply &reply, qint64 received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || announced.toLongLong() == received)
        return std::nullopt;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204 || status == 304 || (status >= 100 && status < 200))
        return std::nullopt;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return std::nullopt;
    return SocketException(QStringLiteral("Connection closed by the server: the answer ended after %1 of %2 bytes")
                               .arg(received)
                               .arg(announced.toLongLong()));
}

} // namespace httpinternal

namespace {

/// How much of an answer kept in memory the network thread holds for the UI thread.
constexpr qint64 readAheadBytes = 1024 * 1024;
/// How much of it the UI thread takes in one turn: Qt's buffer can hold far more than the read-ahead
/// (megabytes arrive while the thread is busy), and copying them in one go holds up the window.
constexpr qint64 readStepBytes = 512 * 1024;

/// Where a hop's body goes: kept as text, kept as bytes (a whole answer only), or written to a file.
enum class HopSink { text, bytes, file };

QNetworkReply *sendHopRequest(QNetworkAccessManager &nam, const QNetworkRequest &request, const QByteArray &method,
    bool withBody, const std::optional<Json> &jsonBody, const std::optional<MultipartForm> &multipart)
{
    QByteArray payload;
    if (withBody && jsonBody && !jsonBody->is_null())
        payload = QByteArray::fromStdString(jsonBody->dump(-1, ' ', false, Json::error_handler_t::replace));

    if (method == "GET")
        return nam.get(request);
    if (method == "POST" && withBody && multipart) {
        QHttpMultiPart *multi = httpinternal::buildMultipart(*multipart);
        QNetworkReply *reply = nam.post(request, multi);
        multi->setParent(reply);
        return reply;
    }
    if (method == "POST")
        return nam.post(request, payload);
    return nam.sendCustomRequest(request, method, payload);
}

/// Moves what has arrived of a download into its file, within the size limit, and reports progress.
void writeHopChunk(QNetworkReply *reply, HopState &state, const ProgressCallback &downloadProgress, qint64 maxBytes)
{
    if (!state.file || state.sinkError)
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    if (state.received + chunk.size() > maxBytes) {
        state.tooLarge = true;
        reply->abort();
        return;
    }
    if (state.file->write(chunk) != chunk.size()) {
        state.sinkError = std::make_exception_ptr(
            std::runtime_error(("FileSystemException: " + state.file->errorString()).toStdString()));
        reply->abort();
        return;
    }
    state.received += chunk.size();
    if (downloadProgress) {
        try {
            downloadProgress(state.received, state.total);
        } catch (...) {
            state.sinkError = std::current_exception();
            reply->abort();
        }
    }
}

/// Takes the next step of an answer kept in memory from Qt's buffer into the body; whatever is left
/// is taken on later turns of the event loop, so input and painting go on between the steps.
/// Returns whether something is left.
bool readHopStep(QNetworkReply *reply, const std::shared_ptr<HopState> &state, qint64 maxBytes)
{
    if (state->tooLarge)
        return false;
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return false;
    if (state->body.size() + available > maxBytes) {
        state->tooLarge = true;
        state->body.clear();
        reply->abort();
        return false;
    }
    // Straight into the body (its room is usually reserved already): a chunk of its own would be
    // one more copy and a fresh mapping each time.
    const qint64 step = std::min(available, readStepBytes);
    const qsizetype at = state->body.size();
    state->body.resize(at + qsizetype(step));
    const qint64 got = reply->read(state->body.data() + at, step);
    state->body.resize(at + qsizetype(std::max<qint64>(got, 0)));
    const bool left = got > 0 && reply->bytesAvailable() > 0;
    if (left && !state->stepQueued && !reply->isFinished()) {
        state->stepQueued = true;
        QMetaObject::invokeMethod(
            reply,
            [reply, state, maxBytes] {
                state->stepQueued = false;
                readHopStep(reply, state, maxBytes);
            },
            Qt::QueuedConnection);
    }
    return left;
}

/// Reads the answer as it arrives: the head (announced size, the download's file), the body and
/// the upload's progress.
void watchHopBody(QNetworkReply *reply, const std::shared_ptr<HopState> &state, HopSink sink, const QString &filePath,
    qint64 maxBytes, const ProgressCallback &downloadProgress, const ProgressCallback &uploadProgress)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, sink, filePath, maxBytes] {
        state->headArrived = true;
        state->lastActivityMs = fw::Clock::instance().nowMs();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        // Room for the announced body at once (within the limit): growing as it comes would hold
        // up to twice its size.
        if (sink != HopSink::file && announced.isValid() && announced.toLongLong() > state->body.capacity())
            state->body.reserve(qsizetype(announced.toLongLong()));
        if (sink != HopSink::file || state->file || state->sinkError)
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
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, sink, maxBytes, downloadProgress] {
        state->lastActivityMs = fw::Clock::instance().nowMs();
        if (sink == HopSink::file) {
            writeHopChunk(reply, *state, downloadProgress, maxBytes);
            return;
        }
        readHopStep(reply, state, maxBytes);
    });
    if (uploadProgress) {
        const ProgressCallback upload = uploadProgress;
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [upload](qint64 sent, qint64 total) {
            try {
                upload(sent, total);
            } catch (...) {
                fw::reportError(
                    QStringLiteral("HttpUtils.uploadProgress"), fw::describeException(std::current_exception()));
            }
        });
    }
}

/// Arms the three limits of a hop: no head within `headMs`, a body silent for `idleMs`, the whole
/// call past `deadlineMs`. The silence check lives as long as the returned handle.
std::shared_ptr<std::function<void()>> armHopTimers(QNetworkReply *reply, const std::shared_ptr<HopState> &state,
    qint64 idleMs, qint64 headMs, std::optional<qint64> deadlineMs)
{
    fw::Clock &clock = fw::Clock::instance();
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
    clock.singleShot(headMs, reply, [reply, state] {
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
    return idleCheck;
}

} // namespace

QCoro::Task<HttpUtils::Hop> HttpUtils::_hop(
    const Call &call, QUrl url, QByteArray method, bool withBody, HttpHeaders headers, std::optional<qint64> deadlineMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), headerBytes(value));
    QNetworkReply *reply = sendHopRequest(_nam(), request, method, withBody, call.jsonBody, call.multipart);
    // The network thread reads ahead only this far: a large answer arriving faster than the UI
    // thread takes it would otherwise wait in queued chunks as a second copy of itself.
    if (call.mode != BodyMode::file)
        reply->setReadBufferSize(readAheadBytes);

    auto state = std::make_shared<HopState>();
    const BodyMode mode = call.mode;
    const HopSink sink = mode == BodyMode::file ? HopSink::file
        : mode == BodyMode::bytes               ? HopSink::bytes
                                                : HopSink::text;
    const QString filePath = call.filePath;
    const qint64 maxBytes = mode == BodyMode::file ? m_bodyLimits.downloadBytes : m_bodyLimits.memoryBytes;
    const qint64 idleMs = m_bodyLimits.idleMs;
    watchHopBody(reply, state, sink, filePath, maxBytes, call.downloadProgress, call.uploadProgress);
    std::shared_ptr<std::function<void()>> idleCheck = armHopTimers(reply, state, idleMs, m_timeoutMs, deadlineMs);
    // A download the caller may cancel: the handle watching its target aborts this reply.
    const TransferCancelHandle cancel = mode == BodyMode::file ? TransferCancel::_forTarget(filePath) : nullptr;
    if (cancel)
        cancel->_attach(reply);

    co_await replyFinished(reply);
    idleCheck.reset();

    Hop hop;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        hop.status = status.toInt();
    hop.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    hop.headers = responseHeaders(reply);
    const QNetworkReply::NetworkError error = reply->error();

    if (cancel && cancel->isCancelled()) {
        const TransferCancelled cancelled;
        hop.failure = cancelled.text();
        hop.error = std::make_exception_ptr(cancelled);
    } else if (state->totalTimedOut) {
        const TimeoutException timeout(
            QStringLiteral("Request to %1 took longer than the limit").arg(httpinternal::maskedUrl(url)));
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
            hop.error = std::make_exception_ptr(NetworkException(
                hop.failure.section(QStringLiteral(": "), 0, 0), hop.failure.section(QStringLiteral(": "), 1)));
    } else {
        hop.answered = true;
        const int code = *hop.status;
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (isRedirectStatus(code) && location.isValid())
            hop.redirectTo = url.resolved(location.toUrl());
        else if (mode == BodyMode::text || (mode == BodyMode::bytes && code == 200)) {
            // The rest in steps too, a turn of the event loop apart; then moved, not joined into
            // a copy: a large answer is held once.
            const std::chrono::milliseconds nextTurn{ 0 };
            while (readHopStep(reply, state, maxBytes))
                co_await QCoro::sleepFor(nextTurn);
            // A cut-off answer is a broken connection, never a shorter answer to decode.
            if (const std::optional<SocketException> broken
                = method == "HEAD" ? std::nullopt : httpinternal::shortAnswer(*reply, state->body.size())) {
                hop.answered = false;
                hop.failure = broken->text();
            } else {
                hop.body = std::move(state->body);
            }
        } else if (mode == BodyMode::file && state->file) {
            writeHopChunk(reply, *state, call.downloadProgress, maxBytes);
            // A short body is no file, and a broken connection as when Qt notices the close itself.
            if (!state->sinkError)
                if (const std::optional<SocketException> broken = httpinternal::shortAnswer(*reply, state->received))
                    state->sinkError = std::make_exception_ptr(*broken);
            if (!state->sinkError && !state->file->commit())
                state->sinkError = std::make_exception_ptr(std::runtime_error(
                    ("FileSystemException: " + state->file->errorString() + ", path = '" + filePath + "'")
                        .toStdString()));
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
