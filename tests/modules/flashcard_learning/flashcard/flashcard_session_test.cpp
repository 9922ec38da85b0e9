/*
 * Drives a flashcard run from loading its words to saving its answers, against a stubbed HTTP
 * server, and checks the controller's state together with what was sent. A typical test queues a
 * word answer, opens the controller, judges cards by swiping, then closes and counts the record
 * uploads. Order matters: the server's answer must be set before the call that triggers the
 * request. Tests that loop over cases close the run at the end of each pass, while the server's
 * request counts and toasts carry on, so those loops compare with a count taken earlier or read
 * the last body.
 */
#include "flashcard_session_fixture.h"

#include "modules/flashcard_learning/views/flashcard_completion_view.h"
#include "modules/learning_run/completion/learning_completion_data.h"

#include "framework/async.h"
#include "global/services/app_lifecycle_service.h"
#include "support/http_answers.h"

#include <gtest/gtest.h>

// Runs one load per row and checks three things: the empty reason, the deck and the request that
// was sent.
TEST_F(FlashcardSessionTest, LoadOutcomes)
{
    struct Case {
        const char *name;
        bool review;
        testsupport::Response response;
        // No value means the load must succeed, and the loop then checks the deck instead.
        std::optional<LearningEmptyReason> reason;
        // Empty means the row makes no claim about toasts.
        QString toast;
    };
    // The same business code is read differently by mode: 2302 is an empty review only in review,
    // and 6202 a finished goal only for new words; swapped, both end as unknown. A message from
    // the server replaces the fixed text, as the 400 row shows, while the null message of 6202
    // falls back to it. Words that are malformed or lack an id or text are dropped, so a list of
    // nothing else counts as no content.
    const QList<Case> cases = {
        { "words", false, testsupport::Response::json(wordsBody(someWords(3))), std::nullopt, {} },
        { "http 500", false, testsupport::Response::json(500, R"({"code":500})"), LearningEmptyReason::unknown,
            QStringLiteral("网络请求失败，请检查网络连接") },
        { "2000 without words", false, testsupport::Response::json(R"({"code":2000,"data":{"words":[]}})"),
            LearningEmptyReason::noLearningContent, QStringLiteral("暂无学习内容，请稍后再试") },
        { "2000 without data", false, testsupport::Response::json(R"({"code":2000})"),
            LearningEmptyReason::noLearningContent, QStringLiteral("暂无学习内容，请稍后再试") },
        { "2302 in review", true, testsupport::Response::json(R"({"code":2302})"), LearningEmptyReason::noReviewContent,
            QStringLiteral("暂无到期的复习单词，稍后再来试试～") },
        { "6202 for new words", false, testsupport::Response::json(R"({"code":6202,"message":null})"),
            LearningEmptyReason::dailyGoalCompleted, QStringLiteral("此词书今日学习已完成") },
        { "400 with a message", false, testsupport::Response::json(R"({"code":400,"message":"今天够了"})"),
            LearningEmptyReason::dailyGoalCompleted, QStringLiteral("今天够了") },
        { "6202 in review", true, testsupport::Response::json(R"({"code":6202})"), LearningEmptyReason::unknown, {} },
        { "2302 for new words", false, testsupport::Response::json(R"({"code":2302})"), LearningEmptyReason::unknown,
            {} },
        { "other code", false, testsupport::Response::json(R"({"code":5001})"), LearningEmptyReason::unknown, {} },
        { "words of the wrong shape", false,
            testsupport::Response::json(R"({"code":2000,"data":{"words":[{"wordId":5,"word":[]},"x"]}})"),
            LearningEmptyReason::noLearningContent, QStringLiteral("暂无学习内容，请稍后再试") },
        { "answer cut off", false, testsupport::Response::dropMidBody(wordsBody(someWords(3))),
            LearningEmptyReason::unknown, {} },
        { "connection closed", false, testsupport::Response::closeWithoutAnswer(), LearningEmptyReason::unknown, {} },
        { "every word without id or text", false,
            testsupport::Response::json(wordsBody({ { "", "дом", "房子", {}, {} }, { "w2", "", "猫", {}, {} } })),
            LearningEmptyReason::noLearningContent, QStringLiteral("暂无学习内容，请稍后再试") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", kWords, c.response);
        FlashcardController &f = open(c.review);
        EXPECT_EQ(f.emptyReason.value(), c.reason);
        EXPECT_FALSE(f.isLoading());
        // Three words were served, so the deck must hold three cards and start at w1.
        if (!c.reason) {
            EXPECT_EQ(f.flashcards.size(), 3);
            EXPECT_EQ(f.currentFlashcard()->id, QStringLiteral("w1"));
        }
        if (!c.toast.isEmpty())
            EXPECT_GE(toastsSaying(c.toast), 1);
        // Request bodies pile up over the rows, so the last one belongs to this row.
        const Json body = bodiesOf(kWords).last();
        EXPECT_EQ(body["learningMode"], "flashcard");
        // Review asks for 9999 words, in effect whatever is due, and a run of new words for 20.
        EXPECT_EQ(body["learningGoal"], c.review ? 9999 : 20);
        EXPECT_EQ(body["review"], c.review);
        close();
    }
}

TEST_F(FlashcardSessionTest, SentenceModeAsksForCombinedAndBuildsSentenceCards)
{
    // The three words cover a full example, no example, and an example without its translation.
    serveWords({ { "w1", "дом", "房子", "Это дом.", "这是房子。" }, { "w2", "кот", "猫", "", "" },
        { "w3", "лес", "森林", "Тёмный лес.", "" } });
    // The second argument turns sentence mode on, which changes the learning mode in the request
    // from "flashcard" to "combined".
    FlashcardController &f = open(false, true);
    EXPECT_EQ(bodiesOf(kWords).last()["learningMode"], "combined");
    ASSERT_EQ(f.flashcards.size(), 3);
    const QList<FlashcardData> &deck = f.flashcards.value();
    EXPECT_EQ(deck[0].word, QStringLiteral("Это дом."));
    EXPECT_EQ(deck[0].translation, QStringLiteral("这是房子。"));
    EXPECT_EQ(deck[1].word, QStringLiteral("кот")) << "no example: the word is the front";
    // Falling back to the word also leaves the card's sentence unset.
    EXPECT_FALSE(deck[1].sentence);
    EXPECT_EQ(deck[2].word, QStringLiteral("Тёмный лес."));
    EXPECT_EQ(deck[2].translation, QStringLiteral("森林")) << "sentence and translation are replaced independently";
}

// Needs no server or controller, as the conversion is a plain function of the word list.
TEST(FlashcardData, ConversionKeepsLoadedPositionsAndWritesSixteenKeys)
{
    QList<LearningWordData> words;
    for (int i = 0; i < 5; ++i) {
        LearningWordData w;
        // The second word gets an empty id, which makes it the one the conversion must skip.
        w.setWordId(i == 1 ? QString() : QStringLiteral("w%1").arg(i + 1));
        w.setWord(QStringLiteral("слово"));
        w.setTranslation(QStringLiteral("词"));
        w.setExplanation(QStringLiteral("note"));
        words.append(w);
    }
    const FlashcardConversion out = convertWordsToFlashcards(words, false);
    EXPECT_EQ(out.skipped, 1);
    QStringList labels;
    for (const FlashcardData &c : out.cards)
        labels.append(c.progressLabel);
    // Labels use the place in the loaded list and its full length, not the place among the cards
    // kept. With word 2 skipped, the second card reads 3/5 rather than 2/4.
    EXPECT_EQ(labels, (QStringList{ "1/5", "3/5", "4/5", "5/5" }));
    const Json j = out.cards.first().toJson();
    // A card without a sentence still writes that key, as null, so the number of keys does not
    // depend on the content.
    EXPECT_EQ(j.size(), 16u);
    EXPECT_EQ(j["note"], "note");
    EXPECT_TRUE(j["sentence"].is_null());
    EXPECT_EQ(j["difficulty"], 1);
}

// Moves less than 300 ms apart count as fast swiping: speech is held back until the swiping stops,
// then the card reached is spoken.
TEST_F(FlashcardSessionTest, SwipesUnderThreeHundredMsApartGoSilentAndSpeakTheLastCardOnce)
{
    struct Case {
        qint64 gap;
        bool fast;
    };
    // The two gaps sit on either side of the limit: 299 ms is fast, 300 ms is already normal.
    for (const Case &c : { Case{ 299, true }, Case{ 300, false } }) {
        SCOPED_TRACE(c.gap);
        speech->itemMs = 100;
        serveWords(someWords(6));
        FlashcardController &f = open();
        // Lets the opening word finish, so that clearing the list below leaves only speech caused
        // by the swipes.
        step(500); // the first word is spoken
        speech->spoken.clear();
        swipe(true, c.gap);
        // Taken after the first swipe, so the difference covers the second and third. It must grow
        // by one, not two: entering the fast state stops the speech, and staying in it does not
        // stop it again.
        const int generation = audio->playGeneration();
        swipe(true, c.gap);
        swipe(true, c.gap);
        EXPECT_EQ(f.currentIndex(), 3);
        EXPECT_EQ(f.isFastSwiping(), c.fast);
        if (c.fast) {
            EXPECT_EQ(audio->playGeneration(), generation + 1) << "pending speech is dropped once";
            // Long enough without a swipe for the fast state to end and the held-back word to be
            // spoken.
            step(600);
            EXPECT_FALSE(f.isFastSwiping());
            EXPECT_EQ(speech->spokenTexts(), QStringList{ f.currentFlashcard()->word })
                << "only the card where swiping stopped, once";
        } else {
            step(600);
            // Each normal move speaks the card it lands on.
            EXPECT_EQ(speech->spokenTexts().size(), 3);
            EXPECT_EQ(speech->spokenTexts().last(), f.currentFlashcard()->word);
        }
        close();
    }
}

// A judgement starts a move that ends a little later; until then further swipes and steps back
// must have no effect, or one card could be judged twice.
TEST_F(FlashcardSessionTest, ASwipeIsRefusedUntilItsMoveHasAdvanced)
{
    serveWords(someWords(4));
    FlashcardController &f = open();
    swipe(true);
    // Starts the move away from w2. The left swipe and the step back that follow arrive before it
    // has advanced and must be ignored.
    f.handleSwipeRight();
    f.handleSwipeLeft(); // during the move's stop and 50 ms wait
    EXPECT_TRUE(f.isMoving());
    f.goToPreviousCard();
    step(100);
    EXPECT_EQ(f.currentIndex(), 2) << "one card passed per judgement";
    EXPECT_EQ(QStringList(stats->masteredWordIds.value()), (QStringList{ "w1", "w2" }));
    // Had the left swipe got through, a word would be listed here.
    EXPECT_TRUE(stats->unmasteredWordIds.isEmpty());
    // The move is over now, so the same call that was refused above is accepted and goes from
    // index 2 to 1.
    f.goToPreviousCard();
    EXPECT_EQ(f.currentIndex(), 1);
    EXPECT_EQ(QStringList(stats->masteredWordIds.value()), QStringList{ "w1" }) << "the step back undoes w2";
    EXPECT_EQ(stats->masteredCount(), 1);
}

// Follows a whole run: the first pass is uploaded, the missed cards are added for a second pass,
// and that pass changes counts but uploads nothing.
TEST_F(FlashcardSessionTest, SecondPassAfterTheFirstPassSaveInDeckOrderSavingNothing)
{
    serveWords(someWords(4));
    FlashcardController &f = open();
    // The judgements are w1 wrong, w2 right, w3 wrong, w4 right.
    swipe(false);
    swipe(true);
    swipe(false);
    swipe(true, 100);
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.isPracticeReview(); }));
    settle();
    ASSERT_EQ(server->requestCount("POST", kRecords), 1);
    EXPECT_GE(toastsSaying(QStringLiteral("开始复习未掌握的单词")), 1);
    const Json first = bodiesOf(kRecords).first();
    // The upload lists mastered words first and missed ones after them, not in deck order. The
    // flags run parallel to the ids, so both lists must keep the same order.
    EXPECT_EQ(textsOf(first["wordIds"]), (QStringList{ "w2", "w4", "w1", "w3" }));
    EXPECT_EQ(flagsOf(first["correctList"]), (QList<bool>{ true, true, false, false }));
    // The missed cards are appended behind the four originals in deck order, so the second pass
    // starts at index 4.
    EXPECT_EQ(deckIds(), (QStringList{ "w1", "w2", "w3", "w4", "w1", "w3" }));
    EXPECT_EQ(f.flashcards.value()[4].progressLabel, QStringLiteral("1/4")) << "the card keeps its label";
    EXPECT_TRUE(f.isPracticeReview());
    EXPECT_EQ(f.currentIndex(), 4);
    EXPECT_EQ(f.masteredCount(), 2);
    // The second pass judges w1 wrong again and w3 right, which takes the mastered count from 2 to
    // 3.
    swipe(false);
    swipe(true, 100);
    EXPECT_TRUE(f.isCompleted());
    EXPECT_TRUE(completed->value());
    EXPECT_EQ(f.masteredCount(), 3) << "the count runs on across the save";
    const LearningCompletionData done = FlashcardCompletionView::completionData(f);
    EXPECT_EQ(done.totalWords, 4) << "the run studied four words, two of them twice";
    // Six cards were passed, four and then two, at 120 seconds each: 720 seconds.
    EXPECT_EQ(done.duration, std::chrono::seconds(6 * 120)) << "the time still counts every card";
    // Both ways of leaving that can trigger a save are used here, and the request count must stay
    // at one.
    f.backAndSaveRecords();
    close();
    settle();
    EXPECT_EQ(server->requestCount("POST", kRecords), 1) << "nothing of the second pass is sent";
}

