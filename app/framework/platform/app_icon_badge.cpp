/*
 * Answers badge requests with a built-in layer that ignores them, unless setInstance has put
 * another layer in its place.
 */
#include "framework/platform/app_icon_badge.h"

namespace fw {

namespace {
AppIconBadge *g_badgeLayer = nullptr;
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
    return g_badgeLayer ? *g_badgeLayer : desktop;
}

void AppIconBadge::setInstance(AppIconBadge *layer)
{
    g_badgeLayer = layer;
}

} // namespace fw
