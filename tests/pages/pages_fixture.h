/*
 * Puts a real window on the shared navigator for page tests and undoes the process-wide changes
 * afterwards. SetUp() builds from the bottom up: preferences, services in the container, animation
 * and web view switches, then routes and window. TearDown() takes it apart from the top: pages,
 * window, container, switches. In between, tests move with replaceAll() and look at the result
 * through currentPage(), toastMessages() and render().
 */
#pragma once

#include "support/toasts.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/platform/web_view_factory.h"
#include "framework/route_scopes.h"
#include "framework/toast_layer.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/splash/splash_binding.h"
#include "modules/splash/splash_page.h"
#include "modules/terms/terms_agreement_binding.h"
#include "modules/terms/terms_agreement_page.h"
#include "support/app_services.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QTest>

#include <memory>

/// A shown main window on the app's navigator with the splash, the agreement page and a stand-in
/// home page, over fresh preferences, a theme and a signed-out sign-in service.
class PagesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        openPrefs();
        auto &container = fw::Container::instance();
        // The theme is given the address of a member of the fixture. That holds because TearDown()
        // resets the container before the members are destroyed.
        theme = &container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        if (withAuth) {
            auto &auth = container.put<AuthService>(std::make_unique<AuthService>());
            auth.isLoggedIn.set(false);
        }
        // These three switches are static and outlast the test, so TearDown() has to turn each of
        // them on again.
        ToastBar::setAnimationsEnabled(false);
        SplashPage::setAnimationsEnabled(false);
        fw::WebViewFactory::setEnabled(false);

        // Container and navigator are shared instances that live on between tests in one process,
        // so they are bound the first time only.
        static bool bound = false;
        if (!bound) {
            fw::bindContainerToNavigator(container, nav());
            bound = true;
        }
        nav().setAnimationsEnabled(false);
        nav().setRoutes(routes());
        window = std::make_unique<fw::AppWindow>();
        window->attachNavigator(&nav());
        window->resize(420, 760);
        window->show();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // a window that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        // Leave every page of the test, so their controllers close before the services go.
        replaceAll(QStringLiteral("/blank"));
        window.reset();
        fw::Container::instance().reset();
        fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        SplashPage::setAnimationsEnabled(true);
        // A default palette drops the one a dark mode test may have left on the application.
        QApplication::setPalette(QPalette());
        testsupport::spinEvents(0);
    }

    static QList<fw::RoutePage> routes()
    {
        fw::RoutePage splash{Routes::splash, &SplashPage::build, {&SplashBinding::dependencies}, {}, {}};
        fw::RoutePage terms{Routes::termsAgreement, &TermsAgreementPage::build, {&TermsAgreementBinding::dependencies},
                            {}, {}};
        // A plain label in place of the home page; its object name lets a test recognise that home
        // was reached.
        fw::RoutePage home{Routes::home, [](const fw::RouteContext &) {
                               auto *page = new QLabel(QStringLiteral("home"));
                               page->setObjectName(QStringLiteral("HomeStub"));
                               return static_cast<QWidget *>(page);
                           }, {}, {}, {}};
        // Has no bindings, so TearDown() can move here without creating a new controller.
        fw::RoutePage blank{QStringLiteral("/blank"), [](const fw::RouteContext &) { return new QWidget; }, {}, {}, {}};
        return {splash, terms, home, blank};
    }

    // The pointer does not own the store. reopenPrefs() sets it anew, so read sp again after a
    // reopen and keep no older copy.
    void openPrefs() { sp = &testsupport::openPrefs(); }

    /// Closes the preferences store and opens it again on the same file, as a new start would.
    void reopenPrefs() { sp = &testsupport::reopenPrefs(); }

    void setDark(bool dark) { testsupport::setDarkMode(*theme, dark); }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    static void replaceAll(const QString &location) { testsupport::replaceAllPages(location); }

    // Gives null when the page in front is of another type, so the call also serves to ask which
    // page is shown.
    template <typename Page>
    Page *currentPage() const
    {
        return qobject_cast<Page *>(nav().currentPage());
    }

    /// Messages of the toasts on screen, newest last.
    QStringList toastMessages() const
    {
        return testsupport::toastMessages(window.get());
    }

    /// Saves what the window shows to the pages artefact folder; returns the path.
    QString render(const QString &name) const
    {
        // Lets pending layout and painting finish first, or the picture could show an older state.
        testsupport::spinEvents(20);
        const QString path = testenv::artefactDir(QStringLiteral("pages")) + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        return path;
    }

    // Read once in SetUp(), so a derived fixture that wants no sign-in service must clear it
    // before that runs.
    bool withAuth = true;
    fw::FakeSystemColorScheme system;
    // Owned by the container, so it must not be used once TearDown() has reset it.
    ThemeService *theme = nullptr;
    SpService *sp = nullptr;
    std::unique_ptr<fw::AppWindow> window;
};
