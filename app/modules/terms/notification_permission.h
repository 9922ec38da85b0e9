#pragma once

#include <QCoroTask>

#include <functional>

/// Status of the permission to show notifications, as the runtime-permission facility reports it.
enum class NotificationPermissionStatus { granted, denied, permanentlyDenied, restricted, limited, provisional };

/// The notification permission of this desktop. Desktop sessions let every application notify, so
/// the status is granted; tests install another answer.
class NotificationPermission {
public:
    using StatusSource = std::function<NotificationPermissionStatus()>;
    using Requester = std::function<QCoro::Task<NotificationPermissionStatus>()>;

    static NotificationPermissionStatus status();
    /// Asks the user; completes with the new status.
    static QCoro::Task<NotificationPermissionStatus> request();

    /// Replaces the facility; empty functions restore the desktop's answers.
    static void setFacility(StatusSource status, Requester request);
};