// The upload must not depend on the route staying open: its answer still has to set the completed
// flag after the close.
TEST_F(FlashcardSessionTest, ASaveThatOutlivesItsRouteStillRefreshesTheWordbooks)
{
    // The answer is delayed by 300 ms, which leaves time to close the route while the upload is
    // running.
    acceptRecords(300);
    serveWords(someWords(4));
    open();
    swipe(true);
    swipe(false);
    controller->backAndSaveRecords();
    // Waits until the server has the request, so the close falls between request and answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    close();
    EXPECT_FALSE(completed->value()) << "the answer is still on its way";
    EXPECT_TRUE(testsupport::waitUntil([&] { return completed->value(); }, 3000))
        << "the saved progress reaches the wordbooks tab after the run left";
}

// Each row has a missed card, which would start a second pass if it were allowed. Review rules it
// out even with the setting on.
TEST_F(FlashcardSessionTest, NoSecondPassWhenSwitchedOffOrInReview)
{
    struct Case {
        const char *name;
        bool review;
        bool setting;
    };
    for (const Case &c : { Case{ "setting off", false, false }, Case{ "review", true, true } }) {
        SCOPED_TRACE(c.name);
        setSwitch(QStringLiteral("flashcardWrongWordsReviewEnabled"), c.setting);
        serveWords(someWords(2));
        // The server's count runs on from the previous row, so each row measures from here.
        const int before = server->requestCount("POST", kRecords);
        FlashcardController &f = open(c.review);
        swipe(false);
        swipe(true, 100);
        // With no second pass, judging the last card ends the run at once and the deck keeps its
        // two cards.
        EXPECT_TRUE(f.isCompleted());
        EXPECT_EQ(f.flashcards.size(), 2);
        waitForRecords(before + 1);
        EXPECT_EQ(flagsOf(bodiesOf(kRecords).last()["correctList"]), (QList<bool>{ true, false }));
        close();
        // The close comes after a successful save, so it must not send the records again.
        EXPECT_EQ(server->requestCount("POST", kRecords), before + 1);
    }
}

