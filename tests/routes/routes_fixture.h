#pragma once

#include "app.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "global/auth_service.h"
#include "global/services/deep_link_hook.h"
#include "global/services/theme_service.h"
#include "support/app_services.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "translations/strings.h"
#include "translations/translations.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <memory>

/// A fresh data folder with the services the shell reads: preferences, theme and a signed-out
/// AuthService. `startApp` creates the root application object on top.
class RoutesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        openPrefs();
        auto &container = fw::Container::instance();
        theme = &container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        auth = &container.put<AuthService>(std::make_unique<AuthService>());
        auth->isLoggedIn.set(false);
        fw::Navigator::instance().setAnimationsEnabled(false);
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        app.reset();
        DeepLinkHook::setHandler({});
        fw::Container::instance().reset();
        Translations::updateLocale(QLocale::system());
        Strings::drop();
        QApplication::setPalette(QPalette());
        testsupport::spinEvents(0);
    }

    void openPrefs() { sp = &testsupport::openPrefs(); }

    /// Closes the preferences store and opens a new one on the same file, as a restart would.
    void reopenPrefs() { sp = &testsupport::reopenPrefs(); }

    void startApp()
    {
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(420, 760);
        ASSERT_TRUE(testsupport::waitUntil([] { return !nav().currentName().isEmpty(); }));
    }

    void setDark(bool dark) { testsupport::setDarkMode(*theme, dark); }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    /// Pushes `location` without waiting for its result and lets the navigation finish.
    static void push(const QString &location)
    {
        fw::fireAndForget(nav().toNamed(location), QStringLiteral("test push"));
        testsupport::spinEvents(0);
    }

    static void replaceAll(const QString &location) { testsupport::replaceAllPages(location); }

    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    AuthService *auth = nullptr;
    SpService *sp = nullptr;
    std::unique_ptr<App> app;
};
