// The reader's read-aloud machine against a scripted speech road, a player that reports what the
// test tells it and a manual clock: chains, pauses, loops, steering, precision mode, word
// tracking, the time estimates, and the one-chain-at-a-time rule.
#include "reading_fixture.h"

#include "framework/container.h"
#include "framework/platform/audio_backend.h"
#include "global/services/app_audio_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/doubles/fake_media_notification.h"
#include "support/doubles/fake_speech.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using testsupport::spinEvents;

// Only the content varies between tests. The title matters as well: the notification test expects
// to see it.
Article aloudArticle(const QString &content)
{
    Article a;
    a.id = QStringLiteral("aloud");
    a.title = QStringLiteral("Чтение");
    a.content = content;
    a.category = ArticleCategory::culture;
    a.difficulty = ArticleDifficulty::beginner;
    return a;
}

// Blank lines separate the paragraphs, so the last index here is 2. Several tests count on exactly
// three.
const QString kThree = QStringLiteral("Первый абзац.\n\nВторой абзац.\n\nТретий абзац.");

// Joins a real controller and a real audio player to fakes for speech, audio backend and media
// notification. A test usually begins a reading with start(), moves the manual clock with pump()
// or pass() until a state is reached, and then checks what was spoken and what the controller
// shows.
class ReadingAloudTest : public ReadingFixture {
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        captureToastsWithoutWindow();
        auto backend = std::make_unique<fw::FakeAudioBackend>();
        // The player takes ownership of the backend. The raw pointer lets tests report positions
        // and durations, and is valid only as long as the player lives.
        backendPtr = backend.get();
        player = std::make_unique<TtsAudioPlayer>(std::move(backend));
        player->onInit();
        // The default length of one spoken item on the manual clock; tests that need time to act
        // in the middle of an item raise it.
        speech->itemMs = 300;
        media = std::make_shared<fw::FakeMediaNotification>();
        // The container owns the service, so `audio` must not be used after the container is
        // reset.
        audio = &fw::Container::instance().put<AppAudioService>(std::make_unique<AppAudioService>(speech, media));
        atTearDown([] {
            fw::Container::instance().reset();
            AppAudioService::resetHandler();
        });
        // The controller holds a plain pointer to the player, so it is closed and destroyed first.
        // A test may already have closed or destroyed it, hence the check.
        atTearDown([this] {
            if (c && !c->closed())
                c->onClose();
            c.reset();
            player->onClose();
            player.reset();
        });
    }

    // Replaces the current page with a fresh one. The records in `speech->spoken` and `preloaded`
    // are kept, so a test that opens more than once has to clear them or count from a remembered
    // size.
    ReadingDetailController &open(const QString &content = kThree)
    {
        if (c && !c->closed())
            c->onClose();
        // Gives waits begun by the closed page 300 ms to run out while its controller still
        // exists; the assignment below destroys it.
        pass(300, 50);
        c = std::make_unique<ReadingDetailController>(
            QString(), QVariant::fromValue(aloudArticle(content)), &service, speech,
            [](QStringList, QString) -> QCoro::Task<> { co_return; }, [] {});
        c->setAudioPlayer(player.get());
        // Records each batch instead of loading any sound, so tests can check what was asked for
        // and in which order.
        c->setBatchPreloader([this](QStringList texts) -> QCoro::Task<> {
            preloaded << texts;
            co_return;
        });
        c->onInit();
        return *c;
    }

    /// Moves the clock `stepMs` per event-loop turn until `pred` holds.
    template <typename Pred> bool pump(Pred pred, qint64 stepMs = 10, int wallMs = 20000)
    {
        // `wallMs` limits real time, not clock time, and the result is false when it runs out. The
        // two numbers are passed on in swapped order.
        return testsupport::pumpUntil(clock->clock, pred, wallMs, stepMs);
    }
    /// Lets `ms` of clock time pass, `stepMs` per turn.
    void pass(qint64 ms, qint64 stepMs = 10)
    {
        // A turn of the event loop comes before each step, so waits begun by the previous step are
        // in place before the clock moves. The last turn after the loop runs whatever the final
        // step woke. A time that is no multiple of the step is rounded up: 25 ms in steps of 10
        // takes 30.
        for (qint64 t = 0; t < ms; t += stepMs) {
            spinEvents(1);
            clock->clock.advance(stepMs);
        }
        spinEvents(1);
    }
    // Returns without waiting for the task to end, which leaves the test free to act in the middle
    // of a reading.
    void start(QCoro::Task<> task) { fw::fireAndForget(std::move(task), QStringLiteral("test")); }
    /// Runs `task` to its end while the clock moves (its waits are on the clock).
    void drive(QCoro::Task<> task)
    {
        bool done = false;
        // The lambda captures nothing. The task and the flag are parameters, which a coroutine
        // keeps in its own frame, whereas captures would stay in the lambda object.
        auto marking = [](QCoro::Task<> inner, bool *flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        };
        start(marking(std::move(task), &done));
        // A failed assertion here returns from drive() only; the test body goes on with its next
        // line.
        ASSERT_TRUE(pump([&] { return done; }));
    }
    qint64 now() const { return clock->clock.nowMs(); }
    int toastsSaying(const QString &message) const { return toastsWithoutWindowSaying(message); }

    // The controller gets a pointer to this service. Being declared before `c`, the service is
    // destroyed after it.
    ArticleService service;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    fw::FakeAudioBackend *backendPtr = nullptr;
    std::unique_ptr<TtsAudioPlayer> player;
    std::unique_ptr<ReadingDetailController> c;
    QList<QStringList> preloaded;
    std::shared_ptr<fw::FakeMediaNotification> media;
    AppAudioService *audio = nullptr;
};

