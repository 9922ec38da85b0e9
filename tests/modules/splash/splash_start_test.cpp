/*
 * Starts the whole app on the real clock against a local fake server and checks the services
 * created, the requests sent, the stored user and the log of the background preload. The fixture
 * changes global state before the app exists: preferences, services, server address, connectivity
 * probe and animation switches. Server answers and the signed-in user also have to be in place
 * before the start, since the preload follows from it. That work can end after home is shown, so
 * tests wait for a log line and then compare counts.
 */
#include "app.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/log_sink.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/platform/web_view_factory.h"
#include "global/auth_service.h"
#include "global/services/announcement_service.h"
#include "global/services/data_service.h"
#include "global/services/learning_tips_service.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "modules/splash/splash_controller.h"
#include "config/routes.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/banner/banner_widget.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QPropertyAnimation>
#include <QStackedWidget>

#include <memory>

using testsupport::Request;
using testsupport::Response;
using testsupport::waitUntil;

namespace {

const QString kUserInfo = QStringLiteral("/api/auth/userInfo");
const QString kAnnouncements = QStringLiteral("/api/announcements/page");

/// The whole app started from its first route over a fresh data folder, the terms agreed to, the
/// application server a loopback fake (or nothing at all).
class SplashStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        // The user manager is a singleton, so without this a user from an earlier test could be
        // carried into this one.
        UserManager::resetInstance();
        sp = &testsupport::openPrefs();
        // Over a fresh folder the splash would lead to the terms page; the stored agreement sends
        // it home.
        runTask(sp->setBool(QStringLiteral("hasAgreedToTerms"), true));
        auto &container = fw::Container::instance();
        // The theme is given the fixture's fake colour scheme and not the desktop's. That member
        // lives until after TearDown has reset the container.
        container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        auth = &container.put<AuthService>(std::make_unique<AuthService>());
        auth->isLoggedIn.set(false);
        // The probe answers false at once, so its result does not depend on the network of the
        // test machine.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        useServer(server.baseUrl());
        fw::WebViewFactory::setEnabled(false);
        ToastBar::setAnimationsEnabled(false);
        BannerWidget::setAnimationsEnabled(false);
        fw::Navigator::instance().setAnimationsEnabled(false);
        // Empty lists are the default answers. Tests that need a user answer add it themselves.
        server.on("POST", QStringLiteral("/api/banners/active"), Response::json(R"({"code":2000,"data":[]})"));
        server.on("POST", kAnnouncements, Response::json(R"({"records":[],"total":0})"));
        // The navigator is a singleton that outlives the test, while the handler captures the
        // fixture. With guard as context, the connection ends with the fixture. The splash's own
        // opening is filtered out, so the list holds only what comes after it.
        QObject::connect(&fw::Navigator::instance(), &fw::Navigator::routeChanged, &guard,
                         [this](const fw::Routing &r) {
                             if (r.action == fw::RoutingAction::ReplaceAll && r.current != Routes::splash)
                                 replacements << r.current;
                         });
    }

    void TearDown() override
    {
        // The app goes first, so its window is taken down while the services are still registered.
        app.reset();
        fw::Container::instance().reset();
        UserManager::resetInstance();
        Api::baseUrl = Api::defaultBaseUrl();
        qunsetenv("ZORVIK_API_BASE_URL");
        HttpUtils::instance().setConnectivityProbe({});
        fw::WebViewFactory::setEnabled(true);
        ToastBar::setAnimationsEnabled(true);
        BannerWidget::setAnimationsEnabled(true);
        // Undoes the fade test, which turns the navigator's animations on for itself.
        fw::Navigator::instance().setAnimationsEnabled(false);
        QApplication::setPalette(QPalette());
        testsupport::spinEvents(0);
    }

    static void useServer(const QString &url)
    {
        // The static address and the environment variable are kept equal, so whichever of them is
        // read names the same server.
        Api::baseUrl = url;
        qputenv("ZORVIK_API_BASE_URL", url.toUtf8());
    }

    void signIn(const QString &nickname)
    {
        UserManager::instance().setSessionToken(QStringLiteral("token-u1"));
        runTask(UserManager::instance().updateLoginUserInfo(
            UserInfoBean{.userId = QStringLiteral("u1"), .nickname = nickname}));
        // Set last, when the token and the user record exist, so that whatever reacts to the flag
        // finds both in place.
        auth->isLoggedIn.set(true);
    }

    /// Starts the app and waits until the splash has handed over to the home page.
    void startToHome()
    {
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(420, 760);
        // The limit has to cover the paced splash as well as the start itself. A failed ASSERT
        // returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(waitUntil([] { return fw::Navigator::instance().currentRoute() == Routes::home; }, 8000));
    }

    /// The announcement checks among the requests: the first page of 50.
    int announcementChecks() const
    {
        // The page size tells the check from other requests to the same path. A body without a
        // size reads as 0, so bodies with 50, 10 and no size give a count of 1.
        int n = 0;
        for (const Request &r : server.requests("POST", kAnnouncements))
            n += Json::parse(r.body.toStdString()).value("size", 0) == 50 ? 1 : 0;
        return n;
    }

    testsupport::FakeServer server;
    fw::FakeSystemColorScheme system;
    AuthService *auth = nullptr;
    SpService *sp = nullptr;
    std::unique_ptr<App> app;
    QObject guard;
    QStringList replacements;
};

