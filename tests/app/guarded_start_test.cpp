/*
 * Checks how errors are caught, filtered, recorded and reported from start-up onwards. Errors
 * enter by three paths: an exception in the guarded zone, the framework's error sink and critical
 * Qt messages. Tests follow them to the log's crash records and to the fake server, after harmless
 * texts are filtered out. Reports leave in a later turn of the event loop, so tests wait for the
 * request and then spin a little longer before they count. The last two tests run real executables
 * in their own processes and judge them by exit code, output and log files.
 */
#include "startup_fixture.h"

#include "framework/first_frame.h"
#include "global/services/error_report_service.h"
#include "guarded_start.h"
#include "support/velmora_start.h"
#include "utils/network_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

// Gives the tests the filter's verdict on a text by itself, without sending an error through a
// handler.
struct GuardedStartProbe {
    static bool shouldIgnore(const QString &text) { return GuardedStart::_shouldIgnoreError(text); }
};

namespace {

// Adds the entry's message handlers and a crash record writer to the start-up fixture. The writer
// logs with the tag that crashRecords() looks for, so a crash record can be counted as a log line.
class GuardedStartTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // As the entry does: the logger's handler first, the platform handler chained before it.
        static const bool once = [] {
            // Qt's message handler belongs to the process, so a static initialiser installs the
            // chain once and not per test. The record writer below is set every time, because the
            // base fixture's teardown clears it.
            LogUtils::installQtMessageHandler();
            GuardedStart::installPlatformErrorHandler();
            return true;
        }();
        Q_UNUSED(once)
        fw::CrashReporter::instance().setRecordWriter([](const QString &summary, const QString &stack) {
            LogUtils::printErrorStack(summary, stack, QStringLiteral("CrashReporter"));
        });
    }

    /// Starts the app the way the entry does, with a UI step that only notes it ran.
    void startGuarded()
    {
        // The lambda refers to this local, which is sound because runTask() finishes the start
        // before the function returns.
        bool uiStarted = false;
        auto startUi = [&uiStarted] { uiStarted = true; };
        runTask(GuardedStart::main(startUi));
        ASSERT_TRUE(uiStarted);
        // The non-critical services include the error report, so tests that expect a report to
        // reach the server must wait for them here.
        ASSERT_TRUE(testsupport::waitUntil([] { return Global::nonCriticalDone(); }));
        testsupport::spinEvents(0);
    }
};