TEST(ReadingAloudRulesTest, EstimatesAndSpokenWord)
{
    struct Estimate {
        int words;
        double rate;
        qint64 ms;
    };
    auto words = [](int n) { return QStringList(n, QStringLiteral("слово")).join(QLatin1Char(' ')); };
    // The expected values fit words / (2 - rate) seconds, rounded up to whole seconds and held
    // between 3 and 60 s. Ten words at 0.5 give 10 / 1.5 = 6.67, so 7 s; 13 at -0.5 give 13 / 2.5
    // = 5.2, so 6 s; 200 words would take 100 s and are cut to 60.
    for (const Estimate &e : { Estimate{ 10, 0, 5000 }, Estimate{ 1, 0, 3000 }, Estimate{ 200, 0, 60000 },
             Estimate{ 10, 0.5, 7000 }, Estimate{ 13, -0.5, 6000 } })
        EXPECT_EQ(ReadingDetailController::timeEstimateMs(words(e.words), e.rate), e.ms) << e.words << " @ " << e.rate;
    // Consecutive spaces give empty pieces, which count; line feeds do not split.
    EXPECT_EQ(ReadingDetailController::timeEstimateMs(QStringLiteral("а  б\nв ") + words(8), 0), 6000);

    // The same division, but without rounding to seconds and with limits of 0.8 and 120 s: 30
    // words at 0.5 give 20 s, 60 words at -0.5 give 24 s, and one word is raised from 500 to 800
    // ms.
    for (const Estimate &e : { Estimate{ 30, 0, 15000 }, Estimate{ 1, 0, 800 }, Estimate{ 1000, 0, 120000 },
             Estimate{ 30, 0.5, 20000 }, Estimate{ 60, -0.5, 24000 } })
        EXPECT_EQ(ReadingDetailController::trackingDurationMs(e.words, e.rate), e.ms) << e.words << " @ " << e.rate;

    // "Мы, это — дом": words start at 0, 4 and 11 of 14 characters.
    const QString text = QStringLiteral("Мы, это — дом");
    // Punctuation and the free-standing dash belong to no word, so "дом" starts at character 10 of
    // 13.
    const QList<int> starts = ReadingDetailController::wordStartsOf(text);
    ASSERT_EQ(starts, (QList<int>{ 0, 4, 10 }));
    struct At {
        qint64 pos;
        int word;
    };
    // The position is scaled to a character, and the last word starting at or before it wins. At
    // 400 of 1000 ms that is character 5 of 13, in the word that starts at 4; at 700 ms it is
    // character 9, still before 10. Positions past the end stay on the last word.
    for (const At &at :
        { At{ 0, 0 }, At{ 300, 0 }, At{ 400, 1 }, At{ 700, 1 }, At{ 800, 2 }, At{ 1000, 2 }, At{ 5000, 2 } })
        EXPECT_EQ(ReadingDetailController::spokenWordAt(starts, int(text.size()), at.pos, 1000), at.word) << at.pos;
    EXPECT_EQ(ReadingDetailController::spokenWordAt({ 3 }, 10, 0, 1000), -1) << "before the first word";
    // The combining accent is dropped from the word, and the hyphen splits "что-то" in two.
    EXPECT_EQ(ReadingDetailController::wordsOf(QStringLiteral("молоко\u0301, что-то")),
        (QStringList{ QStringLiteral("молоко"), QStringLiteral("что"), QStringLiteral("то") }));
}

TEST_F(ReadingAloudTest, RateIsLimitedStoredAppWideAndGivenToThePlayer)
{
    open();
    struct Case {
        double asked;
        double stored;
        double playerRate;
    };
    // The stored rate is limited to the range -0.5 to 0.5, and the player runs at 1 plus that
    // value: asking for 0.8 stores 0.5 and plays at 1.5.
    for (const Case &r : { Case{ 0.8, 0.5, 1.5 }, Case{ -1, -0.5, 0.5 }, Case{ 0.2, 0.2, 1.2 } }) {
        c->setReadingRate(r.asked);
        // Lets calls queued by the change run before the stored rate and the player's rate are
        // read.
        spinEvents(5);
        EXPECT_DOUBLE_EQ(c->readingRate(), r.stored) << r.asked;
        EXPECT_DOUBLE_EQ(speech->storedRate, r.stored) << r.asked;
        EXPECT_DOUBLE_EQ(backendPtr->playbackRate(), r.playerRate) << r.asked;
    }
    // A freshly opened page starts at the normal rate, whatever the app-wide one is.
    speech->storedRate = 0.3;
    open();
    EXPECT_DOUBLE_EQ(c->readingRate(), 0.0);
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return !speech->spoken.isEmpty(); }));
    // The rate has to be passed explicitly: an unset one would not equal 0.0 and would fail here.
    EXPECT_EQ(speech->spoken[0].rate, std::optional<double>(0.0));
    EXPECT_DOUBLE_EQ(backendPtr->playbackRate(), 1.0);
}

