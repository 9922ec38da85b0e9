/*
 * Loads the personal centre in two groups: the profile and tiles first, then the unread
 * announcements and the user's leaderboard row. The second group is either awaited with the rest
 * or left to run on its own, in which case the row goes to a callback. Each part catches its own
 * failures and gives none or an empty list, so one broken part doesn't stop the others. The
 * sources and the time limit are shared by the whole process, so a source has to be installed
 * before the load that needs it.
 */
#include "modules/mine/services/mine_data_coordinator.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/leaderboard_service.h"
#include "global/user_manager.h"
#include "modules/mine/services/user_profile_service.h"
#include "utils/log_utils.h"

#include <QCoreApplication>

namespace {

const QString kCoordinatorTag = QStringLiteral("MineDataCoordinator");

void coordinatorLog(const QString &message, const QString &where = {})
{
    LogUtils::printLog(kCoordinatorTag, message, where);
}

void coordinatorError(const QString &where, std::exception_ptr error)
{
    LogUtils::printErrorStack(where + QStringLiteral(": ") + fw::describeException(error), where);
}

bool coordinatorSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

struct CoordinatorHooks {
    MineDataCoordinator::LeaderboardSource leaderboard;
    MineDataCoordinator::RankChangeSource rankChange;
    qint64 rankingLimitMs = MineDataCoordinator::defaultRankingLimitMs;
};

// The hooks are built on the first call, so a setter may run before any coordinator exists, and
// the static ranking code can read them without an instance.
CoordinatorHooks &coordinatorHooks()
{
    static CoordinatorHooks hooks;
    return hooks;
}

using LeaderboardAnswer = std::optional<MineLeaderboardPage>;

// Completes `done` after a throw too, with none. Otherwise the waiter would sit until the time
// limit and the failure would be logged as a timeout as well.
QCoro::Task<> coordinatorFeed(MineDataCoordinator::LeaderboardSource source, fw::Completion<LeaderboardAnswer> done)
{
    LeaderboardAnswer answer;
    try {
        answer = co_await source();
    } catch (...) {
        coordinatorError(QStringLiteral("MineDataCoordinator._loadUserRankingInternal"), std::current_exception());
    }
    done.complete(std::move(answer));
}

/// The leaderboard's answer, or none once the limit passes first (a late answer is dropped).
QCoro::Task<LeaderboardAnswer> coordinatorLeaderboardWithin(MineDataCoordinator::LeaderboardSource source, qint64 ms)
{
    fw::Completion<LeaderboardAnswer> done;
    fw::fireAndForget(coordinatorFeed(std::move(source), done), QStringLiteral("MineDataCoordinator.leaderboard"));
    // The timer isn't cancelled, so it fires after a quick answer too; `complete` then returns
    // false and no timeout is logged. With the default 10000 ms, an answer at 300 ms wins and the
    // timer changes nothing, while an answer at 12000 ms finds the completion already filled with
    // none.
    fw::Clock::instance().singleShot(ms, QCoreApplication::instance(), [done]() mutable {
        if (done.complete(std::nullopt))
            coordinatorLog(QStringLiteral("排行榜请求超时"), QStringLiteral("_loadUserRankingInternal"));
    });
    co_return co_await fw::Completion<LeaderboardAnswer>::wait(done);
}

} // namespace

MineDataCoordinator::MineDataCoordinator(UserProfileService *profiles)
    : _userProfileService(profiles ? profiles : &UserProfileService::instance())
{
}

void MineDataCoordinator::setLeaderboardSource(LeaderboardSource source)
{
    coordinatorHooks().leaderboard = std::move(source);
}

void MineDataCoordinator::setRankChangeSource(RankChangeSource source)
{
    coordinatorHooks().rankChange = std::move(source);
}

void MineDataCoordinator::setRankingLimitMs(qint64 ms)
{
    coordinatorHooks().rankingLimitMs = ms;
}

qint64 MineDataCoordinator::rankingLimitMs()
{
    return coordinatorHooks().rankingLimitMs;
}

