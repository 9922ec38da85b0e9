/*
 * Tests the walkman controller's two ways of playing: through a registered audio service that
 * speaks a prepared queue while a poll carries the page along, and locally, one step after
 * another, when no service is registered or its start fails. Speech, recordings, media service and
 * wake lock are fakes, so the tests read back what was spoken or played and decide when a
 * recording ends. Time is virtual: run moves it by a fixed amount and pumpUntil moves it until a
 * condition holds. The usual order is to register the service if wanted, make the controller, load
 * a book, set the options and start playback.
 */
#include "walkman_fixture.h"

#include "support/clock_pump.h"

#include "framework/navigator.h"
#include "global/services/tts_preload_manager.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/walkman/services/walkman_index_sync_manager.h"
#include "modules/walkman/services/walkman_letter_spelling_service.h"
#include "modules/walkman/services/walkman_playback_manager.h"
#include "modules/walkman/walkman_binding.h"
#include "support/log_capture.h"

namespace {

class WalkmanControllerTest : public WalkmanFixture { };

} // namespace

// Follows one book from its route arguments to the end of its queue: request, loading toast, play
// order, polling and the return to idle.
TEST_F(WalkmanControllerTest, RouteBookLoadsTheDailyGoalAndTheQueueFollowsThePlayingWord)
{
    // Stored before the controller exists; the same 3 turns up as learningGoal in the request body
    // below.
    runTask(sp->setInt(QStringLiteral("daily_learning_goal"), 3));
    registerAudioService();
    answerWords(wordsAnswer(3));
    fw::RoutePage walkman;
    walkman.name = QStringLiteral("/walkman");
    walkman.page = [](const fw::RouteContext &) -> QWidget * { return new QWidget; };
    // The controller is registered lazily, so it is built on first use, after the route and its
    // arguments are in place.
    walkman.bindings = { [this](const fw::RouteContext &) {
        fw::Container::instance().lazyPut<WalkmanController>(
            [this] {
                auto lock = std::make_unique<fw::FakeWakeLock>();
                // Ownership of the lock moves to the controller on the next line, so the raw
                // pointer is kept first for the tests to look at.
                wakeLock = lock.get();
                return std::make_unique<WalkmanController>(speech, std::move(lock));
            },
            {}, false);
    } };
    useNavigatorWithoutWindow({ walkman });
    push(QStringLiteral("/walkman"), QVariantMap{ { QStringLiteral("bookId"), QStringLiteral("b1") } });
    WalkmanController &c = find<WalkmanController>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.words.size() == 3; }));
    // Compares the body as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(server->lastRequest().body,
        R"({"wordbookId":"b1","learningMode":"traditional","learningGoal":3,"review":false,"randomMode":true})");
    EXPECT_TRUE(c.hasSelectedBook());
    EXPECT_EQ(toastsSaying(QStringLiteral("已加载 3 个传统模式新学词/共 3")), 1);
    EXPECT_FALSE(c.hasMoreData()) << "a first batch as long as the total ends the paging";

    // Starts at the second of three words, so the play order is 1, 2, 0: it wraps round to the
    // words before the start instead of leaving them out.
    c.currentIndex.set(1);
    runTask(c.startPlayback());
    AppAudioService &service = find<AppAudioService>();
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    EXPECT_EQ(c.activeWordIds, QStringList({ "id1", "id2", "id0" }));
    EXPECT_EQ(c.currentPlayOrderIndex(), 0) << "the start word is first in play order";
    // Each of the three words contributes two items, the word and its translation, which makes
    // six.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return service.queueLength.value() == 6; }));
    EXPECT_EQ(media->config.channelId.isEmpty(), false);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return c.currentIndex.value() == 2; }))
        << "the poll moves the page to the word being spoken";
    // The list index and the place in play order are different numbers: word 2 is second in the
    // order 1, 2, 0, so its place is 1.
    EXPECT_EQ(c.currentPlayOrderIndex(), 1);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return c.playbackState.value() == PlaybackState::idle; }))
        << "the queue spoken to its end leaves the walkman idle";
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово1", "词1", "слово2", "词2", "слово0", "词0" }));
    EXPECT_FALSE(c.isRotating());
    // Leaves the walkman route before the test ends, so that its controller is released while the
    // services still exist.
    replaceAll(QStringLiteral("/blank"));
}

