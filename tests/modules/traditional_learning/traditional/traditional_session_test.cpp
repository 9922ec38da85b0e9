/*
 * Runs the traditional learning controller against a fake server and checks what the learner sees
 * and which answers are uploaded. A test first registers the server's replies, because open()
 * starts loading at once, then answers questions through answer() and next() and reads the bodies
 * the server received. Time moves by hand, so debounces, pauses and limits are hit exactly, while
 * replies are awaited with waitUntil. Tests that loop over cases close each run before opening the
 * next and compare request counts with the count taken before the run.
 */
#include "traditional_session_fixture.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "support/log_capture.h"

#include "modules/traditional_learning/services/traditional_learning_fast_switch_manager.h"
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"
#include "support/http_answers.h"

TEST_F(TraditionalSessionTest, LoadOutcomes)
{
    // No reason means that the words load; an empty toast means that no toast is checked.
    struct Case {
        const char *name;
        bool review;
        testsupport::Response response;
        std::optional<LearningEmptyReason> reason;
        QString toast;
    };
    // The code in the body decides the reason, and a message from the server replaces the built-in
    // text, as "够了" does. A code 500 inside an answered request means no content, while HTTP
    // status 500 is a network failure with the unknown reason.
    const QList<Case> cases = {
        { "words", false, testsupport::Response::json(wordsBody(someWords(3))), std::nullopt, {} },
        { "no words", false, testsupport::Response::json(R"({"code":2000,"data":{"words":[]}})"),
            LearningEmptyReason::noLearningContent, QStringLiteral("暂无学习内容，请稍后再试") },
        { "goal met without message", false, testsupport::Response::json(R"({"code":6202,"message":null})"),
            LearningEmptyReason::dailyGoalCompleted, QStringLiteral("此词书今日学习已完成") },
        { "goal met with message", false, testsupport::Response::json(R"({"code":400,"message":"够了"})"),
            LearningEmptyReason::dailyGoalCompleted, QStringLiteral("够了") },
        { "other code", false, testsupport::Response::json(R"({"code":500})"), LearningEmptyReason::noLearningContent,
            {} },
        { "nothing due", true, testsupport::Response::json(R"({"code":2302})"), LearningEmptyReason::noReviewContent,
            QStringLiteral("暂无到期的复习单词，稍后再来试试～") },
        { "http failure", false, testsupport::Response::json(500, R"({"code":500})"), LearningEmptyReason::unknown,
            QStringLiteral("网络请求失败，请检查网络连接") },
        { "no envelope", false, testsupport::Response::text("not json"), LearningEmptyReason::noLearningContent, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", kWords, c.response);
        TraditionalLearningController &t = open(c.review);
        EXPECT_EQ(t.emptyReason.value(), c.reason);
        // A goal of 20 was asked for, but three words came, so the goal drops to 3.
        if (!c.reason) {
            EXPECT_EQ(t.questions.size(), 3);
            EXPECT_EQ(t.learningGoal, 3) << "the goal follows the questions";
        }
        // The toast texts in the table all differ, so a toast left from an earlier case cannot
        // satisfy a later one.
        if (!c.toast.isEmpty())
            EXPECT_GE(toastsSaying(c.toast), 1);
        const Json body = bodiesOf(kWords).last();
        EXPECT_EQ(body["learningMode"], "traditional");
        // A review asks for 9999 words whatever goal the controller was given; new words use the
        // 20 passed by the fixture.
        EXPECT_EQ(body["learningGoal"], c.review ? 9999 : 20);
        close();
    }
}

TEST_F(TraditionalSessionTest, ALoadOverTheLimitEndsInTheUnknownEmptyState)
{
    server->on("POST", kWords, testsupport::Response::neverAnswer());
    // The client would give up first: the limit under test is the run's own.
    HttpUtils::instance().setTimeoutMs(10 * TraditionalLearningController::loadTimeoutMs);
    // The load is not awaited here, since it ends only when the clock is moved.
    TraditionalLearningController &c = open(false, false);
    // The request must have reached the server before the clock moves, so that the limit cuts off
    // a load that is really under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kWords) == 1; }));
    clock->clock.advance(TraditionalLearningController::loadTimeoutMs - 10);
    settle();
    EXPECT_TRUE(c.isLoading.value()) << "still waiting just before the limit";
    // From 10 ms before the limit to 10 ms after it.
    clock->clock.advance(20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading.value(); }));
    EXPECT_EQ(c.emptyReason.value(), LearningEmptyReason::unknown);
    EXPECT_TRUE(c.questions.isEmpty());
    // Words that arrive afterwards do not replace the empty state.
    c.dataService().learningWords.set({ LearningWordData{} });
    // Gives anything that reacts to the late words its turn; without it the checks below could
    // pass too early.
    settle();
    EXPECT_EQ(c.emptyReason.value(), LearningEmptyReason::unknown);
    EXPECT_TRUE(c.questions.isEmpty());
}

