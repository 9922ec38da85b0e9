/*
 * Prepares a shown app window with account pages, services, clock and HTTP endpoint under the
 * test's control, and undoes it all after each test. The navigator, container, token store and
 * HTTP client are process-wide singletons, so whatever SetUp changes on them has to be put back in
 * TearDown. Services start before the window and are dropped after it, because pages look them up
 * in the container. The helpers spin the event loop after acting, so a test sees the settled state
 * when a call returns. Two free functions build the JSON answers that tests hand to the fake
 * server.
 */
#pragma once

#include "support/toasts.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/platform/web_view_factory.h"
#include "framework/route_scopes.h"
#include "framework/toast_layer.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "modules/login/auth_binding.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_page.h"
#include "modules/register/register_controller.h"
#include "modules/register/register_page.h"
#include "modules/retrieve_password/forgot_password_controller.h"
#include "modules/retrieve_password/forgot_password_page.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <memory>

/// A shown main window whose navigator has the three account routes (with their real pages and
/// binding), a stand-in "/home" and "/translate", over fresh preferences, a file token store, a
/// signed-out AuthService, a manual clock and the HTTP client pointed at a loopback fake server
/// (failed calls are not retried).
class AccountTest : public ::testing::Test {
protected:
    // The token store variable, log filters and data folder come first, since startServices()
    // opens the preferences and loads the tokens. The clock is in place before that too, so
    // services start on the fixed time. A failed wait for the window is fatal: gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override
    {
        qputenv("ZORVIK_TOKEN_STORE", "file");
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        clock = std::make_unique<fw::ScopedManualClock>(1'700'000'000'000);
        startServices();
        server = std::make_unique<testsupport::FakeServer>();
        HttpUtils::instance().setConnectivityProbe(&offline);
        Api::baseUrl = server->baseUrl();
        ToastBar::setAnimationsEnabled(false);
        fw::WebViewFactory::setEnabled(false);
        static bool bound = false;
        // The container and navigator outlive each test, so they are joined once per process. The
        // routes below are set again for every test.
        if (!bound) {
            fw::bindContainerToNavigator(fw::Container::instance(), nav());
            bound = true;
        }
        nav().setAnimationsEnabled(false);
        nav().setRoutes(routes());
        window = std::make_unique<fw::AppWindow>();
        window->attachNavigator(&nav());
        window->resize(420, 820);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        // Moves to the stub page while the services are still registered, then drops the window,
        // and then the services the old pages used. The server goes after the base URL no longer
        // points at it.
        replaceAll(QStringLiteral("/blank"));
        window.reset();
        stopServices();
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        server.reset();
        fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        testsupport::spinEvents(0);
        clock.reset();
    }

    // Also the second half of restartApp(), so it must work with an empty container and freshly
    // reset singletons. The stored tokens are loaded before AuthService is created.
    void startServices()
    {
        auto &container = fw::Container::instance();
        testsupport::openPrefs();
        runTask(SecureTokenStore::instance().load());
        container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        container.put<AuthService>(std::make_unique<AuthService>());
    }

    // The flush must finish before the token store is reset, or a sign-in made by the test might
    // not be in the file that restartApp() reads next.
    void stopServices()
    {
        runTask(SecureTokenStore::instance().flush());
        testsupport::spinEvents(0);
        fw::Container::instance().reset();
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
    }

    /// Everything built again from the files, as a new start of the app would.
    void restartApp()
    {
        // The window, navigator, clock and fake server stay the same; preferences, tokens and
        // services are what start again.
        replaceAll(QStringLiteral("/blank"));
        stopServices();
        startServices();
    }

