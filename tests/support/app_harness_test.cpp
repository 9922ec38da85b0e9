// The shared test harness: every step it takes is undone when the test ends, in reverse order,
// and what it leaves for people to look at lands in the build tree's artefacts.
#include "support/app_harness.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/async.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "support/http_answers.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest-spi.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Drives the harness by hand instead of running inside it: a probe subclass opens up the protected
// steps, and its empty body lets it be created as an ordinary object. GoogleTest does not tear
// such an object down, so each test builds its world step by step, calls TearDown itself and then
// looks at what is left. What is checked afterwards is mostly process-wide state shared by every
// probe: the API base address, the app clock, the service container and the HTTP client's pending
// calls. The later tests leave calls unanswered on purpose, to pin down when a call ends and which
// test is blamed for it.
class HarnessProbe : public testsupport::AppHarness {
public:
    void TestBody() override { }
    using AppHarness::atTearDown;
    using AppHarness::clock;
    using AppHarness::home;
    using AppHarness::nav;
    using AppHarness::push;
    using AppHarness::restartServices;
    using AppHarness::screenshot;
    using AppHarness::server;
    using AppHarness::showWindow;
    using AppHarness::signIn;
    using AppHarness::startServices;
    using AppHarness::stubRoute;
    using AppHarness::TearDown;
    using AppHarness::useFakeServer;
    using AppHarness::useFreshDataRoot;
    using AppHarness::useManualClock;
    using AppHarness::useOfflineProbe;
    using AppHarness::window;
};

