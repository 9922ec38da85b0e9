#pragma once

#include "utils/network_exceptions.h"

#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <memory>

class TransferCancel;
using TransferCancelHandle = std::shared_ptr<TransferCancel>;

/// The caller's way to stop a running download at any moment, also while no byte arrives (a
/// throwing progress callback only stops it when the next chunk comes). One handle per download:
/// `watch` ties it to the target file before `HttpUtils::downloadToFile` starts, which then aborts
/// its reply on `cancel` and throws TransferCancelled; nothing is written to the target.
class TransferCancel {
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_reply && !m_reply->isFinished())
            m_reply->abort();
    }
    bool isCancelled() const { return m_cancelled; }

    /// `handle` cancels the downloads into `path` from now until `release`.
    static void watch(const QString &path, const TransferCancelHandle &handle) { _registry().insert(path, handle); }
    /// Ends the watch of `handle` (a newer handle on the same path stays).
    static void release(const QString &path, const TransferCancelHandle &handle)
    {
        auto it = _registry().find(path);
        if (it != _registry().end() && it->lock() == handle)
            _registry().erase(it);
    }

    /// HttpUtils: the handle watching `path`, or null.
    static TransferCancelHandle _forTarget(const QString &path) { return _registry().value(path).lock(); }
    /// HttpUtils: the reply now carrying the transfer (aborted at once when already cancelled).
    void _attach(QNetworkReply *reply)
    {
        m_reply = reply;
        if (m_cancelled && reply && !reply->isFinished())
            reply->abort();
    }

private:
    static QHash<QString, std::weak_ptr<TransferCancel>> &_registry()
    {
        static QHash<QString, std::weak_ptr<TransferCancel>> watched;
        return watched;
    }

    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

/// What a cancelled download throws.
class TransferCancelled : public NetworkException {
public:
    TransferCancelled() : NetworkException(QStringLiteral("CancelledException"), QStringLiteral("download cancelled"))
    {
    }
};
