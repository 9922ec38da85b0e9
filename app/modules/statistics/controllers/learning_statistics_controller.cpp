/*
 * Feeds a statistics screen of three tabs (learning statistics, leaderboard, invite ranking) by
 * running service calls as coroutines and publishing results, loading flags and error texts
 * through observables. onInit() starts the load for the opening tab and sets up watchers on the
 * sign-in state, the user record and the learning-completed flag, which reload or empty the tabs;
 * onClose() disposes of them. A load raises its loading flag, awaits the service and lowers the
 * flag last. It holds a QPointer to the controller and stops without touching a member if the
 * controller was destroyed during the wait. The figures near the end are worked out on demand from
 * the last loaded statistics.
 */
#include "modules/statistics/controllers/learning_statistics_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/global.h"
#include "global/services/invite_ranking_service.h"
#include "global/services/leaderboard_service.h"
#include "global/services/learning_milestone_service.h"
#include "global/services/learning_statistics_service.h"
#include "global/user_manager.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "utils/log_utils.h"
#include "widgets/share_poster/share_poster_service.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

void log(const QString &message)
{
    LogUtils::printLog(LearningStatisticsController::logTag, message);
}

void logError(const QString &message)
{
    LogUtils::printErrorStack(message, QString(), LearningStatisticsController::logTag);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The arguments are only stored here; onInit() reads the opening tab from them.
LearningStatisticsController::LearningStatisticsController(QVariant arguments, QObject *parent)
    : fw::Controller(parent), m_arguments(std::move(arguments))
{
}

// An AuthService that is not registered counts as signed out, so callers need no check of their
// own.
bool LearningStatisticsController::signedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

// Runs a task that nobody awaits, labelled with the method's name. QCoro tasks start eagerly: a
// load passed in here has already run up to its first real wait, so its loading flag is set before
// this method is entered.
void LearningStatisticsController::start(QCoro::Task<> task, const QString &where)
{
    fw::fireAndForget(std::move(task), logTag + QLatin1Char('.') + where);
}

void LearningStatisticsController::onInit()
{
    fw::Controller::onInit();
    m_initialising = true;
    std::optional<int> initialTab;
    const QVariantMap args = m_arguments.toMap();
    // Arguments that are not a map give an empty one, and a value that does not convert to a
    // number is ignored; both open with the statistics. The text "2" does convert and opens the
    // invite ranking.
    if (const QVariant tab = args.value(QStringLiteral("initialTab")); tab.isValid() && !tab.isNull()) {
        bool ok = false;
        const int index = tab.toInt(&ok);
        if (ok)
            initialTab = index;
    }
    // The index is stored as given. Any value other than 1 or 2 loads the statistics.
    if (initialTab) {
        currentTabIndex.set(*initialTab);
        if (*initialTab == 1)
            start(loadLeaderboard(), QStringLiteral("loadLeaderboard"));
        else if (*initialTab == 2)
            start(loadInviteRanking(), QStringLiteral("loadInviteRanking"));
        else
            start(loadStatistics(), QStringLiteral("loadStatistics"));
    } else {
        start(loadStatistics(), QStringLiteral("loadStatistics"));
    }
    // Runs on the next turn of the event loop. Until then the user record watcher below ignores
    // changes, as the load for the opening tab has just been started and would only be repeated.
    QTimer::singleShot(0, this, [this] { m_initialising = false; });

    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        // Signing out empties all three tabs, whichever is open. Signing in reloads the statistics
        // and, if a ranking is open, that ranking too, with a forced refresh; a ranking that is
        // not open waits for switchTab().
        m_watchers.push_back(fw::ever(auth->isLoggedIn, this, [this](bool loggedIn) {
            if (!loggedIn) {
                log(QStringLiteral("用户退出登录，清理学习统计数据"));
                _clearStatistics();
                _clearLeaderboard();
                _clearInviteRanking();
                return;
            }
            log(QStringLiteral("用户登录，重新加载学习统计数据"));
            start(loadStatistics(), QStringLiteral("loadStatistics"));
            if (currentTabIndex.value() == 1)
                start(loadLeaderboard(true), QStringLiteral("loadLeaderboard"));
            else if (currentTabIndex.value() == 2)
                start(loadInviteRanking(true), QStringLiteral("loadInviteRanking"));
        }));
    }
    // Works like the sign-in branch above, but lets the ranking services decide on a refresh by
    // passing false: a changed record is still the same signed-in session.
    m_watchers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &) {
        if (m_initialising) {
            log(QStringLiteral("初始化阶段，跳过用户信息变化监听"));
            return;
        }
        // A sign-out changes the record too; reloading then would only turn the emptied tabs into
        // "please sign in" errors.
        if (!signedIn())
            return;
        log(QStringLiteral("用户信息变化，重新加载学习统计数据"));
        start(loadStatistics(), QStringLiteral("loadStatistics"));
        if (currentTabIndex.value() == 1)
            start(loadLeaderboard(false), QStringLiteral("loadLeaderboard"));
        else if (currentTabIndex.value() == 2)
            start(loadInviteRanking(false), QStringLiteral("loadInviteRanking"));
    }));
    _listenToLearningEvents();
}

