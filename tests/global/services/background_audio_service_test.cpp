/*
 * Runs the background playback loop on a clock moved by hand, with fakes for speech and the wake
 * lock. Starting turns a word list into a flat queue of spoken items, which the loop works through
 * one after another until the queue ends or playback is paused or stopped. The helpers start an
 * operation and pump the clock until it is done; a test then pumps a chosen span and looks at what
 * was spoken, at the observable state and at the lock. The lock is held while playing and given
 * back at pause, stop, the end of the queue and an empty start.
 */
#include "support/doubles/fake_media_notification.h"
#include "support/doubles/fake_speech.h"
#include "pump.h"

#include "framework/container.h"
#include "framework/platform/wake_lock.h"
#include "global/services/app_audio_service.h"
#include "global/services/app_lifecycle_service.h"
#include "global/services/background_audio_service.h"
#include "support/doubles/fake_wake_lock.h"
#include "support/log_capture.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

namespace {

// An empty text leaves its key out of the map, so the queue is built from words that lack a
// language, not from ones with an empty string.
QVariantMap word(const QString &reroror, const QString &chinese)
{
    QVariantMap w;
    if (!reroror.isEmpty())
        w.insert(QStringLiteral("reroror"), reroror);
    if (!chinese.isEmpty())
        w.insert(QStringLiteral("chinese"), chinese);
    return w;
}

class BackgroundAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        auto lock = std::make_unique<fw::FakeWakeLock>();
        wakeLock = lock.get();
        speech = std::make_shared<FakeSpeech>();
        service = std::make_unique<BackgroundAudioService>(speech, std::move(lock));
    }
    void TearDown() override
    {
        // The service goes first because it reports to services in the container; events still
        // queued then run before those are removed.
        service.reset();
        QCoreApplication::processEvents();
        fw::Container::instance().reset();
    }

    void startPlayback(int repeat, int startIndex, const QList<QVariantMap> &words, double speed = 1.0)
    {
        const Started started = start(service->startBackgroundPlayback(repeat, startIndex, words, speed));
        ASSERT_TRUE(pumpUntilDone(clockGuard.clock, started, 100));
    }

    /// Runs an operation to its end, moving the clock only when it waits.
    void drive(QCoro::Task<> task) { ASSERT_TRUE(pumpUntilDone(clockGuard.clock, start(std::move(task)), 5000)); }

    // Declared first, so it is destroyed last and the manual clock outlives the service, which
    // waits on it.
    fw::ScopedManualClock clockGuard;
    std::shared_ptr<FakeSpeech> speech;
    fw::FakeWakeLock *wakeLock = nullptr;
    std::unique_ptr<BackgroundAudioService> service;
};

TEST_F(BackgroundAudioTest, TwoWordsThreeRepeatsSpeakTwelveItemsWordByWord)
{
    const QList<QVariantMap> words{word(QStringLiteral("ala"), QStringLiteral("甲")),
                                   word(QStringLiteral("bor"), QStringLiteral("乙"))};
    // Two words, three repeats and two languages make 2 x 3 x 2 = 12 items. All repeats of a word
    // come before the next word, so an item sits at word x 6 + repeat x 2, plus 1 for Chinese:
    // index 5 is word 0, repeat 2, and index 6 is word 1, repeat 0.
    startPlayback(3, 0, words);
    ASSERT_EQ(service->totalLength.value(), 12);
    EXPECT_TRUE(service->isPlaying.value());
    EXPECT_TRUE(wakeLock->isEnabled());
    EXPECT_TRUE(service->isWakelockEnabled.value());

    const QList<QMap<QString, QString>> &queue = service->playQueue();
    EXPECT_EQ(queue.at(0).value(QStringLiteral("type")), QStringLiteral("reroror"));
    EXPECT_EQ(queue.at(1).value(QStringLiteral("type")), QStringLiteral("chinese"));
    EXPECT_EQ(queue.at(5).value(QStringLiteral("repeatIndex")), QStringLiteral("2"));
    EXPECT_EQ(queue.at(6).value(QStringLiteral("wordIndex")), QStringLiteral("1"));
    EXPECT_EQ(queue.at(6).value(QStringLiteral("sourceIndex")), QStringLiteral("1"));
    EXPECT_EQ(queue.at(6).value(QStringLiteral("repeatIndex")), QStringLiteral("0"));

    pump(clockGuard.clock, 12 * 600);

    QStringList expected;
    for (int j = 0; j < 3; ++j)
        expected << QStringLiteral("ala") << QStringLiteral("甲");
    for (int j = 0; j < 3; ++j)
        expected << QStringLiteral("bor") << QStringLiteral("乙");
    EXPECT_EQ(speech->spokenTexts(), expected);
    for (int i = 0; i < speech->spoken.size(); ++i)
        EXPECT_EQ(speech->spoken.at(i).language, i % 2 == 0 ? QStringLiteral("ru") : QStringLiteral("zh")) << i;

    // The end of the queue stops the service itself.
    EXPECT_FALSE(service->isPlaying.value());
    EXPECT_EQ(service->totalLength.value(), 0);
    EXPECT_TRUE(service->playQueue().isEmpty());
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_FALSE(service->isWakelockEnabled.value());
}