// The same two answers, wrong then right, give different uploads: in a review the first wrong
// answer stands, with new words the later right one replaces it.
TEST_F(TraditionalSessionTest, ReviewWrongThenRightUploadsFalseAndNewWordsUploadTrue)
{
    for (bool review : { true, false }) {
        SCOPED_TRACE(review ? "review" : "new words");
        serveWords(someWords(2));
        // The server keeps counting over both rounds, so each round measures from here.
        const int before = server->requestCount("POST", kRecords);
        TraditionalLearningController &c = open(review);
        answer(false);
        step(100);
        ASSERT_TRUE(c.canGoBack() == false);
        // Back to the question via "next" and "previous", then answered right.
        next();
        ASSERT_EQ(c.currentQuestionIndex.value(), 1);
        // Going back returns a task; it is started without waiting and the clock is then moved for
        // it.
        fw::fireAndForget(c.previousQuestion(), QStringLiteral("test"));
        step(100);
        ASSERT_EQ(c.currentQuestionIndex.value(), 0);
        answer(true);
        c.backAndSaveRecords();
        waitForRecords(before + 1);
        const Json body = bodiesOf(kRecords).last();
        // The second question was shown but never answered, so w2 is not sent.
        EXPECT_EQ(textsOf(body["wordIds"]), QStringList{ "w1" });
        EXPECT_EQ(flagsOf(body["correctList"]), QList<bool>{ !review });
        EXPECT_EQ(body["review"], review);
        // The counter runs on through the loop: the review round leaves first and makes it 1, the
        // new-words round makes it 2.
        EXPECT_EQ(leftRoute, review ? 1 : 2);
        close();
        EXPECT_EQ(server->requestCount("POST", kRecords), before + 1) << "closing sends nothing already stored";
    }
}

// The taps come at 0, 80 and 160 ms, each within the debounce of the one before. Together they
// must move to index 1, not 3.
TEST_F(TraditionalSessionTest, ThreeNextTapsWithinTheDebounceMoveOneQuestion)
{
    serveWords(someWords(5));
    TraditionalLearningController &c = open();
    answer(true);
    c.handleNextFromResult();
    step(80);
    c.handleNextFromResult();
    step(80);
    c.handleNextFromResult();
    step(600);
    EXPECT_EQ(c.currentQuestionIndex.value(), 1);
    EXPECT_FALSE(c.showResult.value()) << "the next question starts unanswered";
    EXPECT_FALSE(c.selectedAnswerIndex.value());
}