// Disposes of the watchers before the base class closes, so that no later change starts a load on
// a closing controller.
void LearningStatisticsController::onClose()
{
    for (fw::Worker &w : m_watchers) {
        if (!w.isDisposed())
            w.dispose();
    }
    m_watchers.clear();
    fw::Controller::onClose();
}

// Looks for the flag once, after a delay, and gives up for the life of this controller when it is
// not registered by then. When the flag turns true the statistics are reloaded, and a second timer
// sets it back to false.
void LearningStatisticsController::_listenToLearningEvents()
{
    fw::Clock::instance().singleShot(learningListenDelayMs, this, [this] {
        try {
            auto *flagValue = fw::Container::instance().tryFind<fw::Observable<bool>>(Global::learningCompletedTag);
            if (!flagValue) {
                log(QStringLiteral("learning_completed 事件未注册，跳过监听"));
                return;
            }
            m_watchers.push_back(fw::ever(*flagValue, this, [this](bool completed) {
                log(QStringLiteral("学习完成事件状态变化: ") + flag(completed));
                // The reset below comes back here as false and must not start another load.
                if (!completed)
                    return;
                log(QStringLiteral("收到学习完成事件，立即刷新学习统计数据"));
                start(loadStatistics(), QStringLiteral("loadStatistics"));
                // Setting the flag back makes the next completion a change from false to true
                // again. The flag is looked up afresh and not captured, because it may have been
                // unregistered during the delay.
                fw::Clock::instance().singleShot(pulseResetMs, this, [] {
                    try {
                        if (auto *again
                            = fw::Container::instance().tryFind<fw::Observable<bool>>(Global::learningCompletedTag)) {
                            again->set(false);
                            log(QStringLiteral("学习完成事件已重置"));
                        }
                    } catch (const std::exception &e) {
                        logError(QStringLiteral("重置学习完成事件失败: ") + QString::fromUtf8(e.what()));
                    }
                });
            }));
            log(QStringLiteral("学习完成事件监听已设置"));
        } catch (const std::exception &e) {
            logError(QStringLiteral("设置学习完成事件监听失败: ") + QString::fromUtf8(e.what()));
        }
    });
}