// Walks through a word's steps in local playback and pins the pauses between them.
TEST_F(WalkmanControllerTest, SpellingPlaysLocallyStepByStepInVirtualTime)
{
    // No audio service is registered here, so the controller runs the steps itself instead of
    // handing over a queue.
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(2));
    setConfig({ .spellLettersEnabled = true });
    speech->itemMs = 300;
    // No recording exists here: each letter fails at once and the spaced letters are spoken.
    runTask(c.startPlayback());
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0" }));
    EXPECT_TRUE(wakeLock->isEnabled());
    // The word takes 300 ms and the gap after it 500 ms; the extra 20 ms lets the next step begin.
    run(300 + 500 + 20);
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0", "с л о в о" }));
    EXPECT_EQ(c.currentItemType.value(), PlaybackItemType::letterSpelling);
    // Only the 300 ms of the spoken letters pass here, with no 500 ms gap, unlike after the word
    // itself.
    run(300 + 20);
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("词0")) << "the translation follows the letters at once";
    // Translation, two skipped example items (500 ms each), the gap after the word, the 300 ms start.
    run(300 + 500 + 500 + 500 + 1000 + 300 + 50);
    EXPECT_EQ(c.currentIndex.value(), 1);
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("слово1"));
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    EXPECT_TRUE(c.isRotating());
}

// Checks three places to pause: within a word's speech, in the gap between two steps, and during
// recorded letters.
TEST_F(WalkmanControllerTest, LocalPauseAndResumeGoOnFromAGapAndFromMidWord)
{
    WalkmanController &c = makeController();
    // The last argument gives the words example sentences; the step that resumes after the gap is
    // one of them.
    loadBook(wordsAnswer(2, 0, 0, true));
    setConfig({ .spellLettersEnabled = true });
    audio.allAssetsExist = false;
    speech->itemMs = 300;

    runTask(c.startPlayback());
    // Pauses 100 ms into a word of 300 ms, which leaves 200 ms to be spoken after the resume.
    run(100);
    c.pausePlayback();
    EXPECT_EQ(c.playbackState.value(), PlaybackState::paused);
    EXPECT_EQ(speech->pauseCalls, 1);
    run(3000);
    EXPECT_EQ(speech->spokenTexts().size(), 1) << "nothing more while paused mid-word";
    EXPECT_TRUE(wakeLock->isEnabled()) << "pausing keeps the lock";
    c.resumePlayback();
    // The remaining 200 ms plus the 500 ms gap bring the letters. Had the word started over, it
    // would appear twice in the list.
    run(200 + 500 + 20);
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0", "с л о в о" }))
        << "the word ends after resume, it does not start over, and the letters follow";

    // Now in the 500 ms gap after the spaced letters' translation.
    run(300 + 300 + 100);
    const int spokenBefore = int(speech->spokenTexts().size());
    c.pausePlayback();
    // Far longer than what is left of the 500 ms gap, so a timer still running would show up as an
    // extra text.
    run(5000);
    EXPECT_EQ(speech->spokenTexts().size(), spokenBefore) << "a pause in a gap holds the chain";
    c.resumePlayback();
    // Only 20 ms are needed: the held step runs right after the resume and does not wait out the
    // rest of its gap.
    run(20);
    EXPECT_EQ(speech->spokenTexts().size(), spokenBefore + 1) << "resume goes on with the step that was due";
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("пример0"));

    // The next word's letters from recordings end while paused, and with them the chain: with no
    // step pending, resume plays the current item, the letters, again.
    audio.allAssetsExist = true;
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == 1; }));
    EXPECT_EQ(c.currentIndex.value(), 1);
    c.pausePlayback();
    // The word is spelled as five letters, its digit being left out. Ending one recording starts
    // the next even while paused, so finishing the first four brings the count to 5; the last is
    // finished after the loop because nothing follows it.
    for (qsizetype letters = 1; letters < 5; ++letters) {
        audio.finish();
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == letters + 1; }));
    }
    audio.finish();
    run(2000);
    const QStringList spokenWhilePaused = speech->spokenTexts();
    EXPECT_EQ(audio.played.size(), 5) << "nothing follows the letters while paused";
    c.resumePlayback();
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return audio.played.size() == 6; }, 3000))
        << "resume with nothing pending replays the letters";
    // The sixth recording equals the first, so the replay begins at the first letter and not at
    // the last one heard.
    EXPECT_EQ(audio.played.last(), audio.played.first());
    EXPECT_EQ(speech->spokenTexts(), spokenWhilePaused);
}