TEST_F(TraditionalSessionTest, FastSwitchingSpeaksOnlyAfterHalfASecondOfCalm)
{
    serveWords(someWords(6));
    TraditionalLearningController &c = open();
    step(200);
    // Drops what the first question spoke, so only the switching below is counted.
    speech->spoken.clear();
    // Four next steps 200 ms apart: the first speaks, the others wait for calm.
    for (int i = 0; i < 4; ++i) {
        fw::fireAndForget(c.nextQuestion(), QStringLiteral("test"));
        step(200);
    }
    // The last step started 200 ms ago, so the calm has already lasted that long.
    ASSERT_EQ(c.currentQuestionIndex.value(), 4);
    EXPECT_EQ(spokenTexts(), QStringList{ "кот" }) << "only the first, normal step spoke";
    EXPECT_TRUE(c.fastSwitchManager().isFastSwitching);
    // Now 450 ms after the last switch, still inside the half second.
    step(250);
    EXPECT_EQ(spokenTexts(), QStringList{ "кот" }) << "nothing before 500 ms of calm";
    // Now 750 ms after it: the word of index 4 is spoken, and the questions passed on the way stay
    // silent.
    step(300);
    EXPECT_EQ(spokenTexts(), (QStringList{ "кот", "сок" })) << "then the question current at that moment";
    EXPECT_FALSE(c.fastSwitchManager().isFastSwitching);
    QStringList preloaded;
    for (const FakeSpeech::Preloaded &p : speech->preloads)
        preloaded.append(p.text);
    EXPECT_TRUE(preloaded.contains(QStringLiteral("нос"))) << "the next word is preloaded";
}

TEST_F(TraditionalSessionTest, WithoutAutomaticSpeechNothingIsSpokenButTheButtonSpeaks)
{
    // The fixture's autoPlay callback reads this member when it is called, so the test switches it
    // directly.
    autoPlay = false;
    serveWords(someWords(3));
    TraditionalLearningController &c = open();
    fw::fireAndForget(c.nextQuestion(), QStringLiteral("test"));
    step(600);
    EXPECT_TRUE(speech->spoken.isEmpty());
    // Asking for speech directly ignores the automatic setting and speaks the current word, the
    // one at index 1.
    fw::fireAndForget(c.playAudio(), QStringLiteral("test"));
    step(50);
    EXPECT_EQ(spokenTexts(), QStringList{ "кот" });
}

// A pass with wrong answers uploads once, appends the wrong words for practice, and uploads
// nothing of that practice.
TEST_F(TraditionalSessionTest, TheWrongWordPassFollowsOneUploadAndUploadsNothing)
{
    serveWords(someWords(4));
    testsupport::Response slowSave = testsupport::Response::json(R"({"code":2000,"success":true,"data":true})");
    // The delayed reply keeps the end of the pass open long enough to try "next" and slash in the
    // middle of it.
    slowSave.delayMs = 300;
    server->on("POST", kRecords, slowSave);
    TraditionalLearningController &c = open();
    for (int i = 0; i < 4; ++i) {
        // Even indexes are answered right: w1 and w3 right, w2 and w4 wrong.
        answer(i % 2 == 0);
        if (i < 3)
            next();
    }
    // The "next" after the last question ends the pass, so it is called without the fixture's long
    // step.
    c.handleNextFromResult();
    step(250);
    EXPECT_TRUE(c.isEndingPass());
    // "Next" again while the end of the pass waits for its upload: ignored.
    c.handleNextFromResult();
    step(250);
    fw::fireAndForget(c.slashCurrentWord(), QStringLiteral("test"));
    waitForRecords(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isEndingPass(); }));
    settle();
    EXPECT_TRUE(slashAsked.isEmpty()) << "slash does nothing while the pass ends";
    EXPECT_EQ(toastsSaying(QStringLiteral("学习进度已保存！发现 2 道错题，请继续学习")), 1);
    ASSERT_EQ(c.questions.size(), 6) << "the two wrong words appended once";
    EXPECT_EQ(c.learningWords().size(), 6);
    // The first four questions stay in the list, so the practice starts at index 4, on the first
    // appended word.
    EXPECT_EQ(c.currentQuestionIndex.value(), 4);
    EXPECT_EQ(c.questions.value().at(4).wordId, QStringLiteral("w2"));
    EXPECT_EQ(c.questions.value().at(5).wordId, QStringLiteral("w4"));
    EXPECT_TRUE(c.dataService().isPracticeReview.value());
    speech->spoken.clear();
    step(TraditionalLearningController::wrongPassSpeakMs + 50);
    EXPECT_EQ(spokenTexts(), QStringList{ "кот" }) << "the first wrong word is spoken 300 ms later";

    answer(true);
    next();
    // A wrong answer in the practice does not start another round: the run completes and the list
    // stays at six.
    answer(false);
    c.handleNextFromResult();
    step(600);
    EXPECT_TRUE(c.isCompleted.value());
    EXPECT_EQ(c.questions.size(), 6);
    EXPECT_EQ(c.sessionWordCount(), 4) << "the two words asked again count once";
    c.finishFromCompletion(true);
    close();
    // Waits for open requests to end first, so a late second upload would be counted.
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    ASSERT_EQ(server->requestCount("POST", kRecords), 1) << "nothing of the practice pass is uploaded";
    const Json body = bodiesOf(kRecords).first();
    EXPECT_EQ(textsOf(body["wordIds"]), (QStringList{ "w1", "w2", "w3", "w4" }));
    // w2 was answered right in the practice, yet it is still reported as false.
    EXPECT_EQ(flagsOf(body["correctList"]), (QList<bool>{ true, false, true, false }));
}