TEST_F(ReadingAloudTest, SequenceReadsToCompletionThenStartsAgainAtTheFirstParagraph)
{
    open();
    // Started rather than driven, because the next checks look at the reading while it is under
    // way.
    start(c->readArticle(*c->article()));
    EXPECT_FALSE(c->isPrecisionMode()) << "a whole reading is paragraph by paragraph";
    ASSERT_TRUE(pump([&] { return audio->foregroundActive(); }));
    // The notification shows an article being read, not the walkman it defaults to.
    ASSERT_FALSE(media->nowPlaying.isEmpty());
    ASSERT_TRUE(media->nowPlaying.last().has_value());
    // Copied, because the fake's list may grow while the reading goes on.
    const fw::MediaItem shown = *media->nowPlaying.last();
    EXPECT_EQ(shown.id, QStringLiteral("article-playing"));
    EXPECT_EQ(shown.album, QStringLiteral("Zorvik阅读"));
    EXPECT_EQ(shown.displayDescription, QStringLiteral("正在朗读文章内容"));
    EXPECT_EQ(shown.displaySubtitle, QStringLiteral("文章朗读中"));
    EXPECT_EQ(shown.title, QStringLiteral("Чтение"));
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
    EXPECT_EQ(speech->spokenTexts(), c->paragraphs());
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(c->isReadingSession());
    EXPECT_EQ(c->highlightedParagraphIndex(), -1);
    EXPECT_FALSE(c->isCompleted());
    EXPECT_EQ(c->currentParagraphIndex(), 3) << "one past the last";
    EXPECT_EQ(toastsSaying(QStringLiteral("文章朗读已完成")), 1);
    EXPECT_EQ(toastsSaying(QStringLiteral("正在朗读第2段")), 1);
    // The first batch holds paragraphs 2 and 3, the second paragraph 3 alone.
    ASSERT_EQ(preloaded.size(), 2) << "nothing is preloaded after the last paragraph";
    EXPECT_EQ(preloaded[0], c->paragraphs().mid(1));
    // Completion comes as a separate step about 2 s after the status appears: not yet at 1900 ms,
    // but done at 2100.
    pass(1900);
    EXPECT_FALSE(c->isCompleted());
    pass(200);
    EXPECT_TRUE(c->isCompleted());
    EXPECT_TRUE(c->playbackStatus().isEmpty());
    EXPECT_TRUE(audio->foregroundActive()) << "the notification stays until the next stop";

    // The position is now 3, one past the last index, so the toggle has to start over at 0 instead
    // of resuming. The fourth spoken text shows that it does.
    start(c->togglePlayPause());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 4; }));
    EXPECT_EQ(speech->spoken[3].text, c->paragraphs()[0]);
    EXPECT_EQ(c->currentParagraphIndex(), 0);
    EXPECT_FALSE(c->isCompleted());
}

TEST_F(ReadingAloudTest, StatusWhileReadingAndPausesCountedDown)
{
    open();
    c->intervalSeconds.set(3);
    QStringList statuses;
    // Collecting every change keeps the order and catches a status even if it is replaced between
    // two looks at the controller.
    c->playbackStatus.subscribe(c.get(), [&](const QString &s) { statuses << s; });
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return statuses.contains(QStringLiteral("句间停顿 1秒...")); }));
    EXPECT_EQ(statuses.mid(0, 4),
        (QStringList{ QStringLiteral("正在朗读第1段..."), QStringLiteral("句间停顿 3秒..."),
            QStringLiteral("句间停顿 2秒..."), QStringLiteral("句间停顿 1秒...") }));
    EXPECT_EQ(speech->spoken.size(), 1) << "the pause comes before the next paragraph";
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 2; }));

    // A stop during the pause ends the chain at once.
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("句间停顿 2秒..."); }));
    drive(c->stopAudio());
    EXPECT_TRUE(c->playbackStatus().isEmpty());
    // Six seconds is far more than the rest of the countdown, so a chain that had survived the
    // stop would have spoken the third paragraph by now.
    pass(6000, 50);
    EXPECT_EQ(speech->spoken.size(), 2);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->highlightedParagraphIndex(), -1);
    EXPECT_EQ(c->currentParagraphIndex(), 1) << "a stop keeps the position";
}

