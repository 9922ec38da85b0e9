/*
 * Sets up, and later undoes, the global state that the start-up page tests run in. Services are
 * put in place first and the window is shown last, so they are registered before a route is built.
 * Clean-up steps are queued next to the changes they undo. The splash and terms routes use their
 * real pages and bindings, while home is reduced to a label.
 */
#pragma once

#include "support/app_harness.h"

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
#include "config/routes.h"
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
class PagesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        startPrefs();
        startTheme();
        if (withAuth)
            startAuth().isLoggedIn.set(false);
        // The container is global, so services left in it would otherwise be met by the next test.
        atTearDown([] { fw::Container::instance().reset(); });
        quietUi();
        // This switch is static and outlives the test, hence the matching step that turns it on
        // again.
        SplashPage::setAnimationsEnabled(false);
        atTearDown([] { SplashPage::setAnimationsEnabled(true); });
        showWindow(routes());
    }

    static QList<fw::RoutePage> routes()
    {
        fw::RoutePage splash{Routes::splash, &SplashPage::build, {&SplashBinding::dependencies}, {}, {}};
        fw::RoutePage terms{Routes::termsAgreement, &TermsAgreementPage::build, {&TermsAgreementBinding::dependencies},
                            {}, {}};
        // A plain label with no bindings is enough here: the tests ask only whether home was
        // reached, so they need none of the services of a real home page.
        fw::RoutePage home{Routes::home, [](const fw::RouteContext &) {
                               auto *page = new QLabel(QStringLiteral("home"));
                               page->setObjectName(QStringLiteral("HomeStub"));
                               return static_cast<QWidget *>(page);
                           }, {}, {}, {}};
        return { splash, terms, home };
    }

    void openPrefs() { startPrefs(); }

    /// Saves what the window shows to the pages artefact folder; returns the path.
    QString render(const QString &name) const { return screenshot(QStringLiteral("pages"), name, nullptr, 20); }

    // Read once, while SetUp runs; changing it afterwards has no effect.
    bool withAuth = true;
};
