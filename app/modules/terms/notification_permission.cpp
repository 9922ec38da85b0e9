/*
 * Answers permission queries through two replaceable functions, and reports granted for whichever
 * of them is empty.
 */
#include "modules/terms/notification_permission.h"

namespace {
NotificationPermission::StatusSource g_status;
NotificationPermission::Requester g_request;
} // namespace

NotificationPermissionStatus NotificationPermission::status()
{
    return g_status ? g_status() : NotificationPermissionStatus::granted;
}

QCoro::Task<NotificationPermissionStatus> NotificationPermission::request()
{
    if (!g_request)
        co_return NotificationPermissionStatus::granted;
    // The local copy keeps the callable and its captures alive while the task is awaited, even if
    // setFacility replaces the global one meanwhile.
    const Requester requester = g_request;
    QCoro::Task<NotificationPermissionStatus> asking = requester();
    const NotificationPermissionStatus result = co_await asking;
    co_return result;
}

void NotificationPermission::setFacility(StatusSource status, Requester request)
{
    g_status = std::move(status);
    g_request = std::move(request);
}
