#pragma once

#include "app_pages.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/deep_link_hook.h"
#include "support/app_services.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

/// A fresh data folder with preferences and a signed-out AuthService, a manual clock, and a
/// navigator with stand-in pages for the routes links lead to ("/404" is the real not-found page).
class LinksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        sp = &testsupport::openPrefs();
        auth = &fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
        auth->isLoggedIn.set(false);
        fw::Navigator &nav = fw::Navigator::instance();
        nav.setAnimationsEnabled(false);
        QList<fw::RoutePage> pages;
        for (const char *name : {"/splash", "/terms-agreement", "/home", "/dictionary", "/register", "/profile"}) {
            const QString route = QString::fromLatin1(name);
            pages << fw::RoutePage{route, [route](const fw::RouteContext &) { return new QLabel(route); }};
        }
        nav.setRoutes(pages);
        nav.setUnknownRoute(AppPages::unknownRoute());
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        DeepLinkHook::setHandler({});
        fw::Container::instance().reset();
        testsupport::spinEvents(0);
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    /// Replaces the stack with `route` and lets the navigation finish.
    static void showOnly(const QString &route)
    {
        testsupport::replaceAllPages(route);
        testsupport::spinEvents(0);
    }

    /// Moves the manual clock on and lets the navigations it started finish.
    void advance(qint64 ms)
    {
        clock.clock.advance(ms);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    QString searchWord() const { return nav().arguments().toMap().value(QStringLiteral("searchWord")).toString(); }

    fw::ScopedManualClock clock;
    SpService *sp = nullptr;
    AuthService *auth = nullptr;
};
