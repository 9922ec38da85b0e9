// velmora started as a process beside a temporary "data" folder that holds the fake engine
// (tests/helpers/fake_engine), which records what the runner did with its table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Built from the folder of the test binary, one level up, so it does not depend on the working
// directory.
QString velmoraProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora"));
}

QString fakeEngine()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("fake_engine/app.so"));
}

// The registrar and bind records are each compared with this whole list, so adding, dropping or
// moving a plugin kind in the runner needs the same change here.
const QStringList pluginOrder = {
    QStringLiteral("audio_player"),
    QStringLiteral("file_selector"),
    QStringLiteral("crash_core"),
    QStringLiteral("speech_evaluation"),
    QStringLiteral("audio_player_2"),
    QStringLiteral("permissions"),
    QStringLiteral("audio_recorder"),
    QStringLiteral("share"),
    QStringLiteral("url_launcher"),
};

// The defaults describe a run that has not ended: -1 matches neither of the exit codes the tests
// expect, 0 and 1.
struct RunnerRun {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString stderrText;
};

/// A copy of velmora with the fake engine as its data/app.so.
class Sandbox {
public:
    // A null module, the default, installs the fake engine; an empty but non-null one leaves
    // data/app.so out; other bytes become the file's content. QByteArray() and QByteArray("")
    // therefore mean different things here.
    explicit Sandbox(const QByteArray &module = {})
    {
        runner = dir.filePath(QStringLiteral("velmora"));
        record = dir.filePath(QStringLiteral("record.txt"));
        // QFile::copy takes the permissions along, so the copy can still be executed.
        ok = QFile::copy(velmoraProgram(), runner) && QDir(dir.path()).mkpath(QStringLiteral("data"));
        const QString target = dir.filePath(QStringLiteral("data/app.so"));
        if (module.isNull())
            ok = ok && QFile::copy(fakeEngine(), target);
        else if (!module.isEmpty()) {
            QFile file(target);
            // The file is flushed and closed when this block ends, before a process can load it.
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(module) == module.size();
        }
    }

    // Builds on the environment of the test itself. The "close" script is the default, and a test
    // that needs the window to stay open or change size inserts another script over it.
    QProcessEnvironment env(const QString &platform = QStringLiteral("offscreen")) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        e.insert(QStringLiteral("FAKE_ENGINE_RECORD"), record);
        e.insert(QStringLiteral("FAKE_ENGINE_SCRIPT"), QStringLiteral("close"));
        // No portal to ask for the title bar's scheme.
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath("no-bus"));
        return e;
    }

    // Returns without waiting, so a test can act on the running process before it calls finish().
    void start(QProcess &process, const QStringList &args, const QProcessEnvironment &e) const
    {
        process.setProcessEnvironment(e);
        // Started from elsewhere: the data folder is found beside the program, not here.
        process.setWorkingDirectory(QDir::rootPath());
        process.start(runner, args);
    }

    RunnerRun run(const QStringList &args, const QProcessEnvironment &e) const
    {
        QProcess process;
        start(process, args, e);
        return finish(process);
    }

    // Static because one test starts its process through a shell. A process still running after 30
    // seconds is killed and waited for, so none outlives its sandbox; finished then stays false,
    // and tests check it before they trust the other fields.
    static RunnerRun finish(QProcess &process)
    {
        RunnerRun r;
        r.finished = process.waitForFinished(30000);
        if (!r.finished) {
            process.kill();
            process.waitForFinished();
        }
        // A process ended by a signal counts as crashed, and its exit code then has no meaning.
        r.crashed = process.exitStatus() != QProcess::NormalExit;
        r.exitCode = process.exitCode();
        // Holds only what the caller has not read already; a test that reads standard error while
        // the process runs must join the two parts.
        r.stderrText = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    // A missing record gives an empty list, so tests of a failed start can call this too. Skipping
    // empty parts drops the piece after the final newline, which makes last() the last real entry.
    QStringList lines() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Returns the rest of each matching line in recorded order: for "view " the line "view
    // 1280x720" gives "1280x720". The match is anchored at the start, so "resized view ..." is not
    // picked up.
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }

    // Removes the folder, program and record included, when the sandbox goes, so the process must
    // have ended by then.
    QTemporaryDir dir;
    QString runner;
    QString record;
    // True only if every step of the setup worked; tests assert it before starting anything.
    bool ok = false;
};

