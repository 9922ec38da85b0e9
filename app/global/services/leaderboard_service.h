#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The leaderboards' client-side state: cached boards and rank history per user, kept in the
/// preferences under "leaderboard_cache_<id>", "leaderboard_cache_timestamp_<id>" and
/// "rank_history_<id>". One shared instance.
class LeaderboardService : public QObject {
    Q_OBJECT
public:
    static LeaderboardService &instance();

    /// Removes the cached boards and the rank history of `userId` (default: the current user) and
    /// forgets the last rank change. Errors are logged, never raised.
    QCoro::Task<> clearAllCache(std::optional<QString> userId = std::nullopt);

    /// The statistics feature's start-up step: a sign-out clears the leaving user's boards (start-up
    /// also has it delete the statistics page's controller).
    static void registerSessionHandoffs();

    std::optional<int> lastRankChange() const { return m_lastRankChange; }
    void setLastRankChange(std::optional<int> change) { m_lastRankChange = change; }

private:
    LeaderboardService() = default;

    std::optional<int> m_lastRankChange;
};