TEST_F(BackgroundAudioTest, QueueShapeAndStartIndex)
{
    struct Case {
        const char *name;
        QList<QVariantMap> words;
        int startIndex;
        QStringList languages;
        int currentIndex;
    };
    // A language without text adds no item, and the start index is held within the queue: 9 in a
    // queue of three items becomes 2, and -4 becomes 0.
    const QList<Case> cases{
        {"chinese only", {word({}, QStringLiteral("丙"))}, 0, {QStringLiteral("zh")}, 0},
        {"no text", {word({}, {})}, 0, {}, 0},
        {"start beyond the end",
         {word(QStringLiteral("a"), QStringLiteral("一")), word(QStringLiteral("b"), {})},
         9,
         {QStringLiteral("ru"), QStringLiteral("zh"), QStringLiteral("ru")},
         2},
        {"negative start", {word(QStringLiteral("a"), QStringLiteral("一"))}, -4, {QStringLiteral("ru"), QStringLiteral("zh")}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startPlayback(1, c.startIndex, c.words);
        QStringList languages;
        for (const auto &item : service->playQueue())
            languages << item.value(QStringLiteral("language"));
        EXPECT_EQ(languages, c.languages);
        EXPECT_EQ(service->currentIndex.value(), c.currentIndex);
        drive(service->stopBackgroundPlayback());
    }
}

TEST_F(BackgroundAudioTest, TheLoopSpeaksAtItsOwnRateAndLeavesTheLearnersStoredRate)
{
    // The pairs fit speed minus 1, held between -0.5 and 0.5: 1.25 gives 0.25, while 2.0 would
    // give 1.0 and is cut to 0.5.
    const QList<std::pair<double, double>> rates{{1.0, 0.0}, {1.5, 0.5}, {2.0, 0.5}, {0.5, -0.5}, {0.2, -0.5}, {1.25, 0.25}};
    for (const auto &[speed, rate] : rates)
        EXPECT_DOUBLE_EQ(BackgroundAudioService::itemRate(speed), rate) << speed;

    speech->storedRate = -0.2; // the learner's own setting
    startPlayback(3, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))}, 2.0);
    pump(clockGuard.clock, 1000);
    const qsizetype before = speech->spoken.size();
    // Of the 1 x 3 x 2 = 6 items, some but not all must be spoken by now, or one of the two rate
    // checks would have nothing to look at.
    ASSERT_GE(before, 1);
    ASSERT_LT(before, 6);
    for (const FakeSpeech::Spoken &s : speech->spoken)
        EXPECT_EQ(s.rate, 0.5);
    service->updatePlaybackSpeed(1.25);
    pump(clockGuard.clock, 6000);
    ASSERT_EQ(speech->spoken.size(), 6);
    for (qsizetype i = before; i < 6; ++i)
        EXPECT_EQ(speech->spoken[i].rate, 0.25) << "the items after the change take the new speed";
    drive(service->stopBackgroundPlayback());
    EXPECT_DOUBLE_EQ(speech->storedRate, -0.2);
}