// Decodes the argument lines: "arg 6162" gives "ab" and a bare "arg" gives an empty string, so
// empty arguments keep their position. Hex keeps spaces and newlines inside an argument from
// breaking the line format. An "argc 3" line matches neither form and is skipped.
QStringList recordedArguments(const Sandbox &box)
{
    QStringList out;
    for (const QString &l : box.lines()) {
        if (l == QLatin1String("arg"))
            out << QString();
        else if (l.startsWith(QLatin1String("arg ")))
            out << QString::fromUtf8(QByteArray::fromHex(l.mid(4).toLatin1()));
    }
    return out;
}

} // namespace

TEST(RunnerProcessTest, ArgumentsAfterTheProgramNameArriveInOrderAsUtf8)
{
    struct Case {
        const char *name;
        QStringList args;
    };
    const Case cases[] = {
        { "cyrillic, chinese and empty", { QStringLiteral("Привет"), QStringLiteral("你好"), QString() } },
        { "none", {} },
        { "Qt's own options are passed on",
            { QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("zorvik://x") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        ASSERT_TRUE(box.ok);
        const RunnerRun run = box.run(c.args, box.env());
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
        // The count leaves out the program name: 3 for the first case, 0 for the second.
        EXPECT_EQ(box.linesStartingWith(QStringLiteral("argc ")), QStringList{ QString::number(c.args.size()) });
        EXPECT_EQ(recordedArguments(box), c.args);
    }
}

// The shell's printf makes the bytes 61 FF 62 and ED A0 80. FF never occurs in UTF-8, and ED A0 80
// would encode the surrogate U+D800, which UTF-8 forbids. Both must arrive as empty strings
// between "first" and "last", so the later argument does not move up.
TEST(RunnerProcessTest, AnArgumentThatIsNotUtf8ArrivesEmptyAtItsPosition)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcess process;
    process.setProcessEnvironment(box.env());
    // Raw bytes cannot pass through QProcess's own argument texts: the shell makes them.
    process.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" first \"$(printf 'a\\377b')\" \"$(printf '\\355\\240\\200')\" last"),
            box.runner });
    // The shell replaced itself with the runner through exec, so the exit code and standard error
    // collected here are the runner's own.
    const RunnerRun run = Sandbox::finish(process);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_EQ(
        recordedArguments(box), (QStringList{ QStringLiteral("first"), QString(), QString(), QStringLiteral("last") }));
}

// The 5000 texts come to roughly 89,000 characters; the engine's count must still be exact.
TEST(RunnerProcessTest, ThousandsOfArgumentsAllArrive)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QStringList args;
    for (int i = 0; i < 5000; ++i)
        args << QStringLiteral("zorvik://word/%1").arg(i);
    const RunnerRun run = box.run(args, box.env());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_EQ(box.linesStartingWith(QStringLiteral("argc ")), QStringList{ QStringLiteral("5000") });
}

