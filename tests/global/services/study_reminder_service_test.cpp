/*
 * Checks a daily study reminder: how its text follows from the date, how its settings are stored
 * and loaded, and when a notification is scheduled, replaced or cancelled. Most tests initialise
 * the service through start(), call its setters and then read the outcome from the recorded
 * notifications, the preferences and the log. Storing and scheduling are checked apart, because a
 * setting is kept even when permission or the notification service is missing. Failures reach the
 * caller as log lines and not as exceptions, so many checks count lines, often after clearing the
 * log to drop those of earlier steps.
 */
#include "reminders_fixture.h"

#include "global/services/study_reminder_service.h"

#include <QDate>

using Status = fw::NotificationPermission::Status;

namespace {

// The service is built with the fixture but only initialised by start(), which lets a test change
// the time, the stored values or the prepared failures first.
class StudyReminderTest : public RemindersTest {
protected:
    StudyReminderService service;

    void start() { testsupport::runTask(service.initialize()); }
    // Gives an empty text when no daily reminder is scheduled, since value() returns a default
    // entry for a missing id.
    QString dailyBody() const { return notifications.daily.value(StudyReminderService::dailyNotificationId).body; }
};

TEST(StudyReminderTexts, TextOfTheDayFollowsTheDate)
{
    struct Case {
        QDate date;
        int index;
    };
    // The index is the day of the month modulo the number of texts: the 7th gives 7, the 31st
    // gives 31 - 25 = 6, the 25th gives 0. Month and year play no part.
    const Case cases[] = {
        {QDate(2025, 3, 7), 7}, {QDate(2025, 12, 31), 6}, {QDate(2024, 2, 29), 4},
        {QDate(2026, 1, 1), 1}, {QDate(2025, 1, 25), 0},  {QDate(2025, 1, 24), 24},
    };
    // The expected indexes are worked out for 25 texts, so another number would make the cases
    // below meaningless.
    ASSERT_EQ(StudyReminderService::reminderTexts().size(), 25);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(StudyReminderService::dailyIndex(c.date, 25), c.index);
        EXPECT_EQ(StudyReminderService::reminderTextFor(c.date), StudyReminderService::reminderTexts().at(c.index));
        EXPECT_EQ(StudyReminderService::reminderTextFor(c.date), StudyReminderService::reminderTextFor(c.date));
    }
    // Day 31 leads to index 6. Comparing with the written text also fixes the order of the list,
    // which a comparison by index alone would not notice.
    EXPECT_EQ(StudyReminderService::reminderTextFor(QDate(2025, 12, 31)),
              QStringLiteral("🚀 俄语学习进度条：■■■■□□□□□□ 50%，快来继续学习吧！"));
    EXPECT_EQ(StudyReminderService::reminderTexts().at(9), QStringLiteral("🎪 您的俄语单词正在举办\"复习派对\"，快来参加吧！"));
}

TEST_F(StudyReminderTest, FirstStartIsOffAtEightInTheEveningAndSchedulesNothing)
{
    start();
    EXPECT_FALSE(service.reminderEnabled.value());
    EXPECT_EQ(service.reminderHour.value(), 20);
    EXPECT_EQ(service.reminderMinute.value(), 0);
    EXPECT_TRUE(notifications.daily.isEmpty());
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒设置已加载: 启用=false, 时间=20:00")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知插件初始化成功")), 1);
}

