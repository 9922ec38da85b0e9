/*
 * Drives AuthService through start-up, login and sign-out together with the real UserManager,
 * key-value storage and page controllers. Every test registers the service and just the
 * controllers it needs in the container, because sign-out behaves differently depending on which
 * of them are there. Captured log lines serve as the record of what ran, how often and in which
 * order, so the tests depend on the exact wording of those messages. Where timing matters, a
 * manual clock replaces waiting, and background work is awaited by watching for its log line or
 * its effect on storage.
 */
#include "session_fixture.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/auth_service.h"
#include "global/services/study_settings_controller.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"

namespace {

class AuthServiceTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        useFakeServer(); // what the controllers ask at start-up and sign-in stays on this machine
    }

    // The container takes ownership, so the returned reference holds only while this registration
    // stands. A test that prepares a stored token must do so before this call, since the service
    // reads its starting state while it is being built.
    AuthService &registerAuth()
    {
        return fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
    }
    template <typename T>
    void registerController()
    {
        fw::Container::instance().put<T>(std::make_unique<T>());
    }
    template <typename T>
    bool registered()
    {
        return fw::Container::instance().isRegistered<T>();
    }
};

} // namespace

TEST_F(AuthServiceTest, StartTakesTheStateFromTheStoredToken)
{
    struct Case {
        QString token;
        bool loggedIn;
        QString line;
    };
    // The state starts as false before the token is looked at, so a stored token logs a change
    // false -> true, and an empty one logs false -> false.
    const Case cases[] = {
        {QStringLiteral("stored-token-00000001"), true, QStringLiteral("登录状态初始化: token=存在, 状态变化: false -> true")},
        {QString(), false, QStringLiteral("登录状态初始化: token=不存在, 状态变化: false -> false")},
    };
    for (const Case &c : cases) {
        UserManager::instance().setSessionToken(c.token);
        restart();
        // Capturing starts after the restart, so the list compared below holds just what building
        // the service logs: exactly one line.
        LogCapture log;
        AuthService &auth = registerAuth();
        EXPECT_EQ(auth.isLoggedInValue(), c.loggedIn) << c.line.toStdString();
        EXPECT_EQ(log.messages(QStringLiteral("AuthService")), QStringList{c.line});
    }
}

TEST_F(AuthServiceTest, ToNeedsARegistration)
{
    EXPECT_THROW(AuthService::to(), fw::ServiceNotFound);
    AuthService &auth = registerAuth();
    EXPECT_EQ(&AuthService::to(), &auth);
}

// Controllers that were never registered must be skipped without an error. The whole list is
// compared, so one extra line, such as a failure message, breaks the test.
TEST_F(AuthServiceTest, SignOutWithNoPerUserControllersRegistered)
{
    AuthService &auth = registerAuth();
    auth.login(QStringLiteral("token-abcdefghijklmnop"));
    LogCapture log;
    runTask(auth.signOut());
    EXPECT_FALSE(auth.isLoggedInValue());
    EXPECT_FALSE(auth.isSigningOut());
    EXPECT_EQ(log.messages(QStringLiteral("AuthService")),
              (QStringList{QStringLiteral("排行榜缓存已清理"), QStringLiteral("用户相关控制器已清理"),
                           QStringLiteral("用户登出，所有状态已清理")}));
    EXPECT_EQ(UserManager::instance().getSessionToken(), QString());
}