TEST(AppHarness, UndoesItsStepsInReverseOrderWhenTheTestEnds)
{
    // Declared outside the probe's scope because the callbacks hold a reference to it.
    QStringList order;
    {
        HarnessProbe probe;
        probe.atTearDown([&order] { order << QStringLiteral("first"); });
        probe.atTearDown([&order] { order << QStringLiteral("second"); });
        probe.atTearDown([&order] { order << QStringLiteral("third"); });
        // Registering only stores a step; nothing may run before TearDown.
        EXPECT_TRUE(order.isEmpty());
        probe.TearDown();
    }
    EXPECT_EQ(order, (QStringList{ QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first") }));
}

TEST(AppHarness, PutsTheProcessBackAsItFoundIt)
{
    // Read before the probe changes anything, so the check after teardown compares with the value
    // the process really started with.
    const QString defaultBase = Api::defaultBaseUrl();
    QString firstHome;
    {
        HarnessProbe probe;
        firstHome = probe.useFreshDataRoot();
        EXPECT_EQ(qEnvironmentVariable("ZORVIK_HOME"), firstHome);
        EXPECT_TRUE(QDir(firstHome).isEmpty());
        probe.useManualClock(1'700'000'000'000);
        EXPECT_EQ(fw::Clock::instance().nowMs(), 1'700'000'000'000);
        probe.useFakeServer();
        EXPECT_EQ(Api::baseUrl, probe.server->baseUrl());
        probe.startServices();
        EXPECT_TRUE(fw::Container::instance().isRegistered<SpService>());
        EXPECT_TRUE(fw::Container::instance().isRegistered<AuthService>());
        probe.TearDown();
        // The probe object outlives its TearDown here, so both pointers have to be cleared rather
        // than left pointing at destroyed objects.
        EXPECT_EQ(probe.server, nullptr);
        EXPECT_EQ(probe.clock, nullptr);
    }
    EXPECT_EQ(Api::baseUrl, defaultBase);
    // The manual clock would still read exactly this instant, since nothing advanced it; any other
    // value shows that the app is off that clock again.
    EXPECT_NE(fw::Clock::instance().nowMs(), 1'700'000'000'000);
    EXPECT_FALSE(fw::Container::instance().isRegistered<SpService>());
    EXPECT_FALSE(fw::Container::instance().isRegistered<AuthService>());

    HarnessProbe next;
    // A second probe must get another folder, or files written by one test could be read by the
    // next.
    EXPECT_NE(next.useFreshDataRoot(), firstHome);
    next.TearDown();
}

TEST(AppHarness, SignInSurvivesARestartFromTheFiles)
{
    HarnessProbe probe;
    probe.useFreshDataRoot();
    probe.useFakeServer();
    probe.useOfflineProbe();
    // The fake server and the offline probe are in place first, so a call sent while the services
    // start would already go to the fake.
    probe.startServices();
    probe.signIn(QStringLiteral("tok-harness"), UserInfoBean{ .userId = QStringLiteral("u-7") });
    EXPECT_TRUE(AuthService::to().isLoggedIn.value());
    probe.restartServices();
    // Both values are read only after the restart, so they show what a new start finds, not what
    // signIn left in the old services.
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("tok-harness"));
    EXPECT_EQ(UserManager::instance().getUserid(), QStringLiteral("u-7"));
    probe.TearDown();
}

TEST(AppHarness, ScreenshotsLandInTheAreasArtefactFolder)
{
    HarnessProbe probe;
    probe.useFreshDataRoot();
    probe.startServices();
    probe.showWindow({ probe.stubRoute(QStringLiteral("/shot")) }, QSize(200, 120));
    probe.push(QStringLiteral("/shot"));
    // Fatal on failure, because a picture of another page would make the checks below meaningless.
    ASSERT_EQ(probe.nav().currentRoute(), QStringLiteral("/shot"));

    // The first argument becomes the folder and the second the file name: "harness" and "window"
    // give artefacts/harness/window.png.
    const QString path = probe.screenshot(QStringLiteral("harness"), QStringLiteral("window"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(testenv::artefactDir(QStringLiteral("harness"))).absolutePath());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/artefacts/harness/window.png"))) << path.toStdString();
    // Loading the file again proves that a readable image was written, not just that a path was
    // returned.
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    // Compared with a fresh grab rather than with 200 x 120, because a grab is measured in device
    // pixels: at a scale factor of 2 the same window gives 400 x 240.
    EXPECT_EQ(shot.size(), probe.window->grab().size());

    probe.TearDown();
    EXPECT_EQ(probe.window, nullptr);
    // The navigator outlives the window, so it must be back on the blank page or the next test
    // would start on "/shot".
    EXPECT_EQ(probe.nav().currentRoute(), QStringLiteral("/blank"));
}

/// A call whose answer starts a second call, as a controller's follow-up would.
QCoro::Task<> askThenFollow(bool *followed)
{
    // The second request is sent only once the first answer has resumed this coroutine, so for a
    // moment between the two no call may be pending. The flag is written through a pointer after
    // both answers, so the caller's variable must live until then.
    auto first = HttpUtils::instance().get<Json>(QStringLiteral("/slow"));
    co_await std::move(first);
    auto second = HttpUtils::instance().get<Json>(QStringLiteral("/next"));
    co_await std::move(second);
    *followed = true;
}

TEST(AppHarness, LogCapturesWatchTogetherAndTheHttpWaitFollowsLateAnswersAndWhatTheyStart)
{
    HarnessProbe probe;
    probe.useFreshDataRoot();
    probe.useOfflineProbe();
    testsupport::FakeServer &server = probe.useFakeServer();
    // The 150 ms delay makes the wait below outlast a few turns of the event loop; an instant
    // answer would not show that it follows late ones.
    server.on("GET", QStringLiteral("/slow"), testsupport::Response::json(R"({"code":2000})").withDelay(150));
    server.on("GET", QStringLiteral("/next"), testsupport::Response::json(R"({"code":2000})"));
    LogCapture outer;
    {
        // A second watcher, as a test's answer counter beside the harness's toast log.
        testsupport::HttpAnswers answers;
        bool followed = false;
        fw::fireAndForget(askThenFollow(&followed), QStringLiteral("test"));
        // A wait that returned as soon as the first call ended would leave `followed` false and
        // "/next" not yet requested.
        ASSERT_TRUE(testsupport::waitForHttpIdle());
        EXPECT_TRUE(followed);
        EXPECT_EQ(server.requestCount("GET", QStringLiteral("/next")), 1) << "the call the late answer started";
        EXPECT_EQ(answers.count(QStringLiteral("/slow")), 1);
        EXPECT_EQ(outer.countContaining(QStringLiteral("/slow")), 1) << "both captures saw the answer";
    }
    // The inner capture is gone: the outer one still watches.
    runTask(HttpUtils::instance().get<Json>(QStringLiteral("/next")));
    // One line came from the follow-up call inside the block and one from the call just above,
    // which makes 2. A count of 1 would mean the outer capture stopped receiving lines when the
    // inner one was destroyed.
    EXPECT_EQ(outer.countContaining(QStringLiteral("/next")), 2);
    probe.TearDown();
}

TEST(AppHarness, ACallLeftInFlightEndsWithItsTestAndNeverReachesTheNext)
{
    // Lives across both probes, so it sees a failure logged during the first teardown as well as a
    // retry logged during the second test.
    LogCapture log;
    {
        HarnessProbe first;
        first.useFreshDataRoot();
        first.useManualClock(1'700'000'000'000);
        first.useOfflineProbe();
        testsupport::FakeServer &server = first.useFakeServer();
        server.on("GET", QStringLiteral("/held"), testsupport::Response::neverAnswer());
        fw::fireAndForget(HttpUtils::instance().get<Json>(QStringLiteral("/held")), QStringLiteral("test"));
        ASSERT_TRUE(server.waitForRequests(1));
        // Without a call really in flight at this point, the zero after teardown would prove
        // nothing.
        ASSERT_EQ(HttpUtils::instance().pendingRequestCount(), 1);
        first.TearDown();
    }
    EXPECT_EQ(HttpUtils::instance().pendingRequestCount(), 0) << "the next test counts none of its calls";

    // The next test tries failed calls again (its probe says online) and answers the same path.
    HarnessProbe next;
    next.useFreshDataRoot();
    fw::ManualClock &clock = next.useManualClock(1'700'000'100'000);
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    // Steps are undone in reverse, so the fake server, set up after this, is gone before the
    // connectivity probe is cleared.
    next.atTearDown([] { HttpUtils::instance().setConnectivityProbe({}); });
    testsupport::FakeServer &server = next.useFakeServer();
    // The path is answered here so that a stray retry would arrive and be counted instead of
    // failing unnoticed.
    server.on("GET", QStringLiteral("/held"), testsupport::Response::json(R"({"code":2000})"));
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    // Ten steps of 1000 ms move the clock on by 10 seconds. Waiting for idle after each step lets
    // a retry that fell due be sent and finish before the next one.
    for (int i = 0; i < 10; ++i) {
        clock.advance(1000); // past every retry wait
        EXPECT_TRUE(testsupport::waitForHttpIdle());
    }
    EXPECT_EQ(server.requestCount("GET", QStringLiteral("/held")), 0);
    EXPECT_EQ(log.countContaining(QStringLiteral("次重试，延迟")), 0);
    // Counts the log lines that report a failed request for this path. Exactly one means that the
    // held call ended with an error in its own test; zero would mean it vanished silently, and two
    // that it was tried again.
    const int failures = log.countWhere([](const LogCapture::Line &l) {
        return l.message.startsWith(QStringLiteral("请求失败")) && l.message.contains(QStringLiteral("/held"));
    });
    EXPECT_EQ(failures, 1) << "it failed once, within its own test";
    next.TearDown();
}

TEST(AppHarness, ACallLeftInFlightIsNotSentAgainToWhatListensOnItsPortNext)
{
    // Another test process may take the port the moment this test's server lets it go; a call
    // sent there again would wait for that server's answer, not end with its own test.
    QTcpServer squatter;
    int reached = 0;
    QObject::connect(&squatter, &QTcpServer::newConnection, &squatter, [&] {
        // One signal can stand for several waiting connections, so the queue is drained each time.
        while (QTcpSocket *socket = squatter.nextPendingConnection()) {
            ++reached;
            socket->setParent(&squatter);
        }
    });
    // The teardown step below captures this by reference while it is still 0 and reads it only
    // when it runs, after the real port has been filled in. Listening on port 0 would take any
    // free port, and the test would then watch the wrong one.
    quint16 port = 0;
    HarnessProbe probe;
    probe.useFreshDataRoot();
    probe.useManualClock(1'700'000'000'000);
    probe.useOfflineProbe();
    // Registered before the server, so it runs right after the server is gone.
    probe.atTearDown([&] { ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port)); });
    testsupport::FakeServer &server = probe.useFakeServer();
    server.on("GET", QStringLiteral("/held"), testsupport::Response::neverAnswer());
    server.on("GET", QStringLiteral("/first"), testsupport::Response::json(R"({"code":2000})"));
    port = quint16(QUrl(server.baseUrl()).port());
    // The held call goes on the connection the first one kept open.
    runTask(HttpUtils::instance().get<Json>(QStringLiteral("/first")));
    // An HTTP client may repeat a GET by itself when a kept-open connection closes under it; this
    // sets up that case.
    fw::fireAndForget(HttpUtils::instance().get<Json>(QStringLiteral("/held")), QStringLiteral("test"));
    ASSERT_TRUE(server.waitForRequests(1));
    // The harness waits for the call to end: once ended, it can go nowhere again.
    probe.TearDown();
    EXPECT_EQ(reached, 0) << "the call went again to the port's next server";
    EXPECT_EQ(HttpUtils::instance().pendingRequestCount(), 0);
}

TEST(AppHarness, ACallThatOutlivesItsTestFailsThatTestOnlyNotEveryLaterOne)
{
    // A server the harness does not own holds its answer: the call outlives the test.
    auto outside = std::make_unique<testsupport::FakeServer>();
    outside->on("GET", QStringLiteral("/held"), testsupport::Response::neverAnswer());
    // Runs a probe's TearDown while collecting its test failures in `results`, so that an expected
    // failure can be counted without failing this test. The inner scope ends the interception
    // before the count is returned.
    const auto teardownFailures = [](HarnessProbe &probe) {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            probe.TearDown();
        }
        return results.size();
    };
    {
        HarnessProbe leaking;
        leaking.useFreshDataRoot();
        // Set by hand instead of through useFakeServer, so the probe's teardown does not close
        // this server and the held call stays open.
        Api::baseUrl = outside->baseUrl();
        fw::fireAndForget(HttpUtils::instance().get<Json>(QStringLiteral("/held")), QStringLiteral("test"));
        ASSERT_TRUE(outside->waitForRequests(1));
        EXPECT_EQ(teardownFailures(leaking), 1) << "the test that left the call is failed for it";
        Api::baseUrl = Api::defaultBaseUrl();
    }
    // The leaked call must still be pending here, otherwise the later probe would have nothing to
    // be wrongly blamed for.
    ASSERT_EQ(HttpUtils::instance().pendingRequestCount(), 1);
    {
        HarnessProbe later;
        later.useFreshDataRoot();
        EXPECT_EQ(teardownFailures(later), 0) << "a later test is not failed for it";
    }
    // Its server going away ends it at once.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    outside.reset();
    // Read straight after the reset, so the call must have ended by the time the server's
    // destruction returns. The connectivity probe answers offline until then, which keeps the
    // failed call from being retried.
    EXPECT_EQ(HttpUtils::instance().pendingRequestCount(), 0);
    HttpUtils::instance().setConnectivityProbe({});
}