// An installed source has the last word, even when it answers none; LeaderboardService is asked
// only when no source is set.
std::optional<int> MineDataCoordinator::getRankChange() const
{
    if (coordinatorHooks().rankChange)
        return coordinatorHooks().rankChange();
    return LeaderboardService::instance().lastRankChange();
}

QCoro::Task<MineLoadResult> MineDataCoordinator::loadData(MineLoadOptions options, LateRanking onLateRanking)
{
    MineLoadResult result;
    try {
        const bool signedIn = coordinatorSignedIn();
        coordinatorLog(QStringLiteral("登录状态: ") + (signedIn ? QStringLiteral("true") : QStringLiteral("false")),
            QStringLiteral("loadData"));
        // Signed out counts as success: the tiles are the one part filled in, and only if the
        // options ask for them.
        if (!signedIn) {
            coordinatorLog(QStringLiteral("用户未登录，只加载功能服务"), QStringLiteral("loadData"));
            if (options.loadFeatureServices)
                result.featureServices = _loadFeatureServicesInternal();
            else
                coordinatorLog(QStringLiteral("未登录用户，选项不要求加载功能服务"), QStringLiteral("loadData"));
            result.success = true;
            co_return result;
        }
        // A signed-in session without a user id is a failure with its own text. It returns before
        // any part starts, so even the tiles stay empty.
        if (UserManager::instance().userInfo.value().userId.value_or(QString()).isEmpty()) {
            coordinatorLog(QStringLiteral("用户信息为空"), QStringLiteral("loadData"));
            result.error = QStringLiteral("用户信息为空");
            co_return result;
        }
        // First group: what the page shows first.
        std::optional<QCoro::Task<std::optional<UserProfile>>> profile;
        // A QCoro task starts running when it is created, so the profile is under way before the
        // tiles are listed and is awaited only after them. The `optional` keeps the task alive
        // until then.
        if (options.loadProfile)
            profile.emplace(_loadUserProfileInternal(options));
        if (options.loadFeatureServices)
            result.featureServices = _loadFeatureServicesInternal();
        if (profile)
            result.profile = co_await std::move(*profile);

        // Second group: announcements and the ranking.
        if (options.background) {
            // The load doesn't wait here, so `success` says nothing about these two parts and
            // `userRanking` stays empty. The row reaches the caller through `onLateRanking` alone.
            if (options.checkAnnouncements || options.loadRanking)
                fw::fireAndForget(_runBackground(options, std::move(onLateRanking)),
                    QStringLiteral("MineDataCoordinator._loadBackgroundData"));
        } else {
            // Both tasks are created before either is awaited, so their waits overlap: 300 ms for
            // the announcements and 500 ms for the ranking take about 500 ms, not 800.
            std::optional<QCoro::Task<>> announcements;
            if (options.checkAnnouncements)
                announcements.emplace(_checkUnreadAnnouncementsInternal());
            std::optional<QCoro::Task<std::optional<MineUserRanking>>> ranking;
            if (options.loadRanking)
                ranking.emplace(_loadUserRankingInternal());
            if (announcements)
                co_await std::move(*announcements);
            if (ranking)
                result.userRanking = co_await std::move(*ranking);
        }
        coordinatorLog(QStringLiteral("数据加载完成"), QStringLiteral("loadData"));
        result.success = true;
    } catch (...) {
        coordinatorError(QStringLiteral("MineDataCoordinator.loadData"), std::current_exception());
        // Drops the parts gathered so far, so a failed result holds the error text and no
        // half-filled data.
        result = MineLoadResult{};
        result.error = fw::describeException(std::current_exception());
    }
    co_return result;
}

// Calls back once the background load ends, with none when the ranking failed or timed out, so the
// caller learns that the wait is over. Without `loadRanking` there is no call.
QCoro::Task<> MineDataCoordinator::_runBackground(MineLoadOptions options, LateRanking onLateRanking)
{
    std::optional<MineUserRanking> ranking = co_await _loadBackgroundData(options);
    if (options.loadRanking && onLateRanking)
        onLateRanking(std::move(ranking));
}

