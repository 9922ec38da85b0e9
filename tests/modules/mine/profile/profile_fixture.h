#pragma once

#include "support/app_harness.h"

#include "base/http_utils.h"
#include "config/api.h"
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
#include <QTest>

#include <memory>
#include <ostream>

/// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

/// A shown main window whose navigator has the real profile, change-of-e-mail, deletion, help and
/// about routes (with their bindings) and stand-ins for "/login", "/retrievePw" and "/blank", over
/// fresh preferences, a file token store, a manual clock and the HTTP client pointed at a loopback
/// fake server (failed calls are not retried).
class ProfileAreaTest : public testsupport::AppHarness {
protected:
    static constexpr qint64 startMs = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC

    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(startMs).setUtcOffsetSeconds(8 * 3600);
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        showWindow(routes(), QSize(420, 820));
        replaceAll(QStringLiteral("/blank"));
    }

    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }

    static QList<fw::RoutePage> routes()
    {
        auto page = [](const QString &name, fw::PageBuilder builder, QList<fw::RouteBinding> bindings = {}) {
            return fw::RoutePage{name, std::move(builder), std::move(bindings), {}, {}};
        };
        return { page(Routes::profileEdit, [](const fw::RouteContext &) -> QWidget * { return new ProfileEditPage; },
                     { &ProfileEditBinding::dependencies }),
            page(Routes::changeEmail, [](const fw::RouteContext &) -> QWidget * { return new ChangeEmailPage; },
                { &ChangeEmailBinding::dependencies }),
            page(Routes::deleteAccountFlow,
                [](const fw::RouteContext &) -> QWidget * { return new DeleteAccountFlowPage; }),
            page(Routes::help, [](const fw::RouteContext &) -> QWidget * { return new HelpCenterPage; },
                { &HelpCenterBinding::dependencies }),
            page(Routes::about, [](const fw::RouteContext &) -> QWidget * { return new AboutPage; },
                { &AboutBinding::dependencies }),
            stubRoute(Routes::login), stubRoute(Routes::retrievePw) };
    }

    /// Pushes `location` and keeps what it is popped with in `result` (set once it is popped).
    static void pushForResult(const QString &location, std::shared_ptr<std::optional<QVariant>> result)
    {
        auto run = [](QString where, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await nav().toNamed(where);
        };
        fw::fireAndForget(run(location, std::move(result)), QStringLiteral("test pushForResult"));
        testsupport::spinEvents(0);
    }

    void signIn(UserInfoBean user) { AppHarness::signIn(QStringLiteral("tok-profile"), user); }
    static UserInfoBean storedUser() { return UserManager::instance().userInfo.value(); }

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

    /// Runs `task` while the event loop delivers the fake server's answers.
    template <typename T>
    void run(QCoro::Task<T> task)
    {
        runTask(std::move(task));
        testsupport::spinEvents(0);
    }

    /// Saves what the window shows under the area's artefacts; returns the path.
    QString render(const QString &name) const { return screenshot(QStringLiteral("profile"), name, nullptr, 50); }
};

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