    static QCoro::Task<bool> offline() { co_return false; }
    // Port 1 on the loopback address, for tests that need a server which cannot be reached.
    static QString deadBaseUrl() { return QStringLiteral("http://127.0.0.1:1"); }
    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }

    static QList<fw::RoutePage> routes()
    {
        // Stub pages are labels showing their route name and declare no dependencies, so reaching
        // one shows that navigation happened without building the real page.
        auto stub = [](const QString &name) {
            return fw::RoutePage{name, [name](const fw::RouteContext &) -> QWidget * {
                                     auto *page = new QLabel(name);
                                     page->setObjectName(QStringLiteral("Stub"));
                                     return page;
                                 },
                                 {}, {}, {}};
        };
        // Real pages carry AuthBinding's dependencies, which the navigator gets through the
        // container binding made in SetUp.
        auto page = [](const QString &name, fw::PageBuilder builder) {
            return fw::RoutePage{name, std::move(builder), {&AuthBinding::dependencies}, {}, {}};
        };
        return {page(Routes::login, [](const fw::RouteContext &) -> QWidget * { return new LoginPage; }),
                page(Routes::registerPage, [](const fw::RouteContext &) -> QWidget * { return new RegisterPage; }),
                page(Routes::retrievePw, [](const fw::RouteContext &) -> QWidget * { return new ForgotPasswordPage; }),
                stub(Routes::home), stub(Routes::translate), stub(QStringLiteral("/blank"))};
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }
    static void replaceAll(const QString &location) { testsupport::replaceAllPages(location); }
    static void push(const QString &location, QVariant arguments = {})
    {
        // The push is not awaited, so the test can go on and work with the page while it is open.
        fw::fireAndForget(nav().toNamed(location, std::move(arguments)), QStringLiteral("test push"));
        testsupport::spinEvents(0);
    }

    template <typename T>
    static T &find()
    {
        return fw::Container::instance().find<T>();
    }
    template <typename Page>
    Page *currentPage() const
    {
        // Null when the current page is of another type, so a test can also use it to check which
        // page is showing.
        return qobject_cast<Page *>(nav().currentPage());
    }

    /// "title: message" of every toast on screen, oldest first; the toasts are removed and the
    /// clock is moved past the duplicate window so the next identical toast shows again.
    QStringList takeToasts(bool advance = true)
    {
        testsupport::spinEvents(0);
        const QStringList out = testsupport::takeToasts(window.get(), true);
        // With `advance` false the clock stays put, which lets a test repeat a toast inside the
        // duplicate window. Otherwise a first call moves it from 1'700'000'000'000 to
        // 1'700'000'006'000.
        if (advance)
            clock->clock.setNowMs(clock->clock.nowMs() + 6000);
        return out;
    }

    /// Runs `task` while the event loop delivers the fake server's answer.
    template <typename T>
    void run(QCoro::Task<T> task)
    {
        runTask(std::move(task));
        testsupport::spinEvents(0);
    }

    /// Saves what the window shows; returns the path.
    QString render(const QString &name) const
    {
        testsupport::spinEvents(30);
        const QString path = testenv::artefactDir(QStringLiteral("account")) + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        return path;
    }

    // ThemeService is given a pointer to this member, so it must outlive the container's services;
    // stopServices() in TearDown ends them before the members are destroyed.
    fw::FakeSystemColorScheme system;
    std::unique_ptr<fw::ScopedManualClock> clock;
    std::unique_ptr<testsupport::FakeServer> server;
    std::unique_ptr<fw::AppWindow> window;
};

/// The answer of a successful sign-in or registration.
inline QByteArray signedInAnswer(const QString &token, const QString &userId = QStringLiteral("u-1"))
{
    // Both values go in with one arg() call, so a token that itself contains "%2" is not expanded
    // a second time.
    return QStringLiteral(R"({"success":true,"code":2000,"message":"ok","data":{"sessionToken":"%1","userId":"%2","email":"li@qq.com","nickname":"小李"}})")
        .arg(token, userId)
        .toUtf8();
}

// An answer without a data field. An empty message leaves the key out altogether, and `success`
// stays false unless the caller sets it, whatever the code.
inline QByteArray envelope(int code, const QString &message = {}, bool success = false)
{
    Json body = Json::object();
    body["success"] = success;
    body["code"] = code;
    if (!message.isEmpty())
        body["message"] = message.toStdString();
    return QByteArray::fromStdString(body.dump());
}
