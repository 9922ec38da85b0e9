#include "global/services/app_badge_service.h"

#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

void AppBadgeService::onInit()
{
    if (SpService *sp = fw::Container::instance().tryFind<SpService>(); sp && sp->isInitialized())
        isEnabled.set(sp->getBool(QStringLiteral("app_badge_enabled"), true));
}

QCoro::Task<> AppBadgeService::clearBadge()
{
    badgeCount.set(0);
    co_return;
}

QCoro::Task<bool> AppBadgeService::ensureNotificationPermission()
{
    LogUtils::printLog(QStringLiteral("AppBadgeService"), QStringLiteral("通知权限已授予"));
    co_return true;
}