// A first pass whose upload is refused is kept and sent again when the learner goes back or the
// controller closes.
TEST_F(TraditionalSessionTest, AFailedFirstPassUploadGoesWithTheNextBackOrClose)
{
    for (bool viaClose : { false, true }) {
        SCOPED_TRACE(viaClose ? "close" : "back");
        // Set before the run, so the upload at the end of the first pass fails.
        refuseRecords();
        serveWords(someWords(2));
        const int before = server->requestCount("POST", kRecords);
        TraditionalLearningController &c = open();
        answer(false);
        next();
        answer(true);
        c.handleNextFromResult();
        step(400);
        waitForRecords(before + 1);
        // The practice starts although the save failed; only then is the next answer a practice
        // answer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.dataService().isPracticeReview.value(); }));
        EXPECT_GE(toastsSaying(QStringLiteral("学习进度保存失败，但不影响学习")), 1);
        // In the wrong-word pass: its answer stays apart, the first pass's are still due.
        answer(true);
        acceptRecords();
        if (viaClose)
            close();
        else
            c.backAndSaveRecords();
        waitForRecords(before + 2);
        const Json body = bodiesOf(kRecords).last();
        EXPECT_EQ(textsOf(body["wordIds"]), (QStringList{ "w1", "w2" }));
        // w1 stays false although it was just answered right in the practice.
        EXPECT_EQ(flagsOf(body["correctList"]), (QList<bool>{ false, true })) << "first-pass answers, not practice";
        // After going back, the run is closed as well, to show that closing does not send the
        // answers again.
        if (!viaClose)
            close();
        ASSERT_TRUE(testsupport::waitForHttpIdle());
        // One refused and one accepted upload, and no third.
        EXPECT_EQ(server->requestCount("POST", kRecords), before + 2) << "sent once";
    }
}

// Both answers are right, so no practice follows and the run completes after its upload. The main
// action, the app's pause and the close each come after that and must send nothing more.
TEST_F(TraditionalSessionTest, EndMainActionAndCloseSendTheAnswersOnce)
{
    serveWords(someWords(2));
    TraditionalLearningController &c = open();
    answer(true);
    next();
    answer(true);
    c.handleNextFromResult();
    step(400);
    waitForRecords(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.isCompleted.value(); }));
    EXPECT_EQ(toastsSaying(QStringLiteral("学习进度已保存")), 1);
    c.finishFromCompletion(true);
    EXPECT_TRUE(completed->value());
    EXPECT_EQ(leftRoute, 1);
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    close();
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(server->requestCount("POST", kRecords), 1);
}

