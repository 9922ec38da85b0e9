/*
 * Holds what the statistics page shows and the coroutines that load it. The three tabs keep
 * separate data, loading flags, error flags and error messages, so one tab can be loading or
 * failed while another still shows its data. Control runs in a loop: the page calls switchTab,
 * refreshData or shareLearningStatistics, and redraws when the observables it is bound to notify
 * it. The card figures are const getters beside that state, returned as small value structs.
 */
#pragma once

#include "base/bean/invite_ranking_dto.h"
#include "base/bean/leaderboard_response_dto.h"
#include "base/bean/learning_achievement.h"
#include "base/bean/learning_statistics_dto.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/statistics/controllers/learning_statistics_metrics.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <array>
#include <optional>
#include <vector>

/// The statistics page's state: the statistics tab (0), the learners' leaderboard (1) and the
/// invitation ranking (2), each loaded from its service, with paging, sign-in and sign-out, the
/// "learning_completed" pulse and the figures of the statistics cards. A sign-out deletes it.
class LearningStatisticsController : public fw::Controller {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("LearningStatisticsController");
    static constexpr int maxLeaderboardRows = 100;
    static constexpr int preloadDistance = 5;
    static constexpr qint64 milestoneDelayMs = 500;
    static constexpr qint64 milestoneQueueDelayMs = 1000;
    static constexpr qint64 learningListenDelayMs = 1000;
    static constexpr qint64 pulseResetMs = 500;
    // Starting value of inviteRankingTimeRange, copied in whenever a controller is constructed.
    static inline const QString lastThirtyDays = QStringLiteral("last-30-days");

    // The binding passes the route's arguments; the default is an invalid QVariant, so a
    // controller can also be built without them.
    explicit LearningStatisticsController(QVariant arguments = {}, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    // Empty at the start; the page offers its share button only on tab 0 and only while this holds
    // a value.
    fw::Observable<std::optional<LearningStatisticsDto>> statistics;
    fw::Observable<bool> isLoading{ false };
    fw::Observable<bool> hasError{ false };
    fw::Observable<QString> errorMessage;
    fw::ObservableList<LearningAchievement> achievements;

    fw::Observable<std::optional<LeaderboardResponseDto>> leaderboard;
    fw::Observable<bool> isLoadingLeaderboard{ false };
    fw::Observable<bool> hasLeaderboardError{ false };
    fw::Observable<QString> leaderboardErrorMessage;
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<int> pageSize{ 20 };
    fw::Observable<bool> isLoadingMore{ false };
    // Starts true, before a page has been loaded, so the initial state does not read as the end of
    // the list.
    fw::Observable<bool> hasMoreData{ true };

    // The value is an index into the page's tab table; the page treats anything other than 0 or 1
    // as the invitation ranking.
    fw::Observable<int> currentTabIndex{ 0 };

    fw::ObservableList<InviteRankingDto> inviteRanking;
    fw::Observable<bool> isLoadingInviteRanking{ false };
    fw::Observable<bool> hasInviteRankingError{ false };
    fw::Observable<QString> inviteRankingErrorMessage;
    fw::Observable<QString> inviteRankingType{ QStringLiteral("registration") };
    // An empty optional is a legal value here and differs from an empty string, so test
    // has_value() before reading it.
    fw::Observable<std::optional<QString>> inviteRankingTimeRange{ lastThirtyDays };

    QCoro::Task<> loadStatistics();
    QCoro::Task<> loadLeaderboard(bool forceRefresh = false);
    QCoro::Task<> loadMoreLeaderboard();
    void checkPreload(int index);
    // The type is taken by value because a coroutine may still need it after suspending, when a
    // reference to the caller's temporary would dangle.
    QCoro::Task<> loadInviteRanking(bool forceRefresh = false, std::optional<QString> type = std::nullopt);
    void switchInviteRankingType(const QString &type);
    void switchInviteRankingTimeRange();
    void switchTab(int index);
    QCoro::Task<> refreshData();
    QCoro::Task<> shareLearningStatistics();

    static QString formatLearningDuration(qint64 minutes);
    static std::array<int, 4> getTimeSlotColor(const QString &label);

    QString learningAchievementLevel() const;
    int totalLearningDays() const;
    GoalProgressMetrics goalProgress() const;
    GrowthMetrics growthMetrics() const;
    double masteryRate() const;
    QString mostActiveTimeSlot() const;
    DurationBuckets durationBuckets() const;

    static double _calcPercent(double value, double goal);

private:
    void start(QCoro::Task<> task, const QString &where);
    void _listenToLearningEvents();
    // Takes its own copy of the record, which therefore stays the same across a suspension even if
    // the statistics observable changes meanwhile.
    QCoro::Task<> _checkMilestonesAfterLoad(LearningStatisticsDto record);
    void _clearStatistics();
    void _clearLeaderboard();
    void _clearInviteRanking();
    static bool signedIn();

    QVariant m_arguments;
    bool m_initialising = false;
    std::vector<fw::Worker> m_watchers;
};