TEST_F(StudyReminderTest, InvalidTimesChangeNothing)
{
    start();
    // Each case breaks one bound by the smallest step or by a negative value: hours run from 0 to
    // 23, minutes from 0 to 59. One bad part rejects the whole time, even if the other is fine.
    const struct {
        int hour;
        int minute;
        const char *logged;
    } cases[] = {{24, 0, "提醒时间无效: 24:0"}, {7, 60, "提醒时间无效: 7:60"}, {-1, 5, "提醒时间无效: -1:5"}, {3, -1, "提醒时间无效: 3:-1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        log->clear();
        testsupport::runTask(service.setReminderTime(c.hour, c.minute));
        EXPECT_EQ(service.reminderHour.value(), 20);
        EXPECT_EQ(service.reminderMinute.value(), 0);
        EXPECT_EQ(log->countStartingWith(QString::fromUtf8(c.logged)), 1);
        // The key is missing altogether, so the refused time was not stored and start() did not
        // write the default either.
        EXPECT_FALSE(prefs->containsKey(QStringLiteral("studyReminderHour")));
    }
}

TEST_F(StudyReminderTest, TimeChangeWithReminderOnStoresAndReschedulesWithTwoDigits)
{
    start();
    // This already schedules a reminder at 20:00. The new time must replace it under the same id.
    testsupport::runTask(service.setReminderEnabled(true));
    // Drops the lines from switching on, so the counts of exactly one below belong to the time
    // change.
    log->clear();
    testsupport::runTask(service.setReminderTime(7, 5));

    EXPECT_EQ(prefs->getInt(QStringLiteral("studyReminderHour")), 7);
    EXPECT_EQ(prefs->getInt(QStringLiteral("studyReminderMinute")), 5);
    EXPECT_TRUE(prefs->getBool(QStringLiteral("studyReminderEnabled")));
    ASSERT_TRUE(notifications.daily.contains(StudyReminderService::dailyNotificationId));
    const auto daily = notifications.daily.value(StudyReminderService::dailyNotificationId);
    EXPECT_EQ(daily.hour, 7);
    EXPECT_EQ(daily.minute, 5);
    EXPECT_EQ(daily.body, StudyReminderService::reminderTextFor(QDate(2025, 3, 7)));
    // Hour and minute are padded, 7 and 5 becoming 07:05, unlike the message for an invalid time,
    // which prints them bare.
    EXPECT_EQ(log->countStartingWith(QStringLiteral("定时提醒已设置: 每天 07:05 提醒（使用每天重复模式）")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒设置已保存")), 1);
}

TEST_F(StudyReminderTest, TextIsPickedByTheLocalDateNotTheUtcDate)
{
    // 23:30 UTC on the 7th is already the 8th at UTC+8.
    setNow(QStringLiteral("2025-03-07T23:30:00Z"));
    start();
    testsupport::runTask(service.setReminderEnabled(true));
    // The local 8th gives index 8; the UTC date would still give 7. The text is picked when the
    // reminder is scheduled, so the clock had to be set before that.
    EXPECT_EQ(dailyBody(), StudyReminderService::reminderTexts().at(8));

    testsupport::runTask(service.sendTestReminder());
    ASSERT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(notifications.shown.first().body, StudyReminderService::reminderTexts().at(8));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒已发送")), 1);
}

TEST_F(StudyReminderTest, SwitchingOffCancelsTheDailyReminder)
{
    start();
    testsupport::runTask(service.setReminderEnabled(true));
    ASSERT_EQ(notifications.daily.size(), 1);
    log->clear();
    testsupport::runTask(service.setReminderEnabled(false));
    EXPECT_TRUE(notifications.daily.isEmpty());
    // The fallback is true, so this passes only if false was really stored; a missing key would
    // fail it.
    EXPECT_FALSE(prefs->getBool(QStringLiteral("studyReminderEnabled"), true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒已禁用，已取消定时提醒")), 1);

    // A cancel that fails is only logged.
    notifications.cancelFailure = QStringLiteral("busy");
    log->clear();
    // The reminder is already off, yet switching it off again still tries to cancel, which is how
    // the prepared failure is reached.
    testsupport::runTask(service.setReminderEnabled(false));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("取消定时提醒失败: busy")), 1);
}

TEST_F(StudyReminderTest, PermissionDecidesWhetherAReminderIsScheduled)
{
    // "status" is what the system reports at first, and "answer" is what a request would then
    // return. "answer" has no effect in the rows where no request is made.
    struct Case {
        Status status;
        Status answer;
        bool requested;
        bool scheduled;
        const char *logged;
    };
    // Only "denied" leads to a request. "granted" schedules at once, and the remaining states
    // neither ask nor schedule, even though a request would have been granted.
    const Case cases[] = {
        {Status::granted, Status::granted, false, true, "定时提醒已设置"},
        {Status::denied, Status::granted, true, true, "通知权限已授予"},
        {Status::denied, Status::denied, true, false, "通知权限被拒绝"},
        {Status::denied, Status::permanentlyDenied, true, false, "通知权限被拒绝"},
        {Status::permanentlyDenied, Status::granted, false, false, "通知权限未授予，无法设置提醒"},
        {Status::restricted, Status::granted, false, false, "通知权限未授予，无法设置提醒"},
        {Status::limited, Status::granted, false, false, "通知权限未授予，无法设置提醒"},
        {Status::provisional, Status::granted, false, false, "通知权限未授予，无法设置提醒"},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged);
        // One service runs through all rows, so what the last row scheduled, requested and logged
        // is cleared before the next.
        notifications.daily.clear();
        permission.current = c.status;
        permission.answer = c.answer;
        permission.requestCalls = 0;
        log->clear();
        testsupport::runTask(service.setReminderEnabled(true));
        EXPECT_EQ(permission.requestCalls, c.requested ? 1 : 0);
        EXPECT_EQ(notifications.daily.size(), c.scheduled ? 1 : 0);
        EXPECT_EQ(log->countStartingWith(QString::fromUtf8(c.logged)), 1);
        // The wish is stored even when permission was refused, so only the schedule tells the two
        // outcomes apart.
        EXPECT_TRUE(prefs->getBool(QStringLiteral("studyReminderEnabled")));
    }
}

TEST_F(StudyReminderTest, PermissionFailureCountsAsRefused)
{
    start();
    // Fails the first step, reading the current status.
    permission.statusFailure = QStringLiteral("no bus");
    const bool granted = testsupport::runTask(service.ensureNotificationPermission());
    EXPECT_FALSE(granted);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("请求通知权限失败: no bus")), 1);

    // With the status readable again, and set to "denied" so that a request is made at all, the
    // failure moves to the second step.
    permission.statusFailure.clear();
    log->clear();
    permission.current = Status::denied;
    permission.requestFailure = QStringLiteral("dialog gone");
    const bool again = testsupport::runTask(service.ensureNotificationPermission());
    EXPECT_FALSE(again);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("请求通知权限失败: dialog gone")), 1);
}

