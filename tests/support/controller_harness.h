#pragma once

#include "global/auth_service.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/app_services.h"

#include <QStringList>

/// A page controller on its own, with no window, on the shared harness: a fresh data folder,
/// preferences, the file token store, a signed-out AuthService (no theme service), a manual clock,
/// the HTTP client pointed at a loopback fake server (failed calls are not retried) and toasts
/// counted from the log, since no window shows them.
class ControllerHarness : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startPrefs();
        loadTokenStore();
        startAuth();
        atTearDown([this] { stopServices(); });
        useOfflineProbe();
        useFakeServer();
        quietUi(false);
        captureToastsWithoutWindow();
    }

    /// The navigator holds a stand-in page (a label showing its name) for each of `names` and for
    /// "/blank", and starts on "/blank".
    void standInRoutes(const QStringList &names)
    {
        QList<fw::RoutePage> table;
        for (const QString &name : names)
            table.append(stubRoute(name));
        useNavigatorWithoutWindow(table);
    }

    using AppHarness::signIn;
    void signIn(const UserInfoBean &user)
    {
        AppHarness::signIn(QStringLiteral("tok-controller-abcdefghijklmnop"), user);
        testsupport::spinEvents(0);
    }

    int toastsSaying(const QString &message) const { return toastsWithoutWindowSaying(message); }
};