// Loads the statistics and the achievements built from them. A failure sets the error but leaves
// the earlier statistics in place, so hasError and a filled record can occur together. No sign-in
// check is made here; the user record watcher makes its own before calling.
QCoro::Task<> LearningStatisticsController::loadStatistics()
{
    QPointer<LearningStatisticsController> self(this);
    isLoading.set(true);
    hasError.set(false);
    errorMessage.set(QString());
    bool failedWithException = false;
    QString failure;
    try {
        LearningStatisticsService &service = LearningStatisticsService::instance();
        // The service is used again after a wait, so it is held through a guarded pointer as well.
        QPointer<LearningStatisticsService> source(&service);
        auto call = service.getLearningStatistics();
        std::optional<LearningStatisticsDto> record = co_await std::move(call);
        if (!self)
            co_return;
        // None only because another caller's request is running: that request's record is ours.
        if (!record && source && source->isRequestInFlight()) {
            // Waits for the running request to end instead of sending a second one. The controller
            // and the service are both tested again afterwards; if the service is gone, the record
            // stays empty and the error branch below reports it.
            auto ended = qCoro(source.data(), &LearningStatisticsService::requestEnded);
            co_await ended;
            if (!self)
                co_return;
            if (source)
                record = source->cachedStatistics();
        }
        if (!record) {
            hasError.set(true);
            errorMessage.set(QStringLiteral("加载学习统计数据失败，请稍后重试"));
            log(QStringLiteral("学习统计数据加载失败"));
        } else {
            hasError.set(false);
            errorMessage.set(QString());
            statistics.set(record);
            // Derived from the same record, so the two must be replaced together.
            achievements.set(LearningStatisticsService::buildAchievements(*record));
            log(QStringLiteral("学习统计数据加载成功: totalLearnedWords=%1").arg(record->totalLearnedWords));
            // The timer fires after this coroutine has finished, when its locals are gone, so the
            // callback carries its own copy.
            const LearningStatisticsDto loaded = *record;
            fw::Clock::instance().singleShot(milestoneDelayMs, this, [this, loaded] {
                start(_checkMilestonesAfterLoad(loaded), QStringLiteral("_checkMilestonesAfterLoad"));
            });
        }
    } catch (const std::exception &e) {
        // Only notes the failure. The exception may arrive after a wait during which the
        // controller was destroyed, so members are left alone until the check below has passed.
        // The other two full loads do the same.
        failedWithException = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failedWithException) {
        hasError.set(true);
        errorMessage.set(QStringLiteral("加载数据时发生错误"));
        logError(QStringLiteral("加载学习统计数据异常: ") + failure);
    }
    // Lowered last, so an observer that sees loading end finds the result or the error already
    // set.
    isLoading.set(false);
}

// Takes the record by value, which keeps it in the coroutine's own frame during the wait.
// Detection runs first and the dialogs are queued after a delay; if the controller goes away in
// between, they are not queued. A failure is only logged, since the statistics themselves have
// loaded.
QCoro::Task<> LearningStatisticsController::_checkMilestonesAfterLoad(LearningStatisticsDto record)
{
    QPointer<LearningStatisticsController> self(this);
    try {
        LearningMilestoneService *milestones = LearningMilestoneService::to();
        if (!milestones) {
            log(QStringLiteral("LearningMilestoneService 未注册，跳过里程碑检测"));
            co_return;
        }
        const QList<LearningMilestone> found = milestones->detectNewMilestones(record);
        if (found.isEmpty()) {
            log(QStringLiteral("未检测到新里程碑"));
            co_return;
        }
        log(QStringLiteral("检测到 %1 个新里程碑，准备显示弹窗").arg(found.size()));
        auto wait = fw::Clock::instance().sleep(milestoneQueueDelayMs);
        co_await std::move(wait);
        if (!self)
            co_return;
        MilestoneDialogQueue::instance().addMilestones(found);
    } catch (const std::exception &e) {
        log(QStringLiteral("检测里程碑失败: ") + QString::fromUtf8(e.what()));
    }
}

// Loads page 1 and starts paging afresh. Signed out, it sets the error and returns before the
// loading flag is raised, so nothing has to be lowered. The rows shown so far stay until a new
// page arrives, and also when the load fails.
QCoro::Task<> LearningStatisticsController::loadLeaderboard(bool forceRefresh)
{
    if (!signedIn()) {
        log(QStringLiteral("用户未登录，无法加载排行榜"));
        hasLeaderboardError.set(true);
        leaderboardErrorMessage.set(QStringLiteral("请先登录后查看排行榜"));
        co_return;
    }
    QPointer<LearningStatisticsController> self(this);
    isLoadingLeaderboard.set(true);
    hasLeaderboardError.set(false);
    leaderboardErrorMessage.set(QString());
    currentPage.set(1);
    hasMoreData.set(true);
    log(QStringLiteral("开始加载排行榜数据 (forceRefresh=%1)").arg(flag(forceRefresh)));
    bool failedWithException = false;
    QString failure;
    try {
        auto call = LeaderboardService::instance().getLeaderboard(forceRefresh, 1, pageSize.value());
        std::optional<LeaderboardResponseDto> page = co_await std::move(call);
        if (!self)
            co_return;
        if (!page) {
            hasLeaderboardError.set(true);
            leaderboardErrorMessage.set(QStringLiteral("加载排行榜数据失败，请稍后重试"));
            log(QStringLiteral("排行榜数据加载失败"));
        } else {
            // Paging goes on only while the service reports more and the row limit is not reached;
            // a first page that already fills the limit ends it.
            hasMoreData.set(page->hasMore && page->topUsers.size() < maxLeaderboardRows);
            log(QStringLiteral("排行榜数据加载成功: topUsers=%1, totalUsers=%2, hasMore=%3")
                    .arg(page->topUsers.size())
                    .arg(page->totalUsers)
                    .arg(flag(page->hasMore)));
            // Moves the page away, so it has to follow the lines above that still read it.
            leaderboard.set(std::move(page));
        }
    } catch (const std::exception &e) {
        failedWithException = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failedWithException) {
        hasLeaderboardError.set(true);
        leaderboardErrorMessage.set(QStringLiteral("加载数据时发生错误"));
        logError(QStringLiteral("加载排行榜数据异常: ") + failure);
    }
    isLoadingLeaderboard.set(false);
}

