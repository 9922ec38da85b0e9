/*
 * Checks how the lifecycle state and the reports about playing audio decide together whether the
 * wake lock is held. While the app is away from the front the lock follows the audio; in front the
 * service leaves it alone. The fixture hands the service a fake lock and keeps a pointer to read
 * it, and states are mostly fed in directly. The last test instead shows and hides real windows
 * and expects the state to follow them.
 */
#include "global/services/app_lifecycle_service.h"
#include "global/services/background_audio_service.h"
#include "links_fixture.h"
#include "support/doubles/fake_wake_lock.h"

#include <QWindow>

namespace {

class AppLifecycleServiceTest : public LinksFixture {
protected:
    void SetUp() override
    {
        LinksFixture::SetUp();
        auto fake = std::make_unique<fw::FakeWakeLock>();
        // Taken before the move below, after which the service owns the fake; the pointer is valid
        // only as long as that service lives.
        lock = fake.get();
        service = &fw::Container::instance().put<AppLifecycleService>(std::make_unique<AppLifecycleService>(std::move(fake)));
    }

    fw::FakeWakeLock *lock = nullptr;
    AppLifecycleService *service = nullptr;
};

TEST_F(AppLifecycleServiceTest, StartsResumedWithoutAudio)
{
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::resumed);
    EXPECT_FALSE(service->isInBackground());
    EXPECT_FALSE(service->isAudioPlaying());
    EXPECT_EQ(AppLifecycleService::to(), service);
}

TEST_F(AppLifecycleServiceTest, LeavingTheFrontWithoutAudioReleasesTheLock)
{
    for (AppLifecycleState state : {AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::paused,
                                    AppLifecycleState::detached}) {
        SCOPED_TRACE(appLifecycleStateName(state).toStdString());
        // Each state is entered from the front with the lock already held, so the release seen in
        // a round is the work of this one change.
        service->didChangeAppLifecycleState(AppLifecycleState::resumed);
        lock->enable();
        LogCapture log(QStringLiteral("AppLifecycleService"));
        service->didChangeAppLifecycleState(state);
        EXPECT_EQ(service->lifecycleState.value(), state);
        EXPECT_TRUE(service->isInBackground());
        EXPECT_FALSE(lock->isEnabled());
        EXPECT_EQ(log.countStartingWith(QStringLiteral("已禁用wakelock以节省电量")), 1);
    }
}

TEST_F(AppLifecycleServiceTest, InFrontTheLockIsLeftToTheAudioServices)
{
    service->setAudioPlaying(true);
    EXPECT_EQ(lock->enableCalls, 0);
    // Enabled by hand, as an audio service would do, so that a wrong release on stop would show.
    lock->enable();
    service->setAudioPlaying(false);
    EXPECT_TRUE(lock->isEnabled());
    EXPECT_EQ(lock->disableCalls, 0);
}

TEST_F(AppLifecycleServiceTest, AudioInTheBackgroundHoldsTheLockUntilItStops)
{
    service->didChangeAppLifecycleState(AppLifecycleState::paused);
    service->setAudioPlaying(true);
    EXPECT_TRUE(lock->isEnabled());
    service->setAudioPlaying(false);
    EXPECT_FALSE(lock->isEnabled());
}

TEST_F(AppLifecycleServiceTest, BackgroundPlaybackServiceDecidesTheAudioState)
{
    auto &audio = fw::Container::instance().put<BackgroundAudioService>(std::make_unique<BackgroundAudioService>());
    audio.isPlaying.set(true);
    lock->enable();
    service->didChangeAppLifecycleState(AppLifecycleState::hidden);
    EXPECT_TRUE(service->isAudioPlaying());
    EXPECT_TRUE(lock->isEnabled());

    // Going back to the front first makes the next change a new departure, at which isPlaying is
    // read again and overrides the report.
    audio.isPlaying.set(false);
    service->didChangeAppLifecycleState(AppLifecycleState::resumed);
    service->setAudioPlaying(true); // a stale report; the playback service knows better
    service->didChangeAppLifecycleState(AppLifecycleState::inactive);
    EXPECT_FALSE(service->isAudioPlaying());
    EXPECT_FALSE(lock->isEnabled());
}

TEST_F(AppLifecycleServiceTest, WithoutPlaybackServiceTheLastReportStands)
{
    service->setAudioPlaying(true);
    // The report came in front and so did not take the lock; it is enabled by hand to show that
    // leaving with audio keeps it.
    lock->enable();
    service->didChangeAppLifecycleState(AppLifecycleState::paused);
    EXPECT_TRUE(service->isAudioPlaying());
    EXPECT_TRUE(lock->isEnabled());
}

TEST_F(AppLifecycleServiceTest, WakeLockFailuresAreLoggedAndIgnored)
{
    // In front the service makes no call to the lock, so the failure can only be provoked in the
    // background.
    service->didChangeAppLifecycleState(AppLifecycleState::paused);
    LogCapture log(QStringLiteral("AppLifecycleService"));
    lock->failNext = true;
    service->setAudioPlaying(true);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("启用wakelock失败: ")), 1);
    lock->enable();
    // Set after the manual enable(), which would otherwise use up the failure meant for the
    // release.
    lock->failNext = true;
    service->setAudioPlaying(false);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("禁用wakelock失败: ")), 1);
}

} // namespace

TEST_F(AppLifecycleServiceTest, EveryWindowHiddenOrMinimisedCountsAsPaused)
{
    QWindow first;
    QWindow second;
    first.resize(200, 100);
    second.resize(200, 100);
    first.show();
    second.show();
    testsupport::spinEvents(20);
    ASSERT_EQ(service->lifecycleState.value(), AppLifecycleState::resumed);

    first.hide();
    testsupport::spinEvents(20);
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::resumed) << "one window still shows";
    second.setWindowState(Qt::WindowMinimized);
    second.hide(); // the offscreen platform does not minimise; hiding stands in for it below
    testsupport::spinEvents(20);
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::paused);

    second.show();
    second.setWindowState(Qt::WindowNoState);
    testsupport::spinEvents(20);
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::resumed);

    // A minimised window, as the platform reports it, does not count as shown.
    second.setWindowState(Qt::WindowMinimized);
    // Called directly because the offscreen platform reports no minimising of its own.
    service->checkWindowsShown();
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::paused);
    second.setWindowState(Qt::WindowNoState);
    service->checkWindowsShown();
    EXPECT_EQ(service->lifecycleState.value(), AppLifecycleState::resumed);
}