// A page's first fetch in a test that points at no server of its own (the splash's poster
// preload) must not look up the real servers' host: on a loaded machine the lookup outlived the
// test and failed it.
TEST(AppHarness, ACallOfATestThatPointsAtNoServerGoesToTheLoopbackAndEndsWithTheTest)
{
    HarnessProbe probe;
    probe.useFreshDataRoot();
    fw::fireAndForget(
        HttpUtils::instance().get<Json>(QStringLiteral("/api/marketing/posterLatest")), QStringLiteral("test"));
    // Read while the call is still pending, because its address is gone from this list once it
    // ends. The filter keeps other calls out of the count.
    const QStringList sent = HttpUtils::instance().pendingRequestUrls().filter(QStringLiteral("posterLatest"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().startsWith(QLatin1String(testenv::unreachableBaseUrl))) << sent.first().toStdString();
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Failures are intercepted so that a call outliving the test shows up as a number to check
        // below.
        probe.TearDown();
    }
    EXPECT_EQ(results.size(), 0) << "the call ended with its test";
}

TEST(AppHarness, ACallSentAsTheServicesCloseGoesToTheLoopbackAndEndsWithTheTest)
{
    LogCapture log;
    // Kept outside the block because the server is already gone when the logged address is
    // compared.
    QString fakeBase;
    {
        HarnessProbe probe;
        probe.useFreshDataRoot();
        probe.useManualClock(1'700'000'000'000);
        probe.useOfflineProbe();
        // Registered before the server: runs after it is gone, as a controller's save on close.
        probe.atTearDown([] {
            fw::fireAndForget(HttpUtils::instance().post<Json>(QStringLiteral("/save-on-close"), Json::object()),
                QStringLiteral("test"));
        });
        fakeBase = probe.useFakeServer().baseUrl();
        probe.TearDown();
    }
    EXPECT_EQ(HttpUtils::instance().pendingRequestCount(), 0);
    const QStringList failures = [&] {
        QStringList out;
        for (const QString &m : log.messages())
            if (m.startsWith(QStringLiteral("请求失败")) && m.contains(QStringLiteral("/save-on-close")))
                out << m;
        return out;
    }();
    // Fatal, since the next check reads the first element.
    ASSERT_EQ(failures.size(), 1);
    // The late call still carries the closed fake server's address, so the base address is put
    // back only after the steps registered before the server have run. Restored any earlier, the
    // save would have gone to the default address.
    EXPECT_TRUE(failures[0].contains(fakeBase + QStringLiteral("/save-on-close"))) << failures[0].toStdString();
    EXPECT_EQ(Api::baseUrl, Api::defaultBaseUrl()) << "and the address is put back at the end";
}

} // namespace
