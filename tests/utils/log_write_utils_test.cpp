/*
 * Checks where log entries land on disk, how many earlier files outlive a start, and how writing
 * goes on when the file or folder is replaced, deleted or blocked. Entries go in through
 * LogUtils::printLog or straight through the shared LogWriteUtils instance, and the tests read the
 * folder back. The fixture's clock decides file names and entry times; unless a test moves it, it
 * stands at 09:05:07 on 3 March. A program start is imitated by resetForTests, after which the
 * next entry initialises the writer again.
 */
#include "log_fixture.h"
#include "stderr_capture.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

using LogWriteTest = LogFixture;

// The ASSERT leaves this helper only: a failure is recorded, but the calling test runs on.
void setMtime(const QString &path, qint64 secs)
{
    // Index 0 is the access time, index 1 the modification time. Zero nanoseconds let two files
    // given the same second tie exactly, which the tie-break tests need.
    const timespec times[2] = { { secs, 0 }, { secs, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Replaces existing content but does not create folders, so callers make the folder first. The
// file is closed on return, so a following setMtime is not undone by a late flush.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Lists folders and hidden entries too, so that a leftover of either sort breaks an exact
// comparison.
QStringList namesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// The first printLog initialises the writer. At 09:05:07 the name is 03-03_09_05.txt: month, day,
// hour and minute, without the seconds.
TEST_F(LogWriteTest, FileIsNamedAfterTheLocalMinuteOfInitialisation)
{
    LogUtils::printLog("A", "x");
    auto &writer = LogWriteUtils::getIns();
    EXPECT_EQ(writer.logDirPath(), logDir());
    EXPECT_EQ(writer.logFilePath(), QDir(logDir()).filePath("03-03_09_05.txt"));
    EXPECT_FALSE(writer.logFilePath().contains(QLatin1Char('\\')));
    EXPECT_TRUE(QFileInfo(writer.logFilePath()).isFile());
}

// Tests run as root, which reads anything: the mode bits are what is checked.
TEST_F(LogWriteTest, TheFolderAndTheFilesAreTheOwnersOnly)
{
    constexpr QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    constexpr QFile::Permissions wasDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    constexpr QFile::Permissions wasFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The first round lets the writer create everything; the second puts a 0755 folder and a 0644
    // file in its way, which it has to tighten.
    for (bool existing : { false, true }) {
        SCOPED_TRACE(existing ? "left readable by an earlier start" : "made now");
        // Without the reset the writer would carry its state over from the round before and not
        // initialise against the folder laid out here.
        LogWriteUtils::getIns().resetForTests();
        QDir(logDir()).removeRecursively();
        if (existing) {
            ASSERT_TRUE(QDir().mkpath(logDir()));
            // Modes are set explicitly because those given at creation depend on the umask.
            ASSERT_TRUE(QFile::setPermissions(logDir(), wasDir));
            writeFile(QDir(logDir()).filePath("03-03_09_05.txt"), "earlier\n");
            ASSERT_TRUE(QFile::setPermissions(QDir(logDir()).filePath("03-03_09_05.txt"), wasFile));
        }
        LogWriteUtils::getIns().appendContent(" - A", existing ? "second" : "first");
        const QString file = LogWriteUtils::getIns().logFilePath();
        ASSERT_EQ(file, QDir(logDir()).filePath("03-03_09_05.txt"));
        EXPECT_EQ(QFileInfo(logDir()).permissions() & shared, QFile::Permissions());
        EXPECT_EQ(QFileInfo(file).permissions() & shared, QFile::Permissions());
        EXPECT_TRUE(QFileInfo(file).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
    }
}

// Neither the level nor "onResume" reaches the file. Each message line is indented by one space
// and a blank line ends the entry, so "two\nlines" becomes " two\n lines\n\n". The 61 seconds turn
// 14:03:07 into 14:04:08, yet the name keeps 14_03.
TEST_F(LogWriteTest, EntryHoldsTimeTagAndMessageOnly)
{
    clock.setNowMs(localMs(2025, 7, 14, 14, 3, 7));
    LogUtils::printLog("HomeController", "应用恢复到前台", "onResume", LogLevel::warn);
    clock.advance(61'000); // a later minute: the open file keeps being used
    LogWriteUtils::getIns().appendContent(" - Other", "two\nlines");
    EXPECT_EQ(readAll(QDir(logDir()).filePath("07-14_14_03.txt")),
        QStringLiteral("14:03:07 tag: - HomeController\n 应用恢复到前台\n\n"
                       "14:04:08 tag: - Other\n two\n lines\n\n"));
}

// 20 seconds lead to 09:05:27, the same minute and so the same file; 60 more lead to 09:06:27 and
// a second file.
TEST_F(LogWriteTest, SecondStartInTheSameMinuteAppendsAndALaterOneStartsANewFile)
{
    LogUtils::printLog("A", "first start");
    LogWriteUtils::getIns().resetForTests();
    clock.advance(20'000);
    LogUtils::printLog("B", "second start");
    EXPECT_EQ(readAll(QDir(logDir()).filePath("03-03_09_05.txt")),
        QStringLiteral("09:05:07 tag: - A\n first start\n\n09:05:27 tag: - B\n second start\n\n"));

    LogWriteUtils::getIns().resetForTests();
    clock.advance(60'000);
    LogUtils::printLog("C", "third start");
    EXPECT_EQ(namesIn(logDir()), (QStringList{ "03-03_09_05.txt", "03-03_09_06.txt" }));
}

// Age comes from the modification time, not the name: going by names, 01-01_10_00.txt would be
// dropped, although it is the second newest here.
TEST_F(LogWriteTest, StartKeepsTheFiveNewestEarlierEntries)
{
    ASSERT_TRUE(QDir().mkpath(logDir()));
    const QDir dir(logDir());
    const qint64 base = 1'600'000'000;
    // Newest first; the fifth and sixth share a time, so the later name wins the last place.
    const QStringList files = { "02-01_10_00.txt", "01-01_10_00.txt", "02-20_10_00.txt", "02-10_10_00.txt",
        "01-15_10_06.txt", "01-15_10_05.txt" };
    // Seconds before `base`, index for index with `files`. The two 40s make the tie between
    // 01-15_10_06.txt, which stays, and 01-15_10_05.txt, which goes.
    const qint64 ages[] = { 0, 10, 20, 30, 40, 40 };
    for (int i = 0; i < files.size(); ++i) {
        writeFile(dir.filePath(files[i]), "old\n");
        setMtime(dir.filePath(files[i]), base - ages[i]);
    }
    ASSERT_TRUE(dir.mkpath("oldest/inner"));
    writeFile(dir.filePath("oldest/inner/a.txt"), "deep\n");
    // Stamped last, because creating `inner` sets the folder's time to now. At 50 seconds it is
    // the oldest entry, so pruning has to remove a folder with nested content.
    setMtime(dir.filePath("oldest"), base - 50);

    LogUtils::printLog("A", "new start");

    QStringList expected = files.mid(0, 5);
    expected << "03-03_09_05.txt";
    expected.sort();
    EXPECT_EQ(namesIn(logDir()), expected);
    EXPECT_EQ(readAll(dir.filePath("02-01_10_00.txt")), "old\n");
}

// By age alone the file of this minute, 100 seconds back, would go first. It is spared, and the
// five newest others stay beside it: six in all, with 01-06_10_00.txt, the sixth by age, removed.
TEST_F(LogWriteTest, PruningNeverDeletesTheFileThisStartAppendsTo)
{
    ASSERT_TRUE(QDir().mkpath(logDir()));
    const QDir dir(logDir());
    const qint64 base = 1'600'000'000;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("01-0%1_10_00.txt").arg(i + 1);
        writeFile(dir.filePath(name), "old\n");
        setMtime(dir.filePath(name), base - i);
    }
    writeFile(dir.filePath("03-03_09_05.txt"), "earlier start\n");
    setMtime(dir.filePath("03-03_09_05.txt"), base - 100);

    LogUtils::printLog("A", "same minute");

    EXPECT_EQ(namesIn(logDir()).size(), 6);
    EXPECT_FALSE(dir.exists("01-06_10_00.txt"));
    EXPECT_EQ(readAll(dir.filePath("03-03_09_05.txt")), "earlier start\n09:05:07 tag: - A\n same minute\n\n");
}

TEST_F(LogWriteTest, SortNewestFirstOrdersByTimeThenLaterName)
{
    ASSERT_TRUE(QDir().mkpath(logDir()));
    const QDir dir(logDir());
    for (const auto &[name, secs] :
        std::vector<std::pair<QString, qint64>>{ { "b", 200 }, { "a", 300 }, { "c", 200 }, { "d", 100 } }) {
        writeFile(dir.filePath(name), "");
        setMtime(dir.filePath(name), 1'600'000'000 + secs);
    }
    // Unsorted, so the order checked below comes from sortNewestFirst alone: 300 first, then c
    // before b at 200, then 100.
    QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    LogWriteUtils::sortNewestFirst(entries);
    QStringList order;
    for (const QFileInfo &e : entries)
        order << e.fileName();
    EXPECT_EQ(order, (QStringList{ "a", "c", "b", "d" }));
}

// Clearing drops the folder, with its subfolder, and the file path but keeps the folder path.
// Listing then initialises the writer anew; after 120 seconds the name ends in 09_07, which proves
// the file is a new one.
TEST_F(LogWriteTest, ClearThenListGivesTheRecreatedFolderWithOneEmptyFile)
{
    LogUtils::printLog("A", "before clear");
    ASSERT_TRUE(QDir().mkpath(QDir(logDir()).filePath("sub")));
    auto &writer = LogWriteUtils::getIns();
    writer.clearLogFileList();
    EXPECT_TRUE(writer.logFilePath().isEmpty());
    EXPECT_EQ(writer.logDirPath(), logDir());
    EXPECT_FALSE(QFileInfo::exists(logDir()));

    clock.advance(120'000);
    const QFileInfoList list = writer.getLogFileList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].fileName(), "03-03_09_07.txt");
    EXPECT_EQ(list[0].size(), 0);
    EXPECT_EQ(writer.logFilePath(), list[0].absoluteFilePath());
}

TEST_F(LogWriteTest, FileDeletedUnderTheWriterIsRecreated)
{
    LogUtils::printLog("A", "one");
    QFile::remove(LogWriteUtils::getIns().logFilePath());
    // 300 ms gets past the logger's throttle while the entry still reads 09:05:07.
    clock.advance(300);
    LogUtils::printLog("A", "two");
    EXPECT_EQ(readAll(QDir(logDir()).filePath("03-03_09_05.txt")), "09:05:07 tag: - A\n two\n\n");
}

/// How many of this process's descriptors are open on the file at `path` (canonical), deleted or not.
int descriptorsOn(const QString &path)
{
    int count = 0;
    // Each entry is a link to what the descriptor is open on. The System filter is needed to list
    // links whose target no longer exists, and Linux marks such targets with " (deleted)".
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        count += target == path || target == path + QStringLiteral(" (deleted)") ? 1 : 0;
    }
    return count;
}

TEST_F(LogWriteTest, EntriesGoThroughOneFileKeptOpenAndAFileReplacedUnderItTakesTheNext)
{
    LogWriteUtils &writer = LogWriteUtils::getIns();
    writer.appendContent(" - A", "one");
    writer.appendContent(" - A", "two");
    // The kernel reports resolved paths, so the name is made canonical, and while the file exists:
    // for a missing one the result would be empty.
    const QString path = QFileInfo(writer.logFilePath()).canonicalFilePath();
    EXPECT_EQ(descriptorsOn(path), 1) << "not opened again for each entry, nor left open twice";

    // Moved away and a new file put in its place: the next entry goes to the new one.
    const QString moved = QDir(QFileInfo(path).path()).filePath("moved.txt");
    // An open descriptor follows the renamed file, so a writer that did not compare it with the
    // path would go on filling moved.txt.
    ASSERT_TRUE(QFile::rename(path, moved));
    writeFile(path, "new\n");
    writer.appendContent(" - A", "three");
    EXPECT_EQ(readAll(path), "new\n09:05:07 tag: - A\n three\n\n");
    EXPECT_EQ(readAll(moved), "09:05:07 tag: - A\n one\n\n09:05:07 tag: - A\n two\n\n");
    EXPECT_EQ(descriptorsOn(moved), 0) << "the moved file is let go";

    // Without a descriptor open at this point, the zero after clearing would prove nothing.
    ASSERT_EQ(descriptorsOn(path), 1);
    writer.clearLogFileList();
    EXPECT_EQ(descriptorsOn(path), 0) << "let go with the folder";
}

// A regular file at the folder's path makes creating the folder fail even for root, whom mode bits
// would not stop.
TEST_F(LogWriteTest, UnwritableLogFolderNeverStopsTheCallerAndIsRetried)
{
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    writeFile(logDir(), "a regular file where the folder belongs\n");
    auto &writer = LogWriteUtils::getIns();

    StderrCapture capture;
    EXPECT_NO_THROW(LogUtils::printLog("A", "lost line"));
    const QFileInfoList list = writer.getLogFileList();
    const QString err = capture.text();

    EXPECT_TRUE(writer.logFilePath().isEmpty());
    EXPECT_TRUE(writer.logDirPath().isEmpty());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(err.contains("LogWriteUtils LogWriteUtils 初始化失败: ")) << err.toStdString();
    EXPECT_TRUE(err.contains("LogWriteUtils 日志写入跳过: 初始化失败")) << err.toStdString();
    EXPECT_TRUE(err.contains("LogWriteUtils 获取日志文件列表失败: 目录路径为空")) << err.toStdString();
    // The line still reached the fixture's record although no file took it. It is not written
    // later either: the file below holds "kept line" alone.
    EXPECT_EQ(seen, QStringList{ "A||lost line" });

    ASSERT_TRUE(QFile::remove(logDir()));
    clock.advance(300);
    LogUtils::printLog("A", "kept line");
    EXPECT_EQ(readAll(QDir(logDir()).filePath("03-03_09_05.txt")), "09:05:07 tag: - A\n kept line\n\n");
}

TEST_F(LogWriteTest, AFolderThatCannotBeWrittenIsSaidOnceAMinuteNotOnEveryCall)
{
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    writeFile(logDir(), "a regular file where the folder belongs\n");
    const QString init = QStringLiteral("LogWriteUtils LogWriteUtils 初始化失败: ");
    const QString skipped = QStringLiteral("LogWriteUtils 日志写入跳过: 初始化失败");
    // Each burst has its own capture and so returns its own output only. Every call moves the
    // clock 100 ms, so 100 calls last ten seconds.
    const auto burst = [this](int calls) {
        StderrCapture capture;
        for (int i = 0; i < calls; ++i) {
            LogUtils::printLog("A", QStringLiteral("line %1").arg(i));
            clock.advance(100);
        }
        return capture.text();
    };

    QString err = burst(100); // ten seconds of logging
    EXPECT_EQ(err.count(init), 1) << err.toStdString();
    EXPECT_EQ(err.count(skipped), 1) << err.toStdString();

    // The first note came at 0 and the burst ended at 10000 ms, so this stops 1000 ms short of the
    // interval. Five calls later 500 ms are left, and the next 1000 ms step goes 500 ms past it.
    clock.advance(LogWriteUtils::noteIntervalMs - 10000 - 1000);
    err = burst(5); // still inside the minute
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    clock.advance(1000);
    err = burst(100);
    EXPECT_EQ(err.count(init), 1) << err.toStdString();
    EXPECT_EQ(err.count(skipped), 1) << err.toStdString();

    // Once the folder can be written, a later failure is said at once.
    ASSERT_TRUE(QFile::remove(logDir()));
    clock.advance(300); // past the logger's own throttle
    LogUtils::printLog("A", "kept line");
    ASSERT_FALSE(LogWriteUtils::getIns().logFilePath().isEmpty());
    LogWriteUtils::getIns().clearLogFileList();
    writeFile(logDir(), "blocked again\n");
    clock.advance(300);
    // Less than a minute has passed since the last note, so this one appears only because the
    // successful write in between ended the silence.
    err = burst(3);
    EXPECT_EQ(err.count(init), 1) << err.toStdString();
}

} // namespace
