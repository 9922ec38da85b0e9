/*
 * Tests how a user who stays away is called back. UserActivityTracker turns the stored time of the
 * last activity into whole days and a ChurnStage; UserRetentionService turns that stage into a
 * notification and skips a stage it has already notified. Both keep their state in the
 * preferences, and the service finds the tracker through the container, so a test stores the
 * activity first, then registers the tracker, then runs the check. The fixture's manual clock lets
 * days pass at once, and its fake layers record what was shown.
 */
#include "reminders_fixture.h"

#include "global/services/user_activity_tracker.h"
#include "global/services/user_retention_service.h"

#include <QDate>

using Status = fw::NotificationPermission::Status;

namespace {

// The LL keeps the arithmetic in 64 bits: 400 days are 34,560,000,000 ms, too many for a 32-bit
// int.
constexpr qint64 kHour = 3600LL * 1000;
constexpr qint64 kDay = 24 * kHour;

class RetentionTest : public RemindersTest {
protected:
    /// Stores a last activity `agoMs` before now and registers the tracker, as the start-up does.
    UserActivityTracker &trackerActiveAgo(qint64 agoMs)
    {
        // Must come before tracker(), because the tracker loads the stored time while it is being
        // registered.
        testsupport::runTask(prefs->setInt(QStringLiteral("last_active_time"), nowMs() - agoMs));
        return tracker();
    }
    UserActivityTracker &tracker()
    {
        // Replaces a tracker registered earlier, so each call gives one that has read the store
        // afresh. Treat a reference from an earlier call as no longer usable.
        fw::Container::instance().remove<UserActivityTracker>({}, true);
        return fw::Container::instance().put<UserActivityTracker>(std::make_unique<UserActivityTracker>());
    }
    void setNickname(const QString &name)
    {
        UserManager::instance().userInfo.set(UserInfoBean{.userId = QStringLiteral("u1"), .nickname = name});
    }
    // Runs the check to its end, so what it showed, stored and logged can be examined right after.
    void check(UserRetentionService &service) { testsupport::runTask(service.checkAndSendRetentionNotification()); }
};

TEST_F(RetentionTest, StageFollowsWholeDaysSinceLastActivity)
{
    struct Case {
        const char *name;
        // A negative value puts the activity in the future.
        qint64 agoMs;
        int days;
        ChurnStage stage;
    };
    // Each limit is tried from both sides. Part days don't count: 2 days 23 hours are 71 hours,
    // and 71 / 24 gives 2, still active, while 72 hours give 3 and the next stage. A time ahead of
    // the clock counts as 0 days, not as -1.
    const Case cases[] = {
        {"just now", 0, 0, ChurnStage::active},
        {"2 days 23 hours", 2 * kDay + 23 * kHour, 2, ChurnStage::active},
        {"exactly 3 days", 3 * kDay, 3, ChurnStage::days3},
        {"6 days 23 hours", 6 * kDay + 23 * kHour, 6, ChurnStage::days3},
        {"7 days", 7 * kDay, 7, ChurnStage::days7},
        {"13 days", 13 * kDay, 13, ChurnStage::days7},
        {"14 days", 14 * kDay, 14, ChurnStage::days14},
        {"29 days", 29 * kDay, 29, ChurnStage::days14},
        {"30 days", 30 * kDay, 30, ChurnStage::days30},
        {"59 days", 59 * kDay, 59, ChurnStage::days30},
        {"60 days", 60 * kDay, 60, ChurnStage::longInactive},
        {"400 days", 400 * kDay, 400, ChurnStage::longInactive},
        {"a day ahead of the clock", -kDay, 0, ChurnStage::active},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserActivityTracker &t = trackerActiveAgo(c.agoMs);
        EXPECT_EQ(t.getDaysSinceLastActive(), c.days);
        EXPECT_EQ(t.getChurnStage(), c.stage);
    }
}

TEST_F(RetentionTest, NoStoredActivityIsActive)
{
    UserActivityTracker &t = tracker();
    EXPECT_FALSE(t.lastActiveTime());
    // No stored time counts as 0 days, so a new user is active and is not called back.
    EXPECT_EQ(t.getDaysSinceLastActive(), 0);
    EXPECT_EQ(t.getChurnStage(), ChurnStage::active);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("用户活跃度追踪服务已初始化")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("上次活跃时间: null")), 1);
}

