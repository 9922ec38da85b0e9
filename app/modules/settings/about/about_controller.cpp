/*
 * Carries out what the about page offers: opening web pages, checking for updates and unlocking
 * the developer page. The open... methods differ only in address and title and meet in
 * openWebPage. The developer entry is a chain: onLogoTap counts taps, _showPasswordDialog presents
 * the dialog, its submitted signal leads to verifyPassword, and a match opens the page after a
 * short delay. Slow work is either awaited in checkUpdate or started with fireAndForget.
 */
#include "modules/settings/about/about_controller.h"

#include "modules/dev/dev_page_with_binding.h"

#include "config/contact_settings.h"
#include "config/routes.h"
#include "config/server_config.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/global.h"
#include "global/services/update_service.h"
#include "modules/settings/about/developer_access_dialog.h"
#include "modules/webview/web_view_page.h"
#include "utils/log_utils.h"
#include "utils/page_animation_utils.h"
#include "utils/toast_utils.h"

#include <exception>

namespace {

const QString kAboutControllerTag = QStringLiteral("AboutController");

// Starts the slide navigation without waiting for it; the name passed along is the same for each
// page opened here.
void openWebPage(const QString &url, const QString &title)
{
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(new WebViewPage(url, title)),
                      QStringLiteral("AboutController.openWebPage"));
}

} // namespace

// The addresses are const members read once, so a later change of the settings reaches only a
// newly created controller.
AboutController::AboutController(QObject *parent)
    : fw::Controller(parent), appVersion(Global::version),
      userAgreementUrl(ServerConfig::webBaseUrl() + QStringLiteral("/xy/yhxy.html")),
      privacyPolicyUrl(ServerConfig::webBaseUrl() + QStringLiteral("/xy/ysxy.html")),
      beianNumber(ContactSettings::beianNumber()), beianUrl(ContactSettings::beianUrl()),
      qqGroupUrl(ContactSettings::qqGroupUrl()), customerServiceUrl(ContactSettings::customerServiceUrl()),
      officialWebsiteUrl(ContactSettings::officialWebsiteUrl())
{
}

void AboutController::openOfficialWebsite()
{
    openWebPage(officialWebsiteUrl, QStringLiteral("官方网站"));
}

void AboutController::openQQGroup()
{
    openWebPage(qqGroupUrl, QStringLiteral("QQ群"));
}

void AboutController::openCustomerService()
{
    openWebPage(customerServiceUrl, QStringLiteral("联系客服"));
}

// Uses the customer service address on purpose of the code: only the title differs from
// openCustomerService.
void AboutController::openBusinessCooperation()
{
    openWebPage(customerServiceUrl, QStringLiteral("商业合作"));
}

void AboutController::openUserAgreement()
{
    openWebPage(userAgreementUrl, QStringLiteral("用户服务协议"));
}

void AboutController::openPrivacyPolicy()
{
    openWebPage(privacyPolicyUrl, QStringLiteral("隐私保护政策"));
}

void AboutController::openBeianInfo()
{
    openWebPage(beianUrl, QStringLiteral("备案信息"));
}

// Reports the start and a failure itself; a check that ends without an exception gets no further
// toast from here.
QCoro::Task<> AboutController::checkUpdate()
{
    LogUtils::printLog(kAboutControllerTag, QStringLiteral("用户手动触发检查更新"));
    ToastUtils::showInfo(QStringLiteral("正在检查更新..."));
    bool failed = false;
    try {
        UpdateService *service = UpdateService::to();
        // Thrown so that a missing service takes the same path as a failed check: log entry plus
        // error toast.
        if (!service)
            throw std::runtime_error("UpdateService is not registered");
        co_await service->checkAndHandleUpdate();
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("检查更新失败: ") + error, error, QStringLiteral("AboutController.checkUpdate"));
        failed = true;
    }
    if (failed)
        ToastUtils::showError(QStringLiteral("检查更新失败，请稍后重试"));
}

void AboutController::onLogoTap()
{
    const QDateTime now = fw::Clock::instance().now();
    // The gap is measured from the previous tap, not from the first. Fifteen taps spaced 3 s apart
    // take 42 s and still unlock, while a single gap of 3001 ms restarts the count, with the late
    // tap as number 1.
    if (lastLogoTapTime && lastLogoTapTime->msecsTo(now) > logoTapGapMs) {
        logoTapCount = 0;
        LogUtils::printLog(kAboutControllerTag, QStringLiteral("Logo点击超时，重置计数"));
    }
    lastLogoTapTime = now;
    ++logoTapCount;
    LogUtils::printLog(
        kAboutControllerTag, QStringLiteral("Logo点击次数: %1/%2").arg(logoTapCount).arg(logoTapsToUnlock));
    if (logoTapCount >= logoTapsToUnlock) {
        // Reset before the dialog opens, so opening it again takes a full fifteen taps.
        logoTapCount = 0;
        _showPasswordDialog();
    }
}

void AboutController::_showPasswordDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window there is nowhere to show the dialog. m_dialog is a QPointer that turns null
    // when the dialog is destroyed, so it blocks only a second dialog beside a living one.
    if (!window || m_dialog)
        return;
    auto *dialog = new DeveloperAccessDialog;
    connect(dialog, &DeveloperAccessDialog::submitted, this, [this](const QString &text) { verifyPassword(text); });
    // The modal layer is the context here, not the controller, so cancelling still closes the
    // dialog if the controller has gone. The dialog is the sender and thus alive while the handler
    // runs.
    connect(dialog, &DeveloperAccessDialog::cancelled, window->modalLayer(),
            [layer = QPointer<fw::ModalLayer>(window->modalLayer()), dialog] {
                if (layer)
                    layer->close(dialog);
            });
    // Stored before presenting, because verifyPassword closes the dialog through this pointer.
    m_dialog = dialog;
    fw::fireAndForget(window->modalLayer()->present(dialog), QStringLiteral("AboutController._showPasswordDialog"));
}

bool AboutController::verifyPassword(const QString &entered)
{
    // Compared as typed: case and surrounding spaces count.
    if (entered != ContactSettings::developerAccessCode()) {
        LogUtils::printLog(kAboutControllerTag, QStringLiteral("开发者入口密码验证失败"), {}, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("密码错误，请重试"));
        return false;
    }
    // The dialog may be missing, as this method is public; the match then still opens the page.
    if (fw::AppWindow *window = fw::AppWindow::current(); window && m_dialog)
        window->modalLayer()->close(m_dialog);
    LogUtils::printLog(kAboutControllerTag, QStringLiteral("密码验证成功，进入日志页面"));
    ToastUtils::showSuccess(QStringLiteral("密码正确，正在进入日志页面..."));
    // The handler captures nothing and uses no member. The page is created inside the builder, so
    // it does not exist before the navigator asks for it.
    fw::Clock::instance().singleShot(developerPageDelayMs, this, [] {
        fw::PageBuilder page = [](const fw::RouteContext &) -> QWidget * { return new DevPageWithBinding; };
        fw::fireAndForget(fw::Navigator::instance().to(page, {}, {}, Routes::dev, fw::Transition::Slide),
                          QStringLiteral("AboutController.verifyPassword"));
    });
    return true;
}
