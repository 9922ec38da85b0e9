/*
 * Drives a settings controller on top of the shared test harness and checks what its actions leave
 * behind in the navigation stack, the sign-in state and the service container. The fixture runs
 * the harness set-up first and then adds the routes that the actions open. Results are read mostly
 * from the shared singletons, so a passing action has changed the state that other code sees too.
 * The theme and poster tests begin without their service and register it halfway through, which
 * covers both situations with one controller.
 */
#include "support/controller_harness.h"

#include "config/routes.h"
#include "global/services/theme_service.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/settings/settings_binding.h"
#include "modules/settings/settings_controller.h"
#include "utils/sp_service.h"

namespace {

class SettingsControllerTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        standInRoutes({ Routes::completeInfo, Routes::switchLanguage, Routes::about, Routes::login });
    }

    SettingsController controller;
};

} // namespace

TEST_F(SettingsControllerTest, TheBindingRegistersTheControllerLazily)
{
    fw::Container &container = fw::Container::instance();
    ASSERT_FALSE(container.isRegistered<SettingsController>());
    // The check before this call gives the one after it its meaning: nothing but the binding can
    // have registered the type in between.
    SettingsBinding::dependencies({});
    EXPECT_TRUE(container.isRegistered<SettingsController>());
    SettingsController *first = container.tryFind<SettingsController>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(container.tryFind<SettingsController>(), first) << "one controller for the route";
}

TEST_F(SettingsControllerTest, EachEntryOpensItsRouteOnTopOfTheSettings)
{
    struct Case {
        void (SettingsController::*open)();
        QString route;
    };
    const Case cases[] = {
        { &SettingsController::openEditProfile, Routes::completeInfo },
        { &SettingsController::openSwitchLanguage, Routes::switchLanguage },
        { &SettingsController::openAbout, Routes::about },
    };
    for (const Case &c : cases) {
        (controller.*c.open)();
        // Navigation is finished by queued work, so events have to run before the stack is read.
        testsupport::spinEvents(0);
        EXPECT_EQ(nav().stackNames(), (QStringList{ QStringLiteral("/blank"), c.route })) << c.route.toStdString();
        // Going back leaves only /blank, which the next case relies on: its expected stack holds
        // exactly two names.
        nav().back();
        testsupport::spinEvents(0);
    }
}

TEST_F(SettingsControllerTest, TheAccountActionEndsASessionBeforeShowingSignIn)
{
    signIn({ .userId = QStringLiteral("u-1") });
    ASSERT_TRUE(controller.isSignedIn());
    runTask(controller.accountAction());
    // Ending the session and changing the route take several event rounds, so the state is read
    // only once the login route is current.
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::login; }));
    EXPECT_FALSE(controller.isSignedIn());
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
    EXPECT_TRUE(UserManager::instance().getSessionToken().isEmpty()) << "the session is ended, not only hidden";
    EXPECT_EQ(nav().stackNames(), QStringList{ Routes::login }) << "nothing to go back to";
}

TEST_F(SettingsControllerTest, SignedOutTheAccountActionOnlyShowsSignIn)
{
    ASSERT_FALSE(controller.isSignedIn());
    runTask(controller.accountAction());
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::login; }));
    EXPECT_EQ(nav().stackNames(), QStringList{ Routes::login });
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
}

TEST_F(SettingsControllerTest, TheThemeSwitchFlipsTheThemeServiceAndIsHarmlessWithoutOne)
{
    controller.toggleTheme();
    EXPECT_FALSE(controller.isDarkMode()) << "no theme service: light, and no crash";

    auto &theme = fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>());
    // A known light start makes both directions visible: the first toggle must give dark and the
    // second light again.
    testsupport::setDarkMode(theme, false);
    controller.toggleTheme();
    EXPECT_TRUE(theme.isDarkMode());
    EXPECT_TRUE(controller.isDarkMode());
    controller.toggleTheme();
    EXPECT_FALSE(theme.isDarkMode());
    EXPECT_FALSE(controller.isDarkMode());
}

TEST_F(SettingsControllerTest, ThePosterSwitchWorksThroughTheRegisteredService)
{
    EXPECT_FALSE(controller.posterSwitch().has_value()) << "no service: the row is disabled";

    auto &posters = fw::Container::instance().put<MarketingPosterService>(std::make_unique<MarketingPosterService>());
    // The result is an optional that is empty without the service, so it is asked for again now
    // that one is registered.
    const auto posterSwitch = controller.posterSwitch();
    ASSERT_TRUE(posterSwitch.has_value());
    EXPECT_FALSE(posterSwitch->isPosterEnabled());
    runTask(posterSwitch->setPosterEnabled(true));
    EXPECT_TRUE(posters.isPosterEnabled());
    EXPECT_TRUE(posterSwitch->isPosterEnabled());
    EXPECT_TRUE(fw::Container::instance().find<SpService>().getBool(MarketingPosterService::enabledKey));

    // The switch looks the service up at each use: once it is gone, writing fails loudly.
    fw::Container::instance().remove<MarketingPosterService>();
    // Reading falls back to false although true was stored a moment ago; only writing reports the
    // missing service, by throwing.
    EXPECT_FALSE(posterSwitch->isPosterEnabled());
    EXPECT_THROW(runTask(posterSwitch->setPosterEnabled(false)), std::runtime_error);
}
