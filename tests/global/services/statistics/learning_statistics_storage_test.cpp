/*
 * Checks how day records are kept in the local key-value store: a list of 7 days and one of 30 for
 * each user, both newest first, plus a separate record for today. Saving a day updates all three,
 * while reading fits a stored list to the window ending today and leaves the stored text alone.
 * Tests therefore look both at what the service returns and at the raw text under its keys. The
 * date tests at the end call the parser and formatter directly.
 */
#include "global/services/statistics/statistics_fixture.h"

namespace testsupport {
namespace {

class LearningStatisticsStorageTest : public StatisticsServicesTest {
protected:
    LearningStatisticsStorageService &storage() { return LearningStatisticsStorageService::instance(); }
    SpService &sp() { return find<SpService>(); }
    // The key is spelled out by hand, so a change to the stored names, which would cut users off
    // from their existing data, makes these tests fail.
    static QString sevenKey(const char *user = "u1")
    {
        return QStringLiteral("learning_statistics_%1_recent_seven_days").arg(QString::fromLatin1(user));
    }
    static QString calendarKey(const char *user = "u1")
    {
        return QStringLiteral("learning_statistics_%1_learning_calendar").arg(QString::fromLatin1(user));
    }
    // The day counts back from the fixed 15 March, not from the manual clock, and is marked as
    // learned only when `words` is above zero.
    void save(int daysBack, qint64 words, qint64 minutes = 5)
    {
        runTask(storage().saveTodayData(LearningDayRecordDto{ key(daysBack), words, minutes, words > 0 }));
    }
    // Writes raw text past the storage service, to set up lists that its own save would not
    // produce.
    void store(const QString &k, const QString &text) { runTask(sp().setString(k, text)); }
    // The dates are compared with the fixed 15 March, so this fits only while the clock is still
    // on that day. A wrong size ends this helper but not the test that called it.
    static void expectWindow(const QList<LearningDayRecordDto> &list, int days)
    {
        ASSERT_EQ(list.size(), days);
        for (int i = 0; i < days; ++i)
            EXPECT_EQ(list[i].date, key(i)) << i;
    }
};

TEST_F(LearningStatisticsStorageTest, NothingStoredReadsAsZeroWindows)
{
    const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
    const QList<LearningDayRecordDto> month = storage().getLearningCalendar();
    expectWindow(week, 7);
    expectWindow(month, 30);
    // The dates were checked above, so each record is compared with its own date and zeros in the
    // other fields.
    for (const LearningDayRecordDto &d : week + month)
        EXPECT_EQ(d, (LearningDayRecordDto{ d.date, 0, 0, false }));
}

TEST_F(LearningStatisticsStorageTest, AStaleListIsCompletedToTodaysWindowOnRead)
{
    // Written five days ago: its window then reached from 5 to 11 days back.
    QList<LearningDayRecordDto> old;
    // The word count encodes the day, from 15 for day 5 to 21 for day 11. Today's window spans
    // days 0 to 6, so only 15 and 16 may survive.
    for (int i = 5; i < 12; ++i)
        old.append(LearningDayRecordDto{ key(i), 10 + i, 1, true });
    store(sevenKey(), LearningStatisticsStorageService::_encodeList(old));
    const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
    expectWindow(week, 7);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(week[i].hasLearned) << i;
    EXPECT_EQ(week[5].wordCount, 15);
    EXPECT_EQ(week[6].wordCount, 16);
    // Reading never writes.
    EXPECT_EQ(sp().getString(sevenKey()), LearningStatisticsStorageService::_encodeList(old));
}

TEST_F(LearningStatisticsStorageTest, SavingReplacesTheDayAndKeepsCompleteWindows)
{
    save(0, 10);
    // The same date again: the later figure replaces the first, giving 25 and not 35.
    save(0, 25);
    const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
    expectWindow(week, 7);
    EXPECT_EQ(week[0].wordCount, 25);
    // Decoded from the raw text, because a read through the service fills gaps and would hide an
    // incomplete stored list.
    const QList<LearningDayRecordDto> stored
        = LearningStatisticsStorageService::_decodeList(sp().getString(sevenKey()));
    expectWindow(stored, 7);
    const QList<LearningDayRecordDto> month
        = LearningStatisticsStorageService::_decodeList(sp().getString(calendarKey()));
    expectWindow(month, 30);
    EXPECT_EQ(month[0].wordCount, 25);
}

TEST_F(LearningStatisticsStorageTest, AfterAGapOfMoreThanAWeekOnlyTodayRemains)
{
    save(0, 10);
    // Nine days take the clock from 15 to 24 March. `key` does not follow it, so the dates from
    // here on are written out.
    manual().advance(9LL * 24 * 3600 * 1000);
    runTask(storage().saveTodayData(LearningDayRecordDto{ QDate(2026, 3, 24).toString(Qt::ISODate), 7, 3, true }));
    const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week[0], (LearningDayRecordDto{ QStringLiteral("2026-03-24"), 7, 3, true }));
    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE(week[i].hasLearned) << i;
    // The calendar still holds the day nine days back.
    const QList<LearningDayRecordDto> month = storage().getLearningCalendar();
    ASSERT_EQ(month.size(), 30);
    // 24 March minus 9 days is the 15th: outside the 7-day window but inside the 30-day one.
    EXPECT_EQ(month[9].date, QStringLiteral("2026-03-15"));
    EXPECT_EQ(month[9].wordCount, 10);
}

TEST_F(LearningStatisticsStorageTest, MalformedCalendarDatesAreDroppedAndIgnored)
{
    // The slashed date names the same day as `key(1)`, 14 March. Reading 12 words there and not 99
    // shows that the entry was ignored and not converted.
    QList<LearningDayRecordDto> list{ LearningDayRecordDto{ QStringLiteral("2026/03/14"), 99, 1, true },
        LearningDayRecordDto{ QStringLiteral("bad"), 98, 1, true }, LearningDayRecordDto{ key(1), 12, 1, true } };
    store(calendarKey(), LearningStatisticsStorageService::_encodeList(list));
    const QList<LearningDayRecordDto> read = storage().getLearningCalendar();
    expectWindow(read, 30);
    EXPECT_EQ(read[1].wordCount, 12);
    // Reading only skips the bad entries; it takes a save to rewrite the list without them.
    save(0, 3);
    const QString written = sp().getString(calendarKey());
    EXPECT_FALSE(written.contains(QStringLiteral("bad")));
    EXPECT_FALSE(written.contains(QStringLiteral("2026/03/14")));
    EXPECT_EQ(LearningStatisticsStorageService::_decodeList(written)[1].wordCount, 12);
}

TEST_F(LearningStatisticsStorageTest, UndecodableTextReadsAsEmptyAndIsKeptOnSave)
{
    // Text that is no JSON, an object in place of a list, a field of the wrong type, and a list
    // whose items are not objects.
    const QList<QString> broken{ QStringLiteral("not json"), QStringLiteral("{\"date\":1}"),
        QStringLiteral("[{\"wordCount\":\"x\"}]"), QStringLiteral("[1,2]") };
    for (const QString &text : broken) {
        SCOPED_TRACE(text.toStdString());
        store(sevenKey(), text);
        const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
        expectWindow(week, 7);
        EXPECT_FALSE(week[0].hasLearned);
        // Created inside the loop and before the save, so each text has to produce its own log
        // entry.
        LogCapture log;
        save(0, 4);
        // The list that could not be decoded is left as it was instead of being overwritten with a
        // nearly empty one. Only that update fails; today's separate record is still there.
        EXPECT_EQ(sp().getString(sevenKey()), text);
        EXPECT_GE(log.countContaining(QStringLiteral("更新最近7天数据失败: ")), 1);
        EXPECT_FALSE(sp().getString(QStringLiteral("learning_statistics_u1_today")).isEmpty());
    }
}

TEST_F(LearningStatisticsStorageTest, ARefusedWriteIsLoggedAndEarlierDaysStayReadable)
{
    save(2, 20);
    // From here on each commit is refused. The day saved above went through before that and has to
    // stay readable.
    sp().setCommitHook([](int) { return false; });
    // The hook sits on the service and not on the test, so it is removed at teardown even when an
    // assertion ends the test early.
    atTearDown([this] { sp().setCommitHook({}); });
    LogCapture log;
    save(0, 5);
    EXPECT_GE(log.countContaining(QStringLiteral("保存今日数据失败")), 1);
    EXPECT_GE(log.countContaining(QStringLiteral("更新最近7天数据失败")), 1);
    const QList<LearningDayRecordDto> week = storage().getRecentSevenDays();
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week[2].wordCount, 20);
}