// Switches words while speech is still being awaited, then checks that the abandoned chain does
// not disturb pausing and resuming the new one.
TEST_F(WalkmanControllerTest, AManualSwitchDuringSpeechLeavesPauseAndResumeIntact)
{
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3));
    setConfig({ .spellLettersEnabled = true });
    audio.allAssetsExist = true;
    speech->itemMs = 300;
    runTask(c.startPlayback());
    run(100);
    // The switch stops the chain while the word's speech is still awaited.
    c.nextWord();
    // Waits for the switch delay plus a margin, so the new word has just begun when the pause
    // comes.
    run(WalkmanController::switchStartDelayMs + 20);
    ASSERT_EQ(speech->spokenTexts(), QStringList({ "слово0", "слово1" }));

    c.pausePlayback();
    run(1000);
    c.resumePlayback();
    // Long enough for the rest of the word and the 500 ms gap, and so for the first letter's
    // recording to start.
    run(300 + 500 + 50);
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0", "слово1" }))
        << "resumed mid-speech, the word goes on and is not spoken again";
    ASSERT_EQ(audio.played.size(), 1) << "its letters follow";

    c.pausePlayback();
    // Five endings for five letters, each followed by a short run in which the next letter can
    // start. All of it happens while paused, so the translation must not follow.
    for (qsizetype letters = 1; letters <= 5; ++letters) {
        audio.finish();
        run(20);
    }
    EXPECT_EQ(audio.played.size(), 5);
    c.resumePlayback();
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return audio.played.size() == 6; }, 3000))
        << "letters that ended while paused play again: resume is not silent";
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    // The replay is finished letter by letter again, this time while playing, which lets the chain
    // go on to the translation.
    for (int letter = 0; letter < 5; ++letter) {
        audio.finish();
        run(20);
    }
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("词1")) << "and the word goes on to its translation";
}

// Switching from the paused state stops playback at once and starts the chosen word only after a
// delay of about 300 ms.
TEST_F(WalkmanControllerTest, ASwitchWhilePausedStartsTheChosenWordAfterTheDelay)
{
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3));
    setConfig({ .spellLettersEnabled = true });
    runTask(c.startPlayback());
    c.pausePlayback();
    c.nextWord();
    EXPECT_EQ(c.currentIndex.value(), 1);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle);
    // The two runs bracket the delay: still idle at 290 ms, playing at 310 ms.
    run(290);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle);
    run(20);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("слово1"));

    setConfig({ .autoPlayNext = false });
    // From index 1 the first call leads to 0 and the second wraps to 2, the last of three words.
    c.previousWord();
    c.previousWord();
    // More than three times the start delay, so a start that was wrongly scheduled would have
    // happened by now.
    run(1000);
    EXPECT_EQ(c.currentIndex.value(), 2) << "previous wraps from the first word to the last";
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle) << "without autoPlayNext a switch only selects";
}

