/*
 * Grants notifications unconditionally unless a replacement layer is installed, in which case
 * instance() returns that one; the raw pointer is not owned, so it must outlive its installation.
 */
#include "framework/platform/notification_permission.h"

namespace fw {

namespace {
NotificationPermission *g_permissionLayer = nullptr;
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
    return g_permissionLayer ? *g_permissionLayer : desktop;
}

void NotificationPermission::setInstance(NotificationPermission *layer)
{
    g_permissionLayer = layer;
}

} // namespace fw