TEST_F(SplashStartTest, InitialBindingsAreMadeInTheirOrder)
{
    QStringList lines;
    // Installed before the app is constructed, so that no creation line is missed.
    fw::setToolkitLogWriter([&](const QString &text, bool) { lines << text; });
    app = std::make_unique<App>();
    app->start();
    // The writer refers to the local list, so it has to be removed before the test returns.
    fw::setToolkitLogWriter({});
    const QStringList names{QStringLiteral("DataService"), QStringLiteral("LearningTipsService"),
                            QStringLiteral("AnnouncementService")};
    QStringList created;
    // Names are collected in the order of the log, so a missing service, a second creation or a
    // changed order each make the comparison fail. The name is matched with its quotes: a longer
    // name that merely contains DataService does not count.
    for (const QString &line : lines) {
        for (const QString &name : names) {
            if (line.startsWith(QStringLiteral("Instance ")) && line.endsWith(QStringLiteral("has been created")) &&
                line.contains(QLatin1Char('"') + name + QLatin1Char('"')))
                created << name;
        }
    }
    EXPECT_EQ(created, names) << lines.join('\n').toStdString();
    auto &container = fw::Container::instance();
    EXPECT_TRUE(container.isRegistered<DataService>());
    EXPECT_TRUE(container.isRegistered<LearningTipsService>());
    EXPECT_TRUE(container.isRegistered<AnnouncementService>());
}

TEST_F(SplashStartTest, SignedInStartRefreshesTheUserAndChecksAnnouncementsOnceInTheBackground)
{
    // The server's nickname differs from the one signed in with, so the later check can tell a
    // refreshed record from an untouched one.
    server.on("GET", kUserInfo,
              Response::json(R"({"code":2000,"message":"ok","data":{"userId":"u1","nickname":"新名字"}})"));
    signIn(QStringLiteral("旧名字"));
    LogCapture log(QStringLiteral("SplashController"));
    startToHome();
    EXPECT_EQ(replacements, QStringList{Routes::home});

    ASSERT_TRUE(waitUntil([&] { return log.countContaining(QStringLiteral("其他数据预加载完成")) == 1; }, 5000))
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(UserManager::instance().getNickname(), QStringLiteral("新名字")) << "the record follows the answer";
    EXPECT_EQ(server.requestCount("GET", kUserInfo), 1);
    EXPECT_EQ(announcementChecks(), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("后台预加载完成")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("用户资料预加载失败")), 0) << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.countContaining(QStringLiteral("后台预加载失败")), 0);
    // A second refresh would arrive late if at all, so another 200 ms pass before the counts are
    // read again.
    testsupport::spinEvents(200);
    EXPECT_EQ(server.requestCount("GET", kUserInfo), 1) << "no second refresh";
    EXPECT_EQ(replacements, QStringList{Routes::home}) << "the preload never navigates";
}

