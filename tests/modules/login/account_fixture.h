#pragma once

#include "support/app_harness.h"

#include "base/http_utils.h"
#include "config/api.h"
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
#include "config/routes.h"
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
class AccountTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(1'700'000'000'000);
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        showWindow(routes(), QSize(420, 820));
    }

    /// Everything built again from the files, as a new start of the app would.
    void restartApp() { restartServices(); }

    static QString deadBaseUrl() { return QStringLiteral("http://127.0.0.1:1"); }
    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }

    static QList<fw::RoutePage> routes()
    {
        auto page = [](const QString &name, fw::PageBuilder builder) {
            return fw::RoutePage{name, std::move(builder), {&AuthBinding::dependencies}, {}, {}};
        };
        return { page(Routes::login, [](const fw::RouteContext &) -> QWidget * { return new LoginPage; }),
            page(Routes::registerPage, [](const fw::RouteContext &) -> QWidget * { return new RegisterPage; }),
            page(Routes::retrievePw, [](const fw::RouteContext &) -> QWidget * { return new ForgotPasswordPage; }),
            stubRoute(Routes::home), stubRoute(Routes::translate), stubRoute(Routes::vocabularyStore),
            // Pages a sign-in must never be the way into.
            stubRoute(Routes::dev), stubRoute(Routes::devLog), stubRoute(Routes::settings) };
    }

    /// "title: message" of every toast on screen, oldest first; the toasts are removed and the
    /// clock is moved past the duplicate window so the next identical toast shows again.
    QStringList takeToasts(bool advance = true)
    {
        testsupport::spinEvents(0);
        const QStringList out = takeToastsFromWindow(true);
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
    QString render(const QString &name) const { return screenshot(QStringLiteral("account"), name); }
};

/// The answer of a successful sign-in or registration.
inline QByteArray signedInAnswer(const QString &token, const QString &userId = QStringLiteral("u-1"))
{
    return QStringLiteral(R"({"success":true,"code":2000,"message":"ok","data":{"sessionToken":"%1","userId":"%2","email":"li@qq.com","nickname":"小李"}})")
        .arg(token, userId)
        .toUtf8();
}

inline QByteArray envelope(int code, const QString &message = {}, bool success = false)
{
    Json body = Json::object();
    body["success"] = success;
    body["code"] = code;
    if (!message.isEmpty())
        body["message"] = message.toStdString();
    return QByteArray::fromStdString(body.dump());
}
