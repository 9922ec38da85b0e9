#include "support/app_harness.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/platform/web_view_factory.h"
#include "framework/route_scopes.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "support/app_services.h"
#include "support/http_answers.h"
#include "support/test_env.h"
#include "support/toasts.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/toasts/toast_bar.h"

#include <QLabel>
#include <QTest>

#include <algorithm>

namespace testsupport {

namespace {
const QString kBlank = QStringLiteral("/blank");
// How long the calls a test leaves in flight may take to end once its servers are gone.
constexpr int kLeftCallsEndMs = 3000;

// The offline probe: a failed call is not tried again. At a test's end a call whose server went
// away then ends at once: tried again, it would wait seconds and reach the next test's server.
void refuseRetries()
{
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
}

// Calls an earlier test was already failed for and that are still in flight: they are not the
// later tests' calls.
int leftByEarlierTests = 0;

// Of those, the ones that ended since are forgotten, whether before a later test started or
// during it.
void forgetEndedLeftCalls()
{
    leftByEarlierTests = std::min(leftByEarlierTests, HttpUtils::instance().pendingRequestCount());
}
} // namespace

// No test reaches the real servers' host: a call a test did not point at a server of its own
// (a splash's poster preload, a page's first fetch) fails on the loopback port at once, where a
// lookup of the real host can take seconds on a loaded machine and outlive the test.
AppHarness::AppHarness()
{
    forgetEndedLeftCalls();
    pointApiAtNothing();
}

// Besides undoing the steps, ends the calls still in flight within the test: no call of one test
// is counted, retried or answered in the next.
void AppHarness::TearDown()
{
    refuseRetries();
    while (!m_undo.empty()) {
        std::function<void()> step = std::move(m_undo.back());
        m_undo.pop_back();
        step();
    }
    // A step may have put the DNS probe back; the servers are gone now, so every call still in
    // flight fails at once.
    refuseRetries();
    // Most tests end with none: no wait then. One leaked call must not fail every later test of
    // the process.
    forgetEndedLeftCalls();
    if (HttpUtils::instance().pendingRequestCount() > leftByEarlierTests)
        waitForHttpIdle(kLeftCallsEndMs);
    const int left = HttpUtils::instance().pendingRequestCount() - leftByEarlierTests;
    const bool ended = left <= 0;
    const QString where = HttpUtils::instance().pendingRequestUrls().join(QStringLiteral(", "));
    leftByEarlierTests += std::max(left, 0);
    HttpUtils::instance().setConnectivityProbe({});
    while (!m_undoLast.empty()) {
        std::function<void()> step = std::move(m_undoLast.back());
        m_undoLast.pop_back();
        step();
    }
    spinEvents(0);
    EXPECT_TRUE(ended) << left << " call(s) still in flight " << kLeftCallsEndMs
                       << " ms after the test's servers were gone: " << where.toStdString();
}

void AppHarness::atTearDown(std::function<void()> step)
{
    m_undo.push_back(std::move(step));
}

void AppHarness::setVariable(const char *name, const QByteArray &value)
{
    const QByteArray saved = qgetenv(name);
    const bool had = qEnvironmentVariableIsSet(name);
    qputenv(name, value);
    atTearDown([name, saved, had] {
        if (had)
            qputenv(name, saved);
        else
            qunsetenv(name);
    });
}

QString AppHarness::useFreshDataRoot(bool fileTokenStore)
{
    if (fileTokenStore)
        qputenv("ZORVIK_TOKEN_STORE", "file");
    LogUtils::resetFilters();
    home = testenv::freshZorvikHome();
    return home;
}

fw::ManualClock &AppHarness::useManualClock(qint64 startMs)
{
    clock = std::make_unique<fw::ScopedManualClock>(startMs);
    atTearDown([this] { clock.reset(); });
    return clock->clock;
}

void AppHarness::useOfflineProbe()
{
    refuseRetries();
    atTearDown([] { HttpUtils::instance().setConnectivityProbe({}); });
}

FakeServer &AppHarness::useFakeServer(bool viaEnvironment)
{
    server = std::make_unique<FakeServer>();
    atTearDown([this] { server.reset(); });
    pointApiAt(*server, viaEnvironment);
    return *server;
}

void AppHarness::pointApiAt(const FakeServer &fake, bool viaEnvironment)
{
    // The client takes the built-in address when it is made: make it first, then point it.
    HttpUtils::instance();
    Api::baseUrl = fake.baseUrl();
    if (viaEnvironment)
        qputenv("ZORVIK_API_BASE_URL", fake.baseUrl().toUtf8());
    // Kept until the test is over: what services and controllers send as they close (saves,
    // check-ins) must fail on the loopback port at once, not look up the real server's host.
    m_undoLast.push_back([viaEnvironment] {
        Api::baseUrl = Api::defaultBaseUrl();
        if (viaEnvironment)
            qunsetenv("ZORVIK_API_BASE_URL");
    });
}

void AppHarness::pointApiAtNothing()
{
    HttpUtils::instance();
    Api::baseUrl = QString::fromLatin1(testenv::unreachableBaseUrl);
    m_undoLast.push_back([] { Api::baseUrl = Api::defaultBaseUrl(); });
}

SpService &AppHarness::startPrefs()
{
    sp = &testsupport::openPrefs();
    return *sp;
}

SpService &AppHarness::reopenPrefs()
{
    sp = &testsupport::reopenPrefs();
    return *sp;
}

void AppHarness::loadTokenStore()
{
    runTask(SecureTokenStore::instance().load());
}

ThemeService &AppHarness::startTheme()
{
    theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
    return *theme;
}

AuthService &AppHarness::startAuth()
{
    return fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
}

void AppHarness::startServices()
{
    startPrefs();
    loadTokenStore();
    startTheme();
    startAuth();
    atTearDown([this] { stopServices(); });
}

void AppHarness::stopServices()
{
    runTask(SecureTokenStore::instance().flush());
    spinEvents(0);
    fw::Container::instance().reset();
    UserManager::resetInstance();
    SecureTokenStore::resetInstance();
    theme = nullptr;
    sp = nullptr;
}

void AppHarness::restartServices()
{
    replaceAll(kBlank);
    stopServices();
    startPrefs();
    loadTokenStore();
    startTheme();
    startAuth();
}

void AppHarness::quietUi(bool webViewsOff)
{
    ToastBar::setAnimationsEnabled(false);
    nav().setAnimationsEnabled(false);
    if (webViewsOff)
        fw::WebViewFactory::setEnabled(false);
    atTearDown([webViewsOff] {
        if (webViewsOff)
            fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        QApplication::setPalette(QPalette());
    });
}

void AppHarness::setRoutesWithBlank(QList<fw::RoutePage> routes)
{
    static bool bound = false;
    if (!bound) {
        fw::bindContainerToNavigator(fw::Container::instance(), nav());
        bound = true;
    }
    nav().setAnimationsEnabled(false);
    routes.append(fw::RoutePage{ kBlank, [](const fw::RouteContext &) { return new QWidget; }, {}, {}, {} });
    nav().setRoutes(routes);
}

void AppHarness::showWindow(QList<fw::RoutePage> routes, QSize size)
{
    setRoutesWithBlank(std::move(routes));
    window = std::make_unique<fw::AppWindow>();
    window->attachNavigator(&nav());
    window->resize(size);
    window->show();
    atTearDown([this] {
        replaceAll(kBlank);
        window.reset();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    spinEvents(0);
}

void AppHarness::useNavigatorWithoutWindow(QList<fw::RoutePage> routes)
{
    setRoutesWithBlank(std::move(routes));
    replaceAll(kBlank);
    atTearDown([] { replaceAll(kBlank); });
    spinEvents(0);
}

void AppHarness::showBareWindow(QSize size)
{
    window = std::make_unique<fw::AppWindow>();
    window->resize(size);
    window->show();
    atTearDown([this] { window.reset(); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

fw::RoutePage AppHarness::stubRoute(const QString &name, const QString &objectName)
{
    return fw::RoutePage{ name,
        [name, objectName](const fw::RouteContext &) -> QWidget * {
            auto *page = new QLabel(name);
            page->setObjectName(objectName);
            return page;
        },
        {}, {}, {} };
}

void AppHarness::push(const QString &location, QVariant arguments)
{
    fw::fireAndForget(nav().toNamed(location, std::move(arguments)), QStringLiteral("test push"));
    spinEvents(0);
}

void AppHarness::replaceAll(const QString &location)
{
    replaceAllPages(location);
}

void AppHarness::signIn(const QString &token, const UserInfoBean &user)
{
    AuthService::to().login(token);
    runTask(UserManager::instance().saveLoginUserInfo(user));
}

void AppHarness::signOut()
{
    runTask(AuthService::to().signOut());
}

void AppHarness::setDark(bool dark)
{
    setDarkMode(*theme, dark);
}

QStringList AppHarness::toastMessages() const
{
    return testsupport::toastMessages(window.get());
}

QStringList AppHarness::takeToastsFromWindow(bool withTitles)
{
    return testsupport::takeToasts(window.get(), withTitles);
}

void AppHarness::captureToastsWithoutWindow()
{
    m_toastLog = std::make_unique<LogCapture>();
    atTearDown([this] { m_toastLog.reset(); });
}

int AppHarness::toastsWithoutWindowSaying(const QString &message) const
{
    if (!m_toastLog)
        return 0;
    // ToastUtils logs a toast it has no window for as ignored, with its title and message.
    return m_toastLog->countWhere([&](const LogCapture::Line &l) {
        return l.message.contains(QStringLiteral("已忽略")) && l.message.contains(message);
    });
}

QString AppHarness::screenshot(const QString &area, const QString &name, QWidget *widget, int settleMs) const
{
    spinEvents(settleMs);
    QWidget *target = widget ? widget : window.get();
    const QString path = testenv::artefactDir(area) + QLatin1Char('/') + name + QStringLiteral(".png");
    if (target)
        testenv::savePng(target->grab(), path);
    return path;
}

} // namespace testsupport
