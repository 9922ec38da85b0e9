/*
 * Checks the way of a message through LogUtils: the filters, the log file, the observer and
 * stderr, and the routes by which toolkit and Qt messages join it. The table cases replay timed
 * steps on the manual clock and hold both the observer's record and the file against one list of
 * accepted messages. Later tests set their own observer or install the Qt message handler. Those
 * with a worker thread join it first and then wait for the queued lines to arrive on the
 * application thread.
 */
#include "log_fixture.h"
#include "stderr_capture.h"

#include "framework/log_sink.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>
#include <vector>

namespace {

enum class Call { printLog, fileOnly, errorStack, toolkit, toolkitError };

struct Step {
    // Added to the clock before the call, so it counts from the step before, whether that one was
    // written or dropped: 0, 300, 100 puts the third call at 400 ms.
    qint64 advanceMs;
    Call call;
    QString tag;
    QString secTag;
    QString message;
    // Read for printLog and fileOnly steps; run() passes no level for the other calls.
    LogLevel level = LogLevel::debug;
    QString trace = {};
};

struct FilterCase {
    const char *name;
    std::vector<Step> steps;
    QStringList written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FilterCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

void run(const Step &step)
{
    switch (step.call) {
    case Call::printLog:
        LogUtils::printLog(step.tag, step.message, step.secTag, step.level);
        break;
    case Call::fileOnly:
        LogUtils::printLog(step.tag, step.message, step.secTag, step.level, true);
        break;
    case Call::errorStack:
        LogUtils::printErrorStack(step.message, step.trace, step.secTag);
        break;
    case Call::toolkit:
        LogUtils::localToolkitLogWriter(step.message);
        break;
    case Call::toolkitError:
        LogUtils::localToolkitLogWriter(step.message, true);
        break;
    }
}

// The filters keep their state per tag and secTag. A message is dropped when it repeats the last
// text of its key, however late, or when it comes less than 250 ms after the key's window opened.
// With x at 0, y at 249 is dropped and z at 250 is written, so a throttled line does not open a
// window of its own, whereas a dropped duplicate does.
const std::vector<FilterCase> &filterCases()
{
    // In DroppedDuplicateStartsNewWindow the calls fall at 0, 300, 400 and 550 ms: z passes
    // because it is 250 ms past the duplicate at 300. In FileOnlyIsIgnoredAtErrorLevel the second
    // x is a duplicate at 300 and opens a window too, which is why y at 400 is missing from the
    // list.
    static const std::vector<FilterCase> cases = {
        {"SameKeyWithin250msIsDropped",
         {{0, Call::printLog, "A", "", "x"}, {100, Call::printLog, "A", "", "y"}},
         {"A||x"}},
        {"SameKey300msApartBothWritten",
         {{0, Call::printLog, "A", "", "x"}, {300, Call::printLog, "A", "", "y"}},
         {"A||x", "A||y"}},
        {"WindowIsHalfOpenAt250ms",
         {{0, Call::printLog, "A", "", "x"}, {249, Call::printLog, "A", "", "y"}, {1, Call::printLog, "A", "", "z"}},
         {"A||x", "A||z"}},
        // y lands 400 ms after x but only 100 ms after the dropped duplicate, which opened a new window.
        {"DroppedDuplicateStartsNewWindow",
         {{0, Call::printLog, "A", "", "x"},
          {300, Call::printLog, "A", "", "x"},
          {100, Call::printLog, "A", "", "y"},
          {150, Call::printLog, "A", "", "z"}},
         {"A||x", "A||z"}},
        {"DuplicateHasNoTimeLimitButOnlyComparesLastText",
         {{0, Call::printLog, "A", "", "x"},
          {60000, Call::printLog, "A", "", "x"},
          {300, Call::printLog, "A", "", "y"},
          {300, Call::printLog, "A", "", "x"}},
         {"A||x", "A||y", "A||x"}},
        {"DifferentSecTagOrTagInSameMsAreSeparateKeys",
         {{0, Call::printLog, "A", "s1", "x"},
          {0, Call::printLog, "A", "s2", "y"},
          {0, Call::printLog, "B", "s1", "x"},
          {0, Call::printLog, "A", "s1", "z"}},
         {"A|s1|x", "A|s2|y", "B|s1|x"}},
        {"ErrorStackIsUnthrottledButDeduplicated",
         {{0, Call::errorStack, "", "Mine.refresh", "boom", LogLevel::error, "at f()"},
          {0, Call::errorStack, "", "Mine.refresh", "boom", LogLevel::error, "at f()"},
          {0, Call::errorStack, "", "Mine.refresh", "boom", LogLevel::error, "at g()"},
          {0, Call::errorStack, "", "try-catch", "boom", LogLevel::error, "at g()"}},
         {"ErrorStack|Mine.refresh|boom\nat f()", "ErrorStack|Mine.refresh|boom\nat g()", "ErrorStack|try-catch|boom\nat g()"}},
        // File-only lines neither pass the filters nor change their state.
        {"FileOnlyWarnBypassesFiltersAndLeavesThemAlone",
         {{0, Call::printLog, "A", "", "x"},
          {0, Call::fileOnly, "A", "", "x", LogLevel::warn},
          {0, Call::fileOnly, "A", "", "x", LogLevel::warn},
          {0, Call::fileOnly, "A", "", "y", LogLevel::debug},
          {300, Call::printLog, "A", "", "x"},
          {0, Call::printLog, "B", "", "y"}},
         {"A||x", "A||x", "A||x", "A||y", "B||y"}},
        {"FileOnlyIsIgnoredAtErrorLevel",
         {{0, Call::printLog, "A", "", "x", LogLevel::error},
          {300, Call::fileOnly, "A", "", "x", LogLevel::error},
          {100, Call::fileOnly, "A", "", "y", LogLevel::error}},
         {"A||x"}},
        {"ToolkitLinesUseTheirOwnTags",
         {{0, Call::toolkit, "", "", "push /home"},
          {0, Call::toolkitError, "", "", "no route"},
          {100, Call::toolkit, "", "", "pop"}},
         {"Fw-Log||push /home", "Fw-Log-Error||no route"}},
    };
    return cases;
}

// Each case is a test of its own, so SetUp gives it empty filters and a new file.
class LogFilterTest : public LogFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LogFilterTest, WritesExactlyTheAcceptedMessages)
{
    for (const Step &step : GetParam().steps) {
        clock.advance(step.advanceMs);
        run(step);
    }
    EXPECT_EQ(seen, GetParam().written);

