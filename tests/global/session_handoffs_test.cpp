/*
 * Checks how AuthService hands sign-in and sign-out work to steps registered by name in
 * SessionHandoffRegistry. Fake handlers write to the same log as AuthService, so one filtered
 * timeline shows which steps ran, in what order and how each ended. The registry is shared by the
 * whole process: the fixture copies it, empties it for the test and puts the copy back afterwards.
 * Sign-in is tested on a manual clock because one of its steps runs after a delay, and the last
 * test uses the registry without AuthService.
 */
#include "global/session_fixture.h"

#include "framework/clock.h"
#include "global/auth_service.h"
#include "global/session_handoffs.h"

#include <QSet>

#include <stdexcept>

namespace {

using Registry = SessionHandoffRegistry;

const QString kFake = QStringLiteral("FakeStep");

/// What the fake handler of one step does when it is called.
enum class Behaviour { acts, absent, throws };

/// AuthService with fake handlers in a registry of its own; the start-up's registrations come back
/// afterwards.
class SessionHandoffTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Copied after the base set-up, so the copy holds whatever start-up registered, and before
        // the clear that would lose it.
        m_saved = Registry::instance();
        Registry::instance().clear();
        // The stored user is where the "u1" in the expected lines comes from.
        runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{ .userId = QStringLiteral("u1") }));
        // The container owns the service; `auth` only points to it and is valid until the base
        // tear-down.
        auth = &fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
    }
    void TearDown() override
    {
        Registry::instance() = m_saved;
        SessionTest::TearDown();
    }

    /// Each call logs "<step> <userId>" under kFake, so the log shows handlers and AuthService's
    /// own lines in one order.
    static void fake(const QString &step, Behaviour behaviour)
    {
        // The handler captures copies, because it stays in the registry after this function has
        // returned.
        Registry::instance().registerStep(step, [step, behaviour](const QString &userId) {
            // Trimming drops the trailing space of steps that are run without a user id. The line
            // is written before the throw, so a failing step still appears in the timeline.
            LogUtils::printLog(kFake, (step + QLatin1Char(' ') + userId).trimmed(), step);
            if (behaviour == Behaviour::throws)
                throw std::runtime_error("boom");
            // False tells the caller that the handler ran but found nothing to act on, which is
            // different from a failure.
            return behaviour == Behaviour::acts;
        });
    }
    // Async steps take no user id, so this logs the bare step name. It never suspends and so
    // finishes within the call that starts it.
    static QCoro::Task<bool> fakeRefresh()
    {
        LogUtils::printLog(kFake, Registry::refreshVocabulary, Registry::refreshVocabulary);
        co_return true;
    }

    /// The lines of AuthService and of the fake handlers, in order.
    static QStringList timeline(const LogCapture &log)
    {
        QStringList lines;
        for (const LogCapture::Line &line : log.lines) {
            // Other components log during sign-in and sign-out as well; their lines would break
            // the exact comparison.
            if (line.tag == kFake || line.tag == QStringLiteral("AuthService"))
                lines << line.message;
        }
        return lines;
    }

    AuthService *auth = nullptr;

private:
    Registry m_saved;
};

// Used only to fill a hash, so the order here has no effect on the test; the order that is checked
// stands in `allRan`.
const QStringList kSignOutSteps
    = { Registry::resetVocabulary, Registry::deleteStudySettings, Registry::clearLeaderboardCache,
          Registry::deleteLearningRecord, Registry::deleteFavoriteWords, Registry::deleteLearningStatistics };

} // namespace