TEST_F(BackgroundAudioTest, FailedSpeechMovesOnAfterOneSecond)
{
    speech->failSpeak = true;
    LogCapture log(QStringLiteral("BackgroundAudioService"));
    startPlayback(1, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))});
    EXPECT_EQ(speech->spoken.size(), 1);
    // 950 ms stays just short of the one-second wait, and the next 100 ms cross it.
    pump(clockGuard.clock, 950);
    EXPECT_EQ(speech->spoken.size(), 1);
    pump(clockGuard.clock, 100);
    EXPECT_EQ(speech->spoken.size(), 2);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("音频播放失败: ala")), 1);
}

TEST_F(BackgroundAudioTest, PauseHoldsTheChainAndReleasesTheLock)
{
    // One second per item, so the pause at 200 ms falls in the middle of the first one.
    speech->itemMs = 1000;
    startPlayback(1, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))});
    pump(clockGuard.clock, 200);
    drive(service->pauseBackgroundPlayback());
    EXPECT_TRUE(service->isPaused.value());
    EXPECT_FALSE(service->isPlaying.value());
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_EQ(speech->pauseCalls, 1);

    // Ninety seconds are far beyond what the item would need, so a wait still running in the loop
    // would have moved on to the Chinese text.
    pump(clockGuard.clock, 90'000);
    EXPECT_EQ(speech->spokenTexts(), QStringList{QStringLiteral("ala")});

    drive(service->resumeBackgroundPlayback());
    EXPECT_TRUE(wakeLock->isEnabled());
    EXPECT_TRUE(service->isPlaying.value());
    pump(clockGuard.clock, 1500);
    EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("ala"), QStringLiteral("甲")}));
}

TEST_F(BackgroundAudioTest, StopEndsTheChainAndReleasesTheLock)
{
    startPlayback(3, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))});
    pump(clockGuard.clock, 100);
    drive(service->stopBackgroundPlayback());
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_FALSE(service->isWakelockEnabled.value());
    EXPECT_FALSE(service->isPlaying.value());
    EXPECT_EQ(service->currentSourceIndex.value(), -1);
    EXPECT_EQ(service->currentText.value(), QString());
    EXPECT_GE(speech->stopCalls, 1);
    pump(clockGuard.clock, 5000);
    EXPECT_EQ(speech->spoken.size(), 1);
}

TEST_F(BackgroundAudioTest, EmptyQueueHoldsNoLockAndReportsNotPlaying)
{
    startPlayback(2, 0, {word({}, {})});
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_FALSE(service->isWakelockEnabled.value());
    EXPECT_FALSE(service->isPlaying.value());
    EXPECT_EQ(service->getCurrentPlaybackInfo().value(QStringLiteral("isPlaying")).toBool(), false);

    // After a playback that held the lock, an empty start gives it back.
    startPlayback(1, 0, {word(QStringLiteral("ala"), {})});
    ASSERT_TRUE(wakeLock->isEnabled());
    startPlayback(1, 0, {});
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_FALSE(service->isPlaying.value());
    pump(clockGuard.clock, 3000);
    EXPECT_EQ(speech->spokenTexts(), QStringList{QStringLiteral("ala")});
}

TEST_F(BackgroundAudioTest, StartWhilePlayingStopsTheOldLoopFirst)
{
    startPlayback(3, 0, {word(QStringLiteral("old"), {})});
    // The first of the three old items is the only one spoken by now; the other two must not turn
    // up among the new ones.
    pump(clockGuard.clock, 100);
    startPlayback(2, 0, {word(QStringLiteral("new"), {})});
    EXPECT_GE(speech->stopCalls, 1);
    pump(clockGuard.clock, 5000);
    EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")}));
    EXPECT_FALSE(service->isPlaying.value());
}

