#include "framework/platform/app_icon_badge.h"

namespace fw {

namespace {
AppIconBadge *g_layer = nullptr;
} // namespace

bool AppIconBadge::isSupported()
{
    return false;
}

void AppIconBadge::setCount(int)
{
}

AppIconBadge &AppIconBadge::instance()
{
    static AppIconBadge desktop;
    return g_layer ? *g_layer : desktop;
}

void AppIconBadge::setInstance(AppIconBadge *layer)
{
    g_layer = layer;
}

} // namespace fw
