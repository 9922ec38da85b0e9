#include "global/services/leaderboard_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

namespace {
const QString kLeaderboardServiceTag = QStringLiteral("LeaderboardService");
}

LeaderboardService &LeaderboardService::instance()
{
    static LeaderboardService *service = new LeaderboardService(); // lives for the process
    return *service;
}

QCoro::Task<> LeaderboardService::clearAllCache(std::optional<QString> userId)
{
    QPointer<SpService> sp;
    QString id;
    try {
        id = userId ? *userId : UserManager::instance().getUserid();
        sp = &fw::Container::instance().find<SpService>();
    } catch (const std::exception &e) {
        LogUtils::printLog(kLeaderboardServiceTag, QStringLiteral("清除缓存失败: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    m_lastRankChange.reset();

    bool cacheOk = co_await sp->remove(QStringLiteral("leaderboard_cache_") + id);
    if (!sp)
        co_return;
    cacheOk = co_await sp->remove(QStringLiteral("leaderboard_cache_timestamp_") + id) && cacheOk;
    if (!sp)
        co_return;
    if (!cacheOk)
        LogUtils::printLog(
            kLeaderboardServiceTag, QStringLiteral("清除缓存失败: ") + QStringLiteral("偏好存储写入失败"));
    const bool historyOk = co_await sp->remove(QStringLiteral("rank_history_") + id);
    if (!historyOk)
        LogUtils::printLog(
            kLeaderboardServiceTag, QStringLiteral("清除排名历史失败: ") + QStringLiteral("偏好存储写入失败"));
}

void LeaderboardService::registerSessionHandoffs()
{
    SessionHandoffRegistry &registry = SessionHandoffRegistry::instance();
    registry.registerStep(SessionHandoffRegistry::clearLeaderboardCache, [](const QString &userId) {
        fw::fireAndForget(instance().clearAllCache(userId), QStringLiteral("AuthService._clearLeaderboardCache"));
        return true;
    });
}