TEST(RunnerProcessTest, TheWindowStaysHiddenUntilTheFirstFrameAndClosingEndsWithZero)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    const RunnerRun run = box.run({}, box.env());
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();

    const QStringList lines = box.lines();
    const qsizetype frame = lines.indexOf(QStringLiteral("frame visible=0"));
    const qsizetype shown = lines.indexOf(QStringLiteral("shown velmora"));
    // A missing line has index -1, so this must hold before the comparison below means anything. A
    // missing "shown" line fails that comparison in turn, as -1 is not greater than the frame's
    // index.
    ASSERT_GE(frame, 0) << lines.join('\n').toStdString();
    EXPECT_GT(shown, frame) << "shown before its first frame";
    EXPECT_TRUE(lines.contains(QStringLiteral("after-frame visible=1 title=velmora")));
    EXPECT_EQ(box.linesStartingWith(QStringLiteral("view ")), QStringList{ QStringLiteral("1280x720") });
    // The filter matches anywhere in a line; exactly one hit means the window was not shown a
    // second time.
    EXPECT_EQ(lines.filter(QStringLiteral("shown ")).size(), 1);
    // The content is released while the window still holds it.
    EXPECT_EQ(lines.last(), QStringLiteral("destroy embedded=1"));
    // The project: the data folder beside the program, whatever the working directory.
    const QString data = QDir(box.dir.path()).canonicalPath() + QStringLiteral("/data");
    EXPECT_TRUE(lines.contains(QStringLiteral("create module=%1/app.so entry= assets=%1/assets").arg(data)))
        << lines.join('\n').toStdString();
    // The web engine's attributes go in before the application object.
    EXPECT_EQ(lines.first(), QStringLiteral("prepare app=0"));
}

TEST(RunnerProcessTest, TheNinePluginKindsAreRegisteredInOrderThroughTheRegistrar)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    const RunnerRun run = box.run({}, box.env());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    // Whole lists are compared, so a missing, repeated or swapped plugin fails in either step.
    EXPECT_EQ(box.linesStartingWith(QStringLiteral("registrar ")), pluginOrder);
    EXPECT_EQ(box.linesStartingWith(QStringLiteral("bind ")), pluginOrder);
    // Registered once the view exists, before the first frame.
    const QStringList lines = box.lines();
    EXPECT_LT(lines.indexOf(QStringLiteral("view 1280x720")), lines.indexOf(QStringLiteral("registrar audio_player")));
    // The lists above fixed the order, so the first registrar line and the last bind line enclose
    // all nine plugins.
    EXPECT_LT(lines.indexOf(QStringLiteral("bind url_launcher")), lines.indexOf(QStringLiteral("frame visible=0")));
}

TEST(RunnerProcessTest, NoViewEndsWithOneAndNoWindowIsEverShown)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcessEnvironment env = box.env();
    // Makes the fake engine refuse the view while the rest of the start goes on as usual.
    env.insert(QStringLiteral("FAKE_ENGINE_VIEW"), QStringLiteral("none"));
    const RunnerRun run = box.run({}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QLatin1String("main window cannot be opened"))) << run.stderrText.toStdString();
    const QStringList lines = box.lines();
    // The request for a view was recorded, so the run failed at that point and not earlier.
    EXPECT_TRUE(lines.contains(QStringLiteral("view 1280x720")));
    EXPECT_TRUE(lines.filter(QStringLiteral("shown")).isEmpty()) << lines.join('\n').toStdString();
    // Plugins are registered on a view, so without one there must be no registrar line.
    EXPECT_TRUE(box.linesStartingWith(QStringLiteral("registrar ")).isEmpty());
}

// Handing over counts as success, hence exit code 0. The absence of a "view " line shows that the
// runner stopped before it even asked for a view.
TEST(RunnerProcessTest, HandingTheArgumentsToARunningInstanceEndsWithZeroBeforeAnyWindow)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcessEnvironment env = box.env();
    env.insert(QStringLiteral("FAKE_ENGINE_HAND_OVER"), QStringLiteral("1"));
    const RunnerRun run = box.run({ QStringLiteral("zorvik://word/1") }, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    const QStringList lines = box.lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("shown")).isEmpty());
    EXPECT_TRUE(box.linesStartingWith(QStringLiteral("view ")).isEmpty());
}