// A refused upload does not hold up the second pass, but its answers are kept and sent on leaving.
TEST_F(FlashcardSessionTest, AFailedFirstPassSaveIsSentByTheNextBackOrClose)
{
    for (bool viaBack : { true, false }) {
        SCOPED_TRACE(viaBack ? "back" : "close");
        serveWords(someWords(2));
        refuseRecords();
        const int before = server->requestCount("POST", kRecords);
        FlashcardController &f = open();
        swipe(false);
        swipe(true, 100);
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.isPracticeReview(); }))
            << "the second pass began after the failed save";
        step(100);
        // Only w1 was missed, so the second pass has one card and this swipe completes the run.
        swipe(true, 100); // a practice judgement of w1, and the end
        ASSERT_TRUE(f.isCompleted());
        // From here the server accepts, so the next attempt to save can succeed.
        acceptRecords();
        // In the first round both back and close run, and they must still produce one upload
        // between them.
        if (viaBack)
            f.backAndSaveRecords();
        close();
        // Two requests are expected on top of the earlier count: the refused one and its repeat.
        waitForRecords(before + 2);
        const Json body = bodiesOf(kRecords).last();
        EXPECT_EQ(textsOf(body["wordIds"]), (QStringList{ "w2", "w1" }));
        // w1 stays false although it was just judged right in practice, because the repeat carries
        // the first-pass result.
        EXPECT_EQ(flagsOf(body["correctList"]), (QList<bool>{ true, false })) << "the first pass's answers";
        EXPECT_EQ(server->requestCount("POST", kRecords), before + 2);
    }
}