// Sorts the settings by effect: speed and interval leave the queue alone, while the repeat count
// changes its content and forces a new one.
TEST_F(WalkmanControllerTest, SettingsWhilePlayingRestartTheQueueOrOnlyChangeTheSpeed)
{
    registerAudioService();
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3));
    c.currentIndex.set(2);
    runTask(c.startPlayback());
    AppAudioService &service = find<AppAudioService>();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return service.queueLength.value() == 6; }));

    // Changes just the named option; the speed set here still holds when the repeat count is
    // changed later.
    setConfig({ .playbackSpeed = 1.5 });
    run(400);
    EXPECT_EQ(service.queueLength.value(), 6) << "a speed change does not rebuild the queue";
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);

    setConfig({ .wordInterval = 3 });
    run(400);
    EXPECT_EQ(service.queueLength.value(), 6) << "the interval does not restart the queue";

    // Read before the change, because playback stops during it and the restart has to begin at
    // this word.
    const QString current = c.currentWord()->wordId;
    setConfig({ .repeatCount = 2 });
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle) << "stopped at once";
    // Three words with two texts each, repeated twice, make 12 items. The queue is rebuilt after a
    // short delay, so it is waited for although the stop was immediate.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return service.queueLength.value() == 12; }));
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    EXPECT_EQ(c.activeWordIds.first(), current) << "restarted at the word that was playing";
    // The first queue had only six items, so more than eight spoken texts prove that the new queue
    // is the one speaking.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return speech->spokenTexts().size() > 8; }));
    EXPECT_DOUBLE_EQ(speech->playbackSpeed, 1.5) << "the new queue speaks at the stored speed";
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("设置已保存")) >= 1; }));
}

// After a manual switch the service may still report the old word for a while; the poll has to be
// held off so that it does not pull the page back.
TEST_F(WalkmanControllerTest, AManualSwitchHoldsThePollOffForItsWindow)
{
    registerAudioService();
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(4));
    runTask(c.startPlayback());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return find<AppAudioService>().queueLength.value() == 8; }));
    // Two quick switches go from 0 to 2, and it is the last choice that must be spoken.
    c.nextWord();
    c.nextWord();
    EXPECT_EQ(c.currentIndex.value(), 2);
    EXPECT_TRUE(c.indexSyncManager()->isManualSwitching());
    // 250 ms is still within the hold; with the following 400 ms, 650 ms have passed and it is
    // over.
    run(250);
    EXPECT_EQ(c.currentIndex.value(), 2) << "the poll does not move the chosen word back";
    run(400);
    EXPECT_FALSE(c.indexSyncManager()->isManualSwitching());
    ASSERT_TRUE(
        testsupport::pumpUntil(clock->clock, [&] { return speech->spokenTexts().contains(QStringLiteral("слово2")); }));
    // Polling is allowed again by now, and the index still matches because the service is speaking
    // the chosen word.
    EXPECT_EQ(c.currentIndex.value(), 2);
}

// Once playback has fallen back to local steps, a word switch must stay local as well and not wait
// for the service.
TEST_F(WalkmanControllerTest, ALocalFallBackGoesOnLocallyAfterAWordSwitch)
{
    // Set before the service is registered, so there is no successful start the controller could
    // rely on.
    media->failStart = true;
    registerAudioService();
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3));
    // The service is registered but its start fails: play step by step here.
    runTask(c.startPlayback());
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    c.nextWord();
    run(300 + 20);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("слово1"));
}