TEST_F(ReadingAloudTest, LoopSingleRepeatsTheParagraphUntilStopped)
{
    open();
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 1; }));
    // Switched while the first paragraph is still being spoken: the mode counts when the paragraph
    // ends, so this very paragraph is repeated.
    c->togglePlayMode();
    EXPECT_EQ(c->playMode(), PlayMode::loopSingle);
    EXPECT_EQ(toastsSaying(QStringLiteral("已切换至单句循环")), 1);
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 3; }));
    EXPECT_EQ(speech->spokenTexts(), QStringList(3, c->paragraphs()[0]));
    // Switches back during the third round. That round still finishes, and only then does the
    // reading move to the second paragraph.
    c->togglePlayMode();
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 4; }));
    EXPECT_EQ(speech->spoken[3].text, c->paragraphs()[1]) << "sequence again after the paragraph";
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, NextAndPreviousAtTheEnds)
{
    open();
    // playPrevious at paragraph 0 reads paragraph 0 again.
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 1; }));
    // Each of these calls replaces the running chain, so every step adds one spoken text at once
    // without waiting for the old paragraph to end.
    start(c->playPrevious());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 2; }));
    EXPECT_EQ(speech->spoken[1].text, c->paragraphs()[0]);
    // playPrevious from paragraph 2 reads paragraph 1.
    start(c->playNext());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 3; }));
    start(c->playNext());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 4; }));
    EXPECT_EQ(c->currentParagraphIndex(), 2);
    start(c->playPrevious());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 5; }));
    EXPECT_EQ(speech->spoken[4].text, c->paragraphs()[1]);
    // playNext at the last paragraph completes, in either play mode.
    for (PlayMode mode : { PlayMode::sequence, PlayMode::loopSingle }) {
        c->playMode.set(mode);
        // Sets the position directly to the last paragraph, so that playNext() has nowhere to go
        // and must complete even when looping.
        c->currentParagraphIndex.set(2);
        const qsizetype before = speech->spoken.size();
        drive(c->playNext());
        EXPECT_EQ(c->playbackStatus(), QStringLiteral("朗读完成"));
        EXPECT_EQ(speech->spoken.size(), before) << "nothing more is spoken";
        EXPECT_FALSE(c->isPlaying());
        pass(2100, 50);
        EXPECT_TRUE(c->isCompleted());
        // Clears the completed state, so the next play mode starts from the same point.
        c->resetPlayback();
    }
    // playPreviousParagraph: nothing while paused, the toast at the first paragraph.
    c->currentParagraphIndex.set(1);
    drive(c->playPreviousParagraph());
    EXPECT_FALSE(c->isPlaying()) << "it acts only during a reading run";
    c->resetPlayback();
    start(c->readArticle(*c->article()));
    // Waits for the highlight, not just for the speech call, so the paragraph counts as being read
    // when the step back is requested.
    ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == 0; }));
    drive(c->playPreviousParagraph());
    EXPECT_EQ(toastsSaying(QStringLiteral("已经是第一段了")), 1);
    EXPECT_TRUE(c->isReadingSession());
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, PauseKeepsTheHighlightAndResumes)
{
    struct Case {
        bool precision;
        QString resumedWith;
    };
    const QString paragraph = QStringLiteral("Раз два три четыре");
    // Reading by paragraph resumes with the whole paragraph, while precision mode resumes with the
    // word it stopped at, index 2.
    for (const Case &k : { Case{ false, paragraph }, Case{ true, QStringLiteral("три") } }) {
        open(paragraph + QStringLiteral("\n\nПять"));
        // open() keeps the texts spoken in the previous round.
        speech->spoken.clear();
        c->isPrecisionMode.set(k.precision);
        c->currentParagraphIndex.set(0);
        start(c->togglePlayPause());
        if (k.precision)
            ASSERT_TRUE(pump([&] { return c->currentWordIndex() == 2; }));
        else
            ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == 0; }));
        if (!k.precision) {
            // Position 2500 of 4000 ms in 18 characters is character 11. "три" starts at 8 and
            // "четыре" at 12, so the word is number 2, the same one precision mode waits for.
            backendPtr->reportDuration(4000);
            backendPtr->reportPosition(2500);
            ASSERT_EQ(c->currentWordIndex(), 2);
        }
        const qsizetype before = speech->spoken.size();
        drive(c->togglePlayPause());
        EXPECT_FALSE(c->isPlaying());
        EXPECT_EQ(c->highlightedParagraphIndex(), 0) << "precision " << k.precision;
        EXPECT_EQ(c->currentWordIndex(), 2) << "precision " << k.precision;
        // Longer than three spoken items, so a chain still running behind the pause would show up
        // in the count.
        pass(1000, 20);
        EXPECT_EQ(speech->spoken.size(), before) << "nothing speaks while paused";
        start(c->togglePlayPause());
        ASSERT_TRUE(pump([&] { return speech->spoken.size() == before + 1; }));
        EXPECT_EQ(speech->spoken.last().text, k.resumedWith) << "precision " << k.precision;
        drive(c->stopAudio());
    }
}