TEST(RunnerProcessTest, TerminationSignalsCloseTheWindowAndEndWithZero)
{
    for (const int sig : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(sig);
        // Each signal gets a fresh folder, so the record checked at the end holds one run only.
        Sandbox box;
        ASSERT_TRUE(box.ok);
        QProcessEnvironment env = box.env();
        // With the default script the run would end by itself, and the signal would prove nothing.
        env.insert(QStringLiteral("FAKE_ENGINE_SCRIPT"), QStringLiteral("idle"));
        QProcess process;
        box.start(process, {}, env);
        ASSERT_TRUE(process.waitForStarted());
        // The fake says so on stdout once the window shows.
        QByteArray out;
        // The output is gathered because the marker may arrive split over two reads. The loop also
        // ends after 20 silent seconds or when the process exits, and the assertion below tells
        // these cases apart.
        while (!out.contains("fake-engine: shown") && process.waitForReadyRead(20000))
            out += process.readAllStandardOutput();
        ASSERT_TRUE(out.contains("fake-engine: shown"));
        ::kill(pid_t(process.processId()), sig);
        const RunnerRun run = Sandbox::finish(process);
        ASSERT_TRUE(run.finished);
        // A signal left to its default action would end the process as crashed; a normal exit
        // shows that the runner handled it and shut down in order, up to the final "destroy" line.
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
        EXPECT_EQ(box.lines().last(), QStringLiteral("destroy embedded=1"));
    }
}

TEST(RunnerProcessTest, StartUpTimingNamesEachPhaseInTheOrderItRanAndEndsCleanly)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcessEnvironment env = box.env();
    env.insert(QStringLiteral("FAKE_ENGINE_SCRIPT"), QStringLiteral("idle"));
    env.insert(QStringLiteral("ZORVIK_STARTUP_TIMING"), QStringLiteral("1"));
    QProcess process;
    box.start(process, {}, env);
    ASSERT_TRUE(process.waitForStarted());
    // waitForReadyRead watches only the current read channel, which is standard output by default,
    // so the loop below would miss the timing lines without this.
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    // Each line is one write: once the phases arrive, both lines are whole.
    while (!err.contains("start-up phases") && process.waitForReadyRead(20000))
        err += process.readAllStandardError();
    ::kill(pid_t(process.processId()), SIGTERM);
    const RunnerRun run = Sandbox::finish(process);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();

    // The loop has already taken part of standard error and finish() the rest; only both together
    // are sure to hold the two lines.
    const QString text = QString::fromUtf8(err + run.stderrText.toUtf8());
    const QRegularExpression shownLine(QStringLiteral("first frame shown (\\d+) ms after process start"));
    const QRegularExpression phasesLine(QStringLiteral("start-up phases \\(ms after process start\\): ([^\\n]*)"));
    const QRegularExpressionMatch shown = shownLine.match(text);
    const QRegularExpressionMatch phases = phasesLine.match(text);
    ASSERT_TRUE(shown.hasMatch() && phases.hasMatch()) << text.toStdString();
    QStringList names;
    QList<long long> figures;
    for (const QString &item : phases.captured(1).split(QStringLiteral(", "))) {
        // Names may contain spaces, so the split is at the last one: "ui thread cpu 12" gives the
        // name "ui thread cpu" and the figure 12.
        const qsizetype space = item.lastIndexOf(QLatin1Char(' '));
        names << item.left(space);
        figures << item.mid(space + 1).toLongLong();
    }
    // Wall-clock marks first, in the order they ran; then what the runner counted beside them.
    const QStringList marks = { QStringLiteral("main"), QStringLiteral("module"), QStringLiteral("application"),
        QStringLiteral("engine"), QStringLiteral("view"), QStringLiteral("drawn"), QStringLiteral("ui thread cpu"),
        QStringLiteral("kernel cpu"), QStringLiteral("page faults"), QStringLiteral("on this thread"),
        QStringLiteral("other threads"), QStringLiteral("their cpu") };
    // The checks below pick figures by position, so names and order must match first.
    ASSERT_EQ(names, marks) << phases.captured(1).toStdString();
    long long previous = 0;
    // Positions 0 to 5, "main" to "drawn", are times since the process started. Equal neighbours
    // are allowed, since two phases can fall within the same millisecond.
    for (int at = 0; at <= 5; ++at) {
        SCOPED_TRACE(names.at(at).toStdString());
        EXPECT_GE(figures.at(at), previous);
        previous = figures.at(at);
    }
    // After the loop previous holds the "drawn" time, which may not be later than the time
    // reported for the first frame shown.
    EXPECT_LE(previous, shown.captured(1).toLongLong());
    EXPECT_GT(figures.at(6), 0);
    // The UI thread's faults are some of the process's.
    EXPECT_GT(figures.at(8), 0);
    // Position 9 is "on this thread" and position 8 "page faults", the total for the process.
    EXPECT_LE(figures.at(9), figures.at(8));
    // The session-bus thread of the title bar's colour-scheme watch at least runs beside the UI thread.
    EXPECT_GE(figures.at(10), 1);
    // The other threads may have used too little processor time to count, so zero is accepted
    // here, unlike for the UI thread.
    EXPECT_GE(figures.at(11), 0);
}

