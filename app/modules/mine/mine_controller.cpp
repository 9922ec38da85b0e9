/*
 * Keeps the observable state of the personal-centre tab in step with the session and turns taps
 * into navigation. The first load and the listeners for sign-in, user info, finished learning and
 * tab switches go through _loadInitialDataSafe or _loadDataSafe, which share one in-progress flag;
 * refreshData calls _loadData directly. _loadData notes the session before it waits and drops a
 * result whose session has ended. Coroutines that touch members after a co_await hold a QPointer
 * to the controller and test it first, since it may be destroyed meanwhile.
 */
#include "modules/mine/mine_controller.h"

#include "config/contact_settings.h"
#include "config/routes.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/annual_report_viewed.h"
#include "global/services/app_badge_service.h"
#include "global/services/app_config_service.h"
#include "global/services/app_lifecycle_service.h"
#include "global/services/home_tabs.h"
#include "global/services/user_activity_tracker.h"
#include "global/services/user_retention_service.h"
#include "global/user_manager.h"
#include "modules/mine/views/agent_recruitment_dialog.h"
#include "modules/webview/web_view_page.h"
#include "utils/log_utils.h"
#include "utils/page_animation_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QVariantMap>

namespace {

const QString kMineControllerTag = QStringLiteral("MineController");

void mineLog(const QString &message, const QString &where = {})
{
    LogUtils::printLog(kMineControllerTag, message, where);
}

void mineError(const QString &where, std::exception_ptr error)
{
    LogUtils::printErrorStack(where + QStringLiteral(": ") + fw::describeException(error), where);
}

// A missing id becomes an empty string, which the callers read as "no user known yet".
QString mineStoredUserId()
{
    return UserManager::instance().userInfo.value().userId.value_or(QString());
}

// A function-local static is created on first use, so the opener can be handed over before any
// controller exists, and it does not depend on one staying alive.
std::function<void()> &mineWordbookOpener()
{
    static std::function<void()> open;
    return open;
}

// Gives null for a service that is not registered. Callers test the pointer, so a missing service
// only switches off the step that needs it.
template <typename T> T *mineService()
{
    return fw::Container::instance().tryFind<T>();
}

} // namespace

void MineController::setMyWordbookOpener(std::function<void()> open)
{
    mineWordbookOpener() = std::move(open);
}

MineController::MineController(QObject *parent) : BaseController(parent)
{
    QPointer<MineController> self(this);
    // The listener is stored outside this object, so it captures a QPointer and does nothing once
    // the controller is gone.
    AnnualReportViewed::setListener([self] {
        if (self)
            fw::fireAndForget(
                self->updateAnnualReportViewStatus(), QStringLiteral("MineController.annualReportViewed"));
    });
}

MineController::~MineController()
{
    // Replaces the constructor's listener with an empty one, so no callback for this controller
    // stays behind.
    AnnualReportViewed::setListener({});
}

// Without an AuthService the user counts as signed out.
bool MineController::isSignedIn() const
{
    auto *auth = mineService<AuthService>();
    return auth && auth->isLoggedInValue();
}

void MineController::onInit()
{
    BaseController::onInit();
    // A second run would add both listeners again, and each sign-in or user change would then be
    // handled twice.
    if (_initialized) {
        mineLog(QStringLiteral("警告：MineController 重复初始化，已跳过"), QStringLiteral("onInit"));
        return;
    }
    _initialized = true;
    _setupLoginStateListener();
    _setupUserInfoListener();
}

void MineController::onReady()
{
    BaseController::onReady();
    // Noted before anything else starts, because the tab listener measures from this moment
    // whether a switch comes shortly after start-up.
    _readyAt = fw::Clock::instance().now();
    // Runs detached: QCoro tasks start at once, so the load has already begun when the next two
    // listeners are added.
    fw::fireAndForget(_loadInitialDataSafe(), QStringLiteral("MineController._loadInitialDataSafe"));
    _setupLearningCompletedListener();
    _setupTabSwitchListener();
}