TEST_F(SessionHandoffTest, SignOutRunsTheRegisteredStepsInOrderWithTheirLogLines)
{
    struct Case {
        const char *name;
        QHash<QString, Behaviour> registered; // steps missing here have no handler
        QStringList expected; // lines, or the start of error lines
    };
    QHash<QString, Behaviour> all;
    for (const QString &step : kSignOutSteps)
        all.insert(step, Behaviour::acts);
    // These three handlers return false. The first two lose their "cleaned" line in the expected
    // log, the third changes nothing visible, and the steps after them still run.
    QHash<QString, Behaviour> absentControllers = all;
    absentControllers[Registry::resetVocabulary] = Behaviour::absent;
    absentControllers[Registry::deleteStudySettings] = Behaviour::absent;
    absentControllers[Registry::deleteFavoriteWords] = Behaviour::absent;
    QHash<QString, Behaviour> failingVocabulary = all;
    failingVocabulary[Registry::resetVocabulary] = Behaviour::throws;
    QHash<QString, Behaviour> failingDeletion = all;
    failingDeletion[Registry::deleteLearningRecord] = Behaviour::throws;
    QHash<QString, Behaviour> failingStudySettings = all;
    failingStudySettings[Registry::deleteStudySettings] = Behaviour::throws;

    const QStringList allRan = { Registry::resetVocabulary, QStringLiteral("词书状态已清理"),
        Registry::deleteStudySettings + QStringLiteral(" u1"), QStringLiteral("学习设置控制器已清理"),
        Registry::clearLeaderboardCache + QStringLiteral(" u1"), QStringLiteral("排行榜缓存已清理"),
        Registry::deleteLearningRecord, Registry::deleteFavoriteWords, Registry::deleteLearningStatistics,
        QStringLiteral("用户相关控制器已清理"), QStringLiteral("用户登出，所有状态已清理") };
    const Case cases[] = {
        { "every step registered", all, allRan },
        { "no step registered", {},
            { QStringLiteral("排行榜缓存已清理"), QStringLiteral("用户相关控制器已清理"),
                QStringLiteral("用户登出，所有状态已清理") } },
        { "only the leaderboard and one deletion",
            { { Registry::clearLeaderboardCache, Behaviour::acts },
                { Registry::deleteFavoriteWords, Behaviour::acts } },
            { Registry::clearLeaderboardCache + QStringLiteral(" u1"), QStringLiteral("排行榜缓存已清理"),
                Registry::deleteFavoriteWords, QStringLiteral("用户相关控制器已清理"),
                QStringLiteral("用户登出，所有状态已清理") } },
        { "handlers whose controllers are gone", absentControllers,
            { Registry::resetVocabulary, Registry::deleteStudySettings + QStringLiteral(" u1"),
                Registry::clearLeaderboardCache + QStringLiteral(" u1"), QStringLiteral("排行榜缓存已清理"),
                Registry::deleteLearningRecord, Registry::deleteFavoriteWords, Registry::deleteLearningStatistics,
                QStringLiteral("用户相关控制器已清理"), QStringLiteral("用户登出，所有状态已清理") } },
        { "a failing vocabulary reset", failingVocabulary,
            QStringList{ Registry::resetVocabulary, QStringLiteral("清理词书状态失败: boom") } + allRan.mid(2) },
        { "a failing deletion ends its own step only", failingDeletion,
            allRan.mid(0, 6)
                + QStringList{ Registry::deleteLearningRecord, QStringLiteral("清理用户相关控制器失败: boom"),
                    QStringLiteral("用户登出，所有状态已清理") } },
        { "a failing study-settings deletion ends the other states' step", failingStudySettings,
            allRan.mid(0, 3)
                + QStringList{ QStringLiteral("清理其他状态失败: boom"), QStringLiteral("用户登出，所有状态已清理") } },
    };
    for (const Case &c : cases) {
        Registry::instance().clear();
        for (auto it = c.registered.cbegin(); it != c.registered.cend(); ++it)
            fake(it.key(), it.value());
        // The previous case ended signed out, so each one signs in and stores the user again. The
        // capture starts only after that, which keeps the sign-in lines out of the timeline.
        auth->login(QStringLiteral("token-abcdefghijklmnop"));
        runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{ .userId = QStringLiteral("u1") }));
        LogCapture log;
        runTask(auth->signOut());
        EXPECT_EQ(timeline(log), c.expected) << c.name;
        EXPECT_FALSE(auth->isLoggedInValue()) << c.name;
        // A throwing step has to be dealt with inside the sign-out and must not turn into an error
        // of the sign-out as a whole.
        EXPECT_EQ(log.countStartingWith(QStringLiteral("退出登录时发生错误")), 0) << c.name;
    }
}

