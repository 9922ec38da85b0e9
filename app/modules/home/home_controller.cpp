/*
 * Runs the home page: tab switching, the double back press that leaves the app, and a series of
 * delayed extras after start-up. `onInit` starts the config request, the login listener and the
 * first timers; `onReady` follows with the deep link, holiday and update checks. Posters, heart
 * rain and holiday effects work in steps, one timer leading to a check and a later one to the
 * display, so the window is looked up again when it is needed. Failures in these extras are logged
 * and do not stop the page.
 */
#include "modules/home/home_controller.h"

#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/app_badge_service.h"
#include "global/services/app_config_service.h"
#include "global/services/deep_link_service.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/holiday_egg_service.h"
#include "global/services/update_service.h"
#include "global/user_manager.h"
#include "modules/marketing/marketing_poster_dialog_utils.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/mine/mine_controller.h"
#include "utils/log_utils.h"
#include "utils/screen_utils.h"
#include "utils/toast_utils.h"
#include "widgets/effects/fireworks_utils.h"
#include "widgets/effects/heart_rain_utils.h"
#include "widgets/effects/snow_rain_utils.h"
#include "widgets/holiday/holiday_banner_utils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>

#include <exception>

namespace {
const QString kHomeControllerTag = QStringLiteral("HomeController");

void homeControllerLog(const QString &message, const QString &secTag = {}, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kHomeControllerTag, message, secTag, level);
}

// Call this from inside a `catch` block only: elsewhere there is no current exception to describe.
QString homeControllerErrorText()
{
    return fw::describeException(std::current_exception());
}

bool hasOverlay()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window && window->effectsLayer();
}

// Has nothing to await, but must return a task to serve as an `ExitHandler`; `co_return` makes it
// a coroutine.
QCoro::Task<> quitApplication()
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->close();
    QCoreApplication::quit();
    co_return;
}
} // namespace

// Static, so a handler set once applies to every controller, including ones created later.
HomeController::ExitHandler HomeController::s_exitHandler;

HomeController::HomeController(QObject *parent) : BaseController(parent) {}

HomeController::~HomeController() = default;

// An empty handler brings back the default, `quitApplication`.
void HomeController::setExitHandler(ExitHandler handler)
{
    s_exitHandler = std::move(handler);
}

// Switches the tab with a haptic pulse, unlike `setCurrentTabIndex`, which does the same silently.
// Both ignore an index outside `tabRoutes`.
void HomeController::changeTabIndex(int index)
{
    if (index < 0 || index >= tabRoutes.size())
        return;
    currentTabIndex.set(index);
    try {
        HapticFeedbackService::to().mediumImpact();
    } catch (...) {
        // The haptic is a nicety: without the service the switch still stands.
    }
}

void HomeController::setCurrentTabIndex(int index)
{
    if (index < 0 || index >= tabRoutes.size())
        return;
    currentTabIndex.set(index);
}

// The first press stores its time and shows a hint; a second one within `exitWindowMs` exits. A
// press that comes later counts as a first one again.
QCoro::Task<> HomeController::handleBackPress()
{
    const QDateTime now = fw::Clock::instance().now();
    // A gap of exactly `exitWindowMs` still counts as the second press.
    if (!lastBackPressTime || lastBackPressTime->msecsTo(now) > exitWindowMs) {
        lastBackPressTime = now;
        ToastUtils::showInfo(QStringLiteral("再按一次退出应用"));
        co_return;
    }
    homeControllerLog(QStringLiteral("再次返回，退出应用"), QStringLiteral("exit"));
    // The local copy keeps the callable alive while its task is awaited, even if `setExitHandler`
    // replaces the static one meanwhile.
    ExitHandler exit = s_exitHandler ? s_exitHandler : ExitHandler(quitApplication);
    co_await exit();
}

void HomeController::onInit()
{
    BaseController::onInit();
    // `this` as the context ends the connection with the controller; `onClose` cuts it earlier.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        didChangeAppLifecycleState(AppLifecycleService::fromQt(state));
    });
    // The service is optional here: without it the config request is skipped and start-up goes on.
    if (auto *config = fw::Container::instance().tryFind<AppConfigService>())
        fw::fireAndForget(config->requestAppConfig(false), QStringLiteral("HomeController.requestAppConfig"));
    ScreenUtils::instance().initScreenSize();
    _initMarketingPoster();
    _setupLoginListener();
    _initHeartRainCheck();
    fw::Clock::instance().singleShot(bottomBarDelayMs, this, [this] { isBottomBarVisible.set(true); });
}