void MineController::_setupLoginStateListener()
{
    auto *auth = mineService<AuthService>();
    if (!auth) {
        mineLog(QStringLiteral("AuthService 未注册，跳过登录状态监听"), QStringLiteral("_setupLoginStateListener"));
        return;
    }
    workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
        fw::fireAndForget(_onLoginStateChanged(signedIn), QStringLiteral("MineController.loginState"));
    }));
}

// Signing out clears the data at once and loads with the logout options. Signing in waits
// loginLoadDelayMs, loads with or without a known user id, then asks for the activity status. That
// last step runs even if the load was skipped or failed, as _loadDataSafe swallows both cases.
QCoro::Task<> MineController::_onLoginStateChanged(bool signedIn)
{
    QPointer<MineController> self(this);
    if (!signedIn) {
        // Has to come before the load below: it also lowers _loadInProgress, and with the flag
        // still up from an earlier load _loadDataSafe would skip the logout load.
        _clearUserData();
        _lastUserId.reset();
        co_await _loadDataSafe(MineLoadOptions::logout());
        co_return;
    }
    co_await fw::Clock::instance().sleep(loginLoadDelayMs);
    if (!self)
        co_return;
    // Read after the delay, so an id stored in the meantime is picked up.
    const QString id = mineStoredUserId();
    if (!id.isEmpty()) {
        // Remembered before the load, so the user-info listener takes a later update with this id
        // as known and starts no load of its own.
        _lastUserId = id;
        co_await _loadDataSafe(MineLoadOptions::loginWithId());
    } else {
        co_await _loadDataSafe(MineLoadOptions::loginWithoutId());
    }
    if (!self)
        co_return;
    co_await _loadActivityStatus();
}

void MineController::_setupUserInfoListener()
{
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &user) {
        const QString id = user.userId.value_or(QString());
        // Loads only when the id really changes. With "7" remembered, an update that brings a new
        // nickname for "7" loads nothing, while "8" does. An empty id forgets "7", so "7" coming
        // back later loads again.
        if (isSignedIn() && !id.isEmpty() && _lastUserId != id) {
            mineLog(QStringLiteral("用户信息变化: %1 (%2)").arg(user.nickname.value_or(QString()), id),
                QStringLiteral("_setupUserInfoListener"));
            // Set before the load starts, so further updates for the same user during the load do
            // not ask for another.
            _lastUserId = id;
            fw::fireAndForget(
                _loadDataSafe(MineLoadOptions::userInfoChange()), QStringLiteral("MineController.userInfo"));
        } else if (id.isEmpty()) {
            _lastUserId.reset();
        }
    }));
}

void MineController::_setupLearningCompletedListener()
{
    // Looked up once, by tag, when the controller becomes ready. If the event is not registered by
    // then, finished learning triggers no refresh here.
    auto *done = fw::Container::instance().tryFind<fw::Observable<bool>>(QStringLiteral("learning_completed"));
    if (!done) {
        mineLog(QStringLiteral("learning_completed 事件未注册，跳过监听"),
            QStringLiteral("_setupLearningCompletedListener"));
        return;
    }
    workers.push_back(fw::ever(*done, this, [this](const bool &completed) {
        // Setting the event back to false is not a completion and must not start a load.
        if (!completed)
            return;
        mineLog(QStringLiteral("收到学习完成事件，刷新用户资料"), QStringLiteral("learningCompleted"));
        fw::fireAndForget(
            _loadDataSafe(MineLoadOptions::learningCompleted()), QStringLiteral("MineController.learningCompleted"));
    }));
    mineLog(QStringLiteral("学习完成事件监听已设置"), QStringLiteral("_setupLearningCompletedListener"));
}