TEST_F(ReadingAloudTest, PrecisionModeSpeaksWordByWordAndSkipsWordlessParagraphs)
{
    // The middle paragraph holds only a dash and an ellipsis, so it has no word to speak.
    open(QStringLiteral("Мама, папа\n\n— …\n\nДом"));
    QList<int> words;
    c->currentWordIndex.subscribe(c.get(), [&](const int &w) { words << w; });
    c->currentParagraphIndex.set(0);
    start(c->togglePlayPause());
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
    EXPECT_EQ(
        speech->spokenTexts(), (QStringList{ QStringLiteral("Мама"), QStringLiteral("папа"), QStringLiteral("Дом") }));
    // The index falls back to -1 after the last word of a paragraph when no pause is set; the last
    // part of this test shows the other case.
    EXPECT_EQ(words.mid(0, 3), (QList<int>{ 0, 1, -1 }));
    EXPECT_EQ(toastsSaying(QStringLiteral("正在朗读第2段")), 0) << "a wordless paragraph is skipped silently";

    // Looping a wordless paragraph does not spin on it: the chain moves on.
    open(QStringLiteral("— …\n\nДом"));
    speech->spoken.clear();
    start(c->startIntensiveListening(0));
    ASSERT_TRUE(pump([&] { return !speech->spoken.isEmpty(); }));
    EXPECT_EQ(speech->spoken[0].text, QStringLiteral("Дом"));
    drive(c->stopAudio());

    // With a pause the last word stays highlighted during it.
    open(QStringLiteral("Мама, папа"));
    c->intervalSeconds.set(1);
    c->currentParagraphIndex.set(0);
    start(c->togglePlayPause());
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("句间停顿 1秒..."); }));
    EXPECT_EQ(c->currentWordIndex(), 1);
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, WordTrackingFollowsThePlayer)
{
    open(QStringLiteral("Раз два три четыре пять шесть семь восемь девять десять"));
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == 0; }));
    // The first word is marked before the player has reported any position.
    EXPECT_EQ(c->currentWordIndex(), 0);
    // Without a duration: 10 words at rate 0 are assumed to last 5000 ms.
    // 2600 of 5000 ms: character 28 of 55, in "шесть".
    backendPtr->reportPosition(2600);
    EXPECT_EQ(c->currentWordIndex(), 5);
    backendPtr->reportPosition(-5);
    EXPECT_EQ(c->currentWordIndex(), 5) << "a negative position is ignored";
    backendPtr->reportDuration(10000);
    // With the reported 10000 ms, position 9999 is character 54 of 55, inside the last word, which
    // starts at 49.
    backendPtr->reportPosition(9999);
    EXPECT_EQ(c->currentWordIndex(), 9);
    drive(c->stopAudio());
    EXPECT_EQ(c->currentWordIndex(), -1);
    // A late report from the player after the stop must not bring the highlight back.
    backendPtr->reportPosition(100);
    EXPECT_EQ(c->currentWordIndex(), -1) << "no tracking after the stop";
}

