// scripts/test-shard runs many tests in one process; its retry must still catch every fault a
// process per test caught: a failure, a crash and a hang each fail the run unless the one more run
// passes, and then the test is named as flaky. Driven on a probe program that acts out the faults.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

// Finds both the script and the probe program from the test executable's folder, whatever the
// working directory is.
QString besideTests(const QString &path)
{
    // build/tests/<exe> → the source tree's scripts/ beside build/.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path);
}

struct ShardRun {
    // Stays -1 when there is no work folder or the script does not finish in time, and so matches
    // none of the expected codes.
    int exitCode = -1;
    QString report;
    std::map<QString, QString> results; // test -> passed, failed, flaky, skipped
    // Empty both when the file is missing and when nothing was written to it.
    QString flakyLog;
};

ShardRun runShard(const QString &faults, const QStringList &options = {})
{
    // A new folder for each call, so neither the records nor the state handed to the probe carry
    // over from an earlier run.
    QTemporaryDir work;
    ShardRun run;
    if (!work.isValid())
        return run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SHARD_PROBE_FAULTS"), faults);
    env.insert(QStringLiteral("SHARD_PROBE_STATE"), work.path());
    QProcess process;
    process.setProcessEnvironment(env);
    // Errors and normal output go into one stream, so the report holds both and a check need not
    // know which one a line came from.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The interpreter the build found (its entries set it), else the one on PATH.
    process.start(qEnvironmentVariable("ZORVIK_PYTHON", QStringLiteral("python3")),
        QStringList{ besideTests(QStringLiteral("../../scripts/test-shard")), QStringLiteral("--name"),
            QStringLiteral("probe"), QStringLiteral("--records"), work.filePath(QStringLiteral("records")),
            QStringLiteral("--test-timeout"), QStringLiteral("2") }
            + options + QStringList{ QStringLiteral("--"), besideTests(QStringLiteral("shard_probe")) });
    // Ample for a hang on both runs, which the limit of 2 seconds per test cuts short. On the
    // early return QProcess's destructor kills a script that is still running.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.report = QString::fromUtf8(process.readAll());
    QFile results(work.filePath(QStringLiteral("records/probe.results")));
    // Each line is a result, a blank and the test's name: "passed Probe.Passes" gives
    // results["Probe.Passes"] = "passed". The name is everything after the first blank. If the
    // file cannot be opened the map stays empty, which the comparisons then show.
    if (results.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(results.readAll()).split(u'\n', Qt::SkipEmptyParts))
            run.results[line.section(u' ', 1)] = line.section(u' ', 0, 0);
    QFile flaky(work.filePath(QStringLiteral("records/probe.flaky.log")));
    if (flaky.open(QIODevice::ReadOnly))
        run.flakyLog = QString::fromUtf8(flaky.readAll());
    return run;
}

// The full list of the probe's tests, nine with the three parameter rows. A test added to the
// probe has to be added here and to the count in the "no fault" row.
const QStringList everyProbeTest = { QStringLiteral("Probe.Passes"), QStringLiteral("Probe.FailsOnce"),
    QStringLiteral("Probe.AlwaysFails"), QStringLiteral("Probe.Crashes"), QStringLiteral("Probe.Hangs"),
    QStringLiteral("Probe.RunsAfterTheOthers"), QStringLiteral("Rows/ParamProbe.Row/0"),
    QStringLiteral("Rows/ParamProbe.Row/1"), QStringLiteral("Rows/ParamProbe.Row/2") };

struct FaultCase {
    const char *label;
    const char *faults;
    int exitCode;
    std::map<QString, QString> notPassed; // every other test passed
    // An empty string here means that the report is not checked.
    const char *inReport; // a line the report (ctest's output on a failure) must hold
    // Unlike `inReport`, an empty string is a demand of its own: the flaky log must then be empty.
    const char *inFlakyLog;
};

// Has to share FaultCase's namespace for GoogleTest to find it; only the label is printed.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.label;
}

class ShardFaults : public ::testing::TestWithParam<FaultCase> { };

