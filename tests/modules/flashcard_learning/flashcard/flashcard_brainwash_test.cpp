/*
 * Checks the brainwash loop, which speaks chosen cards over and over through the background
 * player. The controller turns the selected cards into a queue of word and translation items, the
 * player works through it, and its position comes back to move the deck. Tests start the loop with
 * `startBrainwash()`, pump the clock until the player has reached some point, and compare the
 * controller with the player's queue. Changes need a `settle()` before the other side is sure to
 * show them.
 */
#include "flashcard_session_fixture.h"

#include "framework/platform/wake_lock.h"
#include "global/services/background_audio_service.h"
#include "support/doubles/fake_wake_lock.h"

#include <gtest/gtest.h>

class FlashcardBrainwashTest : public FlashcardSessionTest {
protected:
    void SetUp() override
    {
        FlashcardSessionTest::SetUp();
        // The loop has its own fake speech, apart from `speech`, so a test can tell what the
        // player says from what the app's own speech road is asked to do.
        loopSpeech->itemMs = 50;
        player = &fw::Container::instance().put<BackgroundAudioService>(
            std::make_unique<BackgroundAudioService>(loopSpeech, std::make_unique<fw::FakeWakeLock>()));
        // The container outlives the test, so the player is taken out again or a later test would
        // still find it there.
        atTearDown([] { fw::Container::instance().remove<BackgroundAudioService>({}, true); });
    }
    bool pump(const std::function<bool()> &until, int wallMs = 15000)
    {
        return testsupport::pumpUntil(clock->clock, until, wallMs);
    }

    std::shared_ptr<FakeSpeech> loopSpeech = std::make_shared<FakeSpeech>();
    BackgroundAudioService *player = nullptr;
};

// A sentence card without a sentence gives an empty text and does not fall back to the word,
// unlike `playWordAudio` with an empty sentence.
TEST_F(FlashcardBrainwashTest, ItemsFollowTheCardKind)
{
    FlashcardData word;
    word.id = QStringLiteral("w1");
    word.word = QStringLiteral("дом");
    word.translation = QStringLiteral("房子");
    word.sentence = QStringLiteral("Это дом.");
    FlashcardData bare = word;
    bare.sentence.reset();
    struct Case {
        const char *name;
        FlashcardData card;
        bool sentence;
        QString reroror;
    };
    for (const Case &c : { Case{ "word card", word, false, QStringLiteral("дом") },
             Case{ "sentence card", word, true, QStringLiteral("Это дом.") },
             Case{ "sentence card without sentence", bare, true, QString() } }) {
        SCOPED_TRACE(c.name);
        const BrainwashLoopWord w = FlashcardBrainwashService::toLoopWord(c.card, c.sentence);
        EXPECT_EQ(w.reroror, c.reroror);
        EXPECT_EQ(w.chinese, QStringLiteral("房子"));
        EXPECT_EQ(w.id, QStringLiteral("w1"));
    }
}

TEST_F(FlashcardBrainwashTest, PlaysTheDeckInOrderAndTheDeckFollows)
{
    serveWords(someWords(3));
    FlashcardController &f = open();
    f.setBrainwashRepeatCount(2);
    runTask(f.startBrainwash(f.getBrainwashSelectedIndices()));
    EXPECT_TRUE(f.isBrainwashMode());
    EXPECT_EQ(f.brainwashSelectedCount(), 3) << "nothing chosen: the whole deck";
    // Three cards, each repeated twice, with a word and a translation per repeat: 3 * 2 * 2 = 12
    // items. The deck moves to card 1 once the first four are through.
    EXPECT_EQ(player->playQueue().size(), 12);
    ASSERT_TRUE(pump([&] { return f.currentIndex() == 1; }));
    EXPECT_EQ(loopSpeech->spokenTexts().mid(0, 4),
        (QStringList{ QStringLiteral("дом"), QStringLiteral("房子"), QStringLiteral("дом"), QStringLiteral("房子") }));
    speech->storedRate = -0.1; // the learner's own setting
    const qsizetype spoken = loopSpeech->spoken.size();
    f.setBrainwashPlaybackSpeed(1.5);
    settle();
    // Waits for two more items, since the first one after the change may have been prepared with
    // the old rate.
    ASSERT_TRUE(pump([&] { return loopSpeech->spoken.size() > spoken + 1; }));
    EXPECT_EQ(loopSpeech->spoken.last().rate, 0.5) << "the loop speaks faster, clamped";
    EXPECT_DOUBLE_EQ(speech->storedRate, -0.1) << "the app's speech rate stays the learner's";
}

TEST_F(FlashcardBrainwashTest, PauseResumeAfterTheQueueWasDroppedAndTheEnd)
{
    serveWords(someWords(2));
    FlashcardController &f = open();
    f.setBrainwashRepeatCount(1);
    runTask(f.startBrainwash(f.getBrainwashSelectedIndices()));
    ASSERT_TRUE(pump([&] { return player->currentIndex() >= 1; }));
    settle(); // the player's changes reach the mirror
    runTask(f.pauseBrainwash());
    EXPECT_TRUE(f.isBrainwashPaused());
    // Read before the player is stopped, because stopping drops the queue and the position with
    // it. Resuming has to rebuild all four items (2 cards, 1 repeat, 2 texts) and go on from the
    // position the controller remembered.
    const int at = player->currentIndex();
    // Someone else stops the player: its queue is gone.
    runTask(player->stopBackgroundPlayback());
    settle();
    EXPECT_TRUE(f.isBrainwashMode());
    loopSpeech->spoken.clear();
    runTask(f.resumeBrainwash());
    EXPECT_FALSE(f.isBrainwashPaused());
    EXPECT_EQ(player->playQueue().size(), 4);
    ASSERT_TRUE(pump([&] { return !loopSpeech->spoken.isEmpty(); }));
    EXPECT_EQ(loopSpeech->spoken.first().text, player->playQueue().at(at).value(QStringLiteral("text")))
        << "resumed at the last queue position";
    // No stop is called here: the loop leaves the mode by itself after the last item and sets the
    // word index back to 0.
    ASSERT_TRUE(pump([&] { return !f.isBrainwashMode(); }, 20000));
    EXPECT_EQ(toastsSaying(QStringLiteral("已完成所有单词的洗脑训练")), 1);
    EXPECT_EQ(f.brainwashCurrentWordIndex(), 0);
}

TEST_F(FlashcardBrainwashTest, AStoredChoiceBeyondTheDeckKeepsOnlyValidCards)
{
    serveWords(someWords(3));
    FlashcardController &f = open();
    f.setBrainwashSelectedIndices({ 1, 2 });
    runTask(f.slashCurrentWord()); // the deck shrinks to two
    // Two cards are left, at indices 0 and 1, so of 1, 2 and 7 only 1 survives. A choice that
    // filters down to nothing plays nothing; it is not treated like an empty choice, which means
    // the whole deck.
    runTask(f.startBrainwash(QSet<int>{ 1, 2, 7 }));
    EXPECT_EQ(f.brainwashSelectedCount(), 1);
    EXPECT_EQ(f.getBrainwashSelectedIndices(), QSet<int>{ 1 });
    f.stopBrainwash();
    runTask(f.startBrainwash(QSet<int>{ 9 }));
    EXPECT_TRUE(f.isBrainwashMode()) << "nothing valid: on, playing nothing";
    EXPECT_EQ(f.brainwashSelectedCount(), 0);
    f.stopBrainwash();
    EXPECT_FALSE(f.isBrainwashMode());
}
