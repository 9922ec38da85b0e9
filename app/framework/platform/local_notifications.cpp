/*
 * Supplies the desktop's notification layer, whose operations all throw the text that
 * unavailableReason() returns, and picks the layer callers get: the installed one, or else a
 * static desktop object.
 */
#include "framework/platform/local_notifications.h"

#include <stdexcept>

namespace fw {

namespace {
LocalNotifications *g_layer = nullptr;

const char unavailableText[] = "此平台不提供本地通知服务";

[[noreturn]] void unavailable()
{
    throw std::runtime_error(unavailableText);
}
} // namespace

QString LocalNotifications::unavailableReason() const
{
    return QString::fromUtf8(unavailableText);
}

void LocalNotifications::initialize()
{
    unavailable();
}

void LocalNotifications::show(int, const QString &, const QString &)
{
    unavailable();
}

void LocalNotifications::showDaily(int, const QString &, const QString &, int, int)
{
    unavailable();
}

void LocalNotifications::cancel(int)
{
    unavailable();
}

LocalNotifications &LocalNotifications::instance()
{
    static LocalNotifications desktop;
    return g_layer ? *g_layer : desktop;
}

void LocalNotifications::setInstance(LocalNotifications *layer)
{
    // Only the pointer is kept, so the caller must keep the layer alive until it installs another
    // or null.
    g_layer = layer;
}

} // namespace fw