// Gets the real message by asking the container for a type no one registers, so the filter is
// tested against the wording that is thrown. If nothing is thrown the result is empty, and the
// prefix check in the test below fails.
QString serviceNotFoundText()
{
    try {
        fw::Container::instance().find<QTemporaryDir>();
    } catch (const fw::ServiceNotFound &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST_F(GuardedStartTest, HarmlessErrorTextsAreRecognisedCaseSensitivelyAnywhereInTheText)
{
    struct Case {
        QString text;
        bool ignored;
    };
    // The network rows take their text from NetworkUtils, so a change of wording there that the
    // filter does not follow shows up here. The rows expected to be false guard against a filter
    // that swallows too much, such as one that ignores case or accepts any exception name.
    const QList<Case> cases{
        { QStringLiteral("Unhandled: SocketException: Connection failed (wrapped)"), true },
        { QStringLiteral("socketexception: connection failed"), false },
        { NetworkUtils::errorText(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")), true },
        { NetworkUtils::errorText(QNetworkReply::TimeoutError, {}), true },
        { NetworkUtils::errorText(QNetworkReply::SslHandshakeFailedError, {}), true },
        { NetworkUtils::errorText(QNetworkReply::RemoteHostClosedError, {}), true },
        { QStringLiteral("QNetworkReply: Connection closed"), true },
        { QStringLiteral("Network unreachable"), true },
        { QStringLiteral("The remote host closed the connection"), true },
        { QStringLiteral("Host not found"), true },
        { QStringLiteral("QImageReader: Unsupported image format"), true },
        { QStringLiteral("Unable to read image data"), true },
        { QStringLiteral("Corrupt JPEG data: premature end of data segment"), true },
        { QStringLiteral("QMediaPlayer::ResourceError"), true },
        { QStringLiteral("Could not open audio device for playback."), true },
        { serviceNotFoundText(), true },
        { QStringLiteral("std::bad_alloc"), false },
        { QStringLiteral("HttpException: HTTP exchange failed"), false },
        { QString(), false },
    };
    EXPECT_TRUE(serviceNotFoundText().startsWith(QStringLiteral("Service not found: ")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GuardedStartProbe::shouldIgnore(c.text), c.ignored);
    }
}

TEST_F(GuardedStartTest, AnErrorReachingTheZoneIsLoggedAndRecorded)
{
    LogCapture log;
    // The count is compared with its value before the throw, so the check does not depend on what
    // was recorded earlier.
    const int before = fw::CrashReporter::instance().recordCount();
    GuardedStart::guarded([] { throw std::runtime_error("zone failure 42"); });
    EXPECT_EQ(log.countContaining(QStringLiteral("未捕获的错误: zone failure 42")), 1);
    EXPECT_EQ(crashRecords(log, QStringLiteral("zone failure 42")), 1);
    EXPECT_EQ(fw::CrashReporter::instance().recordCount(), before + 1);
    EXPECT_EQ(reports(), 0) << "the zone does not report to the server";
}

TEST_F(GuardedStartTest, FrameworkErrorsGoToTheCrashRecordAndTheServerOnceTheReportIsRegistered)
{
    // Before the error report exists: crash record only.
    GuardedStart::installFrameworkErrorHandler();
    {
        LogCapture log;
        fw::reportError(QStringLiteral("early task"), QStringLiteral("early failure"));
        // Gives a report that should not exist time to arrive, as a count of zero taken at once
        // would prove little.
        testsupport::spinEvents(100);
        EXPECT_EQ(crashRecords(log, QStringLiteral("early failure")), 1);
        EXPECT_EQ(reports(), 0);
    }

    startGuarded();
    LogCapture log;
    fw::reportError(QStringLiteral("late task"), QStringLiteral("late failure"));
    // Sent after the real failure, so that both are under way when the counts are taken. The
    // single report must then be the late failure, which the body check confirms.
    fw::reportError(QStringLiteral("net task"), QStringLiteral("SocketException: Connection failed"));
    ASSERT_TRUE(server->waitForRequests(1));
    // waitForRequests(1) returns at the first request; the extra time would let a second, unwanted
    // one show up in the count.
    testsupport::spinEvents(150);
    EXPECT_EQ(crashRecords(log, QStringLiteral("late failure")), 1);
    EXPECT_EQ(crashRecords(log, QStringLiteral("SocketException")), 0) << "harmless: neither recorded";
    ASSERT_EQ(reports(), 1) << "nor reported";
    const QByteArray body = server->requests("POST", reportPath).first().body;
    EXPECT_TRUE(body.contains("late failure"));
    EXPECT_TRUE(body.contains("late task"));
}

// While the first page is on its way the non-critical services wait for it to be shown; then they
// start, and the framework's error handler is put back in front of the error report they register.
TEST_F(GuardedStartTest, WithAFirstFrameComingTheNonCriticalServicesWaitUntilItIsShown)
{
    // Announces a first frame before the start, which is what makes main() return with the
    // non-critical services still waiting.
    fw::FirstFrame::expect();
    bool uiStarted = false;
    runTask(GuardedStart::main([&uiStarted] { uiStarted = true; }));
    ASSERT_TRUE(uiStarted);
    // The start has ended and the event loop has turned, yet the services are still not there:
    // they wait for the frame, not merely for a later turn.
    testsupport::spinEvents(50);
    EXPECT_FALSE(Global::nonCriticalDone());
    EXPECT_EQ(fw::Container::instance().tryFind<ErrorReportService>(), nullptr);

    fw::FirstFrame::shown();
    // Checked without spinning the event loop, so the services must be started inside the shown()
    // call itself.
    ASSERT_TRUE(Global::nonCriticalDone());
    EXPECT_NE(fw::Container::instance().tryFind<ErrorReportService>(), nullptr);
    LogCapture log;
    fw::reportError(QStringLiteral("late task"), QStringLiteral("late failure"));
    ASSERT_TRUE(server->waitForRequests(1));
    testsupport::spinEvents(150);
    EXPECT_EQ(crashRecords(log, QStringLiteral("late failure")), 1) << "the framework handler came back in front";
    EXPECT_EQ(reports(), 1);
}

// The second message matches the harmless texts, so it must leave neither a crash record nor a
// report.
TEST_F(GuardedStartTest, CriticalQtMessagesAreRecordedAndReportedInALaterTurn)
{
    startGuarded();
    LogCapture log;
    qCritical("platform failure %d", 7);
    qCritical("Host not found");
    EXPECT_EQ(crashRecords(log, QStringLiteral("platform failure 7")), 1) << "recorded at once";
    EXPECT_EQ(crashRecords(log, QStringLiteral("Host not found")), 0);
    EXPECT_EQ(log.countContaining(QStringLiteral("platform failure 7")), 2) << "the logger's line and the crash record";
    // No event loop turn has passed since qCritical(), so the report cannot have been sent yet,
    // while the crash record was written inside the call.
    EXPECT_EQ(reports(), 0) << "the report waits for a microtask";
    ASSERT_TRUE(server->waitForRequests(1));
    testsupport::spinEvents(150);
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(server->lastRequest().body.contains("platform failure 7"));

    // Warnings pass through the same Qt handler, but they must not become crash records.
    qWarning("only a warning");
    EXPECT_EQ(crashRecords(log, QStringLiteral("only a warning")), 0);
}

TEST_F(GuardedStartTest, CommandLineArgumentsOtherThanDeepLinksAreLoggedAndDropped)
{
    LogCapture log;
    // Links are told apart by their scheme and keep their order. The rest, "--bogus" and "x", are
    // joined with a space into one log line.
    const QStringList links = GuardedStart::acceptArguments({ QStringLiteral("--bogus"),
        QStringLiteral("zorvik://word/1"), QStringLiteral("x"), QStringLiteral("reroror://home") });
    EXPECT_EQ(links, (QStringList{ QStringLiteral("zorvik://word/1"), QStringLiteral("reroror://home") }));
    EXPECT_EQ(log.countContaining(QStringLiteral("忽略未知的命令行参数: --bogus x")), 1);
}

TEST(VelmoraStartTest, StartsWithAnUnknownArgumentAndLogsTheFirstFrame)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The temporary folder serves as the program's home, so the screenshot and logs checked below
    // come from this run.
    const QProcessEnvironment env = testsupport::velmoraOffscreenEnvironment(home.path(), 500);
    QProcess process;
    process.setProcessEnvironment(env);
    // The program is expected one folder above the test executable, so this test depends on the
    // build's folder layout.
    process.start(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora")),
        { QStringLiteral("--bogus") });
    ASSERT_TRUE(process.waitForFinished(30000)) << "velmora did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Standard error is read when the check fails, so the failure shows what the program printed.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("shot.png"))));

    QString logText;
    const QDir logDir(home.filePath(QStringLiteral("support/log")));
    // Joins every file in the log folder, so the checks need not know the log files' names.
    for (const QString &name : logDir.entryList(QDir::Files)) {
        QFile file(logDir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            logText += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(logText.contains(QStringLiteral("忽略未知的命令行参数: --bogus"))) << logText.toStdString();
    EXPECT_TRUE(logText.contains(QStringLiteral("首帧耗时: "))) << logText.toStdString();
    EXPECT_FALSE(logText.contains(QStringLiteral("服务初始化失败"))) << logText.toStdString();
    // Qt Multimedia and espeak-ng come with the media module, which the start does not load: the
    // first playback or voice does.
    EXPECT_LT(logText.indexOf(QStringLiteral("媒体模块已加载: ")), 0) << logText.toStdString();
}

// Runs in a separate process because the helper has an event loop and message handlers of its own.
// The line on its standard output shows that the loop kept running after the exception, and the
// one on standard error shows that the zone logged it.
TEST(GuardedApplicationTest, AnExceptionFromAnEventHandlerEndsInTheZoneAndTheLoopGoesOn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Keeps the inherited environment, which the helper may need to find its libraries, and
    // replaces just the data folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVIK_HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("guarded_zone_helper")));
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("event loop still running"));
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains(QStringLiteral("未捕获的错误: helper event failure")));
}