    // Every accepted message is in the file, in order, and nothing else.
    const QString content = readAll(LogWriteUtils::getIns().logFilePath());
    QStringList fileMessages;
    // A blank line ends an entry, so this split holds as long as no message in the table contains
    // one.
    for (const QString &entry : content.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        // The line break and the one-space indent are skipped by the + 2 below: "09:05:07 tag: -
        // A\n x" becomes "A|x".
        const qsizetype lineBreak = entry.indexOf(QLatin1Char('\n'));
        const QString tag = entry.left(lineBreak).section(QStringLiteral(" tag: - "), 1);
        fileMessages << tag + QLatin1Char('|') + entry.mid(lineBreak + 2);
    }
    // The file does not hold the secTag, so it is cut from the expected text: "A|s1|x" becomes
    // "A|x". Taking section 2 to the end keeps a bar inside the message.
    QStringList expected;
    // The file continues a message's further lines indented, so no line of it can pass for an entry.
    for (const QString &w : GetParam().written)
        expected << w.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                + w.section(QLatin1Char('|'), 2).replace(QLatin1Char('\n'), QStringLiteral("\n "));
    EXPECT_EQ(fileMessages, expected);
}

// GoogleTest needs these names to be unique and free of spaces and punctuation, which is why the
// case names are run together.
INSTANTIATE_TEST_SUITE_P(Cases, LogFilterTest, ::testing::ValuesIn(filterCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogFixture, LevelsReachTheObserverAndToolkitLinesAreDebug)
{
    // The clock stands still, yet all three calls pass because each ends up under a different tag.
    // The error flag of the toolkit call changes its tag, not its level, which stays debug.
    LogUtils::printLog("A", "w", {}, LogLevel::warn);
    LogUtils::printErrorStack("m", "t");
    LogUtils::localToolkitLogWriter("k", true);
    EXPECT_EQ(levels, (QList<LogLevel>{LogLevel::warn, LogLevel::error, LogLevel::debug}));
    EXPECT_EQ(logLevelText(LogLevel::warn), "LogLevel.warn");
    EXPECT_EQ(logLevelText(LogLevel::error), "LogLevel.error");
}

TEST_F(LogFixture, OnlyErrorLevelGoesToStderr)
{
    StderrCapture capture;
    LogUtils::printLog("Dbg", "debug-text");
    LogUtils::printLog("Wrn", "warn-text", "s", LogLevel::warn);
    LogUtils::printLog("Wfo", "file-only-text", "s", LogLevel::warn, true);
    LogUtils::localToolkitLogWriter("toolkit-text", true);
    LogUtils::printLog("MineController", "failed to load", "refresh", LogLevel::error);
    LogUtils::printLog("MineController", "failed to load", "refresh", LogLevel::error); // duplicate: silent
    LogUtils::printErrorStack("bad", "trace-line");
    const QString err = capture.text();

    EXPECT_FALSE(err.contains("debug-text")) << err.toStdString();
    EXPECT_FALSE(err.contains("warn-text")) << err.toStdString();
    EXPECT_FALSE(err.contains("file-only-text")) << err.toStdString();
    EXPECT_FALSE(err.contains("toolkit-text")) << err.toStdString();
    EXPECT_EQ(err.count("[Error] MineController refresh: failed to load"), 1) << err.toStdString();
    // No secTag was given, so "try-catch" stands in for it. The trace follows on an indented line,
    // as in the file.
    EXPECT_TRUE(err.contains("[Error] ErrorStack try-catch: bad\n trace-line")) << err.toStdString();
    // The line carries the time of the clock.
    EXPECT_TRUE(err.contains("2025-03-03 09:05:07.000 [Error] MineController")) << err.toStdString();
}

TEST_F(LogFixture, ConnectToolkitRoutesToolkitLogIntoTheLog)
{
    LogUtils::connectToolkit();
    fw::toolkitLog("route /404 opened");
    clock.advance(300);
    fw::toolkitLog("container failed", true);
    // The fixture does not reset the toolkit's writer, so the test has to clear it or later
    // toolkit messages would still end up in the log.
    fw::setToolkitLogWriter({});
    EXPECT_EQ(seen, (QStringList{"Fw-Log||route /404 opened", "Fw-Log-Error||container failed"}));
}

TEST_F(LogFixture, ThrowingObserverNeverReachesTheCaller)
{
    LogUtils::setObserver([](const QString &, const QString &, const QString &, LogLevel) {
        throw std::runtime_error("observer failed");
    });
    EXPECT_NO_THROW(LogUtils::printLog("A", "x"));
    // The line must be in the file even though the observer threw.
    EXPECT_TRUE(readAll(LogWriteUtils::getIns().logFilePath()).contains(" x\n"));
}

// Installs the Qt handler once the fixture is ready and takes it off before the fixture resets, so
// no Qt message passes through the handler during either.
class QtHandlerTest : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        previous = LogUtils::installQtMessageHandler();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        LogFixture::TearDown();
    }
    // Qt has one message handler for the whole process, so the one found at the start is put back.
    QtMessageHandler previous = nullptr;
};