TEST_F(TraditionalSessionTest, PauseUploadsTheAnswersOfTheRun)
{
    serveWords(someWords(3));
    TraditionalLearningController &c = open();
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    settle();
    // Pausing before the first answer has nothing to store and sends no empty upload.
    EXPECT_EQ(server->requestCount("POST", kRecords), 0) << "no answer yet";
    answer(false);
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    // The second pause comes at once, while the first upload is still under way; its answers must
    // not go out twice.
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    waitForRecords(1);
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the upload answered";
    EXPECT_EQ(server->requestCount("POST", kRecords), 1) << "a running upload's answers are not sent again";
}

// Slashing removes the question, its word and one from the goal. The learner then stands on the
// word that moved into the place, or one place earlier when the last one was removed.
TEST_F(TraditionalSessionTest, SlashCases)
{
    // `at` is the zero-based question to slash. With answeredThenNext it is answered first and
    // "next" is pressed while the slash is finishing.
    struct Case {
        const char *name;
        int questions;
        int at;
        bool answeredThenNext;
        int expectedIndex;
        QString expectedWordId;
    };
    // Of five questions, slashing index 2 removes w3 and w4 takes its place. Of three, index 2 was
    // the last, so the index falls to 1. For the only question the expected index and word are not
    // read.
    const QList<Case> cases = {
        { "middle question", 5, 2, false, 2, "w4" },
        { "last question", 3, 2, false, 1, "w2" },
        { "only question", 1, 0, false, 0, "" },
        { "answered, then next during the wait", 4, 1, true, 1, "w3" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveWords(someWords(c.questions));
        const int before = server->requestCount("POST", kSlash);
        TraditionalLearningController &t = open();
        for (int i = 0; i < c.at; ++i) {
            fw::fireAndForget(t.nextQuestion(), QStringLiteral("test"));
            step(600);
        }
        ASSERT_EQ(t.currentQuestionIndex.value(), c.at);
        // Read before the slash, since afterwards another word can stand at this index.
        const QString slashed = t.currentQuestion()->wordId;
        if (c.answeredThenNext)
            answer(true);
        // A fresh capture for each case, so the one success toast awaited below belongs to this
        // slash.
        LogCapture toasts;
        fw::fireAndForget(t.slashCurrentWord(), QStringLiteral("test"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kSlash) == before + 1; }));
        // The reply can land well after the request on a loaded machine; the clock must not move on
        // before the controller has read it (its success toast) and begun its settle wait.
        ASSERT_TRUE(testsupport::waitUntil([&] { return toasts.countContaining(QStringLiteral("斩词成功")) == 1; }));
        settle();
        if (c.answeredThenNext) {
            // This "next" must not add a step of its own: w3 has moved into index 1, and a further
            // step would skip it.
            t.handleNextFromResult();
            step(250);
        }
        step(800);
        EXPECT_EQ(bodiesOf(kSlash).last()["wordIds"], Json::array({ slashed.toStdString() }));
        EXPECT_EQ(bodiesOf(kSlash).last()["learningMode"], "traditional");
        for (const LearningQuestion &q : t.questions.value())
            EXPECT_NE(q.wordId, slashed);
        EXPECT_EQ(t.questions.size(), c.questions - 1);
        EXPECT_EQ(t.learningWords().size(), t.questions.size()) << "the lists stay aligned";
        EXPECT_EQ(t.learningGoal, c.questions - 1);
        // With no question left there is no current word to compare, so only the completion is
        // checked.
        if (c.questions == 1) {
            EXPECT_TRUE(t.isCompleted.value()) << "slashing the only question ends the pass";
        } else {
            EXPECT_EQ(t.currentQuestionIndex.value(), c.expectedIndex);
            EXPECT_EQ(t.currentQuestion()->wordId, c.expectedWordId);
            EXPECT_EQ(t.learningWords().value().at(c.expectedIndex).wordId(), c.expectedWordId);
            // An unanswered question leaves no selection and no verdict to the word that follows.
            if (!c.answeredThenNext) {
                EXPECT_FALSE(t.showResult.value());
                EXPECT_FALSE(t.selectedAnswerIndex.value());
            }
        }
        close();
    }
}

