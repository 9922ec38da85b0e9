/*
 * Runs a ProgressiveLearningController against a scripted server and checks what the learner sees,
 * what is sent and when. The server's answer must be set before the controller is created, because
 * creating it starts the load. From there playOnce() and playToTheEnd() answer questions by a
 * Plan, while step() and settle() let pauses and replies pass. Results are read from the words in
 * c.groups and from the request bodies the server kept. That a request is absent is shown by
 * letting time go by and comparing the count again.
 */
#include "progressive_session_fixture.h"

#include "base/http_utils.h"
#include "framework/route_page.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "modules/progressive_learning/progressive_learning_binding.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "support/http_answers.h"

namespace {

// The fields are id, word, translation and example sentence. Seven entries fill one group of five
// and leave two for a second group, so a full run also crosses from one group to the next. The
// empty example of w1 gives the sentence stage nothing to ask about it.
const QList<ProgressiveSessionTest::Entry> kSevenWords = {
    { "w1", "дом", "房子", "" },
    { "w2", "кот", "猫", "Кот спит." },
    { "w3", "лес", "森林", "Мы идём в лес." },
    { "w4", "мир", "世界", "Мир большой." },
    { "w5", "сок", "果汁", "Я пью сок." },
    { "w6", "нос", "鼻子", "Это нос." },
    { "w7", "чай", "茶", "Чай горячий." },
};

// goToNextWord() is awaited inside a second coroutine so that a test can start the move without
// waiting and still learn when it has ended. The variable behind done is written at the end, so it
// must live until then.
QCoro::Task<> progressiveSessionMove(ProgressiveLearningController *controller, bool *done)
{
    QCoro::Task<> move = controller->goToNextWord();
    co_await std::move(move);
    *done = true;
}

ProgressiveSessionTest::Plan sevenWordPlan()
{
    // Words without a rating here are played as unknown, as w3 is. The wrong answers fall on
    // different words so that each leaves its own trace in the records.
    ProgressiveSessionTest::Plan plan;
    plan.ratings = { { "w1", UserChoice::know }, { "w2", UserChoice::vague }, { "w6", UserChoice::know } };
    plan.wrongChoice = { "w3" };
    plan.wrongSpellingThenSkip = { "w4" };
    plan.wrongSpellingThenRetry = { "w5" };
    return plan;
}

} // namespace

