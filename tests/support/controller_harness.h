#pragma once

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/route_scopes.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>

#include <memory>

/// A page controller on its own, with no window: a fresh data folder, preferences, the file token
/// store, a signed-out AuthService, a manual clock, the HTTP client pointed at a loopback fake
/// server (failed calls are not retried) and the app's navigator holding stand-in pages for the
/// routes the controller may open. Toasts have no window to show in, so they reach the log, where
/// `toastLog` reads them.
class ControllerHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ZORVIK_TOKEN_STORE", "file");
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        clock = std::make_unique<fw::ScopedManualClock>();
        testsupport::openPrefs();
        runTask(SecureTokenStore::instance().load());
        fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
        server = std::make_unique<testsupport::FakeServer>();
        HttpUtils::instance().setConnectivityProbe(&offline);
        Api::baseUrl = server->baseUrl();
        static bool bound = false;
        if (!bound) {
            fw::bindContainerToNavigator(fw::Container::instance(), nav());
            bound = true;
        }
        nav().setAnimationsEnabled(false);
        toastLog = std::make_unique<LogCapture>();
    }

    void TearDown() override
    {
        toastLog.reset();
        testsupport::replaceAllPages(QStringLiteral("/blank"));
        runTask(SecureTokenStore::instance().flush());
        testsupport::spinEvents(0);
        fw::Container::instance().reset();
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        server.reset();
        testsupport::spinEvents(0);
        clock.reset();
    }

    static QCoro::Task<bool> offline() { co_return false; }
    static fw::Navigator &nav() { return fw::Navigator::instance(); }

    /// Gives the navigator a stand-in page (a label showing its name) for each of `names` and for
    /// "/blank", and starts on "/blank".
    static void standInRoutes(const QStringList &names)
    {
        QList<fw::RoutePage> table;
        for (const QString &name : names + QStringList{ QStringLiteral("/blank") })
            table.append(fw::RoutePage{
                name, [name](const fw::RouteContext &) -> QWidget * { return new QLabel(name); }, {}, {}, {} });
        nav().setRoutes(table);
        testsupport::replaceAllPages(QStringLiteral("/blank"));
    }

    void signIn(UserInfoBean user)
    {
        AuthService::to().login(QStringLiteral("tok-controller-abcdefghijklmnop"));
        runTask(UserManager::instance().saveLoginUserInfo(user));
        testsupport::spinEvents(0);
    }

    /// How many toasts with `message` were asked for (each reaches the log without a window).
    int toastsSaying(const QString &message) const
    {
        return toastLog->countWhere([&](const LogCapture::Line &l) {
            return l.message.contains(QStringLiteral("已忽略")) && l.message.contains(message);
        });
    }

    std::unique_ptr<fw::ScopedManualClock> clock;
    std::unique_ptr<testsupport::FakeServer> server;
    std::unique_ptr<LogCapture> toastLog;
};