TEST_F(QtHandlerTest, RoutesQtMessagesWithTheirLevel)
{
    StderrCapture capture;
    qWarning("qt-warning-line");
    // Both messages share the tag Qt and the secTag default, the name of Qt's unnamed category, so
    // the clock has to leave the 250 ms window.
    clock.advance(300);
    qCritical("qt-critical-line");
    const QString err = capture.text();

    EXPECT_EQ(seen, (QStringList{"Qt|default|qt-warning-line", "Qt|default|qt-critical-line"}));
    EXPECT_EQ(levels, (QList<LogLevel>{LogLevel::warn, LogLevel::error}));
    EXPECT_FALSE(err.contains("qt-warning-line")) << err.toStdString();
    // Shown once at once, not a second time by the error-level console line.
    EXPECT_EQ(err.count("qt-critical-line"), 1) << err.toStdString();
    EXPECT_TRUE(readAll(LogWriteUtils::getIns().logFilePath()).contains("tag: - Qt\n qt-critical-line"));
}

TEST_F(QtHandlerTest, QueuesLinesFromOtherThreadsToTheApplicationThread)
{
    std::thread worker([] { qWarning("from-worker"); });
    // After the join, a line written on the worker would already be in the list. An empty list
    // therefore proves that it was queued.
    worker.join();
    EXPECT_TRUE(seen.isEmpty()) << "written on the worker thread";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !seen.isEmpty(); }, 2000));
    EXPECT_EQ(seen, QStringList{"Qt|default|from-worker"});
}

TEST_F(LogFixture, LinesLoggedOffTheApplicationThreadAreWrittenOnIt)
{
    // A decoder of a large answer runs on a worker: the filters and the writer stay on one thread.
    QThread *writtenOn = nullptr;
    LogUtils::setObserver([&](const QString &tag, const QString &message, const QString &, LogLevel) {
        // The list and the thread pointer are written without a lock, which relies on the very
        // thing under test: the observer runs on the application thread.
        seen << tag + QLatin1Char('|') + message;
        writtenOn = QThread::currentThread();
    });
    std::thread worker([] {
        LogUtils::printLog("Decoder", "bad item dropped");
        LogUtils::printErrorStack("decoder failed", "at item 3");
    });
    worker.join();
    EXPECT_TRUE(seen.isEmpty()) << "written on the worker thread";
    // Waits for both lines, since the check below also covers their order.
    EXPECT_TRUE(testsupport::waitUntil([&] { return seen.size() == 2; }, 2000));
    EXPECT_EQ(seen, (QStringList{ "Decoder|bad item dropped", "ErrorStack|decoder failed\nat item 3" }));
    EXPECT_EQ(writtenOn, qApp->thread());
}

TEST_F(QtHandlerTest, QtMessageRaisedWhileLoggingDoesNotComeBack)
{
    LogUtils::setObserver([this](const QString &tag, const QString &message, const QString &secTag, LogLevel) {
        seen << tag + QLatin1Char('|') + secTag + QLatin1Char('|') + message;
        // Raised inside the logger's own call. The handler must send it to stderr and not into the
        // log again, so the observer sees the outer message alone.
        qWarning("nested-line");
    });
    StderrCapture capture;
    LogUtils::printLog("A", "outer");
    const QString err = capture.text();
    EXPECT_EQ(seen, QStringList{"A||outer"});
    EXPECT_TRUE(err.contains("nested-line")) << err.toStdString();
}

} // namespace