TEST_F(ProgressiveSessionTest, AWholeRunSendsOneRecordsCallAndRaisesTheCompletionFlag)
{
    fw::Container::instance().put<VocabularyController>(std::make_unique<VocabularyController>());
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    ASSERT_EQ(c.groups.size(), 2) << "7 words in groups of 5";
    EXPECT_EQ(c.groups.value().at(1)->words.size(), 2);
    const Json request = bodiesOf(kWords).value(0);
    EXPECT_EQ(request["learningMode"], "progressive");
    EXPECT_EQ(request["learningGoal"], 20);
    EXPECT_EQ(request["wordbookId"], "book-1");

    // The list is captured by reference, so it must outlive the controller's notifications.
    // Repeats in a row are dropped, which leaves the path through the stages.
    QList<LearningStage> seen;
    c.currentStage.subscribe(&c, [&seen](const LearningStage &s) {
        if (seen.isEmpty() || seen.last() != s)
            seen.append(s);
    });
    playToTheEnd(sevenWordPlan());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(seen.contains(LearningStage::reviewWrong));
    EXPECT_TRUE(seen.contains(LearningStage::reviewSpellingWrong));
    EXPECT_TRUE(seen.contains(LearningStage::matching));

    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    const Json records = bodiesOf(kRecords).first();
    EXPECT_EQ(textsOf(records["wordIds"]), (QStringList{ "w1", "w2", "w3", "w4", "w5", "w6", "w7" }));
    // The flags stand in the order of wordIds. w3 is false for its wrong choice and w4 for the
    // spelling it skipped, while w5 is true because the retry replaced its wrong spelling. The
    // vague rating of w2 does not count as an error.
    EXPECT_EQ(flagsOf(records["correctList"]), (QList<bool>{ true, true, false, false, true, true, true }));
    EXPECT_EQ(records["learningMode"], "progressive");
    EXPECT_EQ(records["review"], false);
    EXPECT_TRUE(completed->value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kSingle) >= 1; }))
        << "the book's progress is refreshed after the confirmed save";
    EXPECT_EQ(bodiesOf(kSingle).last()["wordbookId"], "book-1");
    EXPECT_EQ(toastsSaying(QStringLiteral("学习进度已保存")), 1);

    // The words' results as recorded.
    const ProgressiveWordPtr w5 = c.groups.value().at(0)->words.at(4);
    EXPECT_EQ(w5->spellingCorrect, true) << "a right retry overwrites the wrong spelling";
    EXPECT_EQ(c.groups.value().at(0)->words.at(3)->spellingCorrect, false) << "a skip keeps the wrong spelling";
    EXPECT_FALSE(c.groups.value().at(0)->words.at(0)->sentenceFillCorrect.has_value()) << "no example: skipped";

    // Practice after a restart records nothing: not at its end, not when leaving, not on a pause.
    runTask(c.restartLearningPractice());
    EXPECT_TRUE(c.isPracticeMode.value());
    EXPECT_EQ(c.currentStage.value(), LearningStage::wordDetail);
    EXPECT_EQ(c.currentWord()->wordId(), QStringLiteral("w1")) << "book order, unrated";
    EXPECT_FALSE(c.currentWord()->userChoice.has_value());
    playToTheEnd(sevenWordPlan());
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    close();
    // An absent request cannot be waited for, so time passes first and the count must still be the
    // 1 of the first run.
    step(100);
    EXPECT_EQ(server->requestCount("POST", kRecords), 1);
}

TEST_F(ProgressiveSessionTest, SavesSendOnlyWhatTheServerHasNotConfirmed)
{
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    settle();
    EXPECT_EQ(server->requestCount("POST", kRecords), 0) << "nothing rated yet: no call";

    const Plan plan = sevenWordPlan();
    for (int i = 0; i < 2; ++i)
        playOnce(plan); // w1 know, w2 vague
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    EXPECT_EQ(textsOf(bodiesOf(kRecords).at(0)["wordIds"]), (QStringList{ "w1", "w2" }));
    // The count rises when the server receives the request, which may be before the controller has
    // handled the reply. Without this settling, w1 and w2 could still be unconfirmed at the second
    // pause and the result would depend on timing.
    settle();
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    step(100);
    EXPECT_EQ(server->requestCount("POST", kRecords), 1) << "a second pause with nothing new sends nothing";

    playOnce(plan); // w3 unknown
    close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 2; }));
    EXPECT_EQ(textsOf(bodiesOf(kRecords).at(1)["wordIds"]), QStringList{ "w3" }) << "leaving sends only the new word";
    EXPECT_TRUE(completed->value()) << "leaving early still raises the flag";
}

TEST_F(ProgressiveSessionTest, AFailedSaveIsSentAgainAndAPauseAfterTheEndSendsNothing)
{
    serveWords({ { "w1", "дом", "房子", "" } });
    // The first save is refused by the code in its body and the second is accepted. The pause
    // after the rating uses up the refusal, the end of the run gets the acceptance, and a third
    // request would break the final count of 2.
    server->onSequence("POST", kRecords,
        { testsupport::Response::json(R"({"code":5000,"data":false,"message":"busy"})"),
            testsupport::Response::json(R"({"code":2000,"data":true})") });
    ProgressiveLearningController &c = open();
    playOnce({ .ratings = { { "w1", UserChoice::know } } });
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("学习进度保存失败，但不影响学习")) == 1; }));
    playToTheEnd({ .ratings = { { "w1", UserChoice::know } } });
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 2; }));
    EXPECT_EQ(textsOf(bodiesOf(kRecords).at(1)["wordIds"]), QStringList{ "w1" }) << "the refused result goes again";
    settle();
    c.didChangeAppLifecycleState(AppLifecycleState::paused);
    close();
    step(100);
    EXPECT_EQ(server->requestCount("POST", kRecords), 2);
}

