#pragma once

#include "base/bean/leaderboard_response_dto.h"
#include "base/bean/rank_history.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The learners' leaderboard: pages from "/api/leaderboard", the first page cached per user for
/// 24 hours ("leaderboard_cache_<id>", "leaderboard_cache_timestamp_<id>"), and the signed-in
/// user's rank recorded once a day ("rank_history_<id>") so the movement since an earlier day is
/// known. Every operation reads the user id once, at its start, for all its keys. Reached through
/// `instance()`; a test registers a subclass in the container.
class LeaderboardService : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("LeaderboardService");
    static inline const QString leaderboardPath = QStringLiteral("/api/leaderboard");
    static constexpr qint64 cacheHours = 24;

    /// The registered instance, registered for the process on first use.
    static LeaderboardService &instance();
    LeaderboardService() = default;

    /// None when signed out or on any failure. Page 1 comes from the cache unless forced; a page 1
    /// from the server renews the cache and records the rank.
    virtual QCoro::Task<std::optional<LeaderboardResponseDto>> getLeaderboard(
        bool forceRefresh = false, int page = 1, int pageSize = 20);

    /// Removes the cached page, its time stamp and the rank history of `userId` (default: the
    /// current user) and forgets the rank change. Errors are logged, never raised.
    virtual QCoro::Task<> clearAllCache(std::optional<QString> userId = std::nullopt);

    /// The statistics feature's start-up step: a sign-out clears the leaving user's boards.
    static void registerSessionHandoffs();

    /// The movement found by the last rank comparison, or none.
    std::optional<RankChange> rankChange() const { return m_rankChange; }
    std::optional<int> lastRankChange() const
    {
        return m_rankChange ? std::optional<int>(int(m_rankChange->change)) : std::nullopt;
    }
    void setRankChange(std::optional<RankChange> change) { m_rankChange = change; }

    static QString _getCacheKey(const QString &userId);
    static QString _getCacheTimestampKey(const QString &userId);
    static QString _getRankHistoryKey(const QString &userId);
    static bool _isSameDay(const QDateTime &a, const QDateTime &b);

private:
    QCoro::Task<std::optional<LeaderboardResponseDto>> _getFromCache(QString userId);
    QCoro::Task<> _saveToCache(QString userId, LeaderboardResponseDto page);
    QCoro::Task<> _clearCache(QString userId);
    QCoro::Task<> _saveRankHistory(QString userId, LeaderboardResponseDto page);
    QCoro::Task<> _clearRankHistory(QString userId);

    std::optional<RankChange> m_rankChange;
};
