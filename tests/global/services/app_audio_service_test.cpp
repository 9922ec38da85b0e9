/*
 * Exercises AppAudioService's queue of spoken items with a fake speech engine, a fake media
 * notification and a manual clock. A test starts a queue without waiting for it, pumps virtual
 * time, steers the running loop with pauses, jumps or a second queue, and finally waits for the
 * started run to finish. The results are read in three places: the texts the fake engine recorded,
 * the service's observable values, and the states and items published to the notification. The
 * handler behind the service is static, so it is reset around each test.
 */
#include "fake_speech.h"
#include "pump.h"

#include "framework/container.h"
#include "framework/platform/media_notification.h"
#include "global/services/app_audio_service.h"
#include "global/services/audio_notification_style.h"
#include "support/log_capture.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

namespace {

using Item = AppAudioService::QueueItem;

Item item(const QString &text, const QString &language, int wordIndex)
{
    // The queue item is a map of texts, so the word index is stored as decimal text as well.
    return Item{{QStringLiteral("text"), text},
                {QStringLiteral("language"), language},
                {QStringLiteral("wordIndex"), QString::number(wordIndex)}};
}

/// Word 0 to 2, each as a Reroror then a Chinese item.
QList<Item> walkmanQueue()
{
    // The position in the queue is not the word index: word 1 starts at position 2 and word 2 at
    // position 4.
    return {item(QStringLiteral("r0"), QStringLiteral("ru"), 0), item(QStringLiteral("z0"), QStringLiteral("zh"), 0),
            item(QStringLiteral("r1"), QStringLiteral("ru"), 1), item(QStringLiteral("z1"), QStringLiteral("zh"), 1),
            item(QStringLiteral("r2"), QStringLiteral("ru"), 2), item(QStringLiteral("z2"), QStringLiteral("zh"), 2)};
}

class AppAudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        // The handler is reached through static calls and reset apart from the service object, so
        // a queue left by one test cannot leak into the next.
        AppAudioService::resetHandler();
        speech = std::make_shared<FakeSpeech>();
        media = std::make_shared<fw::FakeMediaNotification>();
        service = std::make_unique<AppAudioService>(speech, media);
    }
    void TearDown() override
    {
        AppAudioService::resetHandler();
        service.reset();
        // Lets events still queued by the service run before the container's contents go away.
        QCoreApplication::processEvents();
        fw::Container::instance().reset();
    }

    // Returns while the queue is still playing, so the caller has to pump the clock. The 1.5 is
    // the playback speed that the first test finds again in the speech engine.
    Started startQueue(const QList<Item> &items) { return start(service->startTtsQueue(items, 1.5)); }
    // For calls that should finish while the queue goes on: it pumps up to 5000 ms of virtual time
    // and fails if the task is still open.
    void drive(QCoro::Task<> task) { ASSERT_TRUE(pumpUntilDone(clockGuard.clock, start(std::move(task)), 5000)); }

    // Declared first and therefore destroyed last, so the clock is still there while the other
    // members are torn down.
    fw::ScopedManualClock clockGuard;
    std::shared_ptr<FakeSpeech> speech;
    std::shared_ptr<fw::FakeMediaNotification> media;
    std::unique_ptr<AppAudioService> service;
};