TEST_F(ProgressiveSessionTest, EmptyOrFailedLoadsGiveTheirReasonAndToast)
{
    struct Case {
        const char *what;
        testsupport::Response answer;
        LearningEmptyReason reason;
        QString toast;
    };
    // The reason follows the code in the body: 6202 and 400 both give dailyGoalCompleted and 2302
    // gives noReviewContent. A null data is treated like an empty list, while an HTTP 500 without
    // a code and a body that is not JSON both end as unknown.
    const Case cases[] = {
        { "empty list", testsupport::Response::json(R"({"code":2000,"data":{"words":[]}})"),
            LearningEmptyReason::noLearningContent, "暂无新的学习内容" },
        { "no data", testsupport::Response::json(R"({"code":2000,"data":null})"),
            LearningEmptyReason::noLearningContent, "暂无新的学习内容" },
        { "goal reached", testsupport::Response::json(R"({"code":6202,"message":"done"})"),
            LearningEmptyReason::dailyGoalCompleted, "今日学习目标已完成" },
        { "400 as goal", testsupport::Response::json(R"({"code":400})"), LearningEmptyReason::dailyGoalCompleted,
            "今日学习目标已完成" },
        { "nothing due", testsupport::Response::json(R"({"code":2302})"), LearningEmptyReason::noReviewContent,
            "当前没有需要复习的内容" },
        { "server error", testsupport::Response::json(500, R"({"oops":1})"), LearningEmptyReason::unknown,
            "加载学习内容失败，请稍后重试" },
        { "garbage", testsupport::Response::text("<html>"), LearningEmptyReason::unknown,
            "加载学习内容失败，请稍后重试" },
    };
    for (const Case &c : cases) {
        server->on("POST", kWords, c.answer);
        const int toastsBefore = toastsSaying(c.toast);
        ProgressiveLearningController &controller = open();
        EXPECT_TRUE(controller.groups.isEmpty()) << c.what;
        EXPECT_EQ(controller.emptyReason.value(), c.reason) << c.what;
        EXPECT_EQ(toastsSaying(c.toast), toastsBefore + 1) << c.what;
        EXPECT_EQ(controller.currentWord(), nullptr) << c.what;
        // With no words loaded, the handlers have no current word to work on and must do nothing,
        // and the navigation must not leave the busy flag set.
        controller.handleWordDetailChoice(UserChoice::know, nullptr);
        controller.handleListeningAnswer(0);
        controller.submitSpellingAnswer();
        controller.skipCurrentWord();
        fw::fireAndForget(controller.goToNextWord(), QStringLiteral("test"));
        step(400);
        EXPECT_FALSE(controller.isProcessing) << c.what;
        close();
        step(400);
        EXPECT_EQ(server->requestCount("POST", kRecords), 0) << c.what;
        LogUtils::resetFilters();
    }
}

TEST_F(ProgressiveSessionTest, ASilentServerNeverHangsTheRunOrItsClose)
{
    HttpUtils::instance().setTimeoutMs(300);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    server->on("POST", kWords, testsupport::Response::neverAnswer());
    ProgressiveLearningController::Dependencies silent;
    silent.speech = speech;
    // The controller is created directly instead of through open(), so that the test has control
    // while the load is still waiting.
    auto &c = fw::Container::instance().put<ProgressiveLearningController>(
        std::make_unique<ProgressiveLearningController>(false, kBook, silent));
    ASSERT_TRUE(server->waitForRequests(1));
    for (int i = 0; i < 40 && c.isLoading.value(); ++i)
        step(100);
    EXPECT_FALSE(c.isLoading.value()) << "the load gives up";
    EXPECT_EQ(c.emptyReason.value(), LearningEmptyReason::unknown);
    EXPECT_EQ(toastsSaying(QStringLiteral("加载学习内容失败，请稍后重试")), 1);
    close();

    // Closed while the load still waits: the late answer finds nothing to act on.
    server->on("POST", kWords,
        testsupport::Response::json(
            R"({"code":2000,"data":{"words":[{"wordId":"a","word":"дом","translation":"房"}]}})")
            .withDelay(150));
    // The 150 ms delay is shorter than the 300 ms timeout, so a real answer does arrive, but after
    // the removal below has taken the controller away.
    ProgressiveLearningController::Dependencies deps;
    deps.speech = speech;
    fw::Container::instance().put<ProgressiveLearningController>(
        std::make_unique<ProgressiveLearningController>(false, kBook, deps));
    fw::Container::instance().remove<ProgressiveLearningController>();
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    step(2000);
    EXPECT_EQ(server->requestCount("POST", kRecords), 0);
}