TEST_F(StudyReminderTest, DesktopWithoutNotificationServiceOnlyStoresTheSettings)
{
    // Has to come before start(), as initialisation is what finds the notification service
    // missing.
    useDesktopLayers();
    start();
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知插件初始化失败: 此平台不提供本地通知服务")), 1);
    testsupport::runTask(service.setReminderEnabled(true));
    testsupport::runTask(service.setReminderTime(6, 30));
    testsupport::runTask(service.sendTestReminder());

    EXPECT_TRUE(prefs->getBool(QStringLiteral("studyReminderEnabled")));
    EXPECT_EQ(prefs->getInt(QStringLiteral("studyReminderHour")), 6);
    EXPECT_EQ(prefs->getInt(QStringLiteral("studyReminderMinute")), 30);
    // Both setters above may try to schedule, so the number of lines is left open. The test
    // reminder is sent once and has an exact count.
    EXPECT_GE(log->countStartingWith(QStringLiteral("通知插件未初始化，无法设置提醒")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知插件未初始化，无法发送测试提醒")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("定时提醒已设置")), 0);
}

TEST_F(StudyReminderTest, FailedInitialisationIsRetriedByEveryLaterOperation)
{
    notifications.initFailure = QStringLiteral("no channel");
    start();
    testsupport::runTask(service.sendTestReminder());
    // One call from start() and one from the test reminder, which tries again before it gives up.
    EXPECT_EQ(notifications.initializeCalls, 2);
    EXPECT_TRUE(notifications.shown.isEmpty());

    notifications.initFailure.clear();
    testsupport::runTask(service.sendTestReminder());
    // The third try succeeds, and the same call goes on to show its notification without having to
    // be repeated.
    EXPECT_EQ(notifications.initializeCalls, 3);
    EXPECT_EQ(notifications.shown.size(), 1);
    // Once initialised it stays so.
    testsupport::runTask(service.sendTestReminder());
    EXPECT_EQ(notifications.initializeCalls, 3);
}

TEST_F(StudyReminderTest, ScheduleAndShowFailuresAreLogged)
{
    start();
    // The failure is prepared after start(), so initialisation succeeds and only the scheduling
    // goes wrong.
    notifications.scheduleFailure = QStringLiteral("full");
    testsupport::runTask(service.setReminderEnabled(true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("设置定时提醒失败: full")), 1);
    notifications.showFailure = QStringLiteral("blocked");
    testsupport::runTask(service.sendTestReminder());
    EXPECT_EQ(log->countStartingWith(QStringLiteral("发送提醒失败: blocked")), 1);
}

TEST_F(StudyReminderTest, StoredReminderIsRescheduledAtTheNextStart)
{
    start();
    testsupport::runTask(service.setReminderEnabled(true));
    testsupport::runTask(service.setReminderTime(21, 45));
    restart();
    // Empties the recorded schedule, so the one entry found below can only have been made by the
    // new service's initialize().
    notifications.daily.clear();
    log->clear();

    // A second service object shares nothing with the first but what was stored, so its 21:45 must
    // have come from the preferences.
    StudyReminderService next;
    testsupport::runTask(next.initialize());
    EXPECT_TRUE(next.reminderEnabled.value());
    EXPECT_EQ(next.reminderHour.value(), 21);
    EXPECT_EQ(next.reminderMinute.value(), 45);
    ASSERT_EQ(notifications.daily.size(), 1);
    EXPECT_EQ(notifications.daily.first().hour, 21);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒设置已加载: 启用=true, 时间=21:45")), 1);
}

TEST_F(StudyReminderTest, BadStoredValuesLeaveTheDefaults)
{
    struct Case {
        const char *name;
        std::function<void(SpService &)> store;
        const char *logged;
    };
    // A text where a number is expected makes loading fail as a whole. The other two load but are
    // rejected as a time, and their messages show the defaults filling the missing half: hour 99
    // with minute 0, hour 20 with minute -3.
    const Case cases[] = {
        {"hour of another kind",
         [](SpService &sp) { testsupport::runTask(sp.setString(QStringLiteral("studyReminderHour"), QStringLiteral("7"))); },
         "加载提醒设置失败: "},
        {"hour off the clock",
         [](SpService &sp) { testsupport::runTask(sp.setInt(QStringLiteral("studyReminderHour"), 99)); },
         "提醒时间无效: 99:0"},
        {"minute off the clock",
         [](SpService &sp) { testsupport::runTask(sp.setInt(QStringLiteral("studyReminderMinute"), -3)); },
         "提醒时间无效: 20:-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty preferences, so its one bad value is the only thing stored.
        testsupport::runTask(prefs->clear());
        c.store(*prefs);
        log->clear();
        // A new service for each case, so its values are untouched defaults and not left over from
        // the case before.
        StudyReminderService fresh;
        testsupport::runTask(fresh.initialize());
        EXPECT_EQ(fresh.reminderHour.value(), 20);
        EXPECT_EQ(fresh.reminderMinute.value(), 0);
        EXPECT_FALSE(fresh.reminderEnabled.value());
        EXPECT_EQ(log->countStartingWith(QString::fromUtf8(c.logged)), 1);
    }
}

TEST_F(StudyReminderTest, WithoutPreferencesNothingIsLoadedOrSaved)
{
    // Taken out before start(), so the service finds no preferences from its first step on.
    fw::Container::instance().remove<SpService>({}, true);
    start();
    testsupport::runTask(service.setReminderTime(8, 15));
    // The change still takes effect in memory; only loading and saving are skipped, without a line
    // claiming either.
    EXPECT_EQ(service.reminderHour.value(), 8);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒设置已加载")), 0);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("提醒设置已保存")), 0);
}

} // namespace
