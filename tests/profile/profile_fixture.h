/*
 * Tests deriving from the fixture run real pages over process-wide singletons, so SetUp points
 * those singletons at test doubles and TearDown puts them back once the pages are gone. A test
 * signs in with signIn, opens a page with push or pushForResult, reaches it through currentPage
 * and its services through find, and awaits their work with run. What the learner sees comes back
 * through takeToasts or render. The manual clock is shared by all of these, and takeToasts moves
 * it unless told not to. The envelope function builds JSON answers for the fake server.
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
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/platform/web_view_factory.h"
#include "framework/route_scopes.h"
#include "framework/toast_layer.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "modules/mine/delete/delete_account_flow_page.h"
#include "modules/mine/profile/change_email_binding.h"
#include "modules/mine/profile/change_email_page.h"
#include "modules/mine/profile/profile_edit_binding.h"
#include "modules/mine/profile/profile_edit_page.h"
#include "modules/settings/about/about_binding.h"
#include "modules/settings/about/about_page.h"
#include "modules/settings/help/help_center_binding.h"
#include "modules/settings/help/help_center_page.h"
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
#include <QTest>

#include <memory>
#include <ostream>

/// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// GoogleTest finds this overload by its name. A list of "a" and "b" prints as [a | b], an empty
// one as [].
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

/// A shown main window whose navigator has the real profile, change-of-e-mail, deletion, help and
/// about routes (with their bindings) and stand-ins for "/login", "/retrievePw" and "/blank", over
/// fresh preferences, a file token store, a manual clock and the HTTP client pointed at a loopback
/// fake server (failed calls are not retried).
class ProfileAreaTest : public ::testing::Test {
protected:
    static constexpr qint64 startMs = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC

    void SetUp() override
    {
        // Set before SecureTokenStore::instance() is first used below; TearDown drops that
        // instance, so the next test starts with a new one.
        qputenv("ZORVIK_TOKEN_STORE", "file");
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        clock = std::make_unique<fw::ScopedManualClock>(startMs);
        // At UTC+8 (28800 seconds) the start time reads 06:13:20 on 15 November, so the local date
        // is already a day ahead of the UTC one.
        clock->clock.setUtcOffsetSeconds(8 * 3600);
        auto &container = fw::Container::instance();
        testsupport::openPrefs();
        runTask(SecureTokenStore::instance().load());
        // The service is given the address of a fixture member, so the container has to be emptied
        // before the fixture is destroyed.
        container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        container.put<AuthService>(std::make_unique<AuthService>());
        server = std::make_unique<testsupport::FakeServer>();
        // The probe answers false even though the fake server is reachable, so code that asks it
        // first behaves as if offline.
        HttpUtils::instance().setConnectivityProbe(&offline);
        Api::baseUrl = server->baseUrl();
        ToastBar::setAnimationsEnabled(false);
        fw::WebViewFactory::setEnabled(false);
        // The navigator and the container are singletons that outlive a single test, so the static
        // flag makes the binding happen once per process.
        static bool bound = false;
        if (!bound) {
            fw::bindContainerToNavigator(fw::Container::instance(), nav());
            bound = true;
        }
        nav().setAnimationsEnabled(false);
        // The routes must be known before replaceAll below opens "/blank".
        nav().setRoutes(routes());
        window = std::make_unique<fw::AppWindow>();
        window->attachNavigator(&nav());
        window->resize(420, 820);
        window->show();
        // A failed assertion here leaves SetUp and skips the test body, but GoogleTest still runs
        // TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        replaceAll(QStringLiteral("/blank"));
    }

    void TearDown() override
    {
        // The stub replaces the real pages first, so they close while the window and the services
        // they use still exist.
        replaceAll(QStringLiteral("/blank"));
        window.reset();
        // Token writes still under way finish before the store's instance is dropped below.
        runTask(SecureTokenStore::instance().flush());
        testsupport::spinEvents(0);
        fw::Container::instance().reset();
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        // The server goes only after the base URL has stopped naming it.
        server.reset();
        fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        testsupport::spinEvents(0);
        // The clock goes last, because the steps and events before it may still read the app's
        // time.
        clock.reset();
    }

    static QCoro::Task<bool> offline() { co_return false; }
    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }

    static QList<fw::RoutePage> routes()
    {
        // The label's text is the route name, so a test can tell which stub it landed on. The name
        // is captured by value because the builder runs after this lambda has returned.
        auto stub = [](const QString &name) {
            return fw::RoutePage{name, [name](const fw::RouteContext &) -> QWidget * {
                                     auto *page = new QLabel(name);
                                     page->setObjectName(QStringLiteral("Stub"));
                                     return page;
                                 },
                                 {}, {}, {}};
        };
        auto page = [](const QString &name, fw::PageBuilder builder, QList<fw::RouteBinding> bindings = {}) {
            return fw::RoutePage{name, std::move(builder), std::move(bindings), {}, {}};
        };
        return {page(Routes::profileEdit, [](const fw::RouteContext &) -> QWidget * { return new ProfileEditPage; },
                     {&ProfileEditBinding::dependencies}),
                page(Routes::changeEmail, [](const fw::RouteContext &) -> QWidget * { return new ChangeEmailPage; },
                     {&ChangeEmailBinding::dependencies}),
                page(Routes::deleteAccountFlow, [](const fw::RouteContext &) -> QWidget * { return new DeleteAccountFlowPage; }),
                page(Routes::help, [](const fw::RouteContext &) -> QWidget * { return new HelpCenterPage; },
                     {&HelpCenterBinding::dependencies}),
                page(Routes::about, [](const fw::RouteContext &) -> QWidget * { return new AboutPage; }, {&AboutBinding::dependencies}),
                stub(Routes::login), stub(Routes::retrievePw), stub(QStringLiteral("/blank"))};
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }
    static void replaceAll(const QString &location) { testsupport::replaceAllPages(location); }
    static void push(const QString &location)
    {
        // The task of toNamed ends when the page is popped, so awaiting it here would block the
        // test; one turn of the event loop is enough to go on.
        fw::fireAndForget(nav().toNamed(location), QStringLiteral("test push"));
        testsupport::spinEvents(0);
    }
    /// Pushes `location` and keeps what it is popped with in `result` (set once it is popped).
    static void pushForResult(const QString &location, std::shared_ptr<std::optional<QVariant>> result)
    {
        // The lambda captures nothing and takes parameters instead: a coroutine keeps its
        // parameters in its own frame, while captures would vanish with the lambda when this
        // method returns. The shared pointer keeps the result alive until the pop.
        auto run = [](QString where, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await nav().toNamed(where);
        };
        fw::fireAndForget(run(location, std::move(result)), QStringLiteral("test pushForResult"));
        testsupport::spinEvents(0);
    }

    template <typename T>
    static T &find()
    {
        return fw::Container::instance().find<T>();
    }
    template <typename Page>
    static Page *currentPage()
    {
        // Null when the page on top is of another type, so callers check it before use.
        return qobject_cast<Page *>(nav().currentPage());
    }

    void signIn(UserInfoBean user)
    {
        // The token is set before the user record is saved, and runTask returns once the save is
        // done.
        AuthService::to().login(QStringLiteral("tok-profile"));
        runTask(UserManager::instance().saveLoginUserInfo(user));
    }
    static UserInfoBean storedUser() { return UserManager::instance().userInfo.value(); }

    /// "title: message" of every toast on screen, oldest first; the toasts are removed and the
    /// clock is moved past the duplicate window so the next identical toast shows again.
    QStringList takeToasts(bool advance = true)
    {
        // Toasts queued by a call that has just ended get on screen before they are collected.
        testsupport::spinEvents(0);
        const QStringList out = testsupport::takeToasts(window.get(), true);
        // With false the clock stays put, so a test can check that a repeated toast is held back.
        if (advance)
            clock->clock.setNowMs(clock->clock.nowMs() + 6000);
        return out;
    }

    /// Runs `task` while the event loop delivers the fake server's answers.
    template <typename T>
    void run(QCoro::Task<T> task)
    {
        runTask(std::move(task));
        testsupport::spinEvents(0);
    }

    /// Saves what the window shows under the area's artefacts; returns the path.
    QString render(const QString &name) const
    {
        testsupport::spinEvents(50);
        const QString path = testenv::artefactDir(QStringLiteral("profile")) + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        return path;
    }

    // Declared before the other members and so destroyed after them, as ThemeService keeps using
    // its address.
    fw::FakeSystemColorScheme system;
    std::unique_ptr<fw::ScopedManualClock> clock;
    std::unique_ptr<testsupport::FakeServer> server;
    std::unique_ptr<fw::AppWindow> window;
};

// A key is left out, not sent empty, when its argument is missing: envelope(400) yields only
// "code", while passing false for `success` sends an explicit false.
inline QByteArray envelope(int code, const QString &message = {}, std::optional<bool> success = std::nullopt)
{
    Json body = Json::object();
    if (success)
        body["success"] = *success;
    body["code"] = code;
    if (!message.isEmpty())
        body["message"] = message.toStdString();
    return QByteArray::fromStdString(body.dump());
}