TEST_F(ReadingAloudTest, PlayerThatNeverStartsOrNeverEnds)
{
    // Never starts: 20 checks over 2 s, then the time estimate (10 words at rate 0: 5 s).
    open(QStringList(10, QStringLiteral("слово")).join(QLatin1Char(' ')) + QStringLiteral("\n\nДом"));
    speech->startsPlaying = false;
    const qint64 t0 = now();
    start(c->readArticle(*c->article()));
    // Steps of 5 ms keep the measured time close to the expected 2 s of checks plus 5 s of
    // estimate, which the next line allows to be off by 250 ms.
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 2; }, 5));
    EXPECT_NEAR(double(now() - t0), 7000.0, 250.0);
    drive(c->stopAudio());

    // Never ends: the chain goes on after 120 s.
    open();
    speech->startsPlaying = true;
    // Ten thousand seconds, far beyond the limit, so only the limit can move the chain on.
    speech->itemMs = 10'000'000;
    speech->spoken.clear();
    const qint64 t1 = now();
    start(c->readArticle(*c->article()));
    // Coarse steps get through two minutes of clock time quickly. They also make the measurement
    // coarse, which is why 2 s of overshoot are allowed below.
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 2; }, 500, 30000));
    EXPECT_GE(now() - t1, 120'000);
    EXPECT_LT(now() - t1, 122'000);
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, AnEndedChainTakesNoFurtherStep)
{
    open();
    // A long item leaves time for both taps while the first paragraph is still being spoken.
    speech->itemMs = 1000;
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == 0; }));
    // Quick taps while the first chain waits: each ends the one before it.
    start(c->playNext());
    start(c->playNext());
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }, 20));
    // Time enough for a leftover chain to speak again; the list must hold each paragraph exactly
    // once.
    pass(3000, 50);
    EXPECT_EQ(speech->spokenTexts(), (QStringList{ c->paragraphs()[0], c->paragraphs()[1], c->paragraphs()[2] }));

    // A pause counted down by an ended chain writes nothing into the new one.
    open();
    c->intervalSeconds.set(5);
    speech->spoken.clear();
    start(c->readArticle(*c->article()));
    // One second into the five-second pause, so the old countdown still has numbers to write when
    // the new chain takes over.
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("句间停顿 4秒..."); }));
    start(c->playNext());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 2; }));
    pass(250, 10);
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("句间停顿 5秒..."); }));
    // One and a half seconds after "5" a lone countdown shows "4". An old one still running would
    // have put its own numbers in between.
    pass(1500, 50);
    EXPECT_EQ(c->playbackStatus(), QStringLiteral("句间停顿 4秒...")) << "one countdown only";
    EXPECT_EQ(speech->spoken.size(), 2);
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, PrecisionSwitchRestartsAfterItsStopUnlessSomethingCameBetween)
{
    // duringTheStop: a new chain begins while the switch's own stop is still returning.
    enum class Between { nothing, stop, newChain, close, newChainDuringTheStop };
    for (Between between :
        { Between::nothing, Between::stop, Between::newChain, Between::close, Between::newChainDuringTheStop }) {
        // Precision mode is interrupted at its second word, and then one event is placed inside
        // the wait before the restart. Items of 1000 ms are longer than that wait, so a second new
        // text could only come from the restart.
        open(QStringLiteral("Раз два три четыре пять шесть\n\nСемь"));
        speech->spoken.clear();
        speech->itemMs = 1000;
        c->currentParagraphIndex.set(0);
        start(c->togglePlayPause());
        ASSERT_TRUE(pump([&] { return c->currentWordIndex() == 1; }));
        // Makes the fake's next stop hang until releaseStop(), so the new chain can begin before
        // the switch gets past its own stop.
        speech->holdNextStop = between == Between::newChainDuringTheStop;
        start(c->togglePrecisionMode());
        spinEvents(5);
        EXPECT_FALSE(c->isPrecisionMode());
        EXPECT_FALSE(c->isPlaying());
        const qsizetype before = speech->spoken.size();
        // Half of the 200 ms wait before the restart, so what follows falls inside that wait.
        pass(100, 10);
        if (between == Between::newChainDuringTheStop) {
            ASSERT_TRUE(speech->stopHeld());
            start(c->playNext());
            ASSERT_TRUE(pump([&] { return speech->spoken.size() == before + 1; }));
            speech->releaseStop();
        }
        if (between == Between::stop)
            drive(c->stopAudio());
        if (between == Between::newChain) {
            start(c->playNext());
            ASSERT_TRUE(pump([&] { return speech->spoken.size() == before + 1; }));
        }
        if (between == Between::close)
            c->onClose();
        // Takes the clock well past the moment at which the restart would happen.
        pass(300, 10);
        switch (between) {
        case Between::nothing:
            ASSERT_EQ(speech->spoken.size(), before + 1);
            EXPECT_EQ(speech->spoken.last().text, c->paragraphs()[0]) << "the paragraph again, whole";
            EXPECT_TRUE(c->isPlaying());
            break;
        case Between::stop:
        case Between::close:
            EXPECT_EQ(speech->spoken.size(), before);
            EXPECT_FALSE(c->isPlaying());
            break;
        case Between::newChain:
        case Between::newChainDuringTheStop:
            EXPECT_TRUE(c->isPlaying()) << "the restart does not pause the new chain";
            EXPECT_EQ(speech->spoken.size(), before + 1);
            break;
        }
        // A closed page has already ended its reading.
        if (!c->closed())
            drive(c->stopAudio());
    }
}

TEST_F(ReadingAloudTest, AChainBegunWithinTheCompletionStepIsNotMarkedCompleted)
{
    open();
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
    // A quarter of the 2 s completion step, so the next call lands in the middle of it.
    pass(500);
    // The position is one past the end, so stepping back reads the last paragraph, index 2.
    start(c->playPrevious());
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 4; }));
    EXPECT_EQ(speech->spoken[3].text, c->paragraphs()[2]);
    // The first reading would have been marked completed 1500 ms from here. The new one needs at
    // least its 300 ms item plus 2 s, so after 2000 ms neither may have set the flag.
    pass(2000, 20);
    EXPECT_FALSE(c->isCompleted());
    // A stop alone does not take completion away.
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
    drive(c->stopAudio());
    // The completion step was already running at the stop and is allowed to finish.
    pass(2100, 50);
    EXPECT_TRUE(c->isCompleted());
}