// Starts the next page when the row at index comes within preloadDistance of the end. If that
// distance were 10, a list of 50 rows would give a threshold of 40 and index 40 would be the first
// to trigger. A list shorter than the distance gives a negative threshold, so its first row
// triggers. Further calls while a page is loading return at the guard above the threshold.
void LearningStatisticsController::checkPreload(int index)
{
    const std::optional<LeaderboardResponseDto> &board = leaderboard.value();
    if (!board || !hasMoreData.value() || isLoadingMore.value())
        return;
    const int threshold = int(board->topUsers.size()) - preloadDistance;
    if (index < threshold)
        return;
    log(QStringLiteral("触发预加载: currentIndex=%1, threshold=%2").arg(index).arg(threshold));
    start(loadMoreLeaderboard(), QStringLiteral("loadMoreLeaderboard"));
}

// Appends the next page to the rows already held. currentPage moves on only after rows were really
// added, so a page that failed with an exception is asked for again next time. Such a failure is
// only logged and leaves the leaderboard's error state alone.
QCoro::Task<> LearningStatisticsController::loadMoreLeaderboard()
{
    if (isLoadingMore.value() || !hasMoreData.value() || !leaderboard.value())
        co_return;
    QPointer<LearningStatisticsController> self(this);
    isLoadingMore.set(true);
    const int next = currentPage.value() + 1;
    log(QStringLiteral("开始加载更多排行榜数据: page=%1").arg(next));
    try {
        auto call = LeaderboardService::instance().getLeaderboard(false, next, pageSize.value());
        const std::optional<LeaderboardResponseDto> page = co_await std::move(call);
        if (!self)
            co_return;
        // A page-1 reload or a sign-out meanwhile leaves nothing to merge into.
        if (page && !page->topUsers.isEmpty() && leaderboard.value()) {
            const qsizetype before = leaderboard.value()->topUsers.size();
            LeaderboardResponseDto merged = leaderboard.value()->mergeWith(*page);
            const qsizetype after = merged.topUsers.size();
            // Compares row counts to see whether the merge brought anything new: 50 rows growing
            // to 65 means 15 new ones. If the count stays the same, paging stops, since the
            // unchanged currentPage would otherwise request the same page over and over.
            if (after > before) {
                leaderboard.set(std::move(merged));
                currentPage.set(next);
                const bool more = page->hasMore && after < maxLeaderboardRows;
                hasMoreData.set(more);
                log(QStringLiteral("加载更多成功: 新增%1条, 总计%2条, hasMore=%3")
                        .arg(after - before)
                        .arg(after)
                        .arg(flag(more)));
            } else {
                hasMoreData.set(false);
                log(QStringLiteral("数据去重后无新增，停止加载: 当前%1条 (排行榜仅显示前100名)").arg(after));
            }
        } else {
            hasMoreData.set(false);
            log(QStringLiteral("没有更多数据了"));
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("加载更多排行榜数据异常: ") + QString::fromUtf8(e.what()));
    }
    // Reached after success, an empty page and an exception alike; if the flag stayed up,
    // checkPreload() would never load again.
    if (self)
        isLoadingMore.set(false);
}

