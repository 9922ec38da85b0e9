#include "modules/splash/splash_controller.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/splash/startup_optimizer.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/app_background.h"

#include <QPointer>

#include <exception>

namespace {

const QString tag = QStringLiteral("SplashController");

// Each step logs under its own secondary tag, so the throttle never hides one step's line
// behind another's.
void log(const QString &step, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(tag, message, step, level);
}

QCoro::Task<> prefetchPoster()
{
    try {
        MarketingPosterService *posters = fw::Container::instance().tryFind<MarketingPosterService>();
        if (!posters)
            co_return;
        auto fetching = posters->fetchLatestPoster();
        co_await std::move(fetching);
        log(QStringLiteral("poster"), QStringLiteral("营销海报预加载完成"));
    } catch (...) {
        log(QStringLiteral("poster"), QStringLiteral("营销海报预加载失败: ") + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
}

void _preloadMarketingPoster()
{
    try {
        auto &container = fw::Container::instance();
        if (!container.isRegistered<MarketingPosterService>()) {
            container.put<MarketingPosterService>(std::make_unique<MarketingPosterService>(), {}, true);
            log(QStringLiteral("poster"), QStringLiteral("营销海报服务初始化成功"));
        }
        fw::microtask(QCoreApplication::instance(),
                      [] { fw::fireAndForget(prefetchPoster(), QStringLiteral("SplashController.poster")); });
    } catch (...) {
        log(QStringLiteral("poster"), QStringLiteral("营销海报服务初始化失败: ") + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
}

QCoro::Task<> runStartupOptimizer()
{
    StartupOptimizer &optimizer = StartupOptimizer::instance();
    co_await optimizer.optimizeStartup();
    co_await optimizer.waitForPreloadCompletion();
    _preloadMarketingPoster();
}

} // namespace

SplashController::SplashController(QObject *parent) : fw::Controller(parent) {}

void SplashController::onInit()
{
    fw::Controller::onInit();
    fw::fireAndForget(_initializeApp(), QStringLiteral("SplashController._initializeApp"));
}

void SplashController::onClose()
{
    isClosed = true;
    fw::Controller::onClose();
}

QCoro::Task<> SplashController::_initializeApp()
{
    QPointer<SplashController> self(this);
    // Lives in the coroutine frame, not in the controller, which deletes itself on navigating.
    bool navigated = false;
    std::exception_ptr failure;
    try {
        if (!co_await _animateLogo())
            co_return;
        statusText.set(QStringLiteral("正在初始化..."));
        if (!co_await _updateProgress(0.1))
            co_return;
        _preloadBackgroundImage();
        if (!co_await _updateProgress(0.4))
            co_return;
        statusText.set(QStringLiteral("正在加载配置..."));
        _lightweightGlobalInit();
        if (!co_await _updateProgress(0.7))
            co_return;
        statusText.set(QStringLiteral("准备就绪..."));
        if (!co_await _updateProgress(1.0))
            co_return;
        co_await fw::Clock::instance().sleep(settleMs);
        if (!self || isClosed)
            co_return;
        const QString route = fw::Navigator::instance().currentRoute();
        if (route != Routes::splash) {
            log(QStringLiteral("route"), QStringLiteral("检测到已离开启动页（当前路由=") + route + QStringLiteral("），跳过自动跳转到主页"));
            co_return;
        }
        navigated = true;
        _navigateToHome(); // deletes this controller
        _startBackgroundPreloading();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    log(QStringLiteral("error"), QStringLiteral("启动初始化失败: ") + fw::describeException(failure), LogLevel::error);
    // A step that fails after the navigation must not navigate a second time.
    if (!navigated)
        _navigateToHome();
}

QCoro::Task<bool> SplashController::_animateLogo()
{
    QPointer<SplashController> self(this);
    for (int i = 0; i < logoSteps; ++i) {
        const double t = double(i) / (logoSteps - 1);
        logoScale.set(0.5 + 0.5 * t);
        logoOpacity.set(t);
        co_await fw::Clock::instance().sleep(logoStepMs);
        if (!self || isClosed)
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SplashController::_updateProgress(double target)
{
    QPointer<SplashController> self(this);
    const double start = progress.value();
    for (int i = 1; i <= progressSteps; ++i) {
        progress.set(start + (target - start) * i / progressSteps);
        co_await fw::Clock::instance().sleep(progressStepMs);
        if (!self || isClosed)
            co_return false;
    }
    co_return true;
}

void SplashController::_preloadBackgroundImage()
{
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
            log(QStringLiteral("background"), QStringLiteral("背景图片预加载完成: ") + theme->customBackgroundImagePath.value());
    } catch (...) {
        log(QStringLiteral("background"), QStringLiteral("背景图片预加载失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void SplashController::_lightweightGlobalInit()
{
    try {
        // Bound to the application, not to this controller: the work outlives the splash.
        fw::microtask(QCoreApplication::instance(), [] {
            fw::fireAndForget(runStartupOptimizer(), QStringLiteral("SplashController._lightweightGlobalInit"));
        });
    } catch (...) {
        log(QStringLiteral("optimizer"), QStringLiteral("轻量级初始化失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void SplashController::_navigateToHome()
{
    _safeDeleteSplashController();
    const bool agreed = _hasAgreedToTerms();
    fw::Navigator &navigator = fw::Navigator::instance();
    const QString target = agreed ? Routes::home : Routes::termsAgreement;
    fw::fireAndForget(navigator.offAllNamed(target), QStringLiteral("SplashController._navigateToHome"));
}

void SplashController::_safeDeleteSplashController()
{
    try {
        fw::Container &container = fw::Container::instance();
        if (!container.isRegistered<SplashController>())
            return;
        if (container.remove<SplashController>({}, true))
            log(QStringLiteral("navigate"), QStringLiteral("Controller 已安全删除"));
    } catch (...) {
        log(QStringLiteral("navigate"), QStringLiteral("删除 Controller 时发生异常（可忽略）: ") + fw::describeException(std::current_exception()),
            LogLevel::warn);
    }
}

bool SplashController::_hasAgreedToTerms()
{
    // An unreadable store counts as not agreed: the terms page is the safe way on.
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (!prefs || !prefs->isInitialized())
        return false;
    return prefs->getBool(QStringLiteral("hasAgreedToTerms"), false);
}

void SplashController::_startBackgroundPreloading()
{
    // Read now, so that a start-up which could not register the sign-in service reports it here.
    if (!AuthService::to().isLoggedInValue()) {
        log(QStringLiteral("preload"), QStringLiteral("用户未登录，跳过后台预加载"));
        return;
    }
    // The user-data refreshes stop once the splash is closed, which the navigation above has
    // just done, so nothing further runs from here.
}
