#include "global/services/user_activity_tracker.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

namespace {
const QString kActive = QStringLiteral("last_active_time");
const QString kOpen = QStringLiteral("last_app_open_time");

SpService *prefs()
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}
} // namespace

void UserActivityTracker::onInit()
{
    try {
        if (SpService *sp = prefs()) {
            m_lastActiveMs = sp->getInt(kActive);
            m_lastAppOpenMs = sp->getInt(kOpen);
        }
    } catch (const std::exception &e) {
        LogUtils::printLog(QStringLiteral("UserActivityTracker"), QStringLiteral("读取活跃时间失败: ") + QString::fromUtf8(e.what()),
                           {}, LogLevel::warn);
    }
}

void UserActivityTracker::recordActivity()
{
    const qint64 now = fw::Clock::instance().nowMs();
    m_lastActiveMs = now;
    m_lastAppOpenMs = now;
    if (SpService *sp = prefs()) {
        fw::fireAndForget(sp->setInt(kActive, now), QStringLiteral("UserActivityTracker.recordActivity"));
        fw::fireAndForget(sp->setInt(kOpen, now), QStringLiteral("UserActivityTracker.recordActivity"));
    }
}