TEST_F(AppAudioServiceTest, PlaysTheQueueInOrderAndEndsIdle)
{
    const Started run = startQueue(walkmanQueue());
    // Already true before any time is pumped: the state is set when the queue starts, not when the
    // first item has been spoken.
    EXPECT_TRUE(service->queuePlaying.value());
    EXPECT_EQ(service->queueLength.value(), 6);
    EXPECT_EQ(media->startCalls, 1);
    EXPECT_EQ(media->config.channelId, QStringLiteral("com.quillbyte.vudedi.audio"));
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 10'000));

    EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("r0"), QStringLiteral("z0"), QStringLiteral("r1"),
                                                  QStringLiteral("z1"), QStringLiteral("r2"), QStringLiteral("z2")}));
    EXPECT_DOUBLE_EQ(speech->playbackSpeed, 1.5);
    // The index ends one past the last item, while the current word keeps the value 2 of the last
    // item spoken.
    EXPECT_EQ(service->queueIndex.value(), 6);
    EXPECT_FALSE(service->queuePlaying.value());
    EXPECT_EQ(service->currentWordIndex.value(), 2);
    ASSERT_FALSE(media->states.isEmpty());
    EXPECT_FALSE(media->states.last().playing);
    EXPECT_EQ(media->states.last().processingState, fw::MediaProcessingState::idle);

    const std::optional<fw::MediaItem> last = media->nowPlaying.last();
    ASSERT_TRUE(last.has_value());
    // The shown position counts from 1, so the item at index 5 of six appears as 6/6.
    EXPECT_EQ(last->id, QStringLiteral("walkman-6/6"));
    EXPECT_EQ(last->artist, QStringLiteral("🎧 中文朗读"));
    EXPECT_EQ(last->displaySubtitle, QStringLiteral("第 6/6 项"));
    EXPECT_EQ(last->displayDescription, QStringLiteral("正在播放 中文 内容 • 第 6/6 项"));
}

// Items without text are stepped over and never reach the speech engine. The index still runs to
// 2, so the queue counts as finished, within 100 ms of virtual time.
TEST_F(AppAudioServiceTest, QueueOfEmptyTextsEndsAtOnce)
{
    const QList<Item> items{item({}, QStringLiteral("ru"), 0), item({}, QStringLiteral("zh"), 0)};
    const Started run = startQueue(items);
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 100));
    EXPECT_EQ(service->queueIndex.value(), 2);
    EXPECT_FALSE(service->queuePlaying.value());
    EXPECT_TRUE(speech->spoken.isEmpty());
}

TEST_F(AppAudioServiceTest, JumpContinuesAtTheWordsRerororItem)
{
    speech->itemMs = 1000;
    const Started run = startQueue(walkmanQueue());
    // After 200 ms the first item, which takes 1000 ms, is still being spoken, so the jump
    // interrupts a running loop.
    pump(clockGuard.clock, 200);
    drive(service->playFromWordIndex(2));
    // The jump looks for the item with word 2 and language ru and finds it at index 4. z0, r1 and
    // z1 are skipped, and the original run carries on to the end; r0 is in the record because it
    // had begun.
    EXPECT_EQ(service->queueIndex.value(), 4);
    EXPECT_EQ(service->currentWordIndex.value(), 2);
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 10'000));
    EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("r0"), QStringLiteral("r2"), QStringLiteral("z2")}));
}

TEST_F(AppAudioServiceTest, JumpToAWordWithoutRerororItemChangesNothing)
{
    speech->itemMs = 1000;
    QList<Item> items = walkmanQueue();
    // Word 7 has a zh item only, so the lookup for a ru item finds nothing. The search must fail
    // before speech is stopped, otherwise the current item would be cut off for no reason.
    items.append(item(QStringLiteral("z7"), QStringLiteral("zh"), 7));
    LogCapture log(QStringLiteral("ForegroundAudioHandler"));
    const Started run = startQueue(items);
    pump(clockGuard.clock, 200);
    drive(service->playFromWordIndex(7));
    EXPECT_EQ(log.countStartingWith(QStringLiteral(" 找不到 wordIndex=7")), 1);
    EXPECT_EQ(service->queueIndex.value(), 0);
    EXPECT_EQ(speech->stopCalls, 0);
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 20'000));
    // All seven items are still spoken: the six of the base queue and the added one.
    EXPECT_EQ(speech->spoken.size(), 7);
}

TEST_F(AppAudioServiceTest, JumpAfterTheLoopEndedStartsAtTheFoundItemOnce)
{
    const Started run = startQueue(walkmanQueue());
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 10'000));
    // Cleared so that only what the jump speaks is compared.
    speech->spoken.clear();
    // With no loop left to pick up the new index, the jump has to run the queue itself. It starts
    // at index 2 and speaks four items, with r1 appearing once and not twice.
    const Started jump = start(service->playFromWordIndex(1));
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, jump, 10'000));
    EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("r1"), QStringLiteral("z1"), QStringLiteral("r2"),
                                                  QStringLiteral("z2")}));
}

