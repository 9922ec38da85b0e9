/*
 * Checks a table of dates against the four date formats, then the support folder that is derived
 * from ZORVIK_HOME, also when that folder cannot be created. The second test changes the
 * environment of the whole process as it moves the data root from one temporary place to another.
 */
#include "utils/date_time_utils.h"
#include "utils/file_utils.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

struct FormatCase {
    QDateTime at;
    const char *hms;
    const char *ymd;
    const char *ymdHms;
    const char *monthDayHm;
};

TEST(DateTimeUtilsTest, FormatsPadEveryField)
{
    // The years 987 and 7 are padded to four digits, and the 999 ms of the third row are cut off,
    // not rounded up into 2025.
    const FormatCase cases[] = {
        {QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7)), "09:05:07", "2025-03-03", "2025-03-03 09:05:07", "03-03 09:05"},
        {QDateTime(QDate(987, 1, 2), QTime(0, 0, 0)), "00:00:00", "0987-01-02", "0987-01-02 00:00:00", "01-02 00:00"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), "23:59:59", "2024-12-31", "2024-12-31 23:59:59",
         "12-31 23:59"},
        {QDateTime(QDate(7, 10, 9), QTime(1, 2, 3)), "01:02:03", "0007-10-09", "0007-10-09 01:02:03", "10-09 01:02"},
        // Its own zone, not converted to local time.
        {QDateTime(QDate(2025, 6, 1), QTime(23, 30, 0), QTimeZone(-11 * 3600)), "23:30:00",
         "2025-06-01", "2025-06-01 23:30:00", "06-01 23:30"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.ymdHms);
        EXPECT_EQ(DateTimeUtils::formatHms(c.at), c.hms);
        EXPECT_EQ(DateTimeUtils::formatYmd(c.at), c.ymd);
        EXPECT_EQ(DateTimeUtils::formatYmdHms(c.at), c.ymdHms);
        EXPECT_EQ(DateTimeUtils::formatMonthDayHm(c.at), c.monthDayHm);
    }
}

TEST(FileUtilsTest, AppDirectoryStaysInsideTheDataRootEvenWhenItCannotBeMade)
{
    const QString home = testenv::freshZorvikHome();
    EXPECT_EQ(FileUtils::getAppDirectory(), QDir(home).filePath("support"));

    // A support folder that cannot be made is still named inside the root (its stores run from
    // memory), never a shared temporary folder.
    const QString blocked = testenv::freshZorvikHome();
    // An empty file takes the folder's name, so no directory can be made there. The temporary
    // QFile closes at the end of the statement and the file stays.
    QFile(QDir(blocked).filePath("support")).open(QIODevice::WriteOnly);
    EXPECT_EQ(FileUtils::getAppDirectory(), QDir(blocked).filePath("support"));

    const QString fileRoot = QDir(testenv::freshZorvikHome()).filePath("plain-file");
    QFile(fileRoot).open(QIODevice::WriteOnly);
    // Here the root itself is a file, so nothing can be created beneath it.
    qputenv("ZORVIK_HOME", fileRoot.toUtf8());
    EXPECT_EQ(FileUtils::getAppDirectory(), QDir(fileRoot).filePath("support"));
    EXPECT_NE(FileUtils::getAppDirectory(), QDir::tempPath());
    // Leaves the variable on a usable folder again, not on the plain file.
    testenv::freshZorvikHome();
}

} // namespace
