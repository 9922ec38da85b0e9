#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/network_status_source.h"

#include <QObject>

#include <QCoroTask>

/// The observable "connected" state behind the network-status button. It watches nothing in the
/// background: the state changes only through `checkNetworkManually`.
class NetworkMonitorService : public QObject, public fw::Lifecycle, public NetworkStatusSource {
    Q_OBJECT
public:
    /// Bound of each DNS probe.
    static constexpr qint64 probeLimitMs = 3000;

    explicit NetworkMonitorService(QObject *parent = nullptr);

    /// The registered service, created and registered for the process on first use.
    static NetworkMonitorService &to();

    /// Result of the last check; true at creation so the status button stays hidden until one fails.
    fw::Observable<bool> isConnected{true};
    /// True exactly while at least one check runs.
    fw::Observable<bool> isChecking{false};

    /// Probes the public host, then the application server's host. Never fails in practice.
    QCoro::Task<bool> checkNetworkManually() override;
    const fw::Observable<bool> &connected() const override { return isConnected; }

    void onClose() override;

private:
    QCoro::Task<bool> _isNetworkAvailable();
    QCoro::Task<bool> _checkInternetConnection();
    QCoro::Task<bool> _checkServerReachability();

    int m_running = 0;
};
