// The retry of scripts/test must not hide an intermittent fault: scripts/flaky-tests names every
// test of a ctest log that failed once and then passed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

// One row of the table: `log` goes to the script's standard input, and `expected` is its whole
// standard output without the surrounding white space.
struct LogCase {
    const char *label;
    QByteArray log;
    QByteArray expected;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LogCase. It
// keeps whole logs out of the test listing and the failure messages.
void PrintTo(const LogCase &c, std::ostream *os)
{
    *os << c.label;
}

QString scriptPath()
{
    // build/tests/<exe> → the source tree's scripts/ beside build/.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../scripts/flaky-tests"));
}

class FlakyLine : public ::testing::TestWithParam<LogCase> { };

TEST_P(FlakyLine, NamesOnlyTestsThatPassedOnTheirRetry)
{
    QProcess process;
    // Started through bash, so the script needs no executable bit.
    process.start(QStringLiteral("bash"), { scriptPath() });
    ASSERT_TRUE(process.waitForStarted(5000));
    process.write(GetParam().log);
    // Closes the script's input once the log has been written; without the end of input a script
    // that reads to the end would wait until the time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    // Expected to be 0 for each row, also the one where a test failed twice: the script reports
    // and does not judge the run.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // An exact comparison, so an extra name or a changed order fails too.
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), GetParam().expected);
}

// The rows mix result lines with "Start" lines, the tests' own output and the closing summary,
// none of which may be counted. In the third row the retries pass in the order 3, 1, 4, 2 while
// the names are expected in alphabetical order, so the output must not depend on the order in the
// log.
const LogCase logCases[] = {
    { "failed once then passed",
        "    Start 1: Suite.Flaky\n"
        "    Start 2: Suite.Good\n"
        "1/2 Test #1: Suite.Flaky ......................***Failed    0.08 sec\n"
        "[ RUN      ] Suite.Flaky\n"
        "[  FAILED  ] Suite.Flaky (3 ms)\n"
        "\n"
        "    Start 1: Suite.Flaky\n"
        "1/2 Test #2: Suite.Good .......................   Passed    0.09 sec\n"
        "    Test #1: Suite.Flaky ......................   Passed    0.07 sec\n"
        "\n100% tests passed, 0 tests failed out of 2\n",
        "flaky: Suite.Flaky" },
    { "failed on both tries is a failure, not flaky",
        "1/2 Test #3: Suite.Bad ........................***Failed    0.08 sec\n"
        "    Start 3: Suite.Bad\n"
        "2/2 Test #4: Suite.Good .......................   Passed    0.09 sec\n"
        "    Test #3: Suite.Bad ........................***Failed    0.03 sec\n"
        "The following tests FAILED:\n"
        "\t  3 - Suite.Bad (Failed)\n",
        "flaky: none" },
    { "a time-out, a crash and a test that did not run, each passing on the retry",
        "1/5 Test #1: Slow.Case ........................***Timeout 300.01 sec\n"
        "2/5 Test #2: Crash.Case ....Subprocess aborted***Exception:   0.10 sec\n"
        "3/5 Test #3: Missing.Case .....................***Not Run   0.00 sec\n"
        "4/5 Test #4: Param/Table.Row/0 ................***Failed    0.01 sec\n"
        "5/5 Test #5: Steady.Case ......................   Passed    0.01 sec\n"
        "    Test #3: Missing.Case .....................   Passed    0.02 sec\n"
        "    Test #1: Slow.Case ........................   Passed    1.00 sec\n"
        "    Test #4: Param/Table.Row/0 ................   Passed    0.01 sec\n"
        "    Test #2: Crash.Case .......................   Passed    0.10 sec\n",
        "flaky: Crash.Case Missing.Case Param/Table.Row/0 Slow.Case" },
    { "every test passed at once",
        "1/2 Test #1: A.One ............................   Passed    0.01 sec\n"
        "2/2 Test #2: A.Two ............................   Passed    0.01 sec\n"
        "[  FAILED  ] text inside a test's output is not a result line\n",
        "flaky: none" },
    { "an empty log", "", "flaky: none" },
};

// Makes each row a test of its own, so a new case needs only a new entry in the table.
INSTANTIATE_TEST_SUITE_P(Logs, FlakyLine, ::testing::ValuesIn(logCases));

} // namespace
