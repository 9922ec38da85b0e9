/*
 * Answers the settings page's questions about session and theme and carries out its actions.
 * Services are looked up in the container at each call, so a missing one gives a plain answer
 * (signed out, light theme, no poster switch) instead of an error. Navigation is started without
 * waiting for it, and only `accountAction` awaits work before it navigates.
 */
#include "modules/settings/settings_controller.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/marketing/marketing_poster_service.h"
#include "utils/log_utils.h"

#include <stdexcept>

void SettingsController::onInit()
{
    BaseController::onInit();
    _loadSettings();
}

void SettingsController::_loadSettings()
{
    try {
        LogUtils::printLog(QStringLiteral("SettingsController"), QStringLiteral("加载设置"));
    } catch (...) {
        LogUtils::printLog(QStringLiteral("SettingsController"),
                           QStringLiteral("加载设置失败: ") + fw::describeException(std::current_exception()));
    }
}

bool SettingsController::isSignedIn() const
{
    // Without a sign-in service the user counts as signed out, which also makes the account button
    // lead to sign-in.
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

bool SettingsController::isDarkMode() const
{
    const ThemeService *theme = ThemeService::to();
    return theme && theme->isDarkMode();
}

void SettingsController::_open(const QString &route, const QString &where)
{
    // The navigation task is not awaited, so a tap returns at once; `where` labels the detached
    // task.
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), where);
}

void SettingsController::openEditProfile()
{
    _open(Routes::completeInfo, QStringLiteral("SettingsController.openEditProfile"));
}

void SettingsController::openSwitchLanguage()
{
    _open(Routes::switchLanguage, QStringLiteral("SettingsController.openSwitchLanguage"));
}

void SettingsController::openAbout()
{
    _open(Routes::about, QStringLiteral("SettingsController.openAbout"));
}

void SettingsController::toggleTheme()
{
    if (ThemeService *theme = ThemeService::to())
        theme->toggleTheme();
}

std::optional<MarketingPosterToggleWidget::PosterSwitch> SettingsController::posterSwitch() const
{
    // Checked once, when the row is built; the row keeps the answer for its lifetime.
    if (!fw::Container::instance().isRegistered<MarketingPosterService>())
        return std::nullopt;
    // The service is looked up at each use: it may be replaced or removed while the page lives.
    return MarketingPosterToggleWidget::PosterSwitch{
        [] {
            MarketingPosterService *posters = fw::Container::instance().tryFind<MarketingPosterService>();
            // A service removed later reads as off, whereas a row built without any service shows
            // on.
            return posters && posters->isPosterEnabled();
        },
        [](bool enabled) -> QCoro::Task<> {
            MarketingPosterService *posters = fw::Container::instance().tryFind<MarketingPosterService>();
            // Throwing matters here: a plain return would let the row store the new value and show
            // its success toast although nothing was written.
            if (!posters)
                throw std::runtime_error("营销海报服务不可用");
            co_await posters->setPosterEnabled(enabled);
        }
    };
}

QCoro::Task<> SettingsController::accountAction()
{
    // Leaving through "登出" must really end the session, or the sign-in screen opens signed in.
    if (auto *auth = fw::Container::instance().tryFind<AuthService>(); auth && auth->isLoggedInValue())
        co_await auth->signOut();
    // Both the signed-in and the signed-out path arrive here. If `signOut` throws, the coroutine
    // ends before this line and the sign-in screen does not open.
    fw::fireAndForget(fw::Navigator::instance().offAllNamed(Routes::login), QStringLiteral("SettingsController.login"));
}
