/*
 * Runs the built velmora program as a child process on Qt's offscreen platform and judges it from
 * outside, by its exit code, its error output and the files it leaves. Each test takes an
 * environment from offscreenEnv, adds its own variables and passes it to runRunner, which blocks
 * until the child has ended. The runs that should succeed ask for a screenshot, then look at the
 * picture, the log folder or the dynamic loader's trace. The temporary home must outlive those
 * checks, because QTemporaryDir deletes it with its contents at the end of the scope.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Resolved from the test executable's folder, one level up, so the working directory the tests are
// started from does not matter.
QString builtRunner()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora"));
}

struct RunnerResult {
    int exitCode = -1;
    QString stderrText;
};

RunnerResult runRunner(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    // Waiting also drains the child's pipes into QProcess's buffers, so a long error output cannot
    // block the child. After the kill a second wait is needed, or the exit status would not be
    // known yet.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    // A crash and the kill above both count as CrashExit and become -1, which equals neither the 0
    // nor the 1 the tests expect.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardError()) };
}

QProcessEnvironment offscreenEnv(const QString &home)
{
    // Starts from the test's own environment so that PATH and library paths reach the child;
    // insert replaces an inherited value of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home);
    return env;
}

} // namespace

TEST(RunnerTest, StartsTheAppOffscreenAndExitsCleanlyWhenTheWindowCloses)
{
    QTemporaryDir home;
    const QString shot = home.filePath(QStringLiteral("window.png"));
    QProcessEnvironment env = offscreenEnv(home.path());
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT"), shot);
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT_DELAY_MS"), QStringLiteral("300"));
    const RunnerResult run = runRunner(builtRunner(), { QStringLiteral("--some-argument") }, env);
    // Nothing here closes the window: runRunner only waits, so the program has to end by itself
    // within the 30 seconds.
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    // A missing folder gives an empty list as well, so this checks both that the folder was made
    // and that a file was written in it.
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("support/log"))).entryList(QDir::Files).isEmpty());
}

TEST(RunnerTest, MissingModuleOrEntryExitsOneWithAClearMessage)
{
    struct Case {
        const char *name;
        QByteArray module; // empty: no module file at all
        const char *expected;
    };
    // A shared object without the entry: any library of the system will do.
    QFile libc(QStringLiteral("/lib/x86_64-linux-gnu/libm.so.6"));
    // Must stop the test on failure: an empty read would turn the third row into a second "no
    // module" case, since empty bytes mean that no file is written.
    ASSERT_TRUE(libc.open(QIODevice::ReadOnly));
    // The rows fail at successive stages: no file to load, a file the loader rejects, and a real
    // shared object that loads but lacks the table. The last has its own message, so the text
    // tells which stage was reached.
    const Case cases[] = {
        { "no module", {}, "cannot load the application module" },
        { "garbage module", "not an elf file", "cannot load the application module" },
        { "module without the engine table", libc.readAll(), "has no engine table" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString runner = dir.filePath(QStringLiteral("velmora"));
        // The copy runs from an otherwise empty folder, so the only data/app.so beside it is the
        // one this case writes. QFile::copy carries the permissions over, which keeps the copy
        // executable.
        ASSERT_TRUE(QFile::copy(builtRunner(), runner));
        if (!c.module.isEmpty()) {
            QDir(dir.path()).mkpath(QStringLiteral("data"));
            // Closed and flushed at the end of this block, before the runner starts; otherwise the
            // child could read a file that is still partly in the buffer.
            QFile module(dir.filePath(QStringLiteral("data/app.so")));
            ASSERT_TRUE(module.open(QIODevice::WriteOnly));
            module.write(c.module);
        }
        const RunnerResult run = runRunner(runner, {}, offscreenEnv(dir.path()));
        // Exactly 1 means a reported failure; a crash on the bad module would show as -1.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.stderrText.contains(QLatin1String(c.expected))) << run.stderrText.toStdString();
    }
}

// Loading the offline voice data is work neither the splash nor the home needs: it waits for the
// first voice made, so a run that speaks nothing offline never loads it.
TEST(RunnerTest, TheOfflineVoiceIsNotLoadedByTheStart)
{
    QTemporaryDir home;
    QProcessEnvironment env = offscreenEnv(home.path());
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT"), home.filePath(QStringLiteral("window.png")));
    // Longer than the 300 of the other tests, which leaves a late load more time to show up in the
    // log.
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT_DELAY_MS"), QStringLiteral("1500"));
    const RunnerResult run = runRunner(builtRunner(), {}, env);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    QString log;
    const QDir logDir(home.filePath(QStringLiteral("support/log")));
    // All the log files are joined into one text; the checks below only search it, so the order of
    // the files does not affect them.
    for (const QString &name : logDir.entryList(QDir::Files, QDir::Name)) {
        QFile file(logDir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    // The control for the next check: this first-frame line proves that the log was written and
    // read. Without it an empty log would pass as "not loaded".
    ASSERT_GE(log.indexOf(QStringLiteral("首帧耗时")), 0) << log.toStdString();
    EXPECT_LT(log.indexOf(QStringLiteral("Sherpa 绑定初始化")), 0) << log.toStdString();
}

// libarchive and QuaZip (with libxml2, nettle, acl, Core5Compat ...) wait in the formats module for
// the first archive; QtKeychain waits in the keyring module for the first token request. A start
// with the file token store maps neither; a start with the keyring maps QtKeychain alone.
TEST(RunnerTest, TheArchiveZipAndKeyringLibrariesAreNotLoadedByTheStart)
{
    struct Case {
        const char *name;
        const char *tokenStore; // null: the desktop keyring
        // File name prefixes that must appear in the loader's trace; an empty list demands
        // nothing.
        QList<const char *> mapped;
        QList<const char *> absent;
    };
    const QList<Case> cases = {
        { "file token store", "file", {},
            { "formats.so", "keyring.so", "libarchive.so", "libquazip1-qt6.so", "libQt6Core5Compat.so",
                "libqt6keychain.so" } },
        { "keyring", nullptr, { "keyring.so", "libqt6keychain.so" },
            { "formats.so", "libarchive.so", "libquazip1-qt6.so", "libQt6Core5Compat.so" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QProcessEnvironment env = offscreenEnv(home.path());
        // The keyring row has to remove the variable, not just leave it alone, because the
        // environment inherited from the test run may already set it.
        if (c.tokenStore)
            env.insert(QStringLiteral("ZORVIK_TOKEN_STORE"), QString::fromLatin1(c.tokenStore));
        else
            env.remove(QStringLiteral("ZORVIK_TOKEN_STORE"));
        env.insert(QStringLiteral("ZORVIK_SCREENSHOT"), home.filePath(QStringLiteral("window.png")));
        env.insert(QStringLiteral("ZORVIK_SCREENSHOT_DELAY_MS"), QStringLiteral("300"));
        // Makes glibc's dynamic loader trace the files it handles to the error output, which
        // runRunner collects.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        const RunnerResult run = runRunner(builtRunner(), {}, env);
        // The trace makes the error output very long, so only its last 4000 characters are shown.
        ASSERT_EQ(run.exitCode, 0) << run.stderrText.right(4000).toStdString();
        ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("window.png"))));

        QStringList loaded;
        // Takes the text after "file=" up to the next blank, then drops the folders:
        // "file=/usr/lib/libarchive.so.13 [0]" gives "libarchive.so.13".
        const QRegularExpression file(QStringLiteral("\\bfile=(\\S+)"));
        for (auto it = file.globalMatch(run.stderrText); it.hasNext();)
            loaded << QFileInfo(it.next().captured(1)).fileName();
        loaded.removeDuplicates();
        // Guards the "absent" checks: with an empty or unparsed trace they would all pass without
        // having tested anything.
        ASSERT_TRUE(loaded.contains(QStringLiteral("app.so"))) << "the loader's trace lists what was mapped";
        // Compares prefixes, so "libarchive.so" also matches a name with a version behind it, such
        // as "libarchive.so.13".
        const auto isMapped = [&loaded](const char *library) {
            return std::any_of(loaded.begin(), loaded.end(),
                [library](const QString &name) { return name.startsWith(QString::fromLatin1(library)); });
        };
        for (const char *library : c.mapped)
            EXPECT_TRUE(isMapped(library)) << library << " among " << loaded.join(u' ').toStdString();
        for (const char *library : c.absent)
            EXPECT_FALSE(isMapped(library)) << library << " among " << loaded.join(u' ').toStdString();
    }
}
