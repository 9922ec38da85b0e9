#pragma once

#include "base/base_controller.h"
#include "modules/settings/marketing_poster_toggle_widget.h"

#include <QCoroTask>

#include <optional>

/// The app settings page's controller: every navigation, the theme switch, the poster switch and
/// the account button's sign-out live here, so the page only binds and paints.
class SettingsController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;

    void onInit() override;

    /// Whether a session is open (the account button then signs out).
    bool isSignedIn() const;
    bool isDarkMode() const;

    void openEditProfile();
    void openSwitchLanguage();
    void openAbout();
    void toggleTheme();

    /// The poster service's switch while one is registered; none otherwise (the row is disabled).
    std::optional<MarketingPosterToggleWidget::PosterSwitch> posterSwitch() const;

    /// What the account button does: signs a signed-in user out, then shows the sign-in screen
    /// with nothing to go back to.
    QCoro::Task<> accountAction();

private:
    void _loadSettings();
    void _open(const QString &route, const QString &where);
};