void MineController::_setupTabSwitchListener()
{
    fw::Observable<int> *tabs = HomeTabs::currentTab();
    if (!tabs) {
        mineLog(
            QStringLiteral("设置Tab切换监听失败: HomeController 未注册"), QStringLiteral("_setupTabSwitchListener"));
        return;
    }
    workers.push_back(fw::ever(*tabs, this, [this](const int &index) {
        // Other tabs and guests are turned away before any option is worked out.
        if (index != tabIndex || !isSignedIn())
            return;
        mineLog(QStringLiteral("切换到我的页面"), QStringLiteral("tabSwitch"));
        // Whole seconds since onReady; exactly recentReadySeconds still counts as recent. This and
        // whether a ranking is already held are what MineLoadOptions::tabSwitch gets to choose
        // what to load.
        const bool recent = _readyAt && _readyAt->secsTo(fw::Clock::instance().now()) <= recentReadySeconds;
        const MineLoadOptions options = MineLoadOptions::tabSwitch(recent, userRanking.value().has_value());
        fw::fireAndForget(_loadDataSafe(options), QStringLiteral("MineController.tabSwitch"));
    }));
    mineLog(QStringLiteral("Tab切换监听已设置"), QStringLiteral("_setupTabSwitchListener"));
}

// The first load, under the same flag as _loadDataSafe, followed by the activity status. If a
// listener got in first, this one is skipped whole, the activity status included.
QCoro::Task<> MineController::_loadInitialDataSafe()
{
    if (_loadInProgress) {
        mineLog(QStringLiteral("初始数据加载中，跳过（由监听器触发）"), QStringLiteral("_loadInitialDataSafe"));
        co_return;
    }
    QPointer<MineController> self(this);
    _loadInProgress = true;
    try {
        // Remembering the stored id now keeps the user-info listener from loading again for the
        // same user.
        if (isSignedIn() && !mineStoredUserId().isEmpty())
            _lastUserId = mineStoredUserId();
        co_await _loadData(MineLoadOptions::initial());
        if (self)
            co_await _loadActivityStatus();
        mineLog(QStringLiteral("初始数据加载完成"), QStringLiteral("_loadInitialDataSafe"));
    } catch (...) {
        mineError(QStringLiteral("MineController._loadInitialData"), std::current_exception());
    }
    if (self)
        _loadInProgress = false;
}

// Lets one load run at a time. A request that finds another running is dropped, not queued, so
// callers cannot count on their options having been applied.
QCoro::Task<> MineController::_loadDataSafe(MineLoadOptions options)
{
    if (_loadInProgress) {
        mineLog(QStringLiteral("数据正在加载中，跳过重复请求"), QStringLiteral("_loadDataSafe"));
        co_return;
    }
    QPointer<MineController> self(this);
    // There is no co_await between the test above and this line, so two calls on the same thread
    // cannot both get through.
    _loadInProgress = true;
    try {
        co_await _loadData(options);
    } catch (...) {
        mineError(QStringLiteral("MineController._loadDataSafe"), std::current_exception());
    }
    // Reached after success and failure alike, because the catch swallows the exception. If the
    // flag stayed up, every later guarded load would be skipped.
    if (self)
        _loadInProgress = false;
}

// Pull to refresh. It neither tests nor raises _loadInProgress, so the user's own request is
// carried out even while a background load runs.
QCoro::Task<> MineController::refreshData()
{
    AppLifecycleService *lifecycle = AppLifecycleService::to();
    // Only a known state other than resumed stops the refresh; without a lifecycle service it goes
    // ahead.
    if (lifecycle && lifecycle->lifecycleState.value() != AppLifecycleState::resumed) {
        mineLog(QStringLiteral("应用在后台，跳过刷新（避免不必要的网络请求）"), QStringLiteral("refreshData"));
        co_return;
    }
    mineLog(QStringLiteral("开始下拉刷新"), QStringLiteral("refreshData"));
    QPointer<MineController> self(this);
    bool failed = false;
    try {
        if (isSignedIn()) {
            if (auto *config = mineService<AppConfigService>()) {
                // Awaited before the data load; if it throws, the load is not started and the
                // error toast is shown.
                co_await config->requestAppConfig(true);
                mineLog(QStringLiteral("app/config 接口已触发"), QStringLiteral("refreshData"));
            }
        }
        if (self) {
            co_await _loadData(MineLoadOptions::pullToRefresh());
            mineLog(QStringLiteral("下拉刷新完成"), QStringLiteral("refreshData"));
        }
    } catch (...) {
        mineError(QStringLiteral("MineController.refreshData"), std::current_exception());
        failed = true;
    }
    // _loadData catches its own failures and shows its own toast, so this one mainly stands for a
    // failed config request.
    if (failed)
        ToastUtils::showError(QStringLiteral("刷新失败，请稍后重试"));
}

