/*
 * Sends one HTTP request and ends it as soon as the status and headers are known, or when one of
 * two time limits runs out. The handlers attached to the reply write to a small shared state
 * before they abort it. send waits for the reply to finish and then reads that state, which tells
 * an abort after a received head from an abort after a limit. Failures that neither flag explains
 * are sorted by outcomeOf.
 */
#include "modules/radio/services/plain_probe.h"

#include "base/reply_finished.h"
#include "framework/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#if QT_CONFIG(ssl)
#include <QSslError>
#endif

#include <memory>

PlainProbe::PlainProbe(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

PlainProbe::~PlainProbe() = default;

PlainProbe::Outcome PlainProbe::outcomeOf(QNetworkReply::NetworkError error, bool sslErrors)
{
    // Tested before the switch, so a reported certificate problem wins over whatever network error
    // ended the request: sslErrors together with RemoteHostClosedError gives certificate, not
    // socket.
    if (sslErrors || error == QNetworkReply::SslHandshakeFailedError)
        return Outcome::certificate;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Outcome::socket;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Outcome::timeout;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return Outcome::protocol;
    default:
        return Outcome::other;
    }
}

QString PlainProbe::outcomeName(Outcome outcome)
{
    // Indexed by the enum's number, so the order must stay that of Outcome: timeout is 4 and reads
    // the fifth name.
    static const char *const names[] = { "answered", "certificate", "socket", "protocol", "timeout", "other" };
    return QString::fromLatin1(names[int(outcome)]);
}

namespace {
struct ProbeState {
    bool sent = false;
    bool timedOut = false;
    bool sslErrors = false;
    bool headArrived = false;
};
} // namespace

QCoro::Task<PlainProbe::Result> PlainProbe::send(
    QUrl url, QByteArray method, QString userAgent, qint64 openLimitMs, qint64 answerLimitMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", userAgent.toUtf8());
    QNetworkReply *reply = m_nam->sendCustomRequest(request, method);
    auto state = std::make_shared<ProbeState>();
    fw::Clock &clock = fw::Clock::instance();
    // The flag is set before abort because abort itself emits finished, and the waiting coroutine
    // must find the reason already there. A finished reply keeps its result.
    const auto expire = [reply, state] {
        if (!reply->isFinished()) {
            state->timedOut = true;
            reply->abort();
        }
    };
    clock.singleShot(openLimitMs, reply, [state, expire] {
        if (!state->sent)
            expire();
    });
    // The second limit starts only once the request is out, so the two add up: with 3,000 ms each,
    // a probe can last almost 6,000 ms.
    connect(reply, &QNetworkReply::requestSent, reply, [reply, state, answerLimitMs, expire] {
        state->sent = true;
        fw::Clock::instance().singleShot(answerLimitMs, reply, [state, expire] {
            if (!state->headArrived)
                expire();
        });
    });
#if QT_CONFIG(ssl)
    connect(reply, &QNetworkReply::sslErrors, reply, [state](const QList<QSslError> &) { state->sslErrors = true; });
#endif
    // The head is all a probe needs: the body is never read.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            state->headArrived = true;
            reply->abort();
        }
    });
    co_await replyFinished(reply);

    Result result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The abort after a head also leaves OperationCanceledError, so headArrived is asked first.
    // The status does not matter here: 404 is as much an answer as 200.
    if (state->headArrived || (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError)) {
        result.outcome = Outcome::answered;
        result.status = status.toInt();
        result.contentType = QString::fromUtf8(reply->rawHeader("content-type")).toLower();
    } else if (state->timedOut) {
        result.outcome = Outcome::timeout;
        result.error = QStringLiteral("TimeoutException: no answer in time");
    } else {
        result.outcome = outcomeOf(reply->error(), state->sslErrors);
        result.error = reply->errorString();
    }
    reply->deleteLater();
    co_return result;
}
