#pragma once

#include "framework/observable.h"

#include <QCoroTask>

/// What the floating button needs to know about the network. NetworkMonitorService is the
/// app's source: its connected flag and its manual check.
class NetworkStatusSource {
public:
    virtual ~NetworkStatusSource() = default;
    /// True while the network counts as reachable.
    virtual const fw::Observable<bool> &connected() const = 0;
    /// Checks again now; the connected flag follows what the check found.
    virtual QCoro::Task<bool> checkNetworkManually() = 0;
};

