#pragma once

#include <QHostInfo>
#include <QNetworkReply>
#include <QString>

#include <QCoroTask>

#include <exception>

/// Quick reachability tests and the user-facing text of a network error. All probes are DNS
/// lookups: a host name that resolves counts as reachable.
class NetworkUtils {
public:
    /// Resolves the public probe host (ServerConfig::probeHost) without a limit of its own: true
    /// when it yields an address. A lookup error gives false.
    static QCoro::Task<bool> isNetworkAvailable();
    /// The same within `limitMs` (through fw::Clock): a lookup still running then counts as no
    /// network.
    static QCoro::Task<bool> isNetworkAvailable(qint64 limitMs);

    /// The message for an error text that begins with its kind ("SocketException: ...").
    static QString getNetworkErrorMessage(const QString &errorText);
    /// The message for a thrown error (its what() text).
    static QString getNetworkErrorMessage(const std::exception &error);
    /// The same for a caught error of any kind (one that is not a std::exception reads as unknown).
    static QString getNetworkErrorMessage(std::exception_ptr error);
    /// The message for a failed reply.
    static QString getNetworkErrorMessage(QNetworkReply::NetworkError error);

    /// The text of a transport failure of Qt, led by the kind name the message table reads:
    /// refused, unknown host or a failed network session → "SocketException: Connection failed";
    /// a time-out → "TimeoutException"; TLS → "HandshakeException"; protocol faults → "HttpException".
    static QString errorText(QNetworkReply::NetworkError error, const QString &detail);

    /// Resolves `host`; `limitMs` ≥ 0 bounds the wait (through fw::Clock) and throws
    /// TimeoutException when it passes. Lookup errors are reported in the result, not thrown.
    static QCoro::Task<QHostInfo> lookupHost(QString host, qint64 limitMs = -1);
    /// Whether the lookup yielded an address whose raw form is non-empty.
    static bool hasAddress(const QHostInfo &info);
};