TEST_F(RetentionTest, RecordingAndClearingActivity)
{
    UserActivityTracker &t = tracker();
    testsupport::runTask(t.recordActivity());
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_active_time")), nowMs());
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_app_open_time")), nowMs());
    ASSERT_TRUE(t.lastActiveTime());
    // The time is kept at the local offset, which is why the log line ends in +08:00.
    EXPECT_EQ(t.lastActiveTime()->offsetFromUtc(), kOffset);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("用户活跃已记录: 2025-03-07T09:00:00.000+08:00")), 1);

    // The tracker is not registered again here: it must measure against the current clock at each
    // call instead of keeping the stage it had at loading.
    clock->clock.advance(5 * kDay);
    EXPECT_EQ(t.getChurnStage(), ChurnStage::days3);

    testsupport::runTask(t.clearActivityData());
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_active_time")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_app_open_time")));
    // The same tracker is active again at once, so clearing drops the time held in memory as well
    // as the two stored keys.
    EXPECT_EQ(t.getChurnStage(), ChurnStage::active);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("活跃度数据已清除")), 1);
}

TEST_F(RetentionTest, BadStoredActivityIsLoggedAndIgnored)
{
    // Text under a key that is read as a number makes loading fail; the tracker then carries on as
    // if nothing had been stored.
    testsupport::runTask(prefs->setString(QStringLiteral("last_active_time"), QStringLiteral("yesterday")));
    UserActivityTracker &t = tracker();
    EXPECT_FALSE(t.lastActiveTime());
    EXPECT_EQ(t.getChurnStage(), ChurnStage::active);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("加载活跃度数据失败: ")), 1);
}

TEST_F(RetentionTest, TitlesByStage)
{
    // Lists all six stages, since the title depends on the stage alone.
    const std::pair<ChurnStage, const char *> cases[] = {
        {ChurnStage::active, "🦢 Zorvik学习提醒"}, {ChurnStage::days3, "🦢 Zorvik想你啦"},
        {ChurnStage::days7, "📚 学习进度提醒"},    {ChurnStage::days14, "🎁 专属福利"},
        {ChurnStage::days30, "💝 回归大礼包"},     {ChurnStage::longInactive, "🌟 我们很想念你"},
    };
    for (const auto &[stage, title] : cases)
        EXPECT_EQ(UserRetentionService::retentionTitle(stage), QString::fromUtf8(title)) << churnStageText(stage).toStdString();
}

TEST_F(RetentionTest, MessageIsPickedByTheLocalDateWithTheNickname)
{
    struct Case {
        const char *now; // an instant; the local date is taken at UTC+8
        ChurnStage stage;
        const char *nickname;
        const char *text;
    };
    // The indices in the comments match the day of the month modulo the number of texts: on the
    // 7th, 7 % 5 = 2 and 7 % 4 = 3; on the 5th, 5 % 5 = 0 and 5 % 4 = 1. An empty nickname is
    // replaced by "同学", and some texts use no name at all.
    const Case cases[] = {
        // 2025-03-07: five texts give index 2, four texts index 3.
        {"2025-03-07T09:00:00+08:00", ChurnStage::days3, "娜娜", "学习的脚步不要停，您的俄语水平在等您！"},
        {"2025-03-07T09:00:00+08:00", ChurnStage::days30, "娜娜", "回来看看吧，俄语世界有很多精彩内容"},
        {"2025-03-07T09:00:00+08:00", ChurnStage::longInactive, "娜娜", "回来看看吧，一切都还在"},
        // 17:00 UTC on the 6th is already the 7th locally.
        {"2025-03-06T17:00:00Z", ChurnStage::days7, "娜娜", "您的学习进度: ■■■■□□□□□□ 继续加油！"},
        // 2025-03-05: index 0 of five, 1 of four.
        {"2025-03-05T12:00:00+08:00", ChurnStage::days3, "娜娜", "娜娜，想你啦！回来看看你的学习进度吧～"},
        {"2025-03-05T12:00:00+08:00", ChurnStage::days3, "", "同学，想你啦！回来看看你的学习进度吧～"},
        {"2025-03-05T12:00:00+08:00", ChurnStage::days30, "", "同学，专属课程正等你回来开启！"},
        {"2025-03-08T12:00:00+08:00", ChurnStage::days7, "", "同学，您的俄语学习计划需要您了"},
        {"2025-03-09T12:00:00+08:00", ChurnStage::days14, "阿廖沙", "阿廖沙，专属新内容已为你准备好，快来看看吧！"},
        {"2025-03-04T12:00:00+08:00", ChurnStage::longInactive, "", "同学，真的好久不见了！我们都很想你"},
        {"2025-03-04T12:00:00+08:00", ChurnStage::active, "娜娜", "快来继续学习俄语吧！"},
    };
    // One service does for all cases, without onInit and without a tracker: the text needs only
    // the stage, the clock and the user's nickname.
    UserRetentionService service;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + churnStageText(c.stage).toStdString());
        setNow(QString::fromUtf8(c.now));
        setNickname(QString::fromUtf8(c.nickname));
        EXPECT_EQ(service.generateRetentionMessage(c.stage), QString::fromUtf8(c.text));
    }
}

