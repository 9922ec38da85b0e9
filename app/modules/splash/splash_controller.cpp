/*
 * Runs the start-up sequence behind the splash page: it animates the logo, moves the progress in
 * four stages, and leaves for the home or the terms page. `_initializeApp` drives this, and its
 * waiting steps return false once the controller is deleted or closed, which ends the sequence
 * without navigating. Work that has to outlive the splash sits in free coroutines started from the
 * application object, and they hold no pointer to the controller. One chain runs the optimiser and
 * then the poster fetch; the other starts after the navigation and loads user data.
 */
#include "modules/splash/splash_controller.h"

#include "config/routes.h"
#include "base/http_utils.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/page_transition.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/theme_service.h"
#include "global/services/user_activity_tracker.h"
#include "global/services/user_retention_service.h"
#include "global/user_manager.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/mine/mine_api/mine_api.h"
#include "modules/splash/startup_optimizer.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/app_background.h"

#include <QPointer>

#include <exception>

namespace {

const QString splashControllerTag = QStringLiteral("SplashController");

// Each step logs under its own secondary tag, so the throttle never hides one step's line
// behind another's.
void splashControllerLog(const QString &step, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(splashControllerTag, message, step, level);
}

// Catches its own errors, so a failed fetch costs a warning and nothing else.
QCoro::Task<> prefetchPoster()
{
    try {
        // Looked up again because this runs later than the registration, when the service may
        // already be gone.
        MarketingPosterService *posters = fw::Container::instance().tryFind<MarketingPosterService>();
        if (!posters)
            co_return;
        auto fetching = posters->fetchLatestPoster();
        co_await std::move(fetching);
        splashControllerLog(QStringLiteral("poster"), QStringLiteral("营销海报预加载完成"));
    } catch (...) {
        splashControllerLog(QStringLiteral("poster"),
            QStringLiteral("营销海报预加载失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void _preloadMarketingPoster()
{
    try {
        auto &container = fw::Container::instance();
        // A service that is already registered is kept, together with whatever it has loaded.
        if (!container.isRegistered<MarketingPosterService>()) {
            container.put<MarketingPosterService>(std::make_unique<MarketingPosterService>(), {}, true);
            splashControllerLog(QStringLiteral("poster"), QStringLiteral("营销海报服务初始化成功"));
        }
        // The fetch is started from a microtask on the application object, so the caller does not
        // wait for it and the splash may be gone when it runs.
        fw::microtask(QCoreApplication::instance(),
                      [] { fw::fireAndForget(prefetchPoster(), QStringLiteral("SplashController.poster")); });
    } catch (...) {
        splashControllerLog(QStringLiteral("poster"),
            QStringLiteral("营销海报服务初始化失败: ") + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
}

QCoro::Task<> runStartupOptimizer()
{
    StartupOptimizer &optimizer = StartupOptimizer::instance();
    // The order keeps the poster fetch behind the optimiser's own preloading. If either wait
    // throws, the poster step is skipped.
    co_await optimizer.optimizeStartup();
    co_await optimizer.waitForPreloadCompletion();
    _preloadMarketingPoster();
}

// Failures end as a warning inside this coroutine, so `backgroundPreload` goes on to its next step
// even when the record could not be refreshed.
QCoro::Task<> refreshUserRecord()
{
    QString problem;
    std::exception_ptr failure;
    try {
        MineApi api(HttpUtils::instance());
        auto asking = api.queryUserInfo();
        MineApi::UserAnswer answer = co_await std::move(asking);
        // The stored user is updated only when the HTTP call succeeded, a body was decoded, the
        // envelope reports success and it carries a record.
        if (answer.isOk() && answer.data && answer.data->isOk() && answer.data->data) {
            auto updating = UserManager::instance().updateLoginUserInfo(*answer.data->data);
            co_await std::move(updating);
        } else if (!answer.isOk()) {
            // The request itself failed: a status of 500 gives "HTTP 500", and without a status
            // the client's message is used.
            problem = answer.statusCode ? QStringLiteral("HTTP %1").arg(*answer.statusCode) : answer.statusMessage;
        } else {
            // The request succeeded but its content did not serve: the envelope's message is used,
            // then its code (-1 if it has none), and a fixed text when no body was decoded.
            problem = answer.data
                ? answer.data->message.value_or(QStringLiteral("code %1").arg(answer.data->code.value_or(-1)))
                : QStringLiteral("响应数据为空");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        problem = fw::describeException(failure);
    // The text stays empty after a successful update, so nothing is logged then.
    if (!problem.isEmpty())
        splashControllerLog(QStringLiteral("preload-user"), QStringLiteral("用户资料预加载失败: ") + problem, LogLevel::warn);
}

QCoro::Task<> preloadOtherData()
{
    std::exception_ptr failure;
    try {
        // The delay comes first, which holds these requests back behind the critical ones.
        co_await fw::Clock::instance().sleep(SplashController::otherDataDelayMs);
        splashControllerLog(QStringLiteral("preload-other"), QStringLiteral("开始预加载其他数据..."));
        // The first article page joins here once the article client exists.
        if (AnnouncementService *announcements = fw::Container::instance().tryFind<AnnouncementService>()) {
            auto checking = announcements->checkUnreadAnnouncements();
            co_await std::move(checking);
        }
        splashControllerLog(QStringLiteral("preload-other-done"), QStringLiteral("其他数据预加载完成"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        splashControllerLog(QStringLiteral("preload-failed"), QStringLiteral("后台预加载失败: ") + fw::describeException(failure),
            LogLevel::warn);
}

// The first navigation has closed the splash controller before this runs, so its closed flag
// cannot end the preload: it runs to its end on its own, each request bounded by the HTTP
// client's time limits, and touches nothing of the splash.
QCoro::Task<> backgroundPreload()
{
    std::exception_ptr failure;
    try {
        fw::Container &container = fw::Container::instance();
        // Activity is recorded before the sign-in check, so signed-out starts count as well.
        if (UserActivityTracker *tracker = container.tryFind<UserActivityTracker>()) {
            auto recording = tracker->recordActivity();
            co_await std::move(recording);
            splashControllerLog(QStringLiteral("preload-activity"), QStringLiteral("用户活跃已记录"));
        }
        AuthService *auth = container.tryFind<AuthService>();
        // Everything below concerns a signed-in user, so a missing service or session ends the
        // preload here.
        if (!auth || !auth->isLoggedInValue()) {
            splashControllerLog(QStringLiteral("preload"), QStringLiteral("用户未登录，跳过后台预加载"));
            co_return;
        }
        if (UserRetentionService *retention = container.tryFind<UserRetentionService>()) {
            auto checking = retention->checkAndSendRetentionNotification();
            co_await std::move(checking);
            splashControllerLog(QStringLiteral("preload-retention"), QStringLiteral("召回通知检查完成"));
        }
        splashControllerLog(QStringLiteral("preload-start"), QStringLiteral("开始后台预加载关键数据..."));
        auto refreshing = refreshUserRecord();
        co_await std::move(refreshing);
        // Not awaited: the "done" line below covers the critical data only and can appear while
        // the other data is still waiting out its delay.
        fw::fireAndForget(preloadOtherData(), QStringLiteral("SplashController.preloadOtherData"));
        splashControllerLog(QStringLiteral("preload-done"), QStringLiteral("后台预加载完成"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        splashControllerLog(QStringLiteral("preload-failed"), QStringLiteral("后台预加载失败: ") + fw::describeException(failure),
            LogLevel::warn);
}

} // namespace

SplashController::SplashController(QObject *parent) : fw::Controller(parent) {}

void SplashController::onInit()
{
    fw::Controller::onInit();
    // Started without waiting, so `onInit` returns at once and the sequence goes on from its first
    // sleep.
    fw::fireAndForget(_initializeApp(), QStringLiteral("SplashController._initializeApp"));
}

void SplashController::onClose()
{
    // Tells a suspended step to stop at its next wake-up, even if the object itself still exists
    // then.
    isClosed = true;
    fw::Controller::onClose();
}

QCoro::Task<> SplashController::_initializeApp()
{
    // The controller can be deleted during any wait, so this guarded pointer is tested before a
    // member is touched again.
    QPointer<SplashController> self(this);
    // Lives in the coroutine frame, not in the controller, which deletes itself on navigating.
    bool navigated = false;
    std::exception_ptr failure;
    try {
        // Each result is named first: `if (!co_await f())` miscompiles with g++ 12.
        const bool animated = co_await _animateLogo();
        // False means that the controller may no longer exist, so the coroutine leaves without
        // touching a member and without navigating.
        if (!animated)
            co_return;
        statusText.set(QStringLiteral("正在初始化..."));
        const bool started = co_await _updateProgress(0.1);
        if (!started)
            co_return;
        // Runs to its end before the progress moves on from 0.1, unlike the optimiser below, which
        // is only queued.
        _preloadBackgroundImage();
        const bool loaded = co_await _updateProgress(0.4);
        if (!loaded)
            co_return;
        statusText.set(QStringLiteral("正在加载配置..."));
        // Queues the optimiser and returns; the progress to 0.7 does not wait for its result.
        _lightweightGlobalInit();
        const bool configured = co_await _updateProgress(0.7);
        if (!configured)
            co_return;
        statusText.set(QStringLiteral("准备就绪..."));
        const bool ready = co_await _updateProgress(1.0);
        if (!ready)
            co_return;
        co_await fw::Clock::instance().sleep(settleMs);
        // `self` is tested first because `isClosed` is a member of the object that may be gone.
        if (!self || isClosed)
            co_return;
        // Another page may have opened during the animation. Going home with `offAllNamed` would
        // throw that page away, so the sequence stops instead.
        const QString route = fw::Navigator::instance().currentRoute();
        if (route != Routes::splash) {
            splashControllerLog(QStringLiteral("route"),
                QStringLiteral("检测到已离开启动页（当前路由=") + route + QStringLiteral("），跳过自动跳转到主页"));
            co_return;
        }
        // Set before the call, so that an exception thrown partway through the navigation does not
        // start it again below.
        navigated = true;
        _navigateToHome(); // deletes this controller
        // Follows the navigation, when the controller may already be deleted, so it must not use
        // instance members.
        _startBackgroundPreloading();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    splashControllerLog(
        QStringLiteral("error"), QStringLiteral("启动初始化失败: ") + fw::describeException(failure), LogLevel::error);
    // A step that fails after the navigation must not navigate a second time.
    if (!navigated)
        _navigateToHome();
}

QCoro::Task<bool> SplashController::_animateLogo()
{
    QPointer<SplashController> self(this);
    for (int i = 0; i < logoSteps; ++i) {
        // Runs from 0 to exactly 1: with five steps it would be 0, 0.25, 0.5, 0.75 and 1, and the
        // scale 0.5, 0.625, 0.75, 0.875 and 1. `logoSteps` has to be at least 2, or the divisor is
        // zero.
        const double t = double(i) / (logoSteps - 1);
        logoScale.set(0.5 + 0.5 * t);
        logoOpacity.set(t);
        co_await fw::Clock::instance().sleep(logoStepMs);
        // Control leaves this coroutine only at the sleep, so the check belongs right after it.
        if (!self || isClosed)
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SplashController::_updateProgress(double target)
{
    QPointer<SplashController> self(this);
    // Each stage starts where the last one ended, so the bar moves without jumps.
    const double start = progress.value();
    for (int i = 1; i <= progressSteps; ++i) {
        // Counting starts at 1 because the start value is already shown, and the last step lands
        // on the target. From 0.1 to 0.4, the halfway step gives 0.1 + 0.3 / 2 = 0.25. The product
        // is a double, so the division does not truncate.
        progress.set(start + (target - start) * i / progressSteps);
        co_await fw::Clock::instance().sleep(progressStepMs);
        if (!self || isClosed)
            co_return false;
    }
    co_return true;
}

void SplashController::_preloadBackgroundImage()
{
    // Precaching is optional: an error here is logged and the start-up goes on.
    try {
        ThemeService *theme = ThemeService::to();
        if (!theme || !theme->useCustomBackground.value() || theme->customBackgroundImagePath.value().isEmpty())
            return;
        // Empty for another kind and for a file that is gone: nothing to precache then.
        if (AppBackground::imageSource().isEmpty() || !fw::AppWindow::current())
            return;
        // A background built once decodes the image into the cache every page background reads.
        const AppBackground probe;
        if (probe.imageShown())
            splashControllerLog(QStringLiteral("background"),
                QStringLiteral("背景图片预加载完成: ") + theme->customBackgroundImagePath.value());
    } catch (...) {
        splashControllerLog(QStringLiteral("background"),
            QStringLiteral("背景图片预加载失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void SplashController::_lightweightGlobalInit()
{
    // Covers only the queuing; errors of the optimiser itself surface later, in the detached task.
    try {
        // Bound to the application, not to this controller: the work outlives the splash.
        fw::microtask(QCoreApplication::instance(), [] {
            fw::fireAndForget(runStartupOptimizer(), QStringLiteral("SplashController._lightweightGlobalInit"));
        });
    } catch (...) {
        splashControllerLog(QStringLiteral("optimizer"),
            QStringLiteral("轻量级初始化失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void SplashController::_navigateToHome()
{
    // This may delete the controller, so the rest of the method must not read instance members.
    _safeDeleteSplashController();
    const bool agreed = _hasAgreedToTerms();
    fw::Navigator &navigator = fw::Navigator::instance();
    const QString target = agreed ? Routes::home : Routes::termsAgreement;
    // The fade belongs to the splash page. If another page is current, its leave style is left
    // alone.
    if (navigator.currentRoute() == Routes::splash)
        fw::PageTransition::setLeaveStyle(navigator.currentPage(), fw::Transition::Fade, homeFadeMs, homeFadeCurve);
    fw::fireAndForget(navigator.offAllNamed(target), QStringLiteral("SplashController._navigateToHome"));
}

void SplashController::_safeDeleteSplashController()
{
    // An error while removing the controller must not stop the navigation that follows, so it ends
    // as a warning.
    try {
        fw::Container &container = fw::Container::instance();
        // There is nothing to remove when the controller was made outside the container or has
        // already been taken out.
        if (!container.isRegistered<SplashController>())
            return;
        if (container.remove<SplashController>({}, true))
            splashControllerLog(QStringLiteral("navigate"), QStringLiteral("Controller 已安全删除"));
    } catch (...) {
        splashControllerLog(QStringLiteral("navigate"),
            QStringLiteral("删除 Controller 时发生异常（可忽略）: ") + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
}

bool SplashController::_hasAgreedToTerms()
{
    // An unreadable store counts as not agreed: the terms page is the safe way on.
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (!prefs || !prefs->isInitialized())
        return false;
    // A key that was never written reads as false, so a first start leads to the terms page.
    return prefs->getBool(QStringLiteral("hasAgreedToTerms"), false);
}

void SplashController::_startBackgroundPreloading()
{
    // Looked up now, so that a start-up which could not register the sign-in service reports it here.
    AuthService::to();
    // Queued on the application object, because the splash controller is already gone and could
    // not serve as the context.
    fw::microtask(QCoreApplication::instance(),
        [] { fw::fireAndForget(backgroundPreload(), QStringLiteral("SplashController._startBackgroundPreloading")); });
}