TEST_F(ReadingAloudTest, PrecisionSwitchRestartsTwoHundredMillisecondsAfterItsStopReturns)
{
    open(QStringLiteral("Раз два три четыре пять шесть\n\nСемь"));
    speech->itemMs = 1000;
    c->currentParagraphIndex.set(0);
    start(c->togglePlayPause());
    ASSERT_TRUE(pump([&] { return c->currentWordIndex() == 1; }));
    // Holding the stop separates the moment of the switch from the moment its stop returns, so the
    // test can tell from which one the 200 ms count.
    speech->holdNextStop = true;
    start(c->togglePrecisionMode());
    spinEvents(5);
    ASSERT_TRUE(speech->stopHeld());
    const qsizetype before = speech->spoken.size();
    // A slow stop: the 200 ms count from its return, not from the switch.
    pass(500, 10);
    EXPECT_EQ(speech->spoken.size(), before);
    speech->releaseStop();
    // waitUntil() leaves the manual clock alone; pump() would move it and use up part of the 200
    // ms measured below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !speech->stopHeld(); }));
    spinEvents(5);
    // One millisecond short of the wait, then exactly on it.
    clock->clock.advance(199);
    spinEvents(5);
    EXPECT_EQ(speech->spoken.size(), before) << "nothing restarted at 199 ms";
    EXPECT_FALSE(c->isPlaying());
    clock->clock.advance(1);
    spinEvents(5);
    ASSERT_EQ(speech->spoken.size(), before + 1) << "restarted at 200 ms";
    EXPECT_EQ(speech->spoken.last().text, c->paragraphs()[0]);
    EXPECT_TRUE(c->isPlaying());
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, PreloadsTheNextThreeParagraphsInEitherMode)
{
    const QString five
        = QStringLiteral("Первый абзац.\n\nВторой абзац.\n\nТретий абзац.\n\nЧетвёртый абзац.\n\nПятый абзац.");
    for (bool precision : { false, true }) {
        open(five);
        // open() leaves the batches of the previous round in the list.
        preloaded.clear();
        // A new page is in precision mode, so togglePlayPause() reads word by word, while
        // readArticle() switches to whole paragraphs.
        if (precision) {
            c->currentParagraphIndex.set(0);
            start(c->togglePlayPause());
        } else {
            start(c->readArticle(*c->article()));
        }
        ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
        const QStringList p = c->paragraphs();
        ASSERT_EQ(p.size(), 5);
        // The window slides with the reading and shrinks at the end: paragraphs 2 to 4, 3 to 5, 4
        // and 5, then 5 alone. Nothing follows for the last paragraph.
        EXPECT_EQ(preloaded, (QList<QStringList>{ p.mid(1, 3), p.mid(2, 3), p.mid(3, 2), p.mid(4, 1) }))
            << "precision " << precision;
    }
}

TEST_F(ReadingAloudTest, ScrollsAtMostEvery300MsAndNeverWhileTheUserDrags)
{
    QScrollArea area;
    auto *content = new QWidget;
    content->setFixedSize(300, 3000);
    area.setWidget(content);
    // A view 100 high over content 3000 high leaves plenty of room to scroll, which the assertion
    // below confirms.
    area.resize(320, 100);
    area.show();
    spinEvents(5);
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    // Each scroll animates in real time: jump to its end to see where the view went.
    auto settled = [&] {
        // Only running animations are moved to their end; a finished one has already had its
        // effect on the bar.
        for (QPropertyAnimation *a : bar->findChildren<QPropertyAnimation *>())
            if (a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->duration());
        return bar->value();
    };
    const QString five = QStringLiteral("Раз.\n\nДва.\n\nТри.\n\nЧетыре.\n\nПять.");
    struct Step {
        qint64 at;
        int value;
    };
    // Paragraphs start about 130 ms apart: the view follows the first and the fourth only.
    open(five);
    // Attached after every open(), because each page has a new controller with its own scroll
    // controller.
    c->scrollController.attach(&area);
    speech->itemMs = 120;
    start(c->readArticle(*c->article()));
    QList<Step> steps;
    for (int k = 0; k < 5; ++k) {
        // Steps of 2 ms keep the recorded times close to the real change of paragraph; the limits
        // below depend on them.
        ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == k; }, 2));
        steps << Step{ now(), settled() };
    }
    // These three check the timing the test rests on. With starts near 0, 130, 260, 390 and 520
    // ms, the third is still within 300 ms of the first scroll, the fourth is past it, and the
    // fifth is within 300 ms of the fourth.
    ASSERT_LT(steps[2].at - steps[0].at, ReadingDetailController::scrollThrottleMs);
    ASSERT_GE(steps[3].at - steps[0].at, ReadingDetailController::scrollThrottleMs);
    ASSERT_LT(steps[4].at - steps[3].at, ReadingDetailController::scrollThrottleMs);
    EXPECT_GT(steps[0].value, 0) << "the first paragraph is scrolled to";
    EXPECT_EQ(steps[1].value, steps[0].value);
    EXPECT_EQ(steps[2].value, steps[0].value);
    EXPECT_GT(steps[3].value, steps[2].value) << "300 ms on, the view follows again";
    EXPECT_EQ(steps[4].value, steps[3].value);
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));

    // While the user drags, paragraphs far apart move nothing; once the drag ends the view follows.
    open(five);
    c->scrollController.attach(&area);
    // The first part left the view scrolled down; starting at 0 makes any movement visible.
    bar->setValue(0);
    // Paragraphs are now further apart than the throttle, so only the drag can be what holds the
    // view still.
    speech->itemMs = 500;
    c->isUserScrolling.set(true);
    start(c->readArticle(*c->article()));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == k; }, 2));
        EXPECT_EQ(settled(), 0) << "paragraph " << k;
    }
    c->isUserScrolling.set(false);
    ASSERT_TRUE(pump([&] { return c->highlightedParagraphIndex() == 3; }, 2));
    EXPECT_GT(settled(), 0);
    drive(c->stopAudio());
}