// Both parts must match: a switch from user "7" to "8" keeps the signed-in state but is another
// session. Signing out and in again as "7" counts as the same one.
bool MineController::_isSameSession(bool signedIn, const QString &userId) const
{
    return isSignedIn() == signedIn && mineStoredUserId() == userId;
}

// Runs one load through the coordinator and publishes its result. Failures, returned or thrown,
// end up in one optional and are handled at the bottom, so callers see no exception from the load
// itself.
QCoro::Task<> MineController::_loadData(MineLoadOptions options)
{
    QPointer<MineController> self(this);
    const bool startedSignedIn = isSignedIn();
    // Taken before the first wait and copied into the late-ranking callback, which may run after
    // this coroutine has finished.
    const QString startedUserId = mineStoredUserId();
    std::optional<QString> failure;
    try {
        // A ranking that arrives after a background load is shown only to the user it was for.
        MineDataCoordinator::LateRanking late
            = [self, startedSignedIn, startedUserId](std::optional<MineUserRanking> ranking) {
                  if (self && ranking && startedSignedIn && self->_isSameSession(true, startedUserId))
                      self->userRanking.set(std::move(ranking));
              };
        const MineLoadResult result = co_await _coordinator.loadData(options, std::move(late));
        if (!self)
            co_return;
        if (!_isSameSession(startedSignedIn, startedUserId)) {
            // The load outlived its session (a sign-out or another user): its data is not this user's.
            mineLog(QStringLiteral("登录状态已变化，丢弃过期的加载结果"), QStringLiteral("_loadData"));
            co_return;
        }
        if (result.success) {
            // An absent profile or ranking leaves the shown one in place; it does not clear it.
            if (result.profile) {
                userProfile.set(result.profile);
                // Marks the loaded user as known, so the user-info listener does not load the same
                // user again.
                _lastUserId = mineStoredUserId();
                _updateAppBadge(result.profile->learningStatistics.wordsToReview, options.silent);
            }
            // A load that did not ask for the services must not overwrite the list on screen.
            if (options.loadFeatureServices)
                featureServices.set(result.featureServices);
            if (result.userRanking)
                userRanking.set(result.userRanking);
            // Started detached, so its requests do not keep the in-progress flag up or delay the
            // caller.
            if (options.loadFeatureServices && isSignedIn())
                fw::fireAndForget(
                    _checkAnnualReportStatus(), QStringLiteral("MineController._checkAnnualReportStatus"));
            mineLog(QStringLiteral("数据加载完成"), QStringLiteral("_loadData"));
        } else {
            failure = result.error.value_or(QString());
        }
    } catch (...) {
        mineError(QStringLiteral("MineController._loadData"), std::current_exception());
        failure = fw::describeException(std::current_exception());
    }
    // Tests whether a failure was recorded, not its text: a result without an error message gives
    // an empty string and is still reported below.
    if (!failure)
        co_return;
    mineLog(QStringLiteral("数据加载失败: ") + *failure, QStringLiteral("_loadData"));
    // Silent loads hide only the toast; the log line above is written either way.
    if (!options.silent)
        ToastUtils::showError(QStringLiteral("加载数据失败，请稍后重试"));
}

