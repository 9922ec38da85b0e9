#pragma once

#include "framework/platform/notification_permission.h"

#include <QString>

namespace fw {

/// A permission whose answers tests set. A request turns `current` into `answer`.
class FakeNotificationPermission : public NotificationPermission {
public:
    Status status() override;
    QCoro::Task<Status> request() override;

    Status current = Status::granted;
    Status answer = Status::granted;
    /// Non-empty: reading the status throws it.
    QString statusFailure;
    /// Non-empty: a request throws it.
    QString requestFailure;

    int statusCalls = 0;
    int requestCalls = 0;
};

} // namespace fw