// Closes the controller while a queue, a poll, the record's rotation and a delayed restart are all
// active, then shows that none of them acts afterwards.
TEST_F(WalkmanControllerTest, ClosingWhilePlayingStopsEverythingAndNothingFiresLater)
{
    AppAudioService &service = registerAudioService();
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3));
    setConfig({ .repeatCount = 2 });
    runTask(c.startPlayback());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return service.queuePlaying.value(); }));
    run(100);
    EXPECT_TRUE(c.isRotating());
    EXPECT_TRUE(c.indexSyncManager()->isPolling());
    EXPECT_TRUE(wakeLock->isEnabled());
    c.updateConfig(c.config().copyWith({ .repeatCount = 3 })); // a restart is now 200 ms away
    // Stops may have been counted earlier, so the check compares with this number and does not
    // expect a fixed one.
    const int stops = speech->stopCalls;
    // What the route's release runs before it deletes the controller.
    c.onClose();
    EXPECT_GT(speech->stopCalls, stops);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !service.queuePlaying.value(); }));
    // These values are taken once the service has stopped; anything spoken or moved from here on
    // would come from a leftover timer.
    const int spoken = int(speech->spokenTexts().size());
    const double angle = c.recordRotation.value();
    const int index = c.currentIndex.value();
    // A poll still running would carry the page to the word of the service's item.
    service.queueIndex.set(4);
    // Ten times the 200 ms delay of the pending restart, so one that was not cancelled would have
    // fired.
    run(2000);
    EXPECT_EQ(speech->spokenTexts().size(), spoken) << "no delayed restart after close";
    EXPECT_EQ(c.recordRotation.value(), angle) << "the record stands still";
    EXPECT_FALSE(c.isRotating());
    EXPECT_FALSE(c.indexSyncManager()->isPolling());
    EXPECT_EQ(c.currentIndex.value(), index) << "no poll moved the current word";
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle);
    EXPECT_FALSE(wakeLock->isEnabled()) << "the screen lock is released";
    EXPECT_GE(media->stopCalls, 1);
    // The container deletes the controller here, so the fixture's pointers to it and to its wake
    // lock are cleared before anything can use them again.
    fw::Container::instance().remove<WalkmanController>(QString(), true);
    controller = nullptr;
    wakeLock = nullptr;
}

// Holds the first start in the middle of the service's start-up, so that the second call meets it
// still pending.
TEST_F(WalkmanControllerTest, ASecondStartWhileTheServiceStartsIsIgnored)
{
    AppAudioService &service = registerAudioService();
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(2));
    LogCapture log(QStringLiteral("WalkmanController"));
    run(300); // past the log's throttle window of the loading lines
    // The first start waits for the media service, which another caller is bringing up.
    std::optional<QCoro::Task<>> first;
    // Runs from within the media service's start, which is the only moment when the service is
    // neither missing nor ready.
    media->onStart = [&] { first.emplace(c.startPlayback()); };
    runTask(AppAudioService::ensureInitialized());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle) << "the first start is still waiting";
    // Returns without waiting for the service: the pending start makes it log a line and give up.
    runTask(c.startPlayback());
    EXPECT_EQ(log.countStartingWith(QStringLiteral(" 正在启动播放，忽略重复请求")), 1);
    // The number of texts belongs to the condition, because idle with no queue playing is also the
    // state before anything has started.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] {
        return c.playbackState.value() == PlaybackState::idle && !service.queuePlaying.value()
            && speech->spokenTexts().size() >= 4;
    }));
    runTask(std::move(*first));
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0", "词0", "слово1", "词1" }))
        << "one queue, spoken once through: no second queue restarted it";

    // Once the start is through, a later one is not held back; it starts at the word last spoken.
    EXPECT_EQ(c.currentIndex.value(), 1);
    runTask(c.startPlayback());
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
    // Four texts were spoken before, so the fifth is the first one of the new run.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return speech->spokenTexts().size() > 4; }));
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("слово1"));
}