// Each trigger starts an upload that is still unanswered when the close asks for a save too; the
// close must not send a second one.
TEST_F(FlashcardSessionTest, BackEndOrPauseThenCloseUploadsOnce)
{
    enum class Trigger { back, end, pause };
    for (Trigger t : { Trigger::back, Trigger::end, Trigger::pause }) {
        SCOPED_TRACE(int(t));
        serveWords(someWords(2));
        acceptRecords(300); // still running when the route closes
        const int before = server->requestCount("POST", kRecords);
        // Review mode keeps the missed card of the end case from starting a second pass, so that
        // swipe really ends the run.
        FlashcardController &f = open(true);
        swipe(true);
        if (t == Trigger::end)
            swipe(false, 100);
        else if (t == Trigger::back)
            f.backAndSaveRecords();
        else
            f.didChangeAppLifecycleState(AppLifecycleState::paused);
        settle();
        close();
        // Counting only once the traffic has stopped means a late second upload would be noticed.
        ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the running upload answered";
        EXPECT_EQ(server->requestCount("POST", kRecords), before + 1);
    }
}

TEST_F(FlashcardSessionTest, PausingWithNothingJudgedSavesNothing)
{
    serveWords(someWords(2));
    FlashcardController &f = open();
    f.didChangeAppLifecycleState(AppLifecycleState::paused);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(server->requestCount("POST", kRecords), 0);
}