// Loads the ranking for the given type, or for the current one when none is given. The type is
// stored only after the sign-in check, so a switch made while signed out leaves the selection as
// it was.
QCoro::Task<> LearningStatisticsController::loadInviteRanking(bool forceRefresh, std::optional<QString> type)
{
    if (!signedIn()) {
        log(QStringLiteral("用户未登录，无法加载邀请排行榜"));
        hasInviteRankingError.set(true);
        inviteRankingErrorMessage.set(QStringLiteral("请先登录后查看邀请排行榜"));
        co_return;
    }
    QPointer<LearningStatisticsController> self(this);
    isLoadingInviteRanking.set(true);
    hasInviteRankingError.set(false);
    inviteRankingErrorMessage.set(QString());
    if (type)
        inviteRankingType.set(*type);
    // Copies that live in the coroutine's frame, so the request keeps its values even if the user
    // picks another type or range during the wait.
    const QString rankingType = inviteRankingType.value();
    const std::optional<QString> range = inviteRankingTimeRange.value();
    log(QStringLiteral("开始加载邀请排行榜数据 (forceRefresh=%1, type=%2, timeRange=%3)")
            .arg(flag(forceRefresh), rankingType, range.value_or(QStringLiteral("null"))));
    bool failedWithException = false;
    QString failure;
    try {
        auto call = InviteRankingService::instance().getInviteRanking(rankingType, range, forceRefresh);
        std::optional<QList<InviteRankingDto>> list = co_await std::move(call);
        if (!self)
            co_return;
        if (!list) {
            hasInviteRankingError.set(true);
            inviteRankingErrorMessage.set(QStringLiteral("加载邀请排行榜数据失败，请稍后重试"));
            log(QStringLiteral("邀请排行榜数据加载失败"));
        } else {
            log(QStringLiteral("邀请排行榜数据加载成功: count=%1").arg(list->size()));
            // An empty list counts as a success. It is moved out, so its size is logged first.
            inviteRanking.set(std::move(*list));
        }
    } catch (const std::exception &e) {
        failedWithException = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failedWithException) {
        hasInviteRankingError.set(true);
        inviteRankingErrorMessage.set(QStringLiteral("加载数据时发生错误"));
        logError(QStringLiteral("加载邀请排行榜数据异常: ") + failure);
    }
    isLoadingInviteRanking.set(false);
}

// Leaves storing the type to loadInviteRanking(). Choosing the current type does nothing, even
// after a failed load; refreshData() is the way to repeat that.
void LearningStatisticsController::switchInviteRankingType(const QString &type)
{
    if (type == inviteRankingType.value())
        return;
    start(loadInviteRanking(false, type), QStringLiteral("loadInviteRanking"));
}

// Moves the range to lastThirtyDays and reloads; once it is there, further calls do nothing. The
// range has to be set first because the load reads it from the observable.
void LearningStatisticsController::switchInviteRankingTimeRange()
{
    if (inviteRankingTimeRange.value() == lastThirtyDays)
        return;
    inviteRankingTimeRange.set(lastThirtyDays);
    start(loadInviteRanking(false), QStringLiteral("loadInviteRanking"));
}

// Opening a ranking tab loads it only when it holds nothing or its last load failed, and not while
// a load is running. The two tests for "nothing" differ: a leaderboard without rows counts as
// loaded, while an empty invite ranking is requested again each time its tab is opened.
void LearningStatisticsController::switchTab(int index)
{
    currentTabIndex.set(index);
    if (index == 1) {
        if (!isLoadingLeaderboard.value() && (!leaderboard.value() || hasLeaderboardError.value()))
            start(loadLeaderboard(false), QStringLiteral("loadLeaderboard"));
    } else if (index == 2) {
        if (!isLoadingInviteRanking.value() && (inviteRanking.isEmpty() || hasInviteRankingError.value()))
            start(loadInviteRanking(false), QStringLiteral("loadInviteRanking"));
    }
}

// Completes when the open tab's load has ended, well or badly; the outcome is in the observables,
// not in an exception from the service. Nothing after the awaits touches a member, so no guard is
// needed here.
QCoro::Task<> LearningStatisticsController::refreshData()
{
    switch (currentTabIndex.value()) {
    case 0:
        co_await loadStatistics();
        break;
    case 1:
        co_await loadLeaderboard(true);
        break;
    case 2:
        co_await loadInviteRanking(true);
        break;
    default:
        break;
    }
}