// The fake resizes the window to 700 and then to 1400 wide, narrower and wider than the initial
// 1280. Each line must show the view at 0,0 with exactly the window's size.
TEST(RunnerProcessTest, TheContentFillsTheWindowAfterEachResize)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcessEnvironment env = box.env();
    env.insert(QStringLiteral("FAKE_ENGINE_SCRIPT"), QStringLiteral("resize"));
    const RunnerRun run = box.run({}, env);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_EQ(box.linesStartingWith(QStringLiteral("resized view ")),
        (QStringList{
            QStringLiteral("700x720 at 0,0 window 700x720"), QStringLiteral("1400x720 at 0,0 window 1400x720") }));
}

// When Qt cannot start a platform plugin it normally aborts the process, which would show up as a
// crash. The runner has to notice the missing display first, print its own message and return 1.
TEST(RunnerProcessTest, NoDisplayEndsWithOneWithoutAnAbort)
{
    Sandbox box;
    ASSERT_TRUE(box.ok);
    QProcessEnvironment env = box.env(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9731"));
    // With this variable gone, a Wayland session on the test machine cannot take the place of the
    // missing X display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const RunnerRun run = box.run({}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed) << run.stderrText.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QLatin1String("velmora: cannot start the window system")))
        << run.stderrText.toStdString();
    EXPECT_TRUE(box.lines().filter(QStringLiteral("shown")).isEmpty());
}

TEST(RunnerProcessTest, AModuleThatCannotServeEndsWithOneAndAClearMessage)
{
    // A real shared library that the loader accepts but that lacks the engine's table symbol, so
    // the run gets past loading and fails at the lookup.
    QFile libm(QStringLiteral("/lib/x86_64-linux-gnu/libm.so.6"));
    ASSERT_TRUE(libm.open(QIODevice::ReadOnly));
    const QByteArray foreign = libm.readAll();
    struct Case {
        const char *name;
        QByteArray module; // empty: no file at all; null: the fake engine
        const char *version;
        const char *expected;
    };
    // The four cases fail at successive steps: finding the file, loading it, finding its table,
    // and accepting the table's version. The first two share one message. The last uses the
    // working fake engine and changes only the version it reports.
    const Case cases[] = {
        { "no module", QByteArray(""), nullptr, "cannot load the application module" },
        { "not a shared object", QByteArray("not an elf file"), nullptr, "cannot load the application module" },
        { "a foreign shared object", foreign, nullptr, "has no engine table (zorvik_engine_table)" },
        { "an unknown table version", QByteArray(), "99", "offers engine table version 99, velmora needs version 1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box(c.module);
        ASSERT_TRUE(box.ok);
        QProcessEnvironment env = box.env();
        // Null leaves the variable unset, so the fake engine's version is overridden in the last
        // case only.
        if (c.version)
            env.insert(QStringLiteral("FAKE_ENGINE_TABLE_VERSION"), QString::fromLatin1(c.version));
        const RunnerRun run = box.run({}, env);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.stderrText.contains(QLatin1String(c.expected))) << run.stderrText.toStdString();
        EXPECT_TRUE(box.lines().filter(QStringLiteral("shown")).isEmpty());
    }
}