TEST_F(AppAudioServiceTest, PauseAndResumeWithinTheWaitKeepTheLoop)
{
    speech->itemMs = 1000;
    const Started run = startQueue(walkmanQueue());
    pump(clockGuard.clock, 200);
    drive(service->pauseQueue());
    // A paused queue still counts as playing in the service, while the notification shows it as
    // not playing but ready, in contrast to the idle state at the end of a queue.
    EXPECT_TRUE(service->queuePlaying.value());
    EXPECT_FALSE(media->states.last().playing);
    EXPECT_EQ(media->states.last().processingState, fw::MediaProcessingState::ready);
    // Three times the length of an item passes, yet nothing new is spoken, so the loop is really
    // waiting.
    pump(clockGuard.clock, 3000);
    EXPECT_EQ(speech->spoken.size(), 1);

    // Speech is resumed first and the queue after it; the loop then finishes the remaining items,
    // and the total of six shows that none was repeated or lost.
    drive(speech->resume());
    drive(service->resumeQueue());
    EXPECT_TRUE(media->states.last().playing);
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 20'000));
    EXPECT_EQ(speech->spoken.size(), 6);
}

TEST_F(AppAudioServiceTest, NewQueueWhileRunningStartsAtItsFirstItem)
{
    const struct {
        const char *name;
        qint64 itemMs;
    } cases[] = {{"old loop ends within the wait", 300}, {"old loop outlives the wait", 2000}};
    // The second queue starts 100 ms into a0. Whether the old item would last 300 or 2000 ms, a1
    // must never be spoken, and b0 and b1 must each be spoken once.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new handler, since the service object is shared by both cases.
        AppAudioService::resetHandler();
        speech->spoken.clear();
        speech->itemMs = c.itemMs;
        const QList<Item> oldItems{item(QStringLiteral("a0"), QStringLiteral("ru"), 0),
                                   item(QStringLiteral("a1"), QStringLiteral("ru"), 1)};
        const Started first = startQueue(oldItems);
        pump(clockGuard.clock, 100);
        const QList<Item> newItems{item(QStringLiteral("b0"), QStringLiteral("ru"), 0),
                                   item(QStringLiteral("b1"), QStringLiteral("ru"), 1)};
        const Started second = startQueue(newItems);
        ASSERT_TRUE(pumpUntilDone(clockGuard.clock, second, 20'000));
        // The old run has to end too, or its coroutine would still be active in the next round.
        ASSERT_TRUE(pumpUntilDone(clockGuard.clock, first, 20'000));
        EXPECT_EQ(speech->spokenTexts(), (QStringList{QStringLiteral("a0"), QStringLiteral("b0"), QStringLiteral("b1")}));
        EXPECT_EQ(service->queueIndex.value(), 2);
        EXPECT_FALSE(service->queuePlaying.value());
    }
}

TEST_F(AppAudioServiceTest, SetQueuePublishesTheFirstItem)
{
    speech->itemMs = 1000;
    const Started run = startQueue(walkmanQueue());
    // Nothing has been pumped yet, so the first item must be published by the time the start call
    // returns.
    EXPECT_EQ(service->currentText.value(), QStringLiteral("r0"));
    EXPECT_EQ(service->currentLanguage.value(), QStringLiteral("ru"));
    ASSERT_FALSE(media->nowPlaying.isEmpty());
    ASSERT_TRUE(media->nowPlaying.first().has_value());
    EXPECT_EQ(media->nowPlaying.first()->id, QStringLiteral("walkman-1/6"));
    EXPECT_EQ(media->nowPlaying.first()->album, QStringLiteral("Zorvik随身听"));
    drive(service->stopForeground());
    EXPECT_EQ(media->stopCalls, 1);
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 5000));
    // Stopping the foreground also ends the loop: the run finishes with only r0 spoken.
    EXPECT_EQ(speech->spoken.size(), 1);
}

TEST_F(AppAudioServiceTest, SingleNowPlayingItemByAudioType)
{
    // One character over the limit of 50, so the title is cut to 50 and gets three dots.
    const QString longTitle(51, u'x');
    drive(service->startForeground(QStringLiteral("电台一"), longTitle, AudioType::radio));
    EXPECT_TRUE(service->foregroundActive.value());
    EXPECT_TRUE(service->queuePlaying.value());
    ASSERT_FALSE(media->nowPlaying.isEmpty());
    const std::optional<fw::MediaItem> shown = media->nowPlaying.last();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->id, QStringLiteral("radio-playing"));
    EXPECT_EQ(shown->album, QStringLiteral("Zorvik电台"));
    EXPECT_TRUE(shown->artist.startsWith(QStringLiteral("📻 ")));
    EXPECT_EQ(shown->title, QString(50, u'x') + QStringLiteral("..."));
    EXPECT_EQ(shown->durationMs, 60'000);
    ASSERT_EQ(media->queue.size(), 1);
    // A single item without a queue offers stop as its only control.
    EXPECT_EQ(media->states.last().controls, QList<fw::MediaControl>{fw::MediaControl::stop});

    drive(service->stopForeground());
    EXPECT_FALSE(service->foregroundActive.value());
    EXPECT_EQ(media->stopCalls, 1);
}

// When the notification cannot start, the error reaches the caller through the run and the handler
// is dropped. Later pause and jump calls must then end quietly without touching the speech engine.
TEST_F(AppAudioServiceTest, FailedMediaStartLeavesNoHandler)
{
    media->failStart = true;
    const Started run = startQueue(walkmanQueue());
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 100));
    EXPECT_TRUE(*run.error != nullptr);
    EXPECT_FALSE(AppAudioService::hasHandler());
    drive(service->pauseQueue());
    drive(service->playFromWordIndex(1));
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_EQ(speech->pauseCalls, 0);
}

