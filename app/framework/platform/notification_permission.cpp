#include "framework/platform/notification_permission.h"

namespace fw {

namespace {
NotificationPermission *g_layer = nullptr;
} // namespace

NotificationPermission::Status NotificationPermission::status()
{
    return Status::granted;
}

QCoro::Task<NotificationPermission::Status> NotificationPermission::request()
{
    co_return Status::granted;
}

NotificationPermission &NotificationPermission::instance()
{
    static NotificationPermission desktop;
    return g_layer ? *g_layer : desktop;
}

void NotificationPermission::setInstance(NotificationPermission *layer)
{
    g_layer = layer;
}

} // namespace fw
