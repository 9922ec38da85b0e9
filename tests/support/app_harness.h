#pragma once

#include "base/bean/user_info_bean.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class AuthService;
class SpService;
class ThemeService;

namespace testsupport {

/// The setting most app tests share, built step by step: a temporary data root, a manual clock,
/// the services start-up registers first (preferences, token store, theme, sign-in), the HTTP
/// client pointed at a loopback fake server, a shown window on the app's navigator, signed-in and
/// signed-out states, the toasts on screen and screenshots in build/tests/artefacts/<area>/.
/// A fixture calls the steps it needs in SetUp; each step is undone, in reverse order, when the
/// test ends. What only one area needs stays in that area's fixture.
class AppHarness : public ::testing::Test {
protected:
    AppHarness();
    void TearDown() override;

    /// Runs `step` when the test ends, before the steps registered earlier.
    void atTearDown(std::function<void()> step);

    /// The environment variable `name` set to `value` until the test ends (then restored or unset).
    void setVariable(const char *name, const QByteArray &value);

    /// A fresh, empty data root (ZORVIK_HOME) kept in `home`, log filters at their defaults and,
    /// with `fileTokenStore`, the session token in a file rather than a keyring.
    QString useFreshDataRoot(bool fileTokenStore = true);

    /// The process-wide clock replaced by `clock`, a manual one starting at `startMs`.
    fw::ManualClock &useManualClock(qint64 startMs = 1'700'000'000'000);

    /// The connectivity probe answers "offline", so a failed call is not retried.
    void useOfflineProbe();

    /// `server`, a loopback fake, as the application server; see `pointApiAt`.
    FakeServer &useFakeServer(bool viaEnvironment = false);

    /// The application server's base URL (and ZORVIK_API_BASE_URL when `viaEnvironment`, for code
    /// that reads the setting again) pointed at `fake`.
    void pointApiAt(const FakeServer &fake, bool viaEnvironment = false);
    /// The application server at a loopback port nobody listens on: for tests that start the app
    /// without a fake, every call fails at once instead of looking up the real server's host.
    void pointApiAtNothing();

    /// The preferences store on the data root, registered and kept in `sp`.
    SpService &startPrefs();
    /// Closes the preferences store and opens it again on the same file, as a new start would.
    SpService &reopenPrefs();
    /// The session token store loaded from the data root.
    void loadTokenStore();
    /// The theme service over the settable system scheme `system`, kept in `theme`.
    ThemeService &startTheme();
    /// The sign-in service, over the stored token.
    AuthService &startAuth();
    /// Preferences, token store, theme and sign-in, in start-up's order; `stopServices` at the end.
    void startServices();
    /// Saves the token, then drops every registered service and the user and token singletons.
    void stopServices();
    /// Everything built again from the files, as a new start of the app would.
    void restartServices();

    /// Toasts and page transitions without animation, and web views off (pages take their form
    /// for a platform without one).
    void quietUi(bool webViewsOff = true);

    /// A shown (exposed, else a fatal failure) `size` window on the app's navigator with `routes` and a blank "/blank"
    /// page that the test ends on, so the pages' controllers close before the services go.
    void showWindow(QList<fw::RoutePage> routes, QSize size = QSize(420, 760));

    /// A shown `size` window without a navigator, for toasts and overlays.
    void showBareWindow(QSize size);

    /// The app's navigator with `routes` and "/blank", on "/blank", with no window: for controllers,
    /// which navigate but draw nothing. The test ends on "/blank" too.
    void useNavigatorWithoutWindow(QList<fw::RoutePage> routes);

    /// A route whose page is a label showing `name`, named `objectName`.
    static fw::RoutePage stubRoute(const QString &name, const QString &objectName = QStringLiteral("Stub"));

    static fw::Navigator &nav() { return fw::Navigator::instance(); }
    static void push(const QString &location, QVariant arguments = {});
    static void replaceAll(const QString &location);
    template <typename Page> static Page *currentPage() { return qobject_cast<Page *>(nav().currentPage()); }
    template <typename T> static T &find() { return fw::Container::instance().find<T>(); }

    /// Signed in as `user` the way the sign-in screen does it: the token, then the stored user.
    void signIn(const QString &token, const UserInfoBean &user);
    void signOut();
    void setDark(bool dark);

    /// Messages of the toasts on screen, oldest first.
    QStringList toastMessages() const;
    /// The same ("title: message" with `withTitles`), then removes them.
    QStringList takeToastsFromWindow(bool withTitles);

    /// From now on, counts the toasts asked for while no window shows them (they reach the log).
    void captureToastsWithoutWindow();
    /// How many such toasts held `message` since `captureToastsWithoutWindow`.
    int toastsWithoutWindowSaying(const QString &message) const;

    /// Saves what `widget` (by default the window) shows as <area>/<name>.png in the build tree's
    /// artefacts, after letting it settle for `settleMs`; returns the path.
    QString screenshot(const QString &area, const QString &name, QWidget *widget = nullptr, int settleMs = 30) const;

    QString home;
    std::unique_ptr<fw::ScopedManualClock> clock;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<fw::AppWindow> window;
    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    SpService *sp = nullptr;

private:
    void setRoutesWithBlank(QList<fw::RoutePage> routes);

    std::vector<std::function<void()>> m_undo;
    // Undone after every other step, once the calls in flight have ended.
    std::vector<std::function<void()>> m_undoLast;
    std::unique_ptr<LogCapture> m_toastLog;
};

} // namespace testsupport