TEST_F(ProgressiveSessionTest, OddWordsAreAskedOrSkippedWithoutBreakingTheRun)
{
    const QString longWord(200, QChar(u'ж'));
    // Positions matter to the checks below: 0 is a, 1 is b, 2 and 3 are the repeated c, 4 is d.
    // The repeat is not merged on loading, so five words fill exactly one group, and the ids
    // become unique when the records are sent.
    serveWords({
        { "a", "я", "我", "Я здесь." },
        { "b", longWord, "长词", "" },
        { "c", "дом", "", "Дом." },
        { "c", "дом", "", "Дом." },
        { "d", "мир", "世界", "Мир!" },
    });
    ProgressiveLearningController &c = open();
    ASSERT_EQ(c.groups.size(), 1);
    playToTheEnd({});
    ASSERT_FALSE(HasFatalFailure());
    const QList<ProgressiveWordPtr> words = c.groups.value().at(0)->words;
    EXPECT_FALSE(words.at(2)->multipleChoiceCorrect.has_value()) << "no translation: no four-choice question";
    EXPECT_FALSE(words.at(1)->sentenceFillCorrect.has_value()) << "no example: no sentence question";
    EXPECT_FALSE(words.at(4)->sentenceFillCorrect.has_value()) << "a one-word example gives no question";
    EXPECT_EQ(words.at(0)->listeningCorrect, true) << "a one-letter word still gets four options";
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    EXPECT_EQ(textsOf(bodiesOf(kRecords).first()["wordIds"]), (QStringList{ "a", "b", "c", "d" }))
        << "a repeated id is sent once";
}

TEST_F(ProgressiveSessionTest, ADoubleRatingRatesOneWordOnly)
{
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    // The pointer is taken once and passed twice, as a double click on one card would do. After
    // the first call the current word is w2, so the second call names a word no longer shown and
    // is dropped. Otherwise w2 would be rated unseen.
    const ProgressiveWordPtr shown = c.currentWord();
    c.handleWordDetailChoice(UserChoice::know, shown);
    c.handleWordDetailChoice(UserChoice::know, shown);
    const QList<ProgressiveWordPtr> words = c.groups.value().at(0)->words;
    EXPECT_EQ(words.at(0)->userChoice, UserChoice::know);
    EXPECT_FALSE(words.at(1)->userChoice.has_value()) << "the second click must not rate the next word";
    EXPECT_EQ(c.currentWordIndex.value(), 1);
    EXPECT_EQ(LearningProgressTracker::to()->sessionWordCount(), 1);
}