// An empty list and indexes out of range must leave the state as it was, without a crash.
TEST_F(WalkmanControllerTest, EmptyListsAndBadIndexesOnlyLog)
{
    WalkmanController &c = makeController();
    runTask(c.startPlayback());
    EXPECT_EQ(toastsSaying(QStringLiteral("暂无单词可播放")), 1);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::idle);
    c.nextWord();
    runTask(c.jumpToWord(3));
    EXPECT_EQ(c.currentIndex.value(), 0);
    EXPECT_FALSE(c.currentWord().has_value());
    loadBook(wordsAnswer(3));
    // With three words the valid indexes are 0 to 2, so -1 and 3 are tried just outside each end.
    runTask(c.jumpToWord(-1));
    runTask(c.jumpToWord(3));
    EXPECT_EQ(c.currentIndex.value(), 0);
    // Turned off so that the valid jump only selects the word and no playback starts.
    setConfig({ .autoPlayNext = false });
    runTask(c.jumpToWord(2));
    EXPECT_EQ(c.currentIndex.value(), 2);
    EXPECT_EQ(c.learningModeLabel(), QStringLiteral("传统模式"));
    EXPECT_EQ(c.dataSourceLabel(), QStringLiteral("新学词"));
    EXPECT_EQ(c.currentPlayOrderTotal(), 3);
}

// Spells a two-letter word by calling the spelling service directly, with the test ending each
// recording.
TEST_F(WalkmanControllerTest, LettersPlayTheirRecordingsUnderTheAlphabetsType)
{
    WalkmanController &c = makeController();
    audio.allAssetsExist = true;
    // Checked first, so that the registration found later can only have come from the spelling.
    ASSERT_FALSE(fw::Container::instance().isRegistered<AlphabetController>());
    bool ok = false;
    bool done = false;
    // The lambda takes its data as parameters and captures nothing. Parameters are copied into the
    // coroutine's frame, while captures would be gone with the temporary lambda as soon as the
    // coroutine first suspends.
    QCoro::Task<> spelling = [](WalkmanLetterSpellingService *s, bool *result, bool *finished) -> QCoro::Task<> {
        // Held in the coroutine's own frame, so the text outlives the whole sequence.
        const QString word = QStringLiteral("ёЪ");
        QCoro::Task<bool> played = s->playLetterSpellingSequence(word);
        *result = co_await std::move(played);
        *finished = true;
    }(c.letterSpellingService(), &ok, &done);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == 1; }));
    EXPECT_EQ(audio.played.last(), QStringLiteral("audio/fayingtwo/E_diaeresis.m4a"))
        << "ё is found through the lower-case form of Ё";
    EXPECT_TRUE(fw::Container::instance().isRegistered<AlphabetController>()) << "the first spelled word made one";
    audio.finish();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == 2; }));
    EXPECT_EQ(audio.played.last(), QStringLiteral("audio/zimump3/Ъ.mp3")) << "Ъ has no human recording";
    EXPECT_FALSE(done) << "each letter waits for its sound to end";
    audio.finish();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(speech->spokenTexts().isEmpty()) << "recorded letters need no speech";
}

// A recording that starts but cannot be decoded counts as not heard; with no letter heard, the
// sequence reports false and playback speaks the letters instead.
TEST_F(WalkmanControllerTest, LetterRecordingsThatFailToDecodeAreNotSoundedSoTheLettersAreSpoken)
{
    WalkmanController &c = makeController();
    audio.allAssetsExist = true;
    // Starts as true, so the false expected below must have been written by the sequence.
    bool ok = true;
    bool done = false;
    QCoro::Task<> spelling = [](WalkmanLetterSpellingService *s, bool *result, bool *finished) -> QCoro::Task<> {
        const QString word = QStringLiteral("да");
        QCoro::Task<bool> played = s->playLetterSpellingSequence(word);
        *result = co_await std::move(played);
        *finished = true;
    }(c.letterSpellingService(), &ok, &done);
    for (qsizetype letter = 1; letter <= 2; ++letter) {
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == letter; }));
        ASSERT_NE(audio.backend(), nullptr);
        // An error ends the letter just as a normal finish does: the next one is tried, and the
        // sequence does not hang.
        audio.backend()->reportError(QStringLiteral("decoder gave up"));
    }
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
    EXPECT_FALSE(ok) << "no letter was heard";

    // Within a word's playback the spaced letters are spoken instead.
    loadBook(wordsAnswer(1));
    setConfig({ .spellLettersEnabled = true });
    speech->itemMs = 300;
    runTask(c.startPlayback());
    run(300 + 500 + 20);
    for (qsizetype letter = 1; letter <= 5; ++letter) {
        // The two recordings from the direct call above are still counted, so the five letters of
        // this word bring the count from 3 to 7.
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return audio.played.size() == 2 + letter; }));
        audio.backend()->reportError(QStringLiteral("decoder gave up"));
    }
    run(20);
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "слово0", "с л о в о" }));
}