TEST_F(RetentionTest, EachStageIsNotifiedOnceUntilTheHistoryIsReset)
{
    setNickname(QStringLiteral("娜娜"));
    trackerActiveAgo(3 * kDay);
    UserRetentionService service;
    service.onInit();
    EXPECT_EQ(log->countStartingWith(QStringLiteral("流失召回推送服务已初始化")), 1);

    check(service);
    ASSERT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(notifications.shown.first().title, QStringLiteral("🦢 Zorvik想你啦"));
    EXPECT_EQ(notifications.shown.first().body, QStringLiteral("学习的脚步不要停，您的俄语水平在等您！"));
    // Stages are stored by index, days3 being 1. The fallback of -1 is no stage, so a missing key
    // can't pass for a stored one.
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_retention_stage"), -1), 1);
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_retention_notification_time")), nowMs());
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已发送: 阶段=ChurnStage.days3")), 1);
    // Two log lines begin alike: the one above names the stage, this one the title and text. The
    // longer prefixes keep the counts apart.
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已发送: 🦢 Zorvik想你啦 - ")), 1);

    // The clock has not moved, so the stage is the same and the check must stop at the recorded
    // one.
    check(service);
    EXPECT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("该阶段的召回通知已发送过，跳过: ChurnStage.days3")), 1);

    testsupport::runTask(service.resetNotificationHistory());
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_retention_stage")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_retention_notification_time")));
    // The same service sends again, so the reset also cleared the stage it held in memory.
    check(service);
    EXPECT_EQ(notifications.shown.size(), 2);
}

TEST_F(RetentionTest, AUserWhoStaysAwayIsNotifiedAgainWhenTheStageMovesOn)
{
    trackerActiveAgo(3 * kDay);
    UserRetentionService service;
    service.onInit();
    check(service);
    // 3 + 4 = 7 days moves the user from days3 to days7. The stage differs from the recorded one,
    // so a second notification goes out; the first did not count as activity.
    clock->clock.advance(4 * kDay);
    check(service);
    ASSERT_EQ(notifications.shown.size(), 2);
    EXPECT_EQ(notifications.shown.at(1).title, QStringLiteral("📚 学习进度提醒"));
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_retention_stage"), -1), 2);
}

TEST_F(RetentionTest, HistorySurvivesARestart)
{
    trackerActiveAgo(8 * kDay);
    {
        // The inner scope ends the first service before restart() closes the store.
        UserRetentionService first;
        first.onInit();
        check(first);
    }
    restart();
    // Registers a tracker that reads the reopened store, where the activity of 8 days ago is still
    // found.
    tracker();
    UserRetentionService next;
    next.onInit();
    ASSERT_TRUE(next.lastNotifiedStage());
    EXPECT_EQ(*next.lastNotifiedStage(), ChurnStage::days7);
    check(next);
    // Still the one from before the restart: the loaded stage days7 stops the new service from
    // repeating it.
    EXPECT_EQ(notifications.shown.size(), 1);
}