TEST(AudioNotificationStyleTest, Texts)
{
    // Exactly 50 characters stay whole; shortening begins at 51.
    EXPECT_EQ(AudioNotificationStyle::formatMediaTitle(QString(50, u'a')), QString(50, u'a'));
    EXPECT_EQ(AudioNotificationStyle::formatMediaTitle(QString(51, u'a')), QString(50, u'a') + QStringLiteral("..."));
    const struct {
        AudioType type;
        const char *artist;
        const char *album;
    } types[] = {{AudioType::walkman, "🎧 x", "Zorvik随身听"},
                 {AudioType::radio, "📻 x", "Zorvik电台"},
                 {AudioType::article, "📖 x", "Zorvik阅读"},
                 {AudioType::brainwash, "🧠 x", "Zorvik洗脑模式"}};
    for (const auto &t : types) {
        EXPECT_EQ(AudioNotificationStyle::addEmojiToArtist(QStringLiteral("x"), t.type), QString::fromUtf8(t.artist));
        EXPECT_EQ(AudioNotificationStyle::albumFor(t.type), QString::fromUtf8(t.album));
    }
    EXPECT_EQ(AudioNotificationStyle::descriptionFor(AudioType::article), QStringLiteral("正在朗读文章内容"));
    // The index passed in counts from 0 and the text from 1, so 0 of 4 reads as 1/4.
    EXPECT_EQ(AudioNotificationStyle::buildWalkmanDescription(0, QStringLiteral("ru"), 4),
              QStringLiteral("正在播放 俄语 内容 • 第 1/4 项"));
    EXPECT_EQ(AudioNotificationStyle::buildRadioDescription(QStringLiteral("新闻"), {}, QStringLiteral("一台")),
              QStringLiteral("正在收听 一台 • 新闻"));
    // A given second text replaces the whole description; without one it is built from the third
    // and the first argument.
    EXPECT_EQ(AudioNotificationStyle::buildRadioDescription(QStringLiteral("新闻"), QStringLiteral("早间"), QStringLiteral("一台")),
              QStringLiteral("早间"));
}

} // namespace