// Empties what belongs to the user and keeps featureServices, so the tab still has its entries for
// a guest. The service calls run detached, so the visible state is cleared without waiting for
// them.
void MineController::_clearUserData()
{
    try {
        userProfile.set(std::nullopt);
        userRanking.set(std::nullopt);
        _lastUserId.reset();
        // Lets the load that follows a sign-out pass the guard in _loadDataSafe.
        _loadInProgress = false;
        if (auto *badge = mineService<AppBadgeService>())
            fw::fireAndForget(badge->clearBadge(), QStringLiteral("MineController.clearBadge"));
        if (auto *activity = mineService<UserActivityTracker>())
            fw::fireAndForget(activity->clearActivityData(), QStringLiteral("MineController.clearActivityData"));
        if (auto *retention = mineService<UserRetentionService>())
            fw::fireAndForget(
                retention->resetNotificationHistory(), QStringLiteral("MineController.resetNotificationHistory"));
        mineLog(QStringLiteral("用户数据已清理（保留功能服务）"), QStringLiteral("_clearUserData"));
    } catch (...) {
        mineError(QStringLiteral("MineController._clearUserData"), std::current_exception());
    }
}

void MineController::_updateAppBadge(qint64 wordsToReview, bool silent)
{
    try {
        if (auto *badge = mineService<AppBadgeService>())
            fw::fireAndForget(badge->setReviewWordsCount(int(wordsToReview), silent),
                QStringLiteral("MineController._updateAppBadge"));
    } catch (...) {
        mineError(QStringLiteral("MineController._updateAppBadge"), std::current_exception());
    }
}