void HomeController::onReady()
{
    BaseController::onReady();
    _handlePendingDeepLink();
    _initHolidayEgg();
    if (UpdateService *updates = UpdateService::to())
        fw::fireAndForget(updates->checkAndHandleUpdate(), QStringLiteral("HomeController.checkAndHandleUpdate"));
}

void HomeController::onClose()
{
    // Drops every connection from the application object to this controller, so no lifecycle
    // change arrives after closing.
    disconnect(qGuiApp, nullptr, this, nullptr);
    BaseController::onClose();
}

bool HomeController::_isSignedIn() const
{
    return !_userId().isEmpty();
}

// No id and an empty id look the same to callers: both mean signed out.
QString HomeController::_userId() const
{
    return UserManager::instance().userInfo.value().userId.value_or(QString());
}

void HomeController::_initMarketingPoster()
{
    // The `try` covers the scheduling alone; errors in the check itself are handled inside
    // `_checkAndShowMarketingPoster`.
    try {
        fw::Clock::instance().singleShot(posterDelayMs, this, [this] {
            fw::fireAndForget(_checkAndShowMarketingPoster(), QStringLiteral("HomeController.poster"));
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("营销海报服务初始化失败: ") + homeControllerErrorText(),
            QStringLiteral("poster"), LogLevel::warn);
    }
}

// Watches the user info and starts a poster check when a new user id appears. The id is remembered
// so that profile updates, which carry the same id again, don't repeat the check: ids A, A, B lead
// to two checks.
void HomeController::_setupLoginListener()
{
    try {
        workers.push_back(UserManager::instance().userInfo.subscribe(this, [this](const UserInfoBean &info) {
            const QString id = info.userId.value_or(QString());
            // On sign-out `lastLoginUserId` keeps its value, so the same user signing in again
            // starts no further check from here.
            if (id.isEmpty())
                return;
            if (lastLoginUserId && *lastLoginUserId == id) {
                homeControllerLog(
                    QStringLiteral("用户信息更新，但用户ID未变化，跳过营销海报检查"), QStringLiteral("login"));
                return;
            }
            // Stored before the timer starts, so another update during the delay is already seen
            // as a repeat.
            lastLoginUserId = id;
            homeControllerLog(QStringLiteral("检测到用户登录，准备显示营销海报"), QStringLiteral("login"));
            fw::Clock::instance().singleShot(loginPosterDelayMs, this, [this] {
                fw::fireAndForget(_checkAndShowMarketingPoster(), QStringLiteral("HomeController.poster"));
            });
        }));
        homeControllerLog(QStringLiteral("登录状态监听器已设置"), QStringLiteral("login-setup"));
    } catch (...) {
        homeControllerLog(QStringLiteral("设置登录状态监听器失败: ") + homeControllerErrorText(),
            QStringLiteral("login-setup"), LogLevel::warn);
    }
}

// Passes a series of gates before it shows a poster: signed in, no update due, poster service
// present, a poster found and `shouldShowPoster` agreeing. Any failed gate ends the coroutine.
QCoro::Task<> HomeController::_checkAndShowMarketingPoster()
{
    // The controller can be destroyed during an await, so this guard is tested after each one.
    QPointer<HomeController> self(this);
    std::exception_ptr error;
    try {
        if (!_isSignedIn()) {
            homeControllerLog(QStringLiteral("用户未登录，跳过营销海报展示"), QStringLiteral("poster"));
            co_return;
        }
        homeControllerLog(
            QStringLiteral("用户已登录(userId: ") + _userId() + QStringLiteral(")，继续检查营销海报显示条件"),
            QStringLiteral("poster-user"));
        // An update that is due takes precedence over the poster; without the update service the
        // question is skipped.
        if (UpdateService *updates = UpdateService::to()) {
            const bool updateNeeded = co_await updates->silentCheckUpdate();
            if (!self)
                co_return;
            if (updateNeeded) {
                homeControllerLog(QStringLiteral("检测到需要更新，跳过营销海报展示"), QStringLiteral("poster"));
                co_return;
            }
        }
        MarketingPosterService *posters = MarketingPosterService::to();
        if (!posters) {
            homeControllerLog(QStringLiteral("营销海报服务未注册，跳过营销海报展示"), QStringLiteral("poster"));
            co_return;
        }
        // The service needs its own guard, as it too may go away while the poster is fetched and
        // is used again afterwards.
        QPointer<MarketingPosterService> posterGuard(posters);
        std::optional<MarketingPosterModel> poster = posters->currentPoster.value();
        if (!poster) {
            homeControllerLog(QStringLiteral("缓存中无海报数据，重新获取"), QStringLiteral("poster-cache"));
            poster = co_await posters->fetchLatestPoster();
            if (!self || !posterGuard)
                co_return;
        } else {
            homeControllerLog(QStringLiteral("使用缓存的海报数据: ") + poster->title, QStringLiteral("poster-cache"));
        }
        const QString title = poster && !poster->title.isEmpty() ? poster->title : QStringLiteral("无");
        homeControllerLog(QStringLiteral("获取到海报: ") + title, QStringLiteral("poster-title"));
        // The reset comes first, so that `shouldShowPoster` is asked about the state it leaves.
        posters->resetShowingState();
        const bool should = posters->shouldShowPoster();
        const QString shouldText = should ? QStringLiteral("true") : QStringLiteral("false");
        homeControllerLog(QStringLiteral("是否应该显示: ") + shouldText, QStringLiteral("poster-should"));
        if (!poster || !should) {
            homeControllerLog(QStringLiteral("不显示营销海报 - 海报: ")
                    + (poster ? QStringLiteral("有") : QStringLiteral("无")) + QStringLiteral(", 应该显示: ")
                    + shouldText,
                QStringLiteral("poster-decision"));
            co_return;
        }
        homeControllerLog(QStringLiteral("准备显示营销海报: ") + poster->title, QStringLiteral("poster-decision"));
        // Copied into the timer, so the dialog gets the poster judged here even if `currentPoster`
        // changes during the delay.
        MarketingPosterModel chosen = *poster;
        fw::Clock::instance().singleShot(posterDialogDelayMs, this, [chosen] {
            // The window is checked again, because it may have closed during the delay.
            if (!fw::AppWindow::current()) {
                homeControllerLog(QStringLiteral("上下文未就绪，跳过显示营销海报"), QStringLiteral("poster-show"));
                return;
            }
            homeControllerLog(QStringLiteral("开始显示营销海报弹窗"), QStringLiteral("poster-show"));
            fw::fireAndForget(MarketingPosterDialogUtils::showPosterDialog(chosen),
                              QStringLiteral("MarketingPosterDialogUtils.showPosterDialog"));
        });
    } catch (...) {
        error = std::current_exception();
    }
    // Logging uses no member, so it works even if the controller was destroyed before the error
    // arrived.
    if (error)
        homeControllerLog(QStringLiteral("检查营销海报异常: ") + fw::describeException(error),
            QStringLiteral("poster-error"), LogLevel::warn);
}

void HomeController::_initHeartRainCheck()
{
    homeControllerLog(QStringLiteral("初始化爱心雨检测"), QStringLiteral("heart-init"));
    try {
        // First of two delays: this one leads to the time check, the second, in
        // `_checkAndShowHeartRain`, to the animation.
        fw::Clock::instance().singleShot(heartRainCheckDelayMs, this, [this] {
            homeControllerLog(QStringLiteral("开始检测爱心雨"), QStringLiteral("heart-start"));
            _checkAndShowHeartRain();
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("爱心雨检测初始化失败: ") + homeControllerErrorText(),
            QStringLiteral("heart-init"), LogLevel::warn);
    }
}

void HomeController::_checkAndShowHeartRain()
{
    homeControllerLog(QStringLiteral("检查爱心雨显示条件"), QStringLiteral("heart-check"));
    try {
        if (!HolidayEggService::isMorningSpecialTime()) {
            homeControllerLog(QStringLiteral("非早上特殊时间，不显示爱心雨"), QStringLiteral("heart-result"));
            return;
        }
        homeControllerLog(QStringLiteral("检测到早上特殊时间(5:20)，准备显示爱心雨"), QStringLiteral("heart-result"));
        // The time is not tested again after this delay; the decision made above stands.
        fw::Clock::instance().singleShot(heartRainShowDelayMs, this, [this] {
            homeControllerLog(QStringLiteral("开始显示爱心雨"), QStringLiteral("heart-show"));
            _showHeartRain();
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("检查爱心雨异常: ") + homeControllerErrorText(), QStringLiteral("heart-error"),
            LogLevel::warn);
    }
}

void HomeController::_showHeartRain()
{
    // Both a window and its effects layer are needed; without them the greeting is dropped as
    // well.
    if (!hasOverlay())
        return;
    try {
        homeControllerLog(QStringLiteral("显示爱心雨动画"), QStringLiteral("heart-anim"));
        HeartRainUtils::showHeartRain(fw::AppWindow::current());
        ToastUtils::showSuccess(QStringLiteral(
            "早安！💕 在这个特别的5:20时刻，愿你的每一天都充满爱与温暖，俄语学习之路也如晨曦般美好！"));
    } catch (...) {
        homeControllerLog(QStringLiteral("显示爱心雨失败: ") + homeControllerErrorText(), QStringLiteral("heart-error"),
            LogLevel::warn);
    }
}

// Logs a link still waiting in the service and has it cleared after a delay; without one, nothing
// is scheduled.
void HomeController::_handlePendingDeepLink()
{
    try {
        DeepLinkService *links = DeepLinkService::to();
        if (!links)
            return;
        const std::optional<QString> link = links->pendingLink();
        if (!link || link->isEmpty())
            return;
        homeControllerLog(QStringLiteral("处理待处理的深度链接: ") + *link, QStringLiteral("deep-link"));
        // The timer may fire after the service is gone, so it holds a guarded pointer.
        QPointer<DeepLinkService> guard(links);
        fw::Clock::instance().singleShot(deepLinkClearDelayMs, this, [guard] {
            if (guard)
                guard->clearPendingLink();
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("处理待处理深度链接失败: ") + homeControllerErrorText(),
            QStringLiteral("deep-link"), LogLevel::warn);
    }
}

void HomeController::_initHolidayEgg()
{
    try {
        auto &container = fw::Container::instance();
        // A service that is already registered is reused, together with its state.
        if (!container.isRegistered<HolidayEggService>())
            container.put<HolidayEggService>(std::make_unique<HolidayEggService>(), {}, true);
        fw::Clock::instance().singleShot(holidayEggDelayMs, this, [this] {
            fw::fireAndForget(_checkAndShowHolidayEgg(), QStringLiteral("HomeController.holidayEgg"));
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("节日彩蛋服务初始化失败: ") + homeControllerErrorText(),
            QStringLiteral("holiday-init"), LogLevel::warn);
    }
}

// Contains no await; it is a coroutine so that `fireAndForget` can run it.
QCoro::Task<> HomeController::_checkAndShowHolidayEgg()
{
    try {
        HolidayEggService *eggs = fw::Container::instance().tryFind<HolidayEggService>();
        if (eggs && eggs->shouldShowEgg()) {
            const std::optional<HolidayInfo> holiday = eggs->currentHoliday.value();
            homeControllerLog(QStringLiteral("准备显示节日彩蛋: ") + (holiday ? holiday->name : QStringLiteral("无")),
                QStringLiteral("holiday-check"));
            _showHolidayBanner();
        }
    } catch (...) {
        homeControllerLog(QStringLiteral("检查节日彩蛋异常: ") + homeControllerErrorText(),
            QStringLiteral("holiday-error"), LogLevel::warn);
    }
    co_return;
}

// Shows the banner, then schedules the effect and the toast, each with its own delay. Those two
// catch their own errors, so a failed effect does not hold back the toast, whereas an exception
// from the banner skips both.
void HomeController::_showHolidayBanner()
{
    try {
        HolidayEggService *eggs = fw::Container::instance().tryFind<HolidayEggService>();
        fw::AppWindow *window = fw::AppWindow::current();
        if (!eggs || !window)
            return;
        const std::optional<HolidayInfo> holiday = eggs->currentHoliday.value();
        if (!holiday)
            return;
        HolidayBannerUtils::showHolidayBanner(window);
        _showHolidayEffect(*holiday);
        _showHolidayToast(*holiday);
    } catch (...) {
        homeControllerLog(QStringLiteral("显示节日横幅失败: ") + homeControllerErrorText(),
            QStringLiteral("holiday-banner"), LogLevel::warn);
    }
}

void HomeController::_showHolidayEffect(const HolidayInfo &holiday)
{
    try {
        if (!fw::AppWindow::current() || holiday.effectType == HolidayEffectType::none)
            return;
        // `holiday` refers to a local of `_showHolidayBanner` that is gone when the timer fires,
        // so the lambda gets a copy of the type.
        const HolidayEffectType type = holiday.effectType;
        fw::Clock::instance().singleShot(holidayEffectDelayMs, this, [type] {
            fw::AppWindow *window = fw::AppWindow::current();
            if (!window)
                return;
            switch (type) {
            case HolidayEffectType::heartRain:
                HeartRainUtils::showHeartRain(window);
                break;
            case HolidayEffectType::snowRain:
                SnowRainUtils::showSnowRain(window);
                break;
            case HolidayEffectType::fireworks:
                FireworksUtils::showFireworks(window);
                break;
            case HolidayEffectType::none:
                break;
            }
        });
    } catch (...) {
        homeControllerLog(QStringLiteral("显示节日特效失败: ") + homeControllerErrorText(),
            QStringLiteral("holiday-effect"), LogLevel::warn);
    }
}

void HomeController::_showHolidayToast(const HolidayInfo &holiday)
{
    try {
        // `at` needs a valid index, and an empty list has none.
        if (holiday.alternativeGreetings.isEmpty())
            return;
        // `bounded(n)` yields 0 to n - 1, so three greetings are picked by 0, 1 or 2.
        const QString greeting = holiday.alternativeGreetings.at(
            int(QRandomGenerator::global()->bounded(qsizetype(holiday.alternativeGreetings.size()))));
        const QString title = holiday.name;
        fw::Clock::instance().singleShot(holidayToastDelayMs, this,
                                         [greeting, title] { ToastUtils::showInfo(greeting, title); });
    } catch (...) {
        homeControllerLog(QStringLiteral("显示节日吐司失败: ") + homeControllerErrorText(),
            QStringLiteral("holiday-toast"), LogLevel::warn);
    }
}

void HomeController::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        homeControllerLog(QStringLiteral("应用恢复到前台"), QStringLiteral("lifecycle"));
        break;
    case AppLifecycleState::paused:
        fw::fireAndForget(_updateAppBadgeOnBackground(), QStringLiteral("HomeController.badge"));
        break;
    default:
        break;
    }
}

// Signed out, the badge is cleared; signed in, the user's data is refreshed through
// `MineController`. A service or controller that is not registered is passed over without an
// error.
QCoro::Task<> HomeController::_updateAppBadgeOnBackground()
{
    std::exception_ptr error;
    try {
        homeControllerLog(QStringLiteral("应用进入后台，准备更新角标"), QStringLiteral("badge"));
        if (!_isSignedIn()) {
            homeControllerLog(QStringLiteral("用户未登录，清除角标"), QStringLiteral("badge-signed-out"));
            if (auto *badge = fw::Container::instance().tryFind<AppBadgeService>())
                co_await badge->clearBadge();
        } else if (auto *mine = fw::Container::instance().tryFind<MineController>()) {
            homeControllerLog(QStringLiteral("刷新用户资料以更新角标"), QStringLiteral("badge-signed-in"));
            co_await mine->refreshData();
        }
    } catch (...) {
        // Kept for logging after the `try`; nothing there touches a member, so the controller may
        // be gone by then.
        error = std::current_exception();
    }
    if (error)
        homeControllerLog(QStringLiteral("更新角标失败: ") + fw::describeException(error),
            QStringLiteral("badge-error"), LogLevel::warn);
}