TEST_P(ShardFaults, EveryTestEndsWithItsResultAndOnlyASecondFailureFailsTheShard)
{
    const FaultCase &c = GetParam();
    const ShardRun run = runShard(QString::fromLatin1(c.faults));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.report.toStdString();
    // Starts with every test passed and then overwrites the exceptions. Whole maps are compared,
    // so a test that vanished after a crash or a hang fails the check just as a wrong result does.
    std::map<QString, QString> expected;
    for (const QString &test : everyProbeTest)
        expected[test] = QStringLiteral("passed");
    // May also add a name that is not in the list, such as "probe" in the last row.
    for (const auto &[test, result] : c.notPassed)
        expected[test] = result;
    EXPECT_EQ(run.results, expected) << run.report.toStdString();
    if (*c.inReport)
        EXPECT_TRUE(run.report.contains(QString::fromUtf8(c.inReport))) << run.report.toStdString();
    if (*c.inFlakyLog)
        EXPECT_TRUE(run.flakyLog.contains(QString::fromUtf8(c.inFlakyLog))) << run.flakyLog.toStdString();
    else
        EXPECT_TRUE(run.flakyLog.isEmpty()) << run.flakyLog.toStdString();
}

// The exit code follows the second run: "crash-once" ends with 0 and a flaky entry, "crash" with 1
// and a failed one. In the last row the fault belongs to no test, so it is recorded under "probe",
// the name given with --name.
const FaultCase faultCases[] = {
    { "no fault", "", 0, {}, "probe: 9 passed", "" },
    { "a failure that passes on its retry is flaky, its first failure kept", "flaky", 0,
        { { QStringLiteral("Probe.FailsOnce"), QStringLiteral("flaky") } }, "Probe.FailsOnce: failed, passed on its retry",
        "the first failure of FailsOnce" },
    { "a failure on both runs fails the shard, both reports kept", "fail", 1,
        { { QStringLiteral("Probe.AlwaysFails"), QStringLiteral("failed") } }, "AlwaysFails fails", "" },
    { "a crash on both runs fails; the tests after it still run", "crash", 1,
        { { QStringLiteral("Probe.Crashes"), QStringLiteral("failed") } }, "the program ended inside this test", "" },
    { "a crash once is flaky; the tests after it still run", "crash-once", 0,
        { { QStringLiteral("Probe.Crashes"), QStringLiteral("flaky") } }, "", "Probe.Crashes: failed, passed on its retry" },
    { "a hang is stopped at the test's limit, on both runs", "hang", 1,
        { { QStringLiteral("Probe.Hangs"), QStringLiteral("failed") } }, "killed after 2.0 s in Probe.Hangs", "" },
    { "a crash after passing tests fails the run once, then passes", "exit", 0,
        { { QStringLiteral("probe"), QStringLiteral("flaky") } }, "", "probe: failed outside its tests" },
};

INSTANTIATE_TEST_SUITE_P(Faults, ShardFaults, ::testing::ValuesIn(faultCases));

TEST(ShardSplit, TheShardsOfAProgramRunEachOfItsTestsOnce)
{
    // Counts each test over the shards 0/4 to 3/4. Comparing with a map of ones catches both a
    // test that no shard ran and one that two shards ran.
    std::map<QString, int> runs;
    for (int index = 0; index < 4; ++index) {
        const ShardRun run = runShard(QString(), { QStringLiteral("--shard"), QStringLiteral("%1/4").arg(index) });
        EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
        // A shard without tests would not disturb the sum, so it is checked on its own.
        EXPECT_FALSE(run.results.empty()) << "shard " << index;
        for (const auto &[test, result] : run.results) {
            EXPECT_EQ(result, QStringLiteral("passed")) << test.toStdString();
            ++runs[test];
        }
    }
    std::map<QString, int> once;
    for (const QString &test : everyProbeTest)
        once[test] = 1;
    EXPECT_EQ(runs, once);
}

TEST(ShardSplit, AFilterKeepsToItsTests)
{
    // The fault "fail" is switched on here, and without a filter it makes the shard exit with 1.
    // An exit code of 0 therefore shows that Probe.AlwaysFails was left out, not just hidden from
    // the results.
    const ShardRun run = runShard(QStringLiteral("fail"), { QStringLiteral("--filter=Rows/*") });
    EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
    const std::map<QString, QString> rows = { { QStringLiteral("Rows/ParamProbe.Row/0"), QStringLiteral("passed") },
        { QStringLiteral("Rows/ParamProbe.Row/1"), QStringLiteral("passed") },
        { QStringLiteral("Rows/ParamProbe.Row/2"), QStringLiteral("passed") } };
    EXPECT_EQ(run.results, rows);
}

} // namespace