TEST_F(ProgressiveSessionTest, NavigationHoldsTheBusyFlagAndMovesTheQuestionWithTheWord)
{
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    // Five ratings finish the word detail of the first group. They are unknown because listening
    // leaves out words rated know, so all five stay to be asked.
    for (int i = 0; i < 5; ++i)
        c.handleWordDetailChoice(UserChoice::unknown, c.currentWord());
    ASSERT_EQ(c.currentStage.value(), LearningStage::listening);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(c.listeningQuestion.value()); }));

    bool done = false;
    fw::fireAndForget(progressiveSessionMove(&c, &done), QStringLiteral("test"));
    // The flag must be up as soon as the call returns, before any time has passed, or a second
    // call or an answer could slip in ahead of the move.
    EXPECT_TRUE(c.isProcessing);
    const int indexBefore = c.currentWordIndex.value();
    runTask(c.goToNextWord()); // dropped while the first one holds the flag
    c.handleListeningAnswer(0);
    for (const ProgressiveWordPtr &w : c.groups.value().at(0)->words)
        EXPECT_FALSE(w->listeningCorrect.has_value()) << "an answer during the move is ignored";
    // This stops between the two halves of the navigation: the index has moved, but the release
    // time has not run out. After navigationReleaseMs more the flag falls and the task ends.
    step(ProgressiveLearningController::navigationSettleMs + 400 + 10);
    EXPECT_EQ(c.currentWordIndex.value(), indexBefore + 1) << "one move, not two";
    EXPECT_EQ(c.listeningQuestion.value()->word, c.currentWord()) << "the question follows the word";
    EXPECT_TRUE(c.isProcessing) << "held 300 ms after the move";
    step(ProgressiveLearningController::navigationReleaseMs);
    EXPECT_TRUE(done);
    EXPECT_FALSE(c.isProcessing);

    // Back at the first word only the audio stops; forward at the last word leaves the stage.
    fw::fireAndForget(c.goToPreviousWord(), QStringLiteral("test"));
    // Each move gets 800 ms so that the flag is down before the next call, which would otherwise
    // be dropped. From index 1 the first call goes to 0 and the second stays there.
    step(800);
    fw::fireAndForget(c.goToPreviousWord(), QStringLiteral("test"));
    step(800);
    EXPECT_EQ(c.currentWordIndex.value(), 0);
    const int count = int(c.groups.value().at(0)->getWordsForCurrentStage().size());
    // With five words asked, four moves go from index 0 to 4 and the fifth leaves listening for
    // multiple choice.
    for (int i = 0; i < count; ++i) {
        fw::fireAndForget(c.goToNextWord(), QStringLiteral("test"));
        step(800);
    }
    EXPECT_EQ(c.currentStage.value(), LearningStage::multipleChoice);
}

TEST_F(ProgressiveSessionTest, APauseFromBeforeARestartOnlyReleasesTheBusyFlag)
{
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    for (int i = 0; i < 5; ++i)
        c.handleWordDetailChoice(UserChoice::unknown, c.currentWord());
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(c.listeningQuestion.value()); }));
    // An answer holds the busy flag for answerPauseMs and then moves on. The restart falls inside
    // that pause. When the pause ends it must lower the flag, or the new run would stay blocked,
    // but it must not advance the word the new run has just set.
    c.handleListeningAnswer(c.listeningQuestion.value()->correctIndex);
    ASSERT_TRUE(c.isProcessing);
    runTask(c.restartLearningPractice());
    step(ProgressiveLearningController::answerPauseMs + 100);
    EXPECT_FALSE(c.isProcessing);
    EXPECT_EQ(c.currentStage.value(), LearningStage::wordDetail) << "the old pause did not move the new run";
    EXPECT_EQ(c.currentWordIndex.value(), 0);
}

