/*
 * Checks when a count really reaches the app icon badge. An update passes three gates in this
 * order: the stored switch, the device's support and the notification permission; a closed gate
 * ends it before the later ones are asked. The fakes count the calls and record the counts sent,
 * and the log lines tell the reasons for skipping apart. The support answer and the permission
 * request are remembered per service instance, so tests that need a first answer create a new one.
 */
#include "reminders_fixture.h"

#include "global/services/app_badge_service.h"

using Status = fw::NotificationPermission::Status;

namespace {

class AppBadgeTest : public RemindersTest {
protected:
    AppBadgeService service;

    void SetUp() override
    {
        RemindersTest::SetUp();
        // Runs after the base fixture is up, because it reads the stored switch from the
        // preferences.
        service.onInit();
    }
    void update(int count, bool silent = false) { testsupport::runTask(service.updateBadge(count, silent)); }
};

TEST_F(AppBadgeTest, SwitchedOffUpdatesAskNothing)
{
    testsupport::runTask(service.setBadgeEnabled(false));
    // Counters and log are reset after switching off, so only the update itself is measured.
    badge.supportCalls = 0;
    permission.statusCalls = 0;
    log->clear();
    update(5);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("角标已在设置中关闭，跳过更新")), 1);
    EXPECT_EQ(badge.supportCalls, 0);
    EXPECT_EQ(permission.statusCalls, 0);
    EXPECT_EQ(service.badgeCount.value(), 0);
}

TEST_F(AppBadgeTest, CountsAreShownAndLogged)
{
    // The silent flag changes the log line only: 3 is sent to the badge just like 12.
    update(3, true);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("设备支持应用角标")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("更新角标数量: 3 (静默更新)")), 1);
    log->clear();
    update(12);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("更新角标数量: 12")), 1);
    EXPECT_EQ(log->countContaining(QStringLiteral("12 (静默更新)")), 0);
    testsupport::runTask(service.clearBadge());
    EXPECT_EQ(log->countStartingWith(QStringLiteral("清除角标")), 1);
    const QMap<QString, int> perBook{{QStringLiteral("四级词汇"), 4}};
    testsupport::runTask(service.setReviewWordsCount(7, false, perBook));
    // Clearing is sent as a count of 0, and the review count shows the total of 7, not the 4 from
    // the per-book map.
    EXPECT_EQ(badge.counts, (QList<int>{3, 12, 0, 7}));
    EXPECT_EQ(service.badgeCount.value(), 7);
    EXPECT_EQ(badge.supportCalls, 1);
}

// A failed support query is remembered as no support. The second update does not ask again, and
// neither update gets as far as the permission.
TEST_F(AppBadgeTest, SupportIsAskedOnceEvenAfterAFailure)
{
    badge.supportFailure = QStringLiteral("no launcher");
    update(2);
    update(4);
    EXPECT_EQ(badge.supportCalls, 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("检查角标支持失败: no launcher")), 1);
    EXPECT_GE(log->countStartingWith(QStringLiteral("设备不支持角标，跳过更新")), 1);
    EXPECT_TRUE(badge.counts.isEmpty());
    EXPECT_EQ(permission.statusCalls, 0);
}

TEST_F(AppBadgeTest, PermissionIsRequestedAtMostOnce)
{
    permission.current = Status::denied;
    permission.answer = Status::denied;
    update(2);
    EXPECT_EQ(permission.requestCalls, 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("通知权限被拒绝")), 1);
    log->clear();
    // Stated again so that the second update surely meets a denied status, whatever the first
    // request left behind.
    permission.current = Status::denied;
    update(3);
    EXPECT_EQ(permission.requestCalls, 1);
    // Compares the complete list of messages, so a second request line would fail the test as
    // well.
    EXPECT_EQ(log->messages(QStringLiteral("AppBadgeService")), QStringList{QStringLiteral("通知权限未授予，跳过角标更新")});
    EXPECT_TRUE(badge.counts.isEmpty());

    // A later grant counts without another request.
    permission.current = Status::granted;
    update(4);
    EXPECT_EQ(badge.counts, QList<int>{4});
}