QCoro::Task<std::optional<UserProfile>> MineDataCoordinator::_loadUserProfileInternal(MineLoadOptions options)
{
    try {
        std::optional<UserProfile> profile = co_await _userProfileService->getUserProfile(!options.loadStatistics);
        if (profile)
            coordinatorLog(QStringLiteral("用户资料加载成功: ") + profile->username, QStringLiteral("profile"));
        co_return profile;
    } catch (...) {
        coordinatorError(QStringLiteral("MineDataCoordinator._loadUserProfileInternal"), std::current_exception());
    }
    co_return std::nullopt;
}

QList<FeatureService> MineDataCoordinator::_loadFeatureServicesInternal()
{
    try {
        QList<FeatureService> tiles = _userProfileService->getFeatureServices();
        coordinatorLog(QStringLiteral("功能服务数量: ") + QString::number(tiles.size()), QStringLiteral("tiles"));
        return tiles;
    } catch (...) {
        coordinatorError(QStringLiteral("MineDataCoordinator._loadFeatureServicesInternal"), std::current_exception());
    }
    return {};
}

QCoro::Task<> MineDataCoordinator::_checkUnreadAnnouncementsInternal()
{
    try {
        auto *announcements = fw::Container::instance().tryFind<AnnouncementService>();
        // Asked again because the user may have signed out while the profile was being awaited.
        if (coordinatorSignedIn() && announcements)
            co_await announcements->checkUnreadAnnouncements();
    } catch (...) {
        coordinatorError(
            QStringLiteral("MineDataCoordinator._checkUnreadAnnouncementsInternal"), std::current_exception());
    }
}

// The first matching row wins. An empty `userId` is not compared, or it would match a row whose
// own id is empty. With unflagged rows "a" and "b", `userId` "b" gives the second row, while "c"
// matches nothing and gives `currentUser`.
std::optional<MineUserRanking> MineDataCoordinator::pickUserRow(const MineLeaderboardPage &page, const QString &userId)
{
    if (page.isInTopHundred) {
        for (const MineUserRanking &row : page.topUsers)
            if (row.isCurrentUser || (!userId.isEmpty() && row.userId == userId))
                return row;
        coordinatorLog(QStringLiteral("在排行榜前100名中未找到当前用户"), QStringLiteral("ranking"));
    }
    // The leaderboard pins this row too: the centre shows the rank the leaderboard shows.
    return page.currentUser;
}

QCoro::Task<std::optional<MineUserRanking>> MineDataCoordinator::_loadUserRankingInternal()
{
    if (!coordinatorSignedIn() || !coordinatorHooks().leaderboard)
        co_return std::nullopt;
    const std::optional<MineLeaderboardPage> page
        = co_await coordinatorLeaderboardWithin(coordinatorHooks().leaderboard, coordinatorHooks().rankingLimitMs);
    // None here stands for a timeout, a source that threw or a source that had nothing; the first
    // two are already logged.
    if (!page)
        co_return std::nullopt;
    std::optional<MineUserRanking> row = pickUserRow(*page, UserManager::instance().getUserid());
    if (row)
        coordinatorLog(QStringLiteral("当前用户排名: ") + QString::number(row->rank), QStringLiteral("ranking"));
    co_return row;
}

QCoro::Task<std::optional<MineUserRanking>> MineDataCoordinator::_loadBackgroundData(MineLoadOptions options)
{
    coordinatorLog(QStringLiteral("开始后台加载非关键数据"), QStringLiteral("background"));
    std::optional<MineUserRanking> ranking;
    try {
        std::optional<QCoro::Task<>> announcements;
        if (options.checkAnnouncements)
            announcements.emplace(_checkUnreadAnnouncementsInternal());
        std::optional<QCoro::Task<std::optional<MineUserRanking>>> pending;
        if (options.loadRanking)
            pending.emplace(_loadUserRankingInternal());
        if (announcements)
            co_await std::move(*announcements);
        if (pending)
            ranking = co_await std::move(*pending);
        coordinatorLog(QStringLiteral("后台数据加载完成"), QStringLiteral("background"));
    } catch (...) {
        coordinatorError(QStringLiteral("MineDataCoordinator._loadBackgroundData"), std::current_exception());
    }
    co_return ranking;
}
