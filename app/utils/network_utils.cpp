/*
 * Tests for a network by resolving a configured host name, and turns network failures into Chinese
 * messages for the user. The lookup is a coroutine that waits on one completion, which either the
 * resolver's answer or an optional time limit fulfils. Messages are chosen from text alone:
 * errorText writes the kind names and phrases that getNetworkErrorMessage searches for, so the two
 * must be changed together.
 */
#include "utils/network_utils.h"

#include "config/server_config.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "utils/network_exceptions.h"

#include <memory>
#include <optional>

QCoro::Task<bool> NetworkUtils::isNetworkAvailable()
{
    // A failed lookup does not throw; the error arrives inside the QHostInfo and hasAddress turns
    // it into false.
    const QHostInfo info = co_await lookupHost(ServerConfig::probeHost());
    co_return hasAddress(info);
}

// Running out of time counts as no network. Only TimeoutException is caught, so another exception
// reaches the awaiting caller.
QCoro::Task<bool> NetworkUtils::isNetworkAvailable(qint64 limitMs)
{
    try {
        auto lookup = lookupHost(ServerConfig::probeHost(), limitMs);
        const QHostInfo info = co_await std::move(lookup);
        co_return hasAddress(info);
    } catch (const TimeoutException &) {
    }
    co_return false;
}

// The search is case-sensitive and the first match wins: a text naming both SocketException and
// TimeoutException gets a socket message. An empty text matches nothing and gets the general
// message at the end.
QString NetworkUtils::getNetworkErrorMessage(const QString &text)
{
    if (text.contains(QLatin1String("SocketException"))) {
        if (text.contains(QLatin1String("Connection failed")))
            return QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试");
        if (text.contains(QLatin1String("Operation not permitted")))
            return QStringLiteral("网络权限不足，请检查应用权限设置");
        return QStringLiteral("网络连接异常，请稍后重试");
    }
    if (text.contains(QLatin1String("TimeoutException")))
        return QStringLiteral("请求超时，请检查网络速度");
    if (text.contains(QLatin1String("HandshakeException")))
        return QStringLiteral("SSL连接失败，请检查网络安全设置");
    if (text.contains(QLatin1String("HttpException")))
        return QStringLiteral("HTTP请求失败，请稍后重试");
    return QStringLiteral("网络错误，请检查网络连接");
}

QString NetworkUtils::getNetworkErrorMessage(const std::exception &error)
{
    return getNetworkErrorMessage(QString::fromUtf8(error.what()));
}

// Rethrowing is the standard way to look inside an exception_ptr. A null pointer, or an exception
// not derived from std::exception, ends in the general message.
QString NetworkUtils::getNetworkErrorMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return getNetworkErrorMessage(e);
    } catch (...) {
    }
    return getNetworkErrorMessage(QString());
}

QString NetworkUtils::getNetworkErrorMessage(QNetworkReply::NetworkError error)
{
    return getNetworkErrorMessage(errorText(error, {}));
}

// The detail goes in brackets after the phrase: TimeoutError with "api" gives "TimeoutException:
// No answer in time (api)".
QString NetworkUtils::errorText(QNetworkReply::NetworkError error, const QString &detail)
{
    const QString suffix = detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')');
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("SocketException: Connection failed") + suffix;
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("SocketException: Operation not permitted") + suffix;
    // This text holds neither phrase searched for under SocketException, so the user sees the
    // general connection message. The same goes for an aborted request and the default.
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("SocketException: Connection closed by the server") + suffix;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("TimeoutException: No answer in time") + suffix;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("HandshakeException: TLS handshake failed") + suffix;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("HttpException: HTTP exchange failed") + suffix;
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("SocketException: Request aborted") + suffix;
    // NoError has no case and would land here, so call this only after a failure.
    default:
        return QStringLiteral("SocketException: Network error") + suffix;
    }
}

// `host` is taken by value because the coroutine still needs it after suspending, when a caller's
// string may be gone.
QCoro::Task<QHostInfo> NetworkUtils::lookupHost(QString host, qint64 limitMs)
{
    fw::Completion<std::optional<QHostInfo>> done;
    // Owns the callbacks: once it is gone neither the lookup nor the limit can reach `done`.
    auto context = std::make_unique<QObject>();
    const int id = QHostInfo::lookupHost(host, context.get(),
                                         [done](const QHostInfo &info) mutable { done.complete(info); });
    // Zero still sets a timer; a negative limit waits for the resolver alone.
    if (limitMs >= 0) {
        // The timer only reports an empty result. The exception is thrown after the await, since
        // one thrown in this callback would not reach the awaiting caller.
        fw::Clock::instance().singleShot(limitMs, context.get(), [done, id]() mutable {
            QHostInfo::abortHostLookup(id);
            done.complete(std::nullopt);
        });
    }
    auto awaiter = done.awaiter();
    const std::optional<QHostInfo> result = co_await awaiter;
    // After an answer in time the timer is still pending; dropping its context keeps it from
    // completing `done` a second time.
    context.reset();
    if (!result)
        throw TimeoutException(QStringLiteral("DNS lookup of %1 took longer than %2 ms").arg(host).arg(limitMs));
    co_return *result;
}

// Only the first address is examined. True means the name was resolved, not that a connection was
// tried.
bool NetworkUtils::hasAddress(const QHostInfo &info)
{
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return false;
    return !info.addresses().first().isNull();
}