TEST_F(TraditionalSessionTest, SlashFailuresKeepTheQuestions)
{
    serveWords(someWords(3));
    TraditionalLearningController &c = open();
    // The confirmation is answered with no, so the request must not be sent at all.
    slashAnswer = false;
    fw::fireAndForget(c.slashCurrentWord(), QStringLiteral("test"));
    settle();
    EXPECT_EQ(server->requestCount("POST", kSlash), 0);
    slashAnswer = true;
    // A refusal in the body shows the server's own message, while the HTTP error further down
    // shows the general network text.
    server->on("POST", kSlash, testsupport::Response::json(R"({"code":4000,"message":"不行"})"));
    fw::fireAndForget(c.slashCurrentWord(), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("不行")) == 1; }));
    server->on("POST", kSlash, testsupport::Response::json(502, R"({})"));
    fw::fireAndForget(c.slashCurrentWord(), QStringLiteral("test"));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("网络请求失败，请检查网络连接")) == 1; }));
    // Gives a delayed removal time to happen before the questions are counted.
    step(500);
    EXPECT_EQ(c.questions.size(), 3);
}

TEST_F(TraditionalSessionTest, AnswerEdgeCases)
{
    serveWords(someWords(2));
    TraditionalLearningController &c = open();
    c.checkAnswer();
    EXPECT_FALSE(c.showResult.value()) << "no option chosen";
    fw::fireAndForget(c.previousQuestion(), QStringLiteral("test"));
    settle();
    EXPECT_EQ(toastsSaying(QStringLiteral("已经是第一题了")), 1);
    answer(false);
    // The selection is kept, because a choice made after the result is shown must change neither
    // it nor the number of answered words.
    const std::optional<int> selected = c.selectedAnswerIndex.value();
    c.selectAnswer(0);
    c.checkAnswer();
    EXPECT_EQ(c.selectedAnswerIndex.value(), selected) << "the result is shown: no change";
    EXPECT_EQ(c.dataService().answeredWordIds.size(), 1);

    // A question without a correct option is answered wrong; the repair picks option 0.
    c.questions.update([](QList<LearningQuestion> &list) {
        // Changes the second question while the first is still shown, before next() opens it.
        for (LearningOption &o : list[1].options)
            o.isCorrect = false;
    });
    next();
    c.selectAnswer(0);
    c.checkAnswer();
    // -1 stands for a question in which no option is marked correct; it differs from the empty
    // value of an unanswered question.
    EXPECT_EQ(c.correctAnswerIndex.value(), -1);
    EXPECT_EQ(c.dataService().answerResults.value().value(1), false);
    // Clears both indexes while the result is still shown, the state that the repair has to fill.
    c.correctAnswerIndex.set(std::nullopt);
    c.selectedAnswerIndex.set(std::nullopt);
    c._ensureAnswerStateIntegrity();
    // The repair marks the missing choice as -1, so it does not invent an answer for the learner.
    EXPECT_EQ(c.selectedAnswerIndex.value(), -1);
    EXPECT_EQ(c.correctAnswerIndex.value(), 0);
}

TEST_F(TraditionalSessionTest, TheSentenceExerciseFollowsAnAnswerWhenSwitchedOn)
{
    setSwitch(QStringLiteral("isSpellingStageEnabled"), true);
    QList<Entry> words = someWords(2);
    // Only the first word gets an example, so only its answer can open the exercise.
    words[0].example = QStringLiteral("Мой дом большой.");
    serveWords(words);
    TraditionalLearningController &c = open();
    answer(true);
    EXPECT_TRUE(c.showSentenceReconstruction().value());
    ASSERT_TRUE(c.currentSentenceData().value());
    c.onSentenceReconstructionCompleted({ true, 3 });
    // The exercise closes after its pause and uncovers the result, which was already set.
    step(TraditionalLearningSentenceService::closeDelayMs + 20);
    EXPECT_FALSE(c.showSentenceReconstruction().value());
    EXPECT_TRUE(c.showResult.value());
    next();
    answer(true);
    EXPECT_FALSE(c.showSentenceReconstruction().value()) << "no example: the result follows directly";
}