// The word to remove is fixed when the slash is asked for, not when the answer comes, so swiping
// on meanwhile must not remove the wrong card.
TEST_F(FlashcardSessionTest, SlashRemovesTheCardItWasAskedFor)
{
    struct Case {
        const char *name;
        bool swipeDuringRequest;
    };
    for (const Case &c : { Case{ "still shown", false }, Case{ "swiped away meanwhile", true } }) {
        SCOPED_TRACE(c.name);
        // The 300 ms delay leaves room for a swipe while the request is pending.
        server->on(
            "POST", kSlash, testsupport::Response::json(R"({"code":2000,"success":true,"data":null})").withDelay(300));
        serveWords(someWords(4));
        FlashcardController &f = open();
        swipe(true);
        ASSERT_EQ(f.currentIndex(), 1);
        bool done = false;
        // Started without waiting, so that the test can swipe while the slash runs; the flag
        // reports when it has finished.
        fw::fireAndForget(markDone(f.slashCurrentWord(), &done), QStringLiteral("test"));
        if (c.swipeDuringRequest)
            swipe(false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        EXPECT_EQ(slashAsked.last(), QStringLiteral("кот"));
        EXPECT_EQ(textsOf(bodiesOf(kSlash).last()["wordIds"]), QStringList{ "w2" });
        EXPECT_EQ(deckIds(), (QStringList{ "w1", "w3", "w4" }));
        EXPECT_EQ(f.words.size(), 3);
        // Both rows end on w3 by different ways. If w2 is still shown, its removal moves w3 into
        // index 1; if w3 is already shown at index 2, the index has to drop to 1 to stay on it.
        EXPECT_EQ(f.currentFlashcard()->id, QStringLiteral("w3"))
            << "the card shown stays shown unless it was the one slashed";
        // A slashed word counts as mastered, even in the row where it was swiped as not mastered
        // just before.
        EXPECT_TRUE(stats->masteredWordIds.value().contains(QStringLiteral("w2")));
        close();
    }
}

TEST_F(FlashcardSessionTest, SlashOutcomes)
{
    struct Case {
        const char *name;
        std::optional<bool> confirm;
        testsupport::Response response;
        QString toast;
        // Cards left of the two served: only a confirmed and accepted slash removes one.
        int deck;
    };
    const QList<Case> cases = {
        { "declined", false, testsupport::Response::json(R"({"code":2000})"), {}, 2 },
        { "http failure", true, testsupport::Response::json(500, R"({})"),
            QStringLiteral("网络请求失败，请检查网络连接"), 2 },
        { "refused with a message", true, testsupport::Response::json(R"({"code":4001,"message":"不行"})"),
            QStringLiteral("不行"), 2 },
        { "refused without one", true, testsupport::Response::json(R"({"code":4001})"), QStringLiteral("斩词失败"), 2 },
        { "done", true, testsupport::Response::json(R"({"code":2000})"), QStringLiteral("斩词成功"), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slashAnswer = c.confirm;
        server->on("POST", kSlash, c.response);
        serveWords(someWords(2));
        // Toasts from earlier rows still count, so a new one is recognised by the number going up.
        const int before = c.toast.isEmpty() ? 0 : toastsSaying(c.toast);
        FlashcardController &f = open();
        runTask(f.slashCurrentWord());
        EXPECT_EQ(f.flashcards.size(), c.deck);
        if (!c.toast.isEmpty())
            EXPECT_GE(toastsSaying(c.toast), before + 1);
        close();
    }
}

// An empty deck ends the run, but with no judged card to save there is no upload and the completed
// flag stays unset.
TEST_F(FlashcardSessionTest, SlashingTheOnlyCardCompletesWithoutSavingOrEvent)
{
    serveWords(someWords(1));
    FlashcardController &f = open();
    runTask(f.slashCurrentWord());
    EXPECT_TRUE(f.isCompleted());
    EXPECT_TRUE(f.flashcards.isEmpty());
    EXPECT_TRUE(f.words.isEmpty());
    EXPECT_FALSE(completed->value());
    EXPECT_EQ(server->requestCount("POST", kRecords), 0);
    // A second slash finds no current card and must answer with a toast instead of reading from
    // the empty deck.
    runTask(f.slashCurrentWord());
    EXPECT_GE(toastsSaying(QStringLiteral("当前没有单词可斩")), 1);
}

// A restart after a finished review begins at the first card with the counts back at zero, and its
// judgements are practice only.
TEST_F(FlashcardSessionTest, RestartAsPracticeRebuildsTheDeckAndNeverUploads)
{
    serveWords(someWords(2));
    FlashcardController &f = open(true);
    swipe(true);
    swipe(true, 100);
    ASSERT_TRUE(f.isCompleted());
    // The real run's upload has to arrive first, so that the final count of one stands for it
    // alone.
    waitForRecords(1);
    runTask(f.restartReview());
    EXPECT_FALSE(f.isCompleted());
    EXPECT_TRUE(f.isPracticeReview());
    EXPECT_EQ(f.currentIndex(), 0);
    EXPECT_EQ(deckIds(), (QStringList{ "w1", "w2" }));
    EXPECT_EQ(f.masteredCount(), 0);
    // Gives the practice run a judgement, so that pause, back and close would each have something
    // to send if practice were uploaded.
    swipe(false);
    f.didChangeAppLifecycleState(AppLifecycleState::paused);
    f.backAndSaveRecords();
    close();
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(server->requestCount("POST", kRecords), 1);
}

// Input that arrives before the deck must be ignored, and a review of the full requested size must
// load and stay usable.
TEST_F(FlashcardSessionTest, RapidInputWhileLoadingAndAHugeReviewDeck)
{
    QList<Entry> many = someWords(9999);
    // One word loses its id and another its text, so two of the 9999 are dropped and 9997 cards
    // remain.
    many[10].id.clear();
    many[20].word.clear();
    // The delayed answer keeps the controller loading while the loop below sends its input.
    server->on("POST", kWords, testsupport::Response::json(wordsBody(many)).withDelay(100));
    FlashcardController &f = open(true, false, false);
    for (int i = 0; i < 20; ++i) {
        f.handleSwipeRight();
        f.handleSwipeLeft();
        f.goToPreviousCard();
        f.toggleCard();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.isLoading(); }, 20000));
    settle();
    EXPECT_EQ(f.flashcards.size(), 9997);
    EXPECT_EQ(f.currentIndex(), 0);
    EXPECT_EQ(f.masteredCount(), 0) << "nothing was judged before the deck was there";
    // The word at index 10 was dropped, so this place holds the one loaded at index 11, labelled
    // 12 of 9999.
    EXPECT_EQ(f.flashcards.value()[10].progressLabel, QStringLiteral("12/9999"));
    // Swipes alternate, starting with mastered, which gives three right and two wrong.
    for (int i = 0; i < 5; ++i)
        swipe(i % 2 == 0, 100);
    EXPECT_EQ(f.currentIndex(), 5);
    EXPECT_EQ(f.masteredCount() + f.unmasteredCount(), 5) << "every card passed was judged";
}
