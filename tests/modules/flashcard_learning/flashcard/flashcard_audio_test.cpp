/*
 * Checks when flashcard speech is heard, which text and language it gets, and how the playing
 * state is cleared afterwards. The session tests load a deck with `open()`, call the audio service
 * and move the clock with `step()` or `drive()`. Results are read from the fake speech road and
 * the toasts. What was spoken adds up over a test, so it is cleared where an expectation has to
 * start from zero. The deck preload is checked as a plain item list and with an engine that
 * throws.
 */
#include "flashcard_session_fixture.h"

#include "framework/async.h"
#include "global/services/tts_preload_manager.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

class FlashcardAudioTest : public FlashcardSessionTest {
protected:
    // The word doubles as the id, so equal texts give equal ids. Leaving out `sentence` keeps it
    // unset, while passing `QString()` gives one that is set but empty.
    static FlashcardData card(const QString &word, const QString &example = {}, std::optional<QString> sentence = {})
    {
        FlashcardData c;
        c.id = word;
        c.word = word;
        c.sentence = std::move(sentence);
        if (!example.isEmpty())
            c.exampleSentence = example;
        return c;
    }
};

TEST_F(FlashcardAudioTest, AutomaticSpeechFollowsTheSwitchAndTheFrontMute)
{
    struct Case {
        const char *name;
        bool autoPlay;
        bool frontMuted;
        QStringList spoken; // after load and one move, then after the back turns up
        QStringList withBack;
    };
    const QList<Case> cases = {
        { "on", true, false, { "дом", "кот" }, { "дом", "кот", "кот" } },
        { "front muted", true, true, {}, { "кот" } },
        { "off", false, false, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        autoPlay = c.autoPlay;
        setSwitch(QStringLiteral("flashcardFrontMuteAutoplay"), c.frontMuted);
        speech->spoken.clear();
        serveWords(someWords(3));
        FlashcardController &f = open();
        step(400);
        // The back speaks the same word as the front just did, and a repeat within 500 ms is
        // dropped, so 600 ms pass before the back turns up.
        swipe(true, 600);
        EXPECT_EQ(speech->spokenTexts(), c.spoken);
        fw::fireAndForget(f.autoPlayOnBackSideIfNeeded(), QStringLiteral("test"));
        step(100);
        EXPECT_EQ(speech->spokenTexts(), c.withBack);
        close();
    }
}

// The requests come at 0, 100, 500 and 1100 ms. The second replaces the first while that one is
// still held back, the third falls inside the 500 ms repeat window, and the fourth lies beyond it
// and is heard.
TEST_F(FlashcardAudioTest, ALaterRequestWinsAndTheSameWordIsNotRepeatedWithinHalfASecond)
{
    serveWords(someWords(2));
    open();
    step(400);
    speech->spoken.clear();
    speech->itemMs = 50;
    fw::fireAndForget(audio->autoPlayCurrentWord(card("один")), QStringLiteral("test"));
    step(100);
    fw::fireAndForget(audio->autoPlayCurrentWord(card("два")), QStringLiteral("test"));
    step(400);
    EXPECT_EQ(speech->spokenTexts(), QStringList{ "два" }) << "two requests within 250 ms: only the second";
    fw::fireAndForget(audio->autoPlayCurrentWord(card("два")), QStringLiteral("test"));
    step(400);
    EXPECT_EQ(speech->spokenTexts(), QStringList{ "два" }) << "the same word again within 500 ms";
    step(200);
    fw::fireAndForget(audio->autoPlayCurrentWord(card("два")), QStringLiteral("test"));
    step(400);
    EXPECT_EQ(speech->spokenTexts(), (QStringList{ "два", "два" }));
}

TEST_F(FlashcardAudioTest, OnRequestSpeechChoosesItsTextAndClearsItsState)
{
    serveWords(someWords(1));
    open();
    step(400);
    speech->spoken.clear();
    drive(audio->playExampleAudio(card("дом")));
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_GE(toastsSaying(QStringLiteral("当前卡片没有例句")), 1);

    // The flag asks for the sentence instead of the word, and an empty one falls back to the word.
    drive(audio->playWordAudio(card("дом", {}, QString()), true));
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("дом")) << "an empty sentence speaks the word";
    drive(audio->playWordAudio(card("дом", {}, QStringLiteral("Это дом.")), true));
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral("Это дом."));
    drive(audio->playExampleAudio(card("дом", QStringLiteral("Вот дом."))));
    EXPECT_EQ(speech->spoken.last().text, QStringLiteral("Вот дом."));
    EXPECT_EQ(speech->spoken.last().language, QStringLiteral("ru"));
    // The task has already ended here, yet the state is still set: playing is over only when the
    // separate completion watch sees the speech stop.
    EXPECT_TRUE(audio->isPlaying());
    step(600);
    EXPECT_FALSE(audio->isPlaying()) << "the completion watch clears the state";

    // With speech that never starts, the watch gives up after 2 s + 3 s. At 4000 ms the state
    // still stands; at 5200 ms it is cleared.
    speech->startsPlaying = false;
    drive(audio->playWordAudio(card("猫"), false));
    EXPECT_EQ(speech->spoken.last().language, QStringLiteral("zh"));
    step(4000);
    EXPECT_TRUE(audio->isPlaying()) << "speech that never starts is waited for 2 s and 3 s more";
    step(1200);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_TRUE(audio->currentPlayingText().isEmpty());
}

