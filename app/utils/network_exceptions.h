#pragma once

#include <QString>

#include <stdexcept>

/// A network failure whose text begins with the name of its kind ("SocketException: ...",
/// "TimeoutException: ..."). NetworkUtils::getNetworkErrorMessage turns such texts into the
/// messages shown to the user, so the kind names are part of the contract.
class NetworkException : public std::runtime_error {
public:
    NetworkException(const QString &kind, const QString &detail);
    /// The whole text, kind included.
    QString text() const { return QString::fromUtf8(what()); }
};

/// The connection could not be made, was refused or broke.
class SocketException : public NetworkException {
public:
    explicit SocketException(const QString &detail) : NetworkException(QStringLiteral("SocketException"), detail) {}
};

/// A time limit passed.
class TimeoutException : public NetworkException {
public:
    explicit TimeoutException(const QString &detail) : NetworkException(QStringLiteral("TimeoutException"), detail) {}
};

/// The TLS handshake failed (a certificate that does not verify included).
class HandshakeException : public NetworkException {
public:
    explicit HandshakeException(const QString &detail)
        : NetworkException(QStringLiteral("HandshakeException"), detail)
    {
    }
};

/// The HTTP exchange itself went wrong (protocol error, too many redirects, a broken body).
class HttpException : public NetworkException {
public:
    explicit HttpException(const QString &detail) : NetworkException(QStringLiteral("HttpException"), detail) {}
};