TEST_F(ReadingAloudTest, APageClosedWithinTheCompletionStepIsNeverMarkedCompleted)
{
    open();
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return c->playbackStatus() == QStringLiteral("朗读完成"); }));
    pass(500);
    c->onClose();
    // Counts changes as well as checking the final value, so a flag set and cleared again would
    // also be noticed.
    int changes = 0;
    c->isCompleted.subscribe(c.get(), [&](const bool &) { ++changes; });
    // Only about 1500 ms of the completion step were left when the page closed.
    pass(2500, 50);
    EXPECT_FALSE(c->isCompleted());
    EXPECT_EQ(changes, 0) << "the completion step fires nothing into a closed page";
}

// Speech that breaks while reading the article: the app's reason after the prefix, stopped; the
// engine's own words stay in the log.
TEST_F(ReadingAloudTest, BrokenSpeechSaysSoInTheAppsWords)
{
    open();
    // Makes the fake throw, unlike `failSpeak` further down, which leads to a different message.
    // drive() also shows that the reading ends by itself.
    speech->throwOnSpeak = true;
    drive(c->readArticle(*c->article()));
    EXPECT_EQ(toastsSaying(QStringLiteral("播放段落失败: 操作失败，请稍后重试")), 1);
    EXPECT_EQ(toastsSaying(QStringLiteral("speech engine failed")), 0);
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(ReadingAloudTest, BadInputEndsCleanly)
{
    // An article without paragraphs: nothing speaks, nothing stays "playing".
    open(QStringLiteral("  \n\n \n\n"));
    // Each of these calls is driven to its end, so one that waited forever on an empty list would
    // fail in drive().
    drive(c->readArticle(*c->article()));
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(c->isReadingSession());
    drive(c->togglePlayPause());
    drive(c->playNext());
    drive(c->startIntensiveListening(0));
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(speech->spoken.isEmpty());

    // Speech that fails to start: the toast, stopped, highlight cleared.
    open();
    speech->failSpeak = true;
    drive(c->readArticle(*c->article()));
    EXPECT_EQ(toastsSaying(QStringLiteral("段落朗读失败，请重试")), 1);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->highlightedParagraphIndex(), -1);
    // Switched back, because the same fake serves the next part of the test.
    speech->failSpeak = false;

    // Closing the page mid-chain: no speech after it.
    open();
    speech->spoken.clear();
    start(c->readArticle(*c->article()));
    ASSERT_TRUE(pump([&] { return speech->spoken.size() == 1; }));
    c->onClose();
    // Three seconds would be enough to speak both remaining paragraphs.
    pass(3000, 50);
    EXPECT_EQ(speech->spoken.size(), 1);
    EXPECT_GE(speech->stopCalls, 1);
    // Destroys the controller and then moves the clock again, so a wait left behind would wake
    // after its owner is gone.
    c.reset();
    pass(500, 50);
}

} // namespace

// Reading a whole article tells which paragraph is being read; each paragraph's note takes the
// place of the one before instead of piling up over the text.
TEST_F(ReadingAloudTest, EachParagraphsNoteReplacesTheOneBefore)
{
    // Unlike the other tests here, this one shows a real window, which the screenshot at the end
    // needs.
    showBareWindow(QSize(700, 900));
    open(QStringLiteral("Первый абзац.\n\nВторой абзац.\n\nТретий абзац.\n\nЧетвёртый абзац."));
    start(c->readArticle(*c->article()));
    for (int paragraph = 1; paragraph <= 4; ++paragraph) {
        SCOPED_TRACE(paragraph);
        const QString note = QStringLiteral("正在朗读第%1段").arg(paragraph);
        ASSERT_TRUE(pump([&] { return toastMessages().contains(note); }));
        QStringList notes;
        // Gathers every visible message with the common beginning, whatever its number. A note
        // left over from an earlier paragraph would make the list longer than one.
        for (const QString &message : toastMessages())
            if (message.startsWith(QStringLiteral("正在朗读第")))
                notes << message;
        EXPECT_EQ(notes, QStringList{ note });
    }
    // Taken while the fourth note is showing, before the stop below.
    screenshot(QStringLiteral("reading"), QStringLiteral("read_aloud_one_note_700"));
    start(c->stopAudio());
    pass(100);
}
