/*
 * Holds the agreement page back until a countdown has run out and the terms are ticked, then
 * stores the consent, asks for the notification permission and goes home. onInit starts the
 * countdown, whose ticks schedule one another and are tied to a generation number, so cancelling
 * means changing that number. The coroutines check after their waits that the controller still
 * exists, because the page can close in between. Permission errors are logged and do not stop the
 * way home; browse mode gets there without storing consent.
 */
#include "modules/terms/terms_agreement_controller.h"

#include "config/routes.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/notification_permission.h"
#include "global/services/app_badge_service.h"
#include "modules/webview/web_view_page.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/page_animation_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <exception>

namespace {

const QString termsAgreementControllerTag = QStringLiteral("TermsAgreementController");

// One secondary tag per step, so the throttle never hides one step's line behind another's.
void termsAgreementControllerLog(const QString &step, const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(termsAgreementControllerTag, message, step, level);
}

// Shared by agreeing and by browse mode; the navigation is started and not awaited.
void goHome()
{
    fw::fireAndForget(fw::Navigator::instance().offAllNamed(Routes::home), QStringLiteral("TermsAgreementController"));
}

} // namespace

TermsAgreementController::TermsAgreementController(QObject *parent)
    : fw::Controller(parent)
    , userAgreementUrl(ServerConfig::webBaseUrl() + QStringLiteral("/xy/yhxy.html"))
    , privacyPolicyUrl(ServerConfig::webBaseUrl() + QStringLiteral("/xy/ysxy.html"))
{
}

void TermsAgreementController::onInit()
{
    fw::Controller::onInit();
    _startCountdown();
}

void TermsAgreementController::onClose()
{
    // Cancelled before the base class closes, so a tick still pending no longer changes the
    // observables.
    _cancelCountdown();
    fw::Controller::onClose();
}

void TermsAgreementController::_startCountdown()
{
    canAgree.set(false);
    countdown.set(countdownSeconds);
    // Ends an earlier countdown before a new generation is taken, so a restart never leaves two
    // chains of ticks counting down together.
    _cancelCountdown();
    m_timerGeneration = m_nextGeneration++;
    _scheduleTick(m_timerGeneration);
}

void TermsAgreementController::_scheduleTick(quint64 generation)
{
    // A repeating one-second tick; a cancelled countdown's pending tick finds a newer generation.
    fw::Clock::instance().singleShot(tickMs, this, [this, generation] {
        // Stops a tick that outlived its countdown: if it was scheduled under generation 4 and the
        // current one is 5 or 0, it neither counts nor schedules another.
        if (generation != m_timerGeneration)
            return;
        _tick();
        // Checked again because _tick cancels the countdown on its last step, which ends the chain
        // here.
        if (generation == m_timerGeneration)
            _scheduleTick(generation);
    });
}

void TermsAgreementController::_tick()
{
    // From 3, the first two ticks show 2 and 1, and the third skips this branch and unlocks the
    // button, so the wait lasts as many ticks as the starting value.
    if (countdown.value() > 1) {
        countdown.set(countdown.value() - 1);
        return;
    }
    _cancelCountdown();
    // Set before the countdown reaches 0, so whoever reacts to the 0 already finds agreeing
    // allowed.
    canAgree.set(true);
    countdown.set(0);
}

void TermsAgreementController::_cancelCountdown()
{
    // Zero stands for no running countdown; the pending single shot is not withdrawn, it just no
    // longer matches.
    m_timerGeneration = 0;
}

void TermsAgreementController::toggleAgreement()
{
    isAgreed.set(!isAgreed.value());
}

void TermsAgreementController::openUserAgreement()
{
    _openAgreementPage(userAgreementUrl, userAgreementTitle);
}

void TermsAgreementController::openPrivacyPolicy()
{
    _openAgreementPage(privacyPolicyUrl, privacyPolicyTitle);
}

void TermsAgreementController::_openAgreementPage(const QString &url, const QString &title)
{
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(new WebViewPage(url, title)),
                      QStringLiteral("TermsAgreementController.openAgreementPage"));
}