TEST_F(LearningStatisticsStorageTest, KeysFollowTheUserAndClearingTouchesOnlyTheCurrentOne)
{
    save(0, 10);
    signInAs(QStringLiteral("u2"));
    save(0, 20);
    EXPECT_EQ(storage().getRecentSevenDays()[0].wordCount, 20);
    runTask(storage().clearUserData());
    EXPECT_TRUE(sp().getString(sevenKey("u2")).isEmpty());
    EXPECT_TRUE(sp().getString(calendarKey("u2")).isEmpty());
    EXPECT_FALSE(sp().getString(sevenKey("u1")).isEmpty());

    signOut();
    // When signed out, the user id is still not empty, and records are stored under that id.
    const QString device = UserManager::instance().getUserid();
    ASSERT_FALSE(device.isEmpty());
    save(0, 30);
    EXPECT_FALSE(sp().getString(QStringLiteral("learning_statistics_") + device + QStringLiteral("_today")).isEmpty());
}

TEST_F(LearningStatisticsStorageTest, ASignOutDuringASaveKeepsItsWritesOnTheStartingUsersKeys)
{
    // The save begins under u1 and is suspended when the sign-out comes. The keys have to be fixed
    // at the start, or the remaining writes would go to the id in force afterwards.
    QCoro::Task<> saving = storage().saveTodayData(LearningDayRecordDto{ key(0), 11, 2, true });
    signOut();
    runTask(std::move(saving));
    const QString device = UserManager::instance().getUserid();
    EXPECT_TRUE(sp().getString(QStringLiteral("learning_statistics_") + device + QStringLiteral("_recent_seven_days"))
                    .isEmpty());
    EXPECT_FALSE(sp().getString(sevenKey()).isEmpty());
}

TEST(LearningStatisticsDates, ParseAndFormat)
{
    struct Case {
        const char *text;
        std::optional<QDate> date;
    };
    // Exactly three numeric parts are needed and they must form a real day: 30 February is
    // refused, as are two or four parts. Single digits are accepted when parsing, while formatting
    // pads them.
    const QList<Case> cases{ { "2026-03-05", QDate(2026, 3, 5) }, { "2026-3-5", QDate(2026, 3, 5) },
        { "2026-02-30", std::nullopt }, { "2026-03", std::nullopt }, { "2026-03-05-01", std::nullopt },
        { "abcd-ef-gh", std::nullopt }, { "", std::nullopt } };
    for (const Case &c : cases)
        EXPECT_EQ(LearningStatisticsStorageService::_parseDate(QString::fromLatin1(c.text)), c.date) << c.text;
    EXPECT_EQ(LearningStatisticsStorageService::_formatDate(QDate(2026, 1, 2)), QStringLiteral("2026-01-02"));
}

} // namespace
} // namespace testsupport
