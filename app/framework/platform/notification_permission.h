#pragma once

#include <QCoroTask>

namespace fw {

/// The runtime permission to show notifications. A desktop session needs none, so the desktop
/// layer answers granted; tests install a FakeNotificationPermission through `setInstance`.
class NotificationPermission {
public:
    /// `denied` means not decided yet: a request may still grant it.
    enum class Status { denied, granted, permanentlyDenied, restricted, limited, provisional };

    virtual ~NotificationPermission() = default;

    /// Throws std::runtime_error when the status cannot be read.
    virtual Status status();
    /// Asks the user; completes with the new status. Throws when the request cannot be made.
    virtual QCoro::Task<Status> request();

    static NotificationPermission &instance();
    /// Installs `layer` (not owned); null restores the desktop layer.
    static void setInstance(NotificationPermission *layer);
};

} // namespace fw
