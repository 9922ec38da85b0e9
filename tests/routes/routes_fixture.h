/*
 * Prepares the process-wide state that route tests share and puts it back afterwards. SetUp brings
 * up preferences, theme and auth but leaves `app` null, so a test can still change a service
 * before it calls startApp, or work without an app.
 */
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
#include "support/app_harness.h"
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
class RoutesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        useOfflineProbe();
        pointApiAtNothing();
        startPrefs();
        startTheme();
        auth = &startAuth();
        auth->isLoggedIn.set(false);
        // The app goes first, while the services it may use are still in the container. The
        // locale, strings and palette belong to the process and would otherwise leak into the next
        // test.
        atTearDown([this] {
            app.reset();
            DeepLinkHook::setHandler({});
            fw::Container::instance().reset();
            Translations::updateLocale(QLocale::system());
            Strings::drop();
            QApplication::setPalette(QPalette());
        });
        fw::Navigator::instance().setAnimationsEnabled(false);
        testsupport::spinEvents(0);
    }

    void openPrefs() { startPrefs(); }

    // A failed assertion here leaves only this function; the calling test runs on.
    void startApp()
    {
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(420, 760);
        // The first page arrives through the event loop.
        ASSERT_TRUE(testsupport::waitUntil([] { return !nav().currentName().isEmpty(); }));
    }

    // Borrowed from startAuth; the fixture does not delete it.
    AuthService *auth = nullptr;
    std::unique_ptr<App> app;
};