TEST_F(RetentionTest, StoredStageIndexOutsideTheTableIsIgnored)
{
    struct Case {
        qint64 stored;
        const char *logged;
    };
    // Six stages have the indices 0 to 5, so 6 is the first one past the end and -1 the first one
    // below. Only 3, days14, is taken over.
    const Case cases[] = {{7, "上次阶段=null"}, {-1, "上次阶段=null"}, {6, "上次阶段=null"}, {3, "上次阶段=ChurnStage.days14"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        testsupport::runTask(prefs->setInt(QStringLiteral("last_retention_stage"), c.stored));
        // Cleared after storing, so the count covers just the loading in onInit below.
        log->clear();
        UserRetentionService service;
        service.onInit();
        EXPECT_EQ(service.lastNotifiedStage().has_value(), c.stored == 3);
        EXPECT_EQ(log->countContaining(QString::fromUtf8(c.logged)), 1);
    }
}

// Walks through the conditions in the order the check tests them: the switch, the permission, the
// tracker, the stage. Each step removes one obstacle so that the next one is reached.
TEST_F(RetentionTest, StopsBeforeSendingWhenSwitchedOffUnpermittedUntrackedOrActive)
{
    UserRetentionService service;
    service.onInit();

    testsupport::runTask(service.setRetentionNotificationEnabled(false));
    EXPECT_FALSE(prefs->getBool(QStringLiteral("retention_notification_enabled"), true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已禁用")), 1);
    // Set to zero after onInit, so only calls made by the check are counted.
    permission.statusCalls = 0;
    // Switching off and a check while switched off log the same text; without the clear the count
    // below would be 2.
    log->clear();
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已禁用")), 1);
    // The switch is tested first, so a user who turned the feature off causes no permission query.
    EXPECT_EQ(permission.statusCalls, 0);

    testsupport::runTask(service.setRetentionNotificationEnabled(true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已启用")), 1);
    permission.current = Status::permanentlyDenied;
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知权限未授予，无法发送召回通知")), 1);
    // A permanent refusal is not asked about again, unlike the plain denial in the next test.
    EXPECT_EQ(permission.requestCalls, 0);

    permission.current = Status::granted;
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("UserActivityTracker 未注册")), 1);

    tracker();
    check(service);
    // The new tracker finds no stored activity and so reports the active stage.
    EXPECT_EQ(log->countStartingWith(QStringLiteral("用户处于活跃状态，无需召回")), 1);
    EXPECT_TRUE(notifications.shown.isEmpty());
    // A check that stops early records no stage, so it doesn't use up a later notification.
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_retention_stage")));
}

TEST_F(RetentionTest, UndecidedPermissionIsRequestedAndItsAnswerCounts)
{
    trackerActiveAgo(30 * kDay);
    UserRetentionService service;
    service.onInit();
    permission.current = Status::denied;
    // What the user answers when asked, apart from the current status. After a refusal nothing is
    // sent or recorded, so the next check asks again and can still send for the same stage.
    permission.answer = Status::denied;
    check(service);
    EXPECT_EQ(permission.requestCalls, 1);
    EXPECT_TRUE(notifications.shown.isEmpty());

    permission.answer = Status::granted;
    check(service);
    EXPECT_EQ(permission.requestCalls, 2);
    EXPECT_EQ(notifications.shown.size(), 1);

    // The failed status query is caught inside the service: check returns normally and only the
    // log shows it.
    permission.statusFailure = QStringLiteral("gone");
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("请求通知权限失败: gone")), 1);
}

TEST_F(RetentionTest, DesktopWithoutNotificationServiceStillRecordsTheStage)
{
    // Has to come before onInit, which sets up the notification layer and logs its failure here.
    useDesktopLayers();
    trackerActiveAgo(61 * kDay);
    UserRetentionService service;
    service.onInit();
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知插件初始化失败: ")), 1);
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知插件未初始化")), 1);
    // 61 days is longInactive, index 5. The stage is stored although no notification could be
    // shown, so it counts as done on this platform too.
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_retention_stage"), -1), 5);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("召回通知已发送: 阶段=ChurnStage.longInactive")), 1);
}

TEST_F(RetentionTest, ShowFailureIsLoggedAndTheStageStillCounts)
{
    trackerActiveAgo(14 * kDay);
    // Setting up succeeds here and only showing fails, unlike the desktop case above.
    notifications.showFailure = QStringLiteral("blocked");
    UserRetentionService service;
    service.onInit();
    check(service);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("发送召回通知失败: blocked")), 1);
    // 14 days is days14, index 3. A failed show is not tried again for this stage, because the
    // stage is recorded all the same.
    EXPECT_EQ(prefs->getInt(QStringLiteral("last_retention_stage"), -1), 3);
}

} // namespace