TEST_F(ProgressiveSessionTest, SlashingRemovesTheWordAndMovesOnWhenAStageOrGroupEmpties)
{
    serveWords({ { "w1", "дом", "房子", "" }, { "w2", "кот", "猫", "" }, { "w3", "лес", "森林", "" },
        { "w4", "мир", "世界", "" }, { "w5", "сок", "果汁", "" }, { "w6", "нос", "鼻子", "" } });
    ProgressiveLearningController &c = open();
    // Anything but a confirmation changes nothing.
    for (const std::optional<bool> answer : { std::optional<bool>(false), std::optional<bool>() }) {
        slashAnswer = answer;
        runTask(c.slashCurrentWord());
    }
    EXPECT_EQ(slashAsked, (QStringList{ "дом", "дом" }));
    EXPECT_EQ(server->requestCount("POST", kSlash), 0);
    EXPECT_EQ(c.groups.value().at(0)->words.size(), 5);
    slashAnswer = true;
    runTask(c.slashCurrentWord());
    ASSERT_EQ(server->requestCount("POST", kSlash), 1);
    const Json slash = bodiesOf(kSlash).first();
    EXPECT_EQ(textsOf(slash["wordIds"]), QStringList{ "w1" });
    EXPECT_EQ(slash["learningMode"], "progressive");
    EXPECT_EQ(slash["wordbookId"], "book-1");
    EXPECT_EQ(c.groups.value().at(0)->words.size(), 4);
    EXPECT_EQ(c.currentWord()->wordId(), QStringLiteral("w2"));
    EXPECT_EQ(toastsSaying(QStringLiteral("斩词成功")), 1);

    // A refused slash changes nothing.
    server->on("POST", kSlash, testsupport::Response::json(R"({"code":4001,"message":"不能斩"})"));
    // A refusal in the body shows the server's own message, while the HTTP error 503 shows a
    // general network text. The group may shrink only after the server has agreed.
    runTask(c.slashCurrentWord());
    EXPECT_EQ(c.groups.value().at(0)->words.size(), 4);
    EXPECT_EQ(toastsSaying(QStringLiteral("不能斩")), 1);
    server->on("POST", kSlash, testsupport::Response::json(503, R"({})"));
    runTask(c.slashCurrentWord());
    EXPECT_EQ(toastsSaying(QStringLiteral("网络请求失败，请检查网络连接")), 1);
    EXPECT_EQ(c.groups.value().at(0)->words.size(), 4);

    // Slashing the only word of the last group ends the run; the others' records are saved.
    server->on("POST", kSlash, testsupport::Response::json(R"({"code":2000})"));
    for (int i = 0; i < 4; ++i)
        c.handleWordDetailChoice(UserChoice::know, c.currentWord());
    // The loop stops as soon as the second group opens. The guard of 50 turns a run that never
    // gets there into a failed ASSERT instead of an endless loop.
    for (int guard = 0; guard < 50 && c.currentGroupIndex.value() == 0; ++guard)
        playOnce({});
    ASSERT_EQ(c.currentGroupIndex.value(), 1);
    ASSERT_EQ(c.currentWord()->wordId(), QStringLiteral("w6"));
    runTask(c.slashCurrentWord());
    EXPECT_TRUE(c.isCompleted.value());
    EXPECT_TRUE(completed->value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    EXPECT_EQ(textsOf(bodiesOf(kRecords).first()["wordIds"]), (QStringList{ "w2", "w3", "w4", "w5" }))
        << "the slashed words are never sent";
}

TEST_F(ProgressiveSessionTest, TheBindingReadsThePathAndTheReviewFlag)
{
    fw::RouteContext context;
    // The book id travels as a path parameter and the review flag as a route argument. The words
    // are served before the binding runs, because the controller it registers starts loading by
    // itself.
    context.parameters.insert(QStringLiteral("vocabularyBookId"), QStringLiteral("b-9"));
    context.arguments = QVariantMap{ { QStringLiteral("isReviewMode"), true } };
    serveWords(kSevenWords);
    ProgressiveLearningBinding::dependencies(context);
    auto &c = fw::Container::instance().find<ProgressiveLearningController>();
    EXPECT_EQ(c.vocabularyBookId, QStringLiteral("b-9"));
    EXPECT_TRUE(c.isReviewMode.value());
    // The words request itself: another call (a report the tracker sends on starting) may come first.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server->requestCount("POST", kWords) == 1; }));
    const QList<Json> bodies = bodiesOf(kWords);
    ASSERT_EQ(bodies.size(), 1);
    const Json &body = bodies.first();
    EXPECT_EQ(body["review"], true);
    EXPECT_EQ(body["wordbookId"], "b-9");
    fw::Container::instance().remove<ProgressiveLearningController>();

    ProgressiveLearningBinding::dependencies(fw::RouteContext{});
    auto &plain = fw::Container::instance().find<ProgressiveLearningController>();
    EXPECT_EQ(plain.vocabularyBookId, QString());
    EXPECT_FALSE(plain.isReviewMode.value());
    fw::Container::instance().remove<ProgressiveLearningController>({}, true);
    settle();
}

TEST_F(ProgressiveSessionTest, ASecondSpellingSubmissionWhileTheFirstIsShownIsIgnored)
{
    serveWords({ { "w1", "дом", "房子", "" }, { "w2", "кот", "猫", "" } });
    ProgressiveLearningController &c = open();
    const Plan plan;
    // Completion ends the loop too, so a run that passed spelling by cannot spin forever; the
    // ASSERT after it reports the miss.
    while (c.currentStage.value() != LearningStage::spelling && !c.isCompleted.value()) {
        playOnce(plan);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(c.currentStage.value(), LearningStage::spelling);
    const ProgressiveWordPtr shown = c.currentWord();
    // The stage list is shuffled, so either word may come first. The result is later read at this
    // position in the group, because a result is stored in a replacement object and the pointer in
    // shown keeps the old values.
    const qsizetype at = shown->wordId() == QStringLiteral("w1") ? 0 : 1;
    step(500); // the stage's own auto-play
    speech->spoken.clear();
    c.spellingHelper().userInput.set(QStringLiteral("неправильно"));
    c.submitSpellingAnswer();
    ASSERT_TRUE(c.spellingHelper().isSubmitted.value());
    c.spellingHelper().userInput.set(shown->text());
    c.submitSpellingAnswer(); // still showing the wrong answer: not judged again
    // The wait is longer than the pause after a right answer, so if the second submission had been
    // judged, the run would have moved on by now and the expectations below would fail.
    step(ProgressiveSpellingHelper::correctPauseMs + 100);
    EXPECT_EQ(c.groups.value().at(0)->words.at(at)->spellingCorrect, false);
    EXPECT_EQ(c.currentWord(), shown) << "no move to the next word";
    EXPECT_EQ(speech->spokenTexts(), QStringList{ shown->text() })
        << "the right answer is spoken once, after the wrong one";

    // The retry opens the question again: the same text that was ignored a moment ago is now
    // judged, replaces the false result and moves the run on after the pause.
    c.retrySpelling();
    c.spellingHelper().userInput.set(shown->text());
    c.submitSpellingAnswer();
    step(ProgressiveSpellingHelper::correctPauseMs);
    EXPECT_EQ(c.groups.value().at(0)->words.at(at)->spellingCorrect, true);
    EXPECT_NE(c.currentWord(), shown);
}

TEST_F(ProgressiveSessionTest, ASlashOnAQuestionStageAsksAboutTheWordNowShown)
{
    serveWords(kSevenWords);
    ProgressiveLearningController &c = open();
    for (int i = 0; i < 5; ++i)
        c.handleWordDetailChoice(UserChoice::unknown, c.currentWord());
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(c.listeningQuestion.value()); }));
    const ProgressiveWordPtr slashed = c.currentWord();
    runTask(c.slashCurrentWord());
    ASSERT_NE(c.currentWord(), nullptr);
    EXPECT_NE(c.currentWord()->wordId(), slashed->wordId());
    ASSERT_TRUE(c.listeningQuestion.value());
    EXPECT_EQ(c.listeningQuestion.value()->word, c.currentWord()) << "an answer now lands on the word shown";
    c.handleListeningAnswer(c.listeningQuestion.value()->correctIndex);
    step(ProgressiveLearningController::answerPauseMs);
    // listeningCorrect is optional, so a word not yet asked does not equal true. Exactly one word
    // must count: with a question left over from the slashed word, the answer would belong to a
    // word that has left the group and the sum would be 0.
    int judged = 0;
    for (const ProgressiveWordPtr &w : c.groups.value().at(0)->words)
        judged += w->listeningCorrect == true ? 1 : 0;
    EXPECT_EQ(judged, 1);
    for (const ProgressiveWordPtr &w : c.groups.value().at(0)->words)
        EXPECT_NE(w->wordId(), slashed->wordId()) << "the slashed word has left the group";
}
