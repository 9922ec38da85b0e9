#pragma once

#include "app.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/platform/web_view_factory.h"
#include "framework/toast_layer.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/app_services.h"
#include "support/toasts.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/banner/banner_widget.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>

#include <memory>

/// The whole app over a fresh data folder, pointed at a loopback fake application server that
/// answers nothing it was not told to (no retries), with the web engine off and a signed-out user.
class HomeFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        UserManager::resetInstance();
        startPrefs();
        startTheme();
        auth = &startAuth();
        auth->isLoggedIn.set(false);
        atTearDown([] {
            fw::Container::instance().reset();
            UserManager::resetInstance();
        });
        useOfflineProbe();
        useFakeServer(true);
        quietUi();
        BannerWidget::setAnimationsEnabled(false);
        atTearDown([] { BannerWidget::setAnimationsEnabled(true); });
        atTearDown([this] { app.reset(); });
        serveEmptyFeed();
    }

    /// The discover tab's requests answered with nothing to show.
    void serveEmptyFeed()
    {
        server->on("POST", QStringLiteral("/api/banners/active"), testsupport::Response::json(R"({"code":2000,"data":[]})"));
        server->on("POST", QStringLiteral("/api/announcements/page"), testsupport::Response::json(R"({"records":[],"total":0})"));
    }

    /// Starts the app and replaces its stack with `location` at `size`.
    void openApp(const QString &location, QSize size = QSize(420, 760))
    {
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(size);
        ASSERT_TRUE(testsupport::waitUntil([] { return !nav().currentName().isEmpty(); }));
        testsupport::replaceAllPages(location);
        ASSERT_TRUE(testsupport::waitUntil([location] { return nav().currentRoute() == location; }));
        testsupport::spinEvents(20);
    }

    /// Messages of the toasts on the app's window.
    QStringList toastMessages() const { return app ? testsupport::toastMessages(app->window()) : QStringList(); }

    void signIn(const QString &userId)
    {
        UserManager::instance().setSessionToken(QStringLiteral("token-") + userId);
        UserInfoBean info;
        info.userId = userId;
        runTask(UserManager::instance().updateLoginUserInfo(info));
        auth->isLoggedIn.set(true);
    }

    /// Saves a picture of the app's window to the build tree's artefacts of this area.
    QString screenshot(const QString &name) const
    {
        return AppHarness::screenshot(QStringLiteral("home"), name, app->window(), 50);
    }

    AuthService *auth = nullptr;
    std::unique_ptr<App> app;
};