TEST_F(AuthServiceTest, SignOutClearsEveryPerUserStateInOrder)
{
    AuthService &auth = registerAuth();
    UserManager &manager = UserManager::instance();
    // Taken before the login, to compare with what getUserid() gives after the sign-out, when the
    // stored user info is gone and the device's own id must come back.
    const QString uuid = manager.getUuid();
    auth.login(QStringLiteral("token-abcdefghijklmnop"));
    runTask(manager.saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u1")}));
    // Two users have caches here: u1 is the one who signs out, u2 is a bystander whose entries
    // must survive.
    for (const QString &id : {QStringLiteral("u1"), QStringLiteral("u2")}) {
        runTask(sp().setString(QStringLiteral("leaderboard_cache_") + id, QStringLiteral("[]")));
        runTask(sp().setInt(QStringLiteral("leaderboard_cache_timestamp_") + id, 1));
        runTask(sp().setString(QStringLiteral("rank_history_") + id, QStringLiteral("[]")));
    }
    registerController<VocabularyController>();
    registerController<StudySettingsController>();
    registerController<LearningRecordController>();
    registerController<FavoriteWordsController>();
    registerController<LearningStatisticsController>();
    // Start-up calls still queued here would otherwise run later and mix their lines into the
    // order checked below.
    ASSERT_TRUE(testsupport::runQueuedCalls()); // the controllers' start-up has run

    // The sign-out waits for nothing, so its lines are all in when the call returns. They are read
    // before the event loop turns again: the replies to the start-up's requests land at any time
    // and log lines of their own.
    LogCapture log;
    QCoro::Task<> signingOut = auth.signOut();
    ASSERT_TRUE(signingOut.isReady());
    QStringList order;
    for (const LogCapture::Line &line : log.lines)
        order << line.message;
    runTask(std::move(signingOut));
    // The learning statistics follow the signed-in state themselves, before the hand-offs run.
    EXPECT_EQ(order, (QStringList{QStringLiteral("用户退出登录，清理学习统计数据"), QStringLiteral("内存缓存已清除"),
                                  QStringLiteral("用户切换，开始重置状态"), QStringLiteral("用户切换状态重置完成"),
                                  QStringLiteral("词书状态已清理"), QStringLiteral("Controller disposed"),
                                  QStringLiteral("学习设置控制器已清理"),
                                  QStringLiteral("排行榜缓存已清理"),
                                  // The learning record says goodbye in its own words.
                                  QStringLiteral("onClose: Controller disposed"),
                                  // The favourites controller is a page controller too.
                                  QStringLiteral("Controller disposed"), QStringLiteral("用户相关控制器已清理"),
                                  QStringLiteral("用户登出，所有状态已清理")}));
    // The vocabulary controller has its state reset but stays registered, while the other four are
    // taken out of the container.
    EXPECT_TRUE(registered<VocabularyController>());
    EXPECT_FALSE(registered<StudySettingsController>());
    EXPECT_FALSE(registered<LearningRecordController>());
    EXPECT_FALSE(registered<FavoriteWordsController>());
    EXPECT_FALSE(registered<LearningStatisticsController>());

    // The caches of the user who left go, not those of the device identity he leaves behind.
    // The clean-up is not awaited by the sign-out and removes one key per committed write.
    EXPECT_TRUE(testsupport::waitUntil([this] {
        return !sp().containsKey(QStringLiteral("leaderboard_cache_u1"))
            && !sp().containsKey(QStringLiteral("leaderboard_cache_timestamp_u1"))
            && !sp().containsKey(QStringLiteral("rank_history_u1"));
    }));
    // Checked after the wait for u1's keys, when the clean-up has had its chance to remove too
    // much.
    EXPECT_TRUE(sp().containsKey(QStringLiteral("leaderboard_cache_u2")));
    EXPECT_EQ(manager.getUserid(), uuid);
    EXPECT_FALSE(sp().containsKey(QStringLiteral("userInfo")));
}

TEST_F(AuthServiceTest, LoginRefreshesVocabularyAtOnceAndStudySettings500msLater)
{
    fw::ScopedManualClock clock;
    AuthService &auth = registerAuth();
    registerController<VocabularyController>();
    registerController<StudySettingsController>();
    // Stored before the login, so that the delayed reload has a user to load for: the last check
    // expects u5.
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u5")}));
    LogCapture log;

    auth.login(QStringLiteral("token-abcdefghijklmnop"));
    EXPECT_TRUE(auth.isLoggedInValue());
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("token-abcdefghijklmnop"));
    // The refresh goes on in the background after login() returns, so its closing line has to be
    // waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.countStartingWith(QStringLiteral("关键状态刷新完成")) == 1; }));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("词书状态已刷新")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户登录后状态刷新已启动（后台执行）")), 1);

    // At 499 ms the reload must not even have begun. One more millisecond makes 500, and the
    // finished line must be there as soon as advance() returns, with no event loop turn in
    // between.
    clock.clock.advance(499);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户切换，重新加载学习设置")), 0);
    clock.clock.advance(1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("学习设置已刷新")), 1);
    EXPECT_EQ(fw::Container::instance().find<StudySettingsController>().loadedUserId(), QStringLiteral("u5"));
}

TEST_F(AuthServiceTest, SignOutRightAfterLoginCancelsTheDelayedSettingsReload)
{
    fw::ScopedManualClock clock;
    AuthService &auth = registerAuth();
    registerController<StudySettingsController>();
    auth.login(QStringLiteral("token-abcdefghijklmnop"));
    runTask(auth.signOut());
    EXPECT_FALSE(auth.isLoggedInValue());

    // Even a controller that start-up registers again meanwhile is not reloaded for the old session.
    registerController<StudySettingsController>();
    LogCapture log;
    // 600 ms goes past the 500 ms delay, so a reload still pending from the login would fire here
    // and log at least its first line.
    clock.clock.advance(600);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户切换，重新加载学习设置")), 0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("学习设置已刷新")), 0);
}

TEST_F(AuthServiceTest, SignOutMayRunAgainAndIgnoresACallFromWithinItself)
{
    AuthService &auth = registerAuth();
    auth.login(QStringLiteral("token-abcdefghijklmnop"));
    int nestedCalls = 0;
    bool signingOutSeen = false;
    // Runs in the middle of the sign-out, when the state turns false, and calls signOut() again
    // from there. The sign-out flag must already be up by then, or the inner call would start a
    // second full clean-up.
    auto watch = auth.isLoggedIn.subscribe(&auth, [&](const bool &loggedIn) {
        if (loggedIn)
            return;
        signingOutSeen = auth.isSigningOut();
        ++nestedCalls;
        fw::fireAndForget(auth.signOut(), QStringLiteral("test")); // as a sign-out code would
    });
    LogCapture log;
    runTask(auth.signOut());
    // Gives anything the inner call left queued a turn before the counts are read.
    testsupport::spinEvents(0);
    EXPECT_TRUE(signingOutSeen);
    EXPECT_EQ(nestedCalls, 1);
    // Two calls, one closing line: the inner one returned without doing the work.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户登出，所有状态已清理")), 1);

    log.clear();
    // A flag left up by the first run would make this call return early like the inner one, and
    // the count below would be 0 instead of 1.
    EXPECT_NO_THROW(runTask(auth.signOut()));
    EXPECT_FALSE(auth.isLoggedInValue());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户登出，所有状态已清理")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("退出登录时发生错误")), 0);
    // The callback holds references to this test's locals, while the service lives on in the
    // container after they are gone.
    watch.dispose();
}
