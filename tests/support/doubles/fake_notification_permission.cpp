/*
 * Status reads and requests are both counted before they can throw, so failed attempts show up in
 * the counters.
 */
#include "support/doubles/fake_notification_permission.h"

#include <stdexcept>

namespace fw {

NotificationPermission::Status FakeNotificationPermission::status()
{
    ++statusCalls;
    if (!statusFailure.isEmpty())
        throw std::runtime_error(statusFailure.toStdString());
    return current;
}

QCoro::Task<NotificationPermission::Status> FakeNotificationPermission::request()
{
    ++requestCalls;
    if (!requestFailure.isEmpty())
        throw std::runtime_error(requestFailure.toStdString());
    // Reached only without a failure, so a failed request leaves current unchanged.
    current = answer;
    co_return current;
}

} // namespace fw