// Wraps _runAnnualReportCheck so that a failure hides the badge and never reaches the user as an
// error.
QCoro::Task<> MineController::_checkAnnualReportStatus()
{
    QPointer<MineController> self(this);
    bool failed = false;
    try {
        co_await _runAnnualReportCheck();
    } catch (...) {
        mineLog(QStringLiteral("检查年度报告状态失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("_checkAnnualReportStatus"));
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        showAnnualReportBadge.set(false);
    mineLog(QStringLiteral("年度报告徽标: ")
            + (showAnnualReportBadge.value() ? QStringLiteral("显示") : QStringLiteral("隐藏")),
        QStringLiteral("_checkAnnualReportStatus"));
}

// The badge shows only if this year's report is available, its display location is "announcement"
// or "both", and it has not been viewed. With "both" in 2025 and "annual_report_viewed_2025"
// unset, it shows; once that key is true, it is hidden.
QCoro::Task<> MineController::_runAnnualReportCheck()
{
    QPointer<MineController> self(this);
    // Read once, so both requests and the storage key use the same year even if it turns during a
    // wait.
    const int year = fw::Clock::instance().now().date().year();
    const bool available = co_await _annualReportService.isAnnualReportAvailable(year);
    if (!self)
        co_return;
    if (!available) {
        showAnnualReportBadge.set(false);
        co_return;
    }
    const std::optional<AnnualReportConfig> config = co_await _annualReportService.getAnnualReportConfig(year);
    if (!self)
        co_return;
    // A missing config or location becomes an empty string, matches neither place and hides the
    // badge.
    const QString place = config ? config->displayLocation.value_or(QString()) : QString();
    if (place != QLatin1String("announcement") && place != QLatin1String("both")) {
        showAnnualReportBadge.set(false);
        co_return;
    }
    SpService *sp = SpService::ready();
    // If the storage is not ready, the report counts as not viewed.
    const bool viewed = sp && sp->getBool(QStringLiteral("annual_report_viewed_") + QString::number(year), false);
    showAnnualReportBadge.set(!viewed);
}

QCoro::Task<> MineController::_loadActivityStatus()
{
    QPointer<MineController> self(this);
    // A guest gets an empty status without a request being sent.
    if (!isSignedIn()) {
        activityStatus.set(std::nullopt);
        co_return;
    }
    const QString startedUserId = mineStoredUserId();
    std::optional<ActivityStatus> status;
    try {
        const HttpResponse<ApiResponse<ActivityStatus>> response = co_await _checkInApi.getActivityStatus();
        const std::optional<ApiResponse<ActivityStatus>> &envelope = response.data;
        // Anything but an explicit success is logged and leaves status empty, as does an
        // exception, so a failed request replaces an older status with none.
        if (!envelope || envelope->success != true)
            mineLog(QStringLiteral("获取签到活动状态失败: ")
                    + (envelope ? envelope->message.value_or(QString()) : response.statusMessage),
                QStringLiteral("_loadActivityStatus"));
        else
            status = envelope->data;
    } catch (...) {
        mineError(QStringLiteral("MineController._loadActivityStatus"), std::current_exception());
    }
    if (!self)
        co_return;
    // An answer for a session that has ended is dropped, leaving activityStatus as it is.
    if (!_isSameSession(true, startedUserId)) {
        mineLog(QStringLiteral("登录状态已变化，丢弃过期的活动状态"), QStringLiteral("_loadActivityStatus"));
        co_return;
    }
    activityStatus.set(std::move(status));
}

// Adds up the sources that are there: 2 messages, 3 notifications, 4 announcements and a visible
// report badge make 10. Without a profile or an AnnouncementService, that part counts as 0.
int MineController::getTotalUnreadCount() const
{
    int total = 0;
    if (const std::optional<UserProfile> &profile = userProfile.value())
        total += int(profile->unreadMessages + profile->unreadNotifications);
    if (auto *announcements = mineService<AnnouncementService>())
        total += announcements->getUnreadCount();
    if (showAnnualReportBadge.value())
        total += 1;
    return total;
}

void MineController::toCheckInPage()
{
    const std::optional<ActivityStatus> &status = activityStatus.value();
    // The status must be loaded and must ask for the entry to be shown; a status not yet loaded
    // gives the same toast as no activity.
    if (status && status->showEntry) {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("activityStatus"), QVariant::fromValue(*status));
        _open(Routes::checkIn, QStringLiteral("toCheckInPage"), arguments);
        return;
    }
    ToastUtils::showInfo(QStringLiteral("当前暂无可参与的签到活动"));
}

// Opens a route without waiting for the page's result; openProfileEditor awaits the navigator
// itself because it needs that result. The second argument only labels the task.
void MineController::_open(const QString &route, const QString &where, QVariant arguments)
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(route, std::move(arguments)), QStringLiteral("MineController.") + where);
}

void MineController::handleFeatureServiceTap(const QString &id)
{
    if (id == QLatin1String("study_record")) {
        _open(Routes::learningRecord, id);
    } else if (id == QLatin1String("study_settings")) {
        // Done before navigating, so the home tab is already recorded when the settings page
        // opens.
        recordCurrentTabState();
        _open(Routes::studySettings, id);
    } else if (id == QLatin1String("favorite_words")) {
        _open(Routes::favorites, id);
    } else if (id == QLatin1String("my_wordbook")) {
        // The word-book shelf sits above this feature; start-up hands its opener over.
        if (mineWordbookOpener())
            mineWordbookOpener()();
        else
            ToastUtils::showInfo(QStringLiteral("功能开发中"));
    } else if (id == QLatin1String("my_audio")) {
        _open(Routes::myAudio, id);
    } else if (id == QLatin1String("invite_friends")) {
        _open(Routes::invite, id);
    } else if (id == QLatin1String("customer_service")) {
        mineLog(QStringLiteral("点击了联系客服按钮"), QStringLiteral("handleFeatureServiceTap"));
        _openCustomerService();
    } else if (id == QLatin1String("agent_recruitment")) {
        fw::fireAndForget(_showAgentRecruitmentDialog(), QStringLiteral("MineController._showAgentRecruitmentDialog"));
    } else if (id == QLatin1String("about_us")) {
        _open(Routes::about, id);
    } else if (id == QLatin1String("help_center")) {
        _open(Routes::help, id);
    } else if (id == QLatin1String("ranking")) {
        // Tested here too, because onServiceTap's check does not cover a direct call to this
        // method.
        if (isSignedIn())
            openLearningStatistics(true);
        else
            openLogin();
    } else {
        // Ids not listed above end here, so a new service needs a branch of its own.
        ToastUtils::showInfo(QStringLiteral("功能开发中"));
    }
}