TEST_F(FlashcardAudioTest, ASpeechErrorClearsThePlayingStateSoAutomaticSpeechGoesOn)
{
    serveWords(someWords(1));
    open();
    step(400);
    struct Case {
        const char *what;
        // Kept as a function because a QCoro task starts running as soon as it is called. A task
        // stored in the table would run before `throwOnSpeak` is set.
        std::function<QCoro::Task<>()> play;
        int toasts;
    };
    const Case cases[] = {
        { "the word", [this] { return audio->playWordAudio(card("дом"), false); }, 0 },
        { "the example", [this] { return audio->playExampleAudio(card("дом", QStringLiteral("Вот дом."))); }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int toastsBefore = toastsSaying(QStringLiteral("音频播放异常，请稍后重试"));
        speech->throwOnSpeak = true;
        drive(c.play());
        EXPECT_FALSE(audio->isPlaying());
        EXPECT_TRUE(audio->currentPlayingText().isEmpty());
        EXPECT_EQ(toastsSaying(QStringLiteral("音频播放异常，请稍后重试")) - toastsBefore, c.toasts);
        speech->throwOnSpeak = false;
        speech->spoken.clear();
        step(600);
        fw::fireAndForget(audio->autoPlayCurrentWord(card(QStringLiteral("кот"))), QStringLiteral("test"));
        step(400);
        EXPECT_EQ(speech->spokenTexts(), QStringList{ "кот" }) << "automatic speech is not skipped";
        // The next case asks for "кот" again, so the 500 ms repeat window has to pass first.
        step(600);
    }
}

// Each word is followed by its own example, if it has one, and the language follows the script of
// the text. Twenty cards are cut to cards 0 to 11, so the examples of 12, 15 and 18 drop out. Card
// 11 has no example, which makes its word the last item.
TEST(FlashcardAudioItems, TheDeckPreloadTakesTheFirstTwelveCards)
{
    QList<FlashcardData> deck;
    for (int i = 0; i < 20; ++i) {
        FlashcardData c;
        c.word = i % 2 ? QStringLiteral("слово%1").arg(i) : QStringLiteral("词%1").arg(i);
        if (i % 3 == 0)
            c.exampleSentence = QStringLiteral("пример %1").arg(i);
        deck.append(c);
    }
    const QList<QMap<QString, QString>> items = FlashcardAudioService::preloadItems(deck);
    EXPECT_EQ(items.size(), 12 + 4); // 12 words, examples of cards 0, 3, 6 and 9
    EXPECT_EQ(items[0].value("text"), QStringLiteral("词0"));
    EXPECT_EQ(items[0].value("language"), QStringLiteral("zh"));
    EXPECT_EQ(items[1].value("text"), QStringLiteral("пример 0"));
    EXPECT_EQ(items[1].value("language"), QStringLiteral("ru"));
    EXPECT_EQ(items[2].value("language"), QStringLiteral("ru"));
    EXPECT_EQ(items.last().value("text"), QStringLiteral("слово11"));
}

TEST_F(FlashcardAudioTest, AFailingDeckPreloadIsLoggedAndNeverLeavesTheService)
{
    auto broken = std::make_shared<FakeSpeech>();
    broken->throwOnEngine = true;
    // Only the preload manager gets the throwing engine; the service keeps the working one, so the
    // logged error has to come through the manager. The container is global, hence the removal at
    // the end.
    fw::Container::instance().put<TtsPreloadManager>(std::make_unique<TtsPreloadManager>(broken));
    FlashcardAudioService service(speech, [] { return false; });
    LogCapture log;
    EXPECT_NO_THROW(testsupport::runTask(service.preloadAudios({ card("дом", "Это дом") })));
    const LogCapture::Line *line = log.first(QStringLiteral("TTS预加载异常: "));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->message.contains(QStringLiteral("speech engine unreadable"))) << line->message.toStdString();
    EXPECT_EQ(line->level, LogLevel::error);
    fw::Container::instance().remove<TtsPreloadManager>();
}