TEST_F(SplashStartTest, ARefusedUserAnswerKeepsTheRecordAndSaysWhy)
{
    // The refusal is carried by the code in the reply, and data is null. The stored nickname must
    // survive such an answer and not be emptied by it.
    server.on("GET", kUserInfo, Response::json(R"({"code":4001,"message":"令牌无效","data":null})"));
    signIn(QStringLiteral("旧名字"));
    LogCapture log(QStringLiteral("SplashController"));
    startToHome();
    ASSERT_TRUE(waitUntil([&] { return log.countContaining(QStringLiteral("用户资料预加载失败: ")) == 1; }, 5000))
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(UserManager::instance().getNickname(), QStringLiteral("旧名字"));
    // The announcement check still follows.
    EXPECT_TRUE(waitUntil([&] { return log.countContaining(QStringLiteral("其他数据预加载完成")) == 1; }, 5000));
}

TEST_F(SplashStartTest, WithEveryServerDownTheHomeComesAsUsualAndThePreloadReportsIt)
{
    {
        // The inner block destroys this server before the app starts, which leaves an address that
        // is well formed but has nobody behind it. The fixture's own server still runs but is no
        // longer addressed.
        testsupport::FakeServer gone;
        useServer(gone.baseUrl()); // nothing listens there once it is gone
    }
    signIn(QStringLiteral("旧名字"));
    LogCapture log(QStringLiteral("SplashController"));
    startToHome();
    EXPECT_EQ(replacements, QStringList{Routes::home});
    ASSERT_TRUE(waitUntil(
        [&] {
            // The failure may be reported by the user step or by the preload around it; the sum
            // accepts one line of either kind.
            return log.countContaining(QStringLiteral("用户资料预加载失败: ")) +
                       log.countContaining(QStringLiteral("后台预加载失败: ")) >=
                   1;
        },
        8000))
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return log.countContaining(QStringLiteral("其他数据预加载完成")) == 1; }, 8000))
        << "the preload runs to its end: " << log.messages().join('\n').toStdString();
    EXPECT_EQ(UserManager::instance().getNickname(), QStringLiteral("旧名字"));
    EXPECT_EQ(replacements, QStringList{Routes::home}) << "no second navigation";
}

TEST_F(SplashStartTest, SignedOutStartSendsNoUserRequest)
{
    LogCapture log(QStringLiteral("SplashController"));
    startToHome();
    ASSERT_TRUE(waitUntil([&] { return log.countContaining(QStringLiteral("用户未登录，跳过后台预加载")) == 1; }, 5000));
    // The absence of a request cannot be waited for, so 700 ms are allowed for one to turn up
    // before the counts are checked.
    testsupport::spinEvents(700);
    EXPECT_EQ(server.requestCount("GET", kUserInfo), 0);
    EXPECT_EQ(announcementChecks(), 0);
    EXPECT_EQ(log.countContaining(QStringLiteral("开始后台预加载关键数据")), 0);
}

TEST_F(SplashStartTest, TheSplashFadesIntoTheHomeFor400MsEaseInOutCubic)
{
    fw::Navigator &nav = fw::Navigator::instance();
    // SetUp switched animations off, so they have to come on again before the app starts.
    nav.setAnimationsEnabled(true);
    // The initial values match none of the expectations below, so the test fails if the handler
    // finds no animation.
    int duration = -1;
    QEasingCurve::Type curve = QEasingCurve::Linear;
    QByteArray property;
    QObject::connect(&nav, &fw::Navigator::routeChanged, &guard, [&](const fw::Routing &r) {
        // The animation is read at the moment of the route change, because it may be gone by the
        // time startToHome returns. Other routes and a navigator without a host are passed over.
        if (r.current != Routes::home || !nav.host())
            return;
        const auto animations = nav.host()->findChildren<QPropertyAnimation *>();
        if (animations.isEmpty())
            return;
        duration = animations.last()->duration();
        curve = animations.last()->easingCurve().type();
        property = animations.last()->propertyName();
    });
    startToHome();
    // The first check ties the animation to the constant and the second pins the constant's value,
    // so changing homeFadeMs alone still fails.
    EXPECT_EQ(duration, SplashController::homeFadeMs);
    EXPECT_EQ(duration, 400);
    EXPECT_EQ(curve, QEasingCurve::InOutCubic);
    EXPECT_EQ(property, QByteArray("opacity"));
}

} // namespace