// The sign-in gate in front of handleFeatureServiceTap: a guest tapping "favorite_words" goes to
// the login page, while "about_us" opens. An unknown id also sends a guest to login.
void MineController::onServiceTap(const QString &id)
{
    // Study settings are kept per device for a guest, and the help centre and the about page are
    // built in, so these need no account; the others show a signed-in learner's own data.
    static const QStringList openToGuests{ QStringLiteral("study_settings"), QStringLiteral("help_center"),
        QStringLiteral("about_us") };
    if (isSignedIn() || openToGuests.contains(id))
        handleFeatureServiceTap(id);
    else
        openLogin();
}

void MineController::_openCustomerService()
{
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(
                          new WebViewPage(ContactSettings::customerServiceUrl(), QStringLiteral("联系客服"))),
        QStringLiteral("MineController._openCustomerService"));
}

QCoro::Task<> MineController::_showAgentRecruitmentDialog()
{
    QPointer<MineController> self(this);
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer())
        co_return;
    // Held through a QPointer because the layer belongs to the window, not to this controller.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    QWidget *panel = AgentRecruitmentDialog::build(DesignTokens::isDark());
    fw::ModalOptions options;
    options.barrierDismissible = true;
    const std::optional<QVariant> chosen = co_await layer->present(panel, options);
    // Only an answer of true leads on to customer service; no answer and false both end here.
    if (self && chosen && chosen->toBool())
        _openCustomerService();
}

void MineController::recordCurrentTabState()
{
    // A false result means there was no home tab to set; it is logged and the caller carries on.
    if (!HomeTabs::setTab(tabIndex))
        mineLog(QStringLiteral("HomeController 未注册，无法记录当前 Tab"), QStringLiteral("recordCurrentTabState"));
}

void MineController::openLogin()
{
    _open(Routes::login, QStringLiteral("openLogin"));
}

void MineController::openRegister()
{
    _open(Routes::registerPage, QStringLiteral("openRegister"));
}

void MineController::openSettings()
{
    _open(Routes::settings, QStringLiteral("openSettings"));
}

void MineController::openAnnouncements()
{
    _open(Routes::announcement, QStringLiteral("openAnnouncements"));
}

void MineController::openLearningStatistics(bool leaderboard)
{
    QVariant arguments;
    // The "ranking" service passes true and so opens the page with initialTab 1; otherwise the
    // arguments stay an invalid QVariant and the page gets no initialTab.
    if (leaderboard)
        arguments = QVariantMap{ { QStringLiteral("initialTab"), 1 } };
    _open(Routes::learningStatistics, QStringLiteral("openLearningStatistics"), arguments);
}

void MineController::openLearningRecord()
{
    _open(Routes::learningRecord, QStringLiteral("openLearningRecord"));
}

QCoro::Task<> MineController::openProfileEditor()
{
    QPointer<MineController> self(this);
    const QVariant result = co_await fw::Navigator::instance().toNamed(Routes::profileEdit);
    // Without a result there is nothing to reload; any valid, non-null one triggers a refresh.
    if (!self || !result.isValid() || result.isNull())
        co_return;
    co_await refreshData();
}

// Clears nothing itself: the login-state listener does that when isLoggedIn turns false. No member
// is used after the wait, so no QPointer is needed.
QCoro::Task<> MineController::signOut()
{
    auto *auth = mineService<AuthService>();
    if (!auth)
        co_return;
    co_await auth->signOut();
    ToastUtils::showSuccess(QStringLiteral("您已退出登录"));
}