TEST_F(SessionHandoffTest, SignInRefreshesThroughTheRegisteredStepsAndSkipsTheUnregistered)
{
    struct Case {
        const char *name;
        bool refresh;
        bool reload;
        QStringList atOnce;
        QStringList after500ms;
    };
    // The refresh finishes without suspending, so its lines come before the one saying that the
    // refresh was started in the background. A step without a handler leaves no line at all.
    const Case cases[] = {
        { "both registered", true, true,
            { QStringLiteral("用户登录成功，开始刷新相关状态"), Registry::refreshVocabulary,
                QStringLiteral("词书状态已刷新"), QStringLiteral("关键状态刷新完成"),
                QStringLiteral("用户登录后状态刷新已启动（后台执行）") },
            { Registry::reloadStudySettings + QStringLiteral(" u1"), QStringLiteral("学习设置已刷新") } },
        { "neither registered", false, false,
            { QStringLiteral("用户登录成功，开始刷新相关状态"), QStringLiteral("关键状态刷新完成"),
                QStringLiteral("用户登录后状态刷新已启动（后台执行）") },
            {} },
    };
    for (const Case &c : cases) {
        // Has to be in place before login, which starts the delay measured on this clock.
        fw::ScopedManualClock clock;
        Registry::instance().clear();
        if (c.refresh)
            Registry::instance().registerAsyncStep(Registry::refreshVocabulary, &fakeRefresh);
        if (c.reload)
            fake(Registry::reloadStudySettings, Behaviour::acts);
        LogCapture log;
        auth->login(QStringLiteral("token-abcdefghijklmnop"));
        // Login does not wait for the refresh, so the test waits for its closing line before it
        // compares the timeline.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return log.countStartingWith(QStringLiteral("关键状态刷新完成")) == 1;
        })) << c.name;
        EXPECT_EQ(timeline(log), c.atOnce) << c.name;
        log.clear();
        // Nothing may happen one millisecond before the delay is over; the last millisecond then
        // releases the reload, which pins the delay exactly.
        clock.clock.advance(AuthService::studySettingsReloadDelayMs - 1);
        EXPECT_EQ(timeline(log), QStringList()) << c.name;
        clock.clock.advance(1);
        EXPECT_EQ(timeline(log), c.after500ms) << c.name;
        runTask(auth->signOut());
    }
}

TEST_F(SessionHandoffTest, RegistryReplacesRemovesAndRethrows)
{
    Registry &registry = Registry::instance();
    // Running an unknown step is not an error: it returns false, just as a handler with nothing to
    // do would.
    EXPECT_FALSE(registry.run(QStringLiteral("unknown")));
    EXPECT_FALSE(registry.asyncHandler(QStringLiteral("unknown")).has_value());

    // The handlers hold a reference to this local list, so they must not run after the test has
    // ended.
    QStringList calls;
    registry.registerStep(QStringLiteral("step"), [&](const QString &id) {
        calls << QStringLiteral("first ") + id;
        return true;
    });
    registry.registerStep(QStringLiteral("step"), [&](const QString &id) {
        calls << QStringLiteral("second ") + id;
        return true;
    });
    EXPECT_TRUE(registry.run(QStringLiteral("step"), QStringLiteral("u9")));
    // Registering a name again replaces the earlier handler; it does not add a second one.
    EXPECT_EQ(calls, QStringList{ QStringLiteral("second u9") });

    // A handler may drop its own registration while it runs.
    registry.registerStep(QStringLiteral("self"), [&registry](const QString &) {
        // This removes the entry whose handler is running, so `run` must not depend on the stored
        // entry staying alive during the call.
        registry.unregisterStep(QStringLiteral("self"));
        return true;
    });
    EXPECT_TRUE(registry.run(QStringLiteral("self")));
    EXPECT_FALSE(registry.hasStep(QStringLiteral("self")));

    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void, which does not fit a handler returning bool.
    registry.registerStep(QStringLiteral("bad"), [](const QString &) -> bool { throw std::runtime_error("bad step"); });
    // The registry passes exceptions on; catching them per step, as the sign-out cases show, is up
    // to AuthService.
    EXPECT_THROW(registry.run(QStringLiteral("bad")), std::runtime_error);

    registry.unregisterStep(QStringLiteral("step"));
    EXPECT_FALSE(registry.run(QStringLiteral("step")));
    EXPECT_EQ(calls.size(), 1);
}