QCoro::Task<> LearningStatisticsController::shareLearningStatistics()
{
    // A copy, so that a reload or a sign-out while the poster is being shared cannot change or
    // empty the figures in use.
    const std::optional<LearningStatisticsDto> s = statistics.value();
    if (!s) {
        log(QStringLiteral("统计数据为空，无法分享"));
        co_return;
    }
    try {
        auto share = SharePosterService::shareStatisticsPoster(learningAchievementLevel(),
            int(s->continuousLearningDays), int(s->totalMasteredWords), int(s->totalReviewWords),
            int(s->totalLearningMinutes), int(s->totalLearnedWords));
        co_await std::move(share);
        log(QStringLiteral("分享学习统计海报成功"));
    } catch (const std::exception &e) {
        log(QStringLiteral("分享学习统计异常: ") + QString::fromUtf8(e.what()));
    }
}

// The three clearing methods each catch their own exceptions, so a failure in one does not keep
// the sign-out watcher from running the next. The observables are emptied first and the stored
// copy is then removed by a task of its own.
void LearningStatisticsController::_clearStatistics()
{
    try {
        statistics.set(std::nullopt);
        achievements.clear();
        hasError.set(false);
        errorMessage.set(QString());
        isLoading.set(false);
        start(LearningStatisticsService::instance().clearLocalStorage(), QStringLiteral("clearLocalStorage"));
        log(QStringLiteral("学习统计数据已清理"));
    } catch (const std::exception &e) {
        log(QStringLiteral("清理学习统计数据失败: ") + QString::fromUtf8(e.what()));
    }
}

// With no leaderboard held, checkPreload() and loadMoreLeaderboard() return at once. The page
// counter is left as it is, because loadLeaderboard() sets it back to 1.
void LearningStatisticsController::_clearLeaderboard()
{
    try {
        leaderboard.set(std::nullopt);
        hasLeaderboardError.set(false);
        leaderboardErrorMessage.set(QString());
        isLoadingLeaderboard.set(false);
        start(LeaderboardService::instance().clearAllCache(), QStringLiteral("clearAllCache"));
        log(QStringLiteral("排行榜数据已清理"));
    } catch (const std::exception &e) {
        log(QStringLiteral("清理排行榜数据失败: ") + QString::fromUtf8(e.what()));
    }
}

// Empties the list and its error but keeps the chosen type and time range for the next sign-in.
void LearningStatisticsController::_clearInviteRanking()
{
    try {
        inviteRanking.clear();
        hasInviteRankingError.set(false);
        inviteRankingErrorMessage.set(QString());
        isLoadingInviteRanking.set(false);
        InviteRankingService::instance().clearAllCache();
        log(QStringLiteral("邀请排行榜数据已清理"));
    } catch (const std::exception &e) {
        log(QStringLiteral("清理邀请排行榜数据失败: ") + QString::fromUtf8(e.what()));
    }
}

QString LearningStatisticsController::formatLearningDuration(qint64 minutes)
{
    return LearningStatisticsService::formatLearningDuration(minutes);
}

std::array<int, 4> LearningStatisticsController::getTimeSlotColor(const QString &label)
{
    return LearningStatisticsService::getTimeSlotColor(label);
}

// Tests the highest bound first, and each bound belongs to its upper level: 5000 words give 学习专家,
// 4999 give 学习达人. Without statistics the count is 0, which gives the lowest level.
QString LearningStatisticsController::learningAchievementLevel() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    const qint64 w = s ? s->totalLearnedWords : 0;
    if (w >= 10000)
        return QStringLiteral("学习大师");
    if (w >= 5000)
        return QStringLiteral("学习专家");
    if (w >= 2000)
        return QStringLiteral("学习达人");
    if (w >= 1000)
        return QStringLiteral("学习新手");
    return QStringLiteral("学习初学者");
}

// Counts the days marked as learned within the loaded calendar, so the result cannot exceed the
// calendar's length.
int LearningStatisticsController::totalLearningDays() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s)
        return 0;
    return int(std::count_if(s->learningCalendar.cbegin(), s->learningCalendar.cend(),
        [](const LearningDayRecordDto &d) { return d.hasLearned; }));
}

// Mastered words as a percentage of learned words: 30 of 120 give 25. The zero check prevents a
// division by zero, and the clamp holds the result at 100 if more words are mastered than learned.
double LearningStatisticsController::masteryRate() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s || s->totalLearnedWords == 0)
        return 0;
    return std::clamp(double(s->totalMasteredWords) / double(s->totalLearnedWords) * 100.0, 0.0, 100.0);
}

