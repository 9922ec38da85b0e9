/*
 * Runs the whole app in a test by putting process-wide state, such as the API address, the
 * connectivity probe and the service container, into a known condition, and undoing that
 * afterwards. SetUp readies the services and the fake server's answers but starts no app. A test
 * calls openApp itself, after it has replaced any service or clock the app should find at its
 * start. The theme and auth pointers refer to objects owned by the container and are valid until
 * TearDown resets it.
 */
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
#include "support/app_services.h"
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
class HomeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        UserManager::resetInstance();
        sp = &testsupport::openPrefs();
        auto &container = fw::Container::instance();
        // The service receives the address of a fixture member, which is fine because the
        // container is reset in TearDown, before the members are destroyed.
        theme = &container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        auth = &container.put<AuthService>(std::make_unique<AuthService>());
        auth->isLoggedIn.set(false);
        // A fixed answer of offline, given without touching the real network.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        Api::baseUrl = server.baseUrl();
        // The address is set both in the static member and in the environment; TearDown has to
        // undo both, or the next test would inherit a server that is gone.
        qputenv("ZORVIK_API_BASE_URL", server.baseUrl().toUtf8());
        fw::WebViewFactory::setEnabled(false);
        ToastBar::setAnimationsEnabled(false);
        BannerWidget::setAnimationsEnabled(false);
        fw::Navigator::instance().setAnimationsEnabled(false);
        // The answers are registered before any app exists, so the first requests of the discover
        // tab already find them.
        serveEmptyFeed();
    }

    void TearDown() override
    {
        // The app goes before the container, since its windows and pages may still use the
        // services held there.
        app.reset();
        fw::Container::instance().reset();
        UserManager::resetInstance();
        Api::baseUrl = Api::defaultBaseUrl();
        qunsetenv("ZORVIK_API_BASE_URL");
        HttpUtils::instance().setConnectivityProbe({});
        fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        BannerWidget::setAnimationsEnabled(true);
        QApplication::setPalette(QPalette());
        // Lets events queued by the steps above run before the next test begins.
        testsupport::spinEvents(0);
    }

    /// The discover tab's requests answered with nothing to show.
    void serveEmptyFeed()
    {
        server.on("POST", QStringLiteral("/api/banners/active"), testsupport::Response::json(R"({"code":2000,"data":[]})"));
        server.on("POST", QStringLiteral("/api/announcements/page"), testsupport::Response::json(R"({"records":[],"total":0})"));
    }

    /// Starts the app and replaces its stack with `location` at `size`.
    void openApp(const QString &location, QSize size = QSize(420, 760))
    {
        // The assertions in here return from this helper only, so a test that calls it goes on
        // after a failure.
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(size);
        // Waits for the app's own first navigation, so that it cannot land on top of the stack
        // that is put in place next.
        ASSERT_TRUE(testsupport::waitUntil([] { return !nav().currentName().isEmpty(); }));
        testsupport::replaceAllPages(location);
        ASSERT_TRUE(testsupport::waitUntil([location] { return nav().currentRoute() == location; }));
        testsupport::spinEvents(20);
    }

    /// Pushes `location` and lets the navigation finish.
    static void push(const QString &location)
    {
        fw::fireAndForget(nav().toNamed(location), QStringLiteral("test push"));
        testsupport::spinEvents(0);
    }

    // Gives null when the page on top is of another type, so callers should check the result
    // before using it.
    template <typename Page>
    static Page *currentPage()
    {
        return qobject_cast<Page *>(nav().currentPage());
    }

    /// Messages of the toasts on screen.
    QStringList toastMessages() const
    {
        QStringList out;
        if (!app || !app->window())
            return out;
        for (QWidget *w : app->window()->toastLayer()->toasts())
            if (auto *bar = qobject_cast<ToastBar *>(w))
                out << bar->message();
        return out;
    }

    // The token and the user record are stored before the flag turns true, so whatever reacts to
    // the flag finds the user in place. The user id 7 gets the token "token-7".
    void signIn(const QString &userId)
    {
        UserManager::instance().setSessionToken(QStringLiteral("token-") + userId);
        UserInfoBean info;
        info.userId = userId;
        runTask(UserManager::instance().updateLoginUserInfo(info));
        auth->isLoggedIn.set(true);
    }

    void setDark(bool dark) { testsupport::setDarkMode(*theme, dark); }

    /// Saves a picture of the window to the build tree's artefacts of this area.
    QString screenshot(const QString &name)
    {
        // Gives pending layout and painting time to finish before the window is grabbed.
        testsupport::spinEvents(50);
        const QString path = testenv::artefactDir(QStringLiteral("home")) + QLatin1Char('/') + name + QStringLiteral(".png");
        app->window()->grab().save(path);
        return path;
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    testsupport::FakeServer server;
    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    AuthService *auth = nullptr;
    SpService *sp = nullptr;
    // Declared last and so destroyed first, ahead of the server and the colour scheme, even if it
    // was not reset earlier.
    std::unique_ptr<App> app;
};
