#pragma once

#include "modules/mine/models/mine_load_options.h"
#include "modules/mine/models/mine_load_result.h"
#include "modules/mine/models/mine_ranking.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class UserProfileService;

/// Gathers the personal centre's data in one call: the profile with its statistics, the tiles,
/// the unread-announcement count and the user's own leaderboard row, as the options ask. Keeps no
/// data of its own; every part comes from a shared service, and each part fails on its own.
class MineDataCoordinator {
public:
    /// Page 1 of the leaderboard (20 rows, the service's cache while fresh), or none.
    using LeaderboardSource = std::function<QCoro::Task<std::optional<MineLeaderboardPage>>()>;
    /// The rank movement the leaderboard last computed (positive: moved up), or none.
    using RankChangeSource = std::function<std::optional<int>()>;
    /// A ranking that arrived after a background load had returned.
    using LateRanking = std::function<void(std::optional<MineUserRanking>)>;

    /// How long the ranking may take before it counts as none.
    static constexpr qint64 defaultRankingLimitMs = 10000;

    explicit MineDataCoordinator(UserProfileService *profiles = nullptr);

    /// Never throws: an unexpected failure is `success` false with its text.
    QCoro::Task<MineLoadResult> loadData(MineLoadOptions options, LateRanking onLateRanking = {});
    std::optional<int> getRankChange() const;

    /// Where the leaderboard comes from; start-up installs the statistics feature's service.
    static void setLeaderboardSource(LeaderboardSource source);
    static void setRankChangeSource(RankChangeSource source);
    static void setRankingLimitMs(qint64 ms);
    static qint64 rankingLimitMs();

    /// The user's row on `page`, found as the leaderboard finds it: in the top hundred the row
    /// flagged as the user's or carrying `userId`; else, or when none does, `currentUser`.
    static std::optional<MineUserRanking> pickUserRow(const MineLeaderboardPage &page, const QString &userId);

private:
    QCoro::Task<std::optional<UserProfile>> _loadUserProfileInternal(MineLoadOptions options);
    QList<FeatureService> _loadFeatureServicesInternal();
    // Static: a background run may outlive the coordinator that started it.
    static QCoro::Task<> _checkUnreadAnnouncementsInternal();
    static QCoro::Task<std::optional<MineUserRanking>> _loadUserRankingInternal();
    static QCoro::Task<std::optional<MineUserRanking>> _loadBackgroundData(MineLoadOptions options);
    static QCoro::Task<> _runBackground(MineLoadOptions options, LateRanking onLateRanking);

    UserProfileService *_userProfileService;
};