TEST_F(BackgroundAudioTest, SpeechThatNeverStartsWaitsByEstimate)
{
    // The values fit 500 ms per space-separated word, divided by 1 + rate / 2, with at least 1000
    // ms. Thirty words give 15000; five at rate 0.5 give 2500 / 1.25 = 2000; three at -0.5 give
    // 1500 / 0.75 = 2000; a single word would give 500 and is raised to 1000.
    const struct {
        QString text;
        QString language;
        double rate;
        qint64 ms;
    } estimates[] = {
        {QStringLiteral("ala"), QStringLiteral("ru"), 0.0, 1000},
        {QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd"), QStringLiteral("ru"), 0.0,
         15000},
        {QStringLiteral("一 二 三 四 五"), QStringLiteral("zh"), 0.5, 2000},
        {QStringLiteral("a b c"), QStringLiteral("ru"), -0.5, 2000},
    };
    for (const auto &e : estimates)
        EXPECT_EQ(BackgroundAudioService::estimateMs(e.text, e.language, e.rate), e.ms) << e.text.toStdString();

    // The fake takes the text but does not report playing, so the end of the item cannot be
    // observed and the loop falls back on the estimate.
    speech->startsPlaying = false;
    startPlayback(1, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))});
    // About 2 s looking for the start, then the 1 s estimate.
    pump(clockGuard.clock, 2800);
    EXPECT_EQ(speech->spoken.size(), 1);
    pump(clockGuard.clock, 400);
    EXPECT_EQ(speech->spoken.size(), 2);
}

TEST_F(BackgroundAudioTest, ProgressAndInfo)
{
    EXPECT_DOUBLE_EQ(service->playbackProgress(), 0.0);
    QList<QVariantMap> words;
    for (int i = 0; i < 10; ++i)
        words.append(word(QStringLiteral("w%1").arg(i), {}));
    // Long enough that w5 is still the current item when progress is read: index 5 of 10 gives
    // 0.5.
    speech->itemMs = 5000;
    startPlayback(1, 5, words);
    EXPECT_DOUBLE_EQ(service->playbackProgress(), 0.5);
    const QVariantMap info = service->getCurrentPlaybackInfo();
    EXPECT_EQ(info.value(QStringLiteral("currentText")).toString(), QStringLiteral("w5"));
    EXPECT_EQ(info.value(QStringLiteral("currentSourceIndex")).toInt(), 5);
    EXPECT_EQ(info.value(QStringLiteral("totalLength")).toInt(), 10);
    EXPECT_DOUBLE_EQ(info.value(QStringLiteral("progress")).toDouble(), 0.5);
    EXPECT_TRUE(info.value(QStringLiteral("isWakelockEnabled")).toBool());
}

TEST_F(BackgroundAudioTest, ReportsToTheLifecycleAndTheForegroundQueue)
{
    // Both receivers are put in the container before playback starts, since the service is given
    // no reference to either and finds them there.
    auto &lifecycle = fw::Container::instance().put(std::make_unique<AppLifecycleService>(std::make_unique<fw::FakeWakeLock>()));
    auto media = std::make_shared<fw::FakeMediaNotification>();
    auto &foreground = fw::Container::instance().put(std::make_unique<AppAudioService>(speech, media));
    // The handler belongs to the class, not to one object, so it is cleared before use and again
    // at the end, where it would otherwise carry over into the next test.
    AppAudioService::resetHandler();
    drive(foreground.startForeground(QStringLiteral("洗脑"), QStringLiteral("ala"), AudioType::brainwash));
    ASSERT_TRUE(foreground.foregroundActive.value());

    startPlayback(1, 0, {word(QStringLiteral("ala"), QStringLiteral("甲"))});
    EXPECT_TRUE(lifecycle.isAudioPlaying());
    drive(service->pauseBackgroundPlayback());
    EXPECT_FALSE(media->states.last().playing);
    // A pause leaves the notification up as ready but not playing; the stop below is what ends it.
    EXPECT_EQ(media->states.last().processingState, fw::MediaProcessingState::ready);
    drive(service->stopBackgroundPlayback());
    EXPECT_FALSE(lifecycle.isAudioPlaying());
    EXPECT_FALSE(foreground.foregroundActive.value());
    EXPECT_EQ(media->stopCalls, 1);
    AppAudioService::resetHandler();
}

} // namespace