// Gives the same text when nothing is loaded and when the loaded record has no busiest slot.
QString LearningStatisticsController::mostActiveTimeSlot() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s)
        return QStringLiteral("暂无数据");
    return LearningStatisticsService::busiestTimeSlot(*s).value_or(QStringLiteral("暂无数据"));
}

// Progress towards a goal in percent, capped at twice the goal: 500 of 200 words make 250 and are
// returned as 200. A goal below 1 gives 0, which also keeps zero out of the division.
double LearningStatisticsController::_calcPercent(double value, double goal)
{
    if (goal < 1)
        return 0;
    const double percent = value / goal * 100.0;
    // Has to come before the clamp, which would pass NaN through because comparisons with NaN are
    // false.
    if (std::isnan(percent))
        return 0;
    return std::clamp(percent, 0.0, 200.0);
}

GoalProgressMetrics LearningStatisticsController::goalProgress() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s)
        return GoalProgressMetrics::zero();
    GoalProgressMetrics m;
    for (const LearningDayRecordDto &d : s->recentSevenDays) {
        m.weekWords += d.wordCount;
        m.weekMinutes += d.durationMinutes;
    }
    // The daily goals are 200 words and 30 minutes, and the weekly ones are seven times that, 1400
    // and 210; change them together. With 50 words today the first result is 25 percent.
    m.todayWordsPercent = _calcPercent(double(s->todayLearnedWords), 200);
    m.todayMinutesPercent = _calcPercent(double(s->todayLearningMinutes), 30);
    m.weekWordsPercent = _calcPercent(double(m.weekWords), 1400);
    m.weekMinutesPercent = _calcPercent(double(m.weekMinutes), 210);
    return m;
}

// Compares the latest 7 and 30 days with the same number of days before them. Positions 0 to 6 are
// taken as the current week and 7 to 13 as the previous one, so the calendar must hold one entry
// per day, newest first.
GrowthMetrics LearningStatisticsController::growthMetrics() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s)
        return GrowthMetrics::empty();
    const QList<LearningDayRecordDto> &days = s->learningCalendar;
    // Both ends are inclusive, and the loop stops at the end of a short calendar: with 10 days,
    // the range 7 to 13 adds up only 7, 8 and 9.
    auto sum = [&](int from, int to, bool words) {
        qint64 total = 0;
        for (int i = from; i <= to && i < days.size(); ++i)
            total += words ? days[i].wordCount : days[i].durationMinutes;
        return total;
    };
    auto growth = [&](int from, int to, int prevFrom, int prevTo, bool words) -> std::optional<double> {
        const qint64 previous = sum(prevFrom, prevTo, words);
        // Without a base there is no growth rate, so the result is empty, which stays distinct
        // from a real growth of 0. Otherwise 420 after 300 gives (420 - 300) / 300 * 100 = 40, and
        // a fall gives a negative number.
        if (previous <= 0)
            return std::nullopt;
        const double g = double(sum(from, to, words) - previous) / double(previous) * 100.0;
        if (!std::isfinite(g))
            return std::nullopt;
        return g;
    };
    GrowthMetrics m;
    m.weeklyWordsGrowth = growth(0, 6, 7, 13, true);
    m.weeklyMinutesGrowth = growth(0, 6, 7, 13, false);
    m.monthlyWordsGrowth = growth(0, 29, 30, 59, true);
    m.monthlyMinutesGrowth = growth(0, 29, 30, 59, false);
    return m;
}

// Sorts the days with any learning time by length: 9 minutes is short, 10 and 29 are medium, 30 is
// long. Days without time are left out, and each remaining day raises activeDays and exactly one
// of the three groups, so shares taken of activeDays add up to the whole.
DurationBuckets LearningStatisticsController::durationBuckets() const
{
    const std::optional<LearningStatisticsDto> &s = statistics.value();
    if (!s)
        return DurationBuckets::empty();
    DurationBuckets b;
    for (const LearningDayRecordDto &d : s->learningCalendar) {
        if (d.durationMinutes <= 0)
            continue;
        ++b.activeDays;
        if (d.durationMinutes < 10)
            ++b.shortDays;
        else if (d.durationMinutes < 30)
            ++b.mediumDays;
        else
            ++b.longDays;
    }
    return b;
}