// Spelling a word that has nothing to spell must not stall the chain.
TEST_F(WalkmanControllerTest, AWordWithoutCyrillicLettersGoesStraightOnToItsTranslation)
{
    WalkmanController &c = makeController();
    // Written by hand because the test needs a word in Latin letters, followed by one that can be
    // spelled.
    loadBook(QByteArray(R"({"code":2000,"data":{"totalCount":2,"words":[
        {"wordId":"x","word":"SMS","translation":"短信"},{"wordId":"y","word":"да","translation":"是"}]}})"));
    setConfig({ .spellLettersEnabled = true });
    LogCapture log(QStringLiteral("WalkmanLetterSpellingService"));
    runTask(c.startPlayback());
    // The word's 300 ms and the 500 ms gap lead to the letters step, which is empty, so the
    // translation is already being spoken within the last 20 ms.
    run(300 + 500 + 20);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("清理后单词为空: SMS")), 1);
    EXPECT_EQ(speech->spokenTexts(), QStringList({ "SMS", "短信" })) << "nothing is spelled, nothing hangs";
    EXPECT_EQ(c.currentItemType.value(), PlaybackItemType::chineseTranslation);
    EXPECT_EQ(c.playbackState.value(), PlaybackState::playing);
}

// Checks preloading in two places: a limited share of the first batch after loading, and the next
// word during local playback.
TEST_F(WalkmanControllerTest, SpeechIsPreloadedForTheFirstWordsAndForTheWordComingNext)
{
    // Put in place before the book is loaded, since the first preloads are triggered by that load.
    fw::Container::instance().put<TtsPreloadManager>(std::make_unique<TtsPreloadManager>(speech));
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(14, 0, 0, true));
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return speech->preloads.size() >= 5; }));
    // Gives further preloads time to arrive, so the upper bound is tested against the finished
    // share and not an early part of it.
    run(3000);
    const QStringList first = speech->preloadedTexts();
    EXPECT_LE(first.size(), TtsPreloadManager::maxLearningWords) << "a first batch preloads a bounded share";
    EXPECT_EQ(first.mid(0, 4), QStringList({ "слово0", "词0", "пример0", "例0" }));
    // Makes the later check meaningful: when this word does turn up among the preloads, the first
    // batch was not the reason.
    EXPECT_FALSE(first.contains(QStringLiteral("слово11")));

    // Locally, the word after the one ending is asked for before it starts.
    setConfig({ .skipExamples = true, .spellLettersEnabled = true, .wordInterval = 0 });
    speech->itemMs = 100;
    // Starts at word 10 so that the word coming next is 11, one that the first batch did not
    // cover.
    c.currentIndex.set(10);
    runTask(c.startPlayback());
    // The index moves to 11 before that word is spoken, and the preload has to fall into this
    // short stretch.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return c.currentIndex.value() == 11; }));
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return speech->preloadedTexts().contains(QStringLiteral("слово11")); }, 3000));
    const QStringList spoken = speech->spokenTexts();
    EXPECT_FALSE(spoken.contains(QStringLiteral("слово11"))) << "preloaded ahead of its start";
    const QStringList rest{ "词11", "пример11", "例11" };
    // The example texts are expected too, although skipExamples is on: preloading does not depend
    // on that option.
    EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] {
        const QStringList preloaded = speech->preloadedTexts();
        return std::all_of(rest.begin(), rest.end(), [&](const QString &t) { return preloaded.contains(t); });
    })) << "all four texts of the coming word";
}
