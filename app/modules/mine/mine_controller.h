#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/annual_report_service.h"
#include "modules/check_in/check_in_api.h"
#include "modules/check_in/models/check_in_models.h"
#include "modules/mine/models/feature_service.h"
#include "modules/mine/models/mine_load_options.h"
#include "modules/mine/models/mine_ranking.h"
#include "modules/mine/models/user_profile.h"
#include "modules/mine/services/mine_data_coordinator.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// The personal-centre tab's state and actions: the signed-in user's profile, the feature tiles,
/// the user's leaderboard row, the annual-report badge and the check-in activity. It follows the
/// signed-in flag, the stored user, finished learning runs and switches to the tab, keeps the app
/// badge at the words due for review and turns tile taps into routes. Lives as long as the app
/// (registered permanently by `MineBinding`); every failure is logged under "MineController" and
/// none leaves it.
class MineController : public BaseController {
    Q_OBJECT
public:
    /// The pause after signing in before the profile is read, so the stored user has settled.
    static constexpr qint64 loginLoadDelayMs = 100;
    static constexpr int tabIndex = 4;
    /// A switch to the tab this many whole seconds after `onReady`, or sooner, skips announcements.
    static constexpr qint64 recentReadySeconds = 2;
    /// Opens the learner's own word books (the word-book feature sits above this one, so the app
    /// installs it at start-up); without it the tile says "功能开发中".
    static void setMyWordbookOpener(std::function<void()> open);

    explicit MineController(QObject *parent = nullptr);
    ~MineController() override;

    fw::Observable<std::optional<UserProfile>> userProfile;
    fw::ObservableList<FeatureService> featureServices;
    fw::Observable<std::optional<MineUserRanking>> userRanking;
    fw::Observable<bool> showAnnualReportBadge{ false };
    fw::Observable<std::optional<ActivityStatus>> activityStatus;

    void onInit() override;
    void onReady() override;

    bool isSignedIn() const;
    /// A guarded load runs (later triggers are dropped meanwhile).
    bool isLoadInProgress() const { return _loadInProgress; }
    /// The rank movement the leaderboard last computed, or none.
    std::optional<int> rankChange() const { return _coordinator.getRankChange(); }

    /// Pull-to-refresh and the reload after the profile editor; never fails to its caller.
    QCoro::Task<> refreshData();
    /// Acts on a tapped tile id; an id it does not know shows "功能开发中".
    void handleFeatureServiceTap(const QString &id);
    /// A tile tap from the page: signed in as `handleFeatureServiceTap`, signed out the sign-in screen
    /// (except the study settings, which a guest keeps per device).
    void onServiceTap(const QString &id);
    /// Unread messages and notifications of the profile, unread announcements and the annual report.
    int getTotalUnreadCount() const;
    /// The check-in page for the current activity, or "当前暂无可参与的签到活动".
    void toCheckInPage();
    /// Makes the personal centre the home screen's current tab.
    void recordCurrentTabState();
    /// Recomputes `showAnnualReportBadge`.
    QCoro::Task<> _checkAnnualReportStatus();
    /// The same check, as the announcements page calls it after marking the report viewed.
    QCoro::Task<> updateAnnualReportViewStatus() { return _checkAnnualReportStatus(); }

    void openLogin();
    void openRegister();
    void openSettings();
    void openAnnouncements();
    /// The statistics page, on its leaderboard tab with `leaderboard`.
    void openLearningStatistics(bool leaderboard = false);
    void openLearningRecord();
    /// The profile editor; a result from it reloads the tab.
    QCoro::Task<> openProfileEditor();
    /// Signs out and says so ("您已退出登录").
    QCoro::Task<> signOut();
    /// The recruitment dialog; completes when it closes.
    QCoro::Task<> _showAgentRecruitmentDialog();

private:
    void _setupLoginStateListener();
    void _setupUserInfoListener();
    void _setupLearningCompletedListener();
    void _setupTabSwitchListener();
    QCoro::Task<> _onLoginStateChanged(bool signedIn);
    QCoro::Task<> _loadInitialDataSafe();
    QCoro::Task<> _loadDataSafe(MineLoadOptions options);
    /// A failure shows "加载数据失败，请稍后重试" unless `options.silent`.
    QCoro::Task<> _loadData(MineLoadOptions options);
    /// Whether a result for `userId` may still be shown: the same user, still signed in.
    bool _isSameSession(bool signedIn, const QString &userId) const;
    void _clearUserData();
    void _updateAppBadge(qint64 wordsToReview, bool silent);
    QCoro::Task<> _loadActivityStatus();
    QCoro::Task<> _runAnnualReportCheck();
    void _open(const QString &route, const QString &where, QVariant arguments = {});
    void _openCustomerService();

    MineDataCoordinator _coordinator;
    AnnualReportService _annualReportService;
    CheckInApi _checkInApi;
    bool _initialized = false;
    std::optional<QString> _lastUserId;
    bool _loadInProgress = false;
    std::optional<QDateTime> _readyAt;
};