QCoro::Task<> TermsAgreementController::agreeAndContinue()
{
    // The countdown is checked before the tick box, so an early tap is told the seconds left even
    // if the terms are already ticked.
    if (!canAgree.value()) {
        ToastUtils::showInfo(QStringLiteral("请先阅读页面内容，%1s 后可点击").arg(countdown.value()));
        co_return;
    }
    if (!isAgreed.value()) {
        ToastUtils::showInfo(QStringLiteral("请先阅读并同意用户协议和隐私政策"));
        co_return;
    }
    // A second tap while the first one is storing would store and navigate twice.
    if (m_agreeing)
        co_return;
    SpService &prefs = fw::Container::instance().find<SpService>();
    // Set before the first co_await, since a second tap can arrive as soon as this coroutine is
    // suspended.
    m_agreeing = true;
    // Becomes null when the controller is destroyed; after each wait it is tested before any
    // member is touched.
    QPointer<TermsAgreementController> self(this);
    const QString key = agreedKey;
    // Consent is stored before permissions are requested, so it does not depend on how the user
    // answers that request.
    co_await prefs.setBool(key, true);
    if (!self)
        co_return;
    // Exceptions from the permission steps are caught inside, so the flow carries on to the home
    // page even when asking fails.
    co_await _requestNecessaryPermissions();
    if (!self)
        co_return;
    m_agreeing = false;
    goHome();
}

QCoro::Task<> TermsAgreementController::_requestNecessaryPermissions()
{
    QPointer<TermsAgreementController> self(this);
    std::exception_ptr failure;
    try {
        termsAgreementControllerLog(QStringLiteral("permissions"), QStringLiteral("开始申请必要权限..."));
        co_await _requestNotificationPermission();
        // The inner coroutine also returns normally when the controller has gone, so the caller
        // must test for itself.
        if (!self)
            co_return;
        termsAgreementControllerLog(QStringLiteral("storage"), QStringLiteral("应用使用沙盒存储空间，无需存储权限"));
        termsAgreementControllerLog(QStringLiteral("done"), QStringLiteral("权限申请完成"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        termsAgreementControllerLog(QStringLiteral("error"),
            QStringLiteral("申请权限时出错: ") + fw::describeException(failure), LogLevel::warn);
}

QCoro::Task<> TermsAgreementController::_requestNotificationPermission()
{
    QPointer<TermsAgreementController> self(this);
    std::exception_ptr failure;
    try {
        using Status = fw::NotificationPermission::Status;
        fw::NotificationPermission &permission = fw::NotificationPermission::instance();
        const Status status = permission.status();
        // Only denied leads to a request; granted is just logged, and the remaining statuses pass
        // without a prompt or a log line.
        if (status == Status::denied) {
            ToastUtils::showInfo(QStringLiteral("为了向您发送学习提醒和通知，需要申请通知权限"));
            // The pause leaves the explanation on screen for a while before the request appears.
            co_await fw::Clock::instance().sleep(permissionPromptMs);
            if (!self)
                co_return;
            // The badge service does the asking when it is registered; otherwise the permission
            // facility is asked directly.
            if (AppBadgeService *badge = fw::Container::instance().tryFind<AppBadgeService>()) {
                auto ensuring = badge->ensureNotificationPermission();
                co_await std::move(ensuring);
                if (!self)
                    co_return;
                termsAgreementControllerLog(QStringLiteral("notification-asked"), QStringLiteral("通知权限申请完成"));
            } else {
                // The answer is not used, because the user goes on to the home page whether or not
                // notifications are allowed.
                auto asking = permission.request();
                co_await std::move(asking);
            }
        } else if (status == Status::granted) {
            termsAgreementControllerLog(QStringLiteral("notification"), QStringLiteral("通知权限已授予"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        termsAgreementControllerLog(QStringLiteral("notification-error"),
            QStringLiteral("申请通知权限失败: ") + fw::describeException(failure), LogLevel::warn);
}

void TermsAgreementController::enterBrowseMode()
{
    const QString message = QStringLiteral("在浏览模式下，您可以查看应用内容，但无法使用学习功能和账号相关功能。\n\n"
                                           "如需完整体验，请同意用户协议和隐私政策。");
    // Only confirming runs the callback that goes home. The agreed flag stays unwritten, so
    // browsing does not count as consent.
    fw::fireAndForget(DialogUtils::showConfirmDialog(QStringLiteral("确定"), message, [] { goHome(); },
                                                     QStringLiteral("浏览模式"), QStringLiteral("取消")),
                      QStringLiteral("TermsAgreementController.enterBrowseMode"));
}