TEST_F(AppBadgeTest, FirstPermissionAnswerIsLoggedByItsKind)
{
    struct Case {
        Status status;
        Status answer;
        bool granted;
        const char *logged; // empty: no line
    };
    const Case cases[] = {
        {Status::granted, Status::granted, true, "通知权限已授予"},
        {Status::denied, Status::granted, true, "通知权限已授予，角标功能可用"},
        {Status::denied, Status::permanentlyDenied, false, "通知权限被永久拒绝，请在系统设置中手动开启"},
        {Status::denied, Status::restricted, false, "通知权限被拒绝"},
        {Status::restricted, Status::granted, false, ""},
        {Status::provisional, Status::granted, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.status));
        // The first answer is handled once per instance, so each case needs its own service.
        AppBadgeService fresh;
        permission.current = c.status;
        permission.answer = c.answer;
        log->clear();
        const bool granted = testsupport::runTask(fresh.ensureNotificationPermission());
        EXPECT_EQ(granted, c.granted);
        const QStringList lines = log->messages(QStringLiteral("AppBadgeService"));
        if (*c.logged)
            EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.logged)});
        else
            EXPECT_TRUE(lines.isEmpty());
    }
}

TEST_F(AppBadgeTest, PermissionFailuresGiveFalse)
{
    // The same failure is met on two paths: the first call logs it as a failed request, later
    // calls as a failed status check. Both give false instead of throwing.
    permission.statusFailure = QStringLiteral("no bus");
    const bool first = testsupport::runTask(service.ensureNotificationPermission());
    EXPECT_FALSE(first);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("请求通知权限失败: no bus")), 1);
    const bool later = testsupport::runTask(service.ensureNotificationPermission());
    EXPECT_FALSE(later);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("检查通知权限状态失败: no bus")), 1);
}

TEST_F(AppBadgeTest, SwitchingOffClearsRegardlessOfSupportAndOnShowsNothingUntilTheNextCount)
{
    update(9);
    // Support is withdrawn before switching off, to show that an old number is still removed from
    // the icon.
    badge.supported = false;
    testsupport::runTask(service.setBadgeEnabled(false));
    EXPECT_EQ(badge.counts.last(), 0);
    EXPECT_EQ(service.badgeCount.value(), 0);
    // The default passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(prefs->getBool(QStringLiteral("badgeEnabled"), true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("角标启用状态已保存: false")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("已清除角标和通知")), 1);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("角标已禁用")), 1);

    testsupport::runTask(service.setBadgeEnabled(true));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("清除角标")), 1);
    // The former 9 does not come back; the badge stays at 0 until the next update.
    EXPECT_EQ(service.badgeCount.value(), 0);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("角标已启用")), 1);

    // From here on the badge refuses calls. Both the update and the clearing on switching off log
    // this and still finish.
    badge.setFailure = QStringLiteral("denied by shell");
    update(3);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("更新角标失败: denied by shell")), 1);
    testsupport::runTask(service.setBadgeEnabled(false));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("清除角标和通知失败: denied by shell")), 1);
}

TEST_F(AppBadgeTest, SwitchIsLoadedAtTheNextStart)
{
    testsupport::runTask(service.setBadgeEnabled(false));
    restart();
    log->clear();
    AppBadgeService next;
    next.onInit();
    EXPECT_FALSE(next.badgeEnabled.value());
    EXPECT_EQ(log->countStartingWith(QStringLiteral("角标启用状态已加载: false")), 1);
}

TEST_F(AppBadgeTest, BadStoredSwitchLeavesItOn)
{
    // A number under the key of a boolean is a type mismatch. It must fall back to on and not be
    // read as false.
    testsupport::runTask(prefs->setInt(QStringLiteral("badgeEnabled"), 0));
    AppBadgeService next;
    next.onInit();
    EXPECT_TRUE(next.badgeEnabled.value());
}

TEST_F(AppBadgeTest, DesktopHasNoIconBadge)
{
    useDesktopLayers();
    AppBadgeService desktop;
    desktop.onInit();
    testsupport::runTask(desktop.updateBadge(6));
    // The second update shows that the missing support is logged once and not for each count.
    testsupport::runTask(desktop.updateBadge(7));
    EXPECT_EQ(log->countStartingWith(QStringLiteral("设备不支持应用角标")), 1);
    EXPECT_GE(log->countStartingWith(QStringLiteral("设备不支持角标，跳过更新")), 1);
    EXPECT_EQ(desktop.badgeCount.value(), 0);
    testsupport::runTask(desktop.setBadgeEnabled(false));
    // The switch is saved even where no badge can be shown.
    EXPECT_FALSE(prefs->getBool(QStringLiteral("badgeEnabled"), true));
}

} // namespace
