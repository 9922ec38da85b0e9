/*
 * Tests the listening controller without pages: playback timing, scoring, retries, skips, refused
 * starts, failed speech, closing and signing out. Each fixture test opens a controller over fakes,
 * starts a run and moves the manual clock by hand, turning the event loop after each move so that
 * due timers act. The results are read from the controller, the speech double's records, the
 * captured toasts and the collected summaries. Timers, the server's answers and the summary end
 * asynchronously, so a check made before the loop turns would see the old state.
 */
#include "listening_fixture.h"

#include "support/http_answers.h"
#include "support/log_capture.h"

#include <QPointer>

namespace {

using ListeningTrainingControllerTest = listeningtest::ListeningFixture;
using testsupport::Response;

TEST_F(ListeningTrainingControllerTest, AWordRunSpeaksScoresRetriesSkipsAndSumsUp)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом"), QStringLiteral(u"книга") }));
    start(c);
    ASSERT_TRUE(c.isTraining());
    EXPECT_EQ(c.totalQuestions(), 2);
    // The playback begins 500 ms after the question: it stops the speech, waits 50 ms, speaks.
    const int stopsBefore = speech->stopCalls;
    // One millisecond short of the delay nothing may have happened; the next one brings the stop.
    clock->clock.advance(ListeningTrainingController::autoPlayDelayMs - 1);
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->stopCalls, stopsBefore);
    clock->clock.advance(1);
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->stopCalls, stopsBefore + 1);
    // The same edge for the pause: 49 ms after the stop nothing is spoken, at 50 ms the question
    // is.
    clock->clock.advance(ListeningTrainingController::speakPauseMs - 1);
    testsupport::spinEvents(0);
    EXPECT_TRUE(speech->spoken.isEmpty());
    clock->clock.advance(1);
    testsupport::spinEvents(0);
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken[0].text, c.currentQuestion()->text);
    EXPECT_EQ(speech->spoken[0].language, QStringLiteral("ru"));
    EXPECT_EQ(c.playCount(), 1);

    // The test does not assume which of the two words comes first.
    const QString first = c.currentQuestion()->text;
    c.setAnswerText(QStringLiteral("   "));
    c.submitAnswer(); // blanks only: refused
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("请输入答案")), 1);
    EXPECT_FALSE(c.isAnswered());

    c.setAnswerText(QStringLiteral("zzz"));
    // Brings the clock to 4750 ms since the start of the run, 4200 of them since the speech. The
    // time of an answer is kept in whole seconds, here 4.
    clock->clock.advance(4200);
    c.submitAnswer();
    EXPECT_TRUE(c.canRetry());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("正确答案: ") + first), 1);
    c.submitAnswer(); // a second submission does nothing
    EXPECT_EQ(c.currentSession()->answers.size(), 1);
    EXPECT_EQ(c.currentSession()->answers[0].answerTime, 4);
    EXPECT_EQ(c.currentSession()->answers[0].playCount, 1);

    c.retryAnswer();
    EXPECT_FALSE(c.isAnswered());
    EXPECT_TRUE(c.userAnswer().isEmpty());
    EXPECT_EQ(c.playCount(), 1); // kept over a retry
    // Upper case and seven dots leave the normalised text equal to the question's, so the answer
    // is judged correct although the raw texts are far apart.
    c.setAnswerText(first.toUpper() + QStringLiteral("......."));
    c.submitAnswer();
    EXPECT_EQ(c.answerStatus(), ListeningAnswerStatus::correct);
    // The padding makes the raw accuracy negative; the toast shows the likeness of the normalised
    // texts that judged the answer correct.
    EXPECT_LT(c.currentSession()->answers[1].accuracy(), 0.0);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("准确率: 0.0%")), 0);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("准确率: 100.0%")), 1);

    c.nextQuestion();
    EXPECT_EQ(c.currentQuestionNumber(), 2);
    EXPECT_EQ(c.playCount(), 0);
    c.skipCurrentQuestion(); // unanswered: recorded as an empty wrong answer, then the summary
    testsupport::spinEvents(10);
    ASSERT_EQ(summaries.size(), 1);
    // The figures count answers, not questions, and the retried question has two. One correct
    // answer of three is 33.3%; times of 4, 0 and 0 seconds average 1.3, as the retry starts its
    // time anew; plays of 1, 1 and 0 add up to 2, because the retry carries the first play along.
    EXPECT_EQ(summaries[0],
        (QStringList{ QStringLiteral("词书: 基础词汇"), QStringLiteral("题目数量: 2"), QStringLiteral("正确数量: 1"),
            QStringLiteral("准确率: 33.3%"), QStringLiteral("平均用时: 1.3秒"), QStringLiteral("总播放次数: 2") }));
    EXPECT_EQ(c.currentSession()->answers.size(), 3);
    EXPECT_EQ(c.currentSession()->answers[2].userAnswer, QString());

    // Tapped away: the last question stays, and a further "next" opens the summary again.
    c.nextQuestion();
    testsupport::spinEvents(10);
    EXPECT_EQ(summaries.size(), 2);
    EXPECT_TRUE(c.isTraining());
    // With this choice the controller calls leavePage, which in the fixture only counts.
    summaryChoice = ListeningSummaryDialog::done;
    c.nextQuestion();
    testsupport::spinEvents(10);
    EXPECT_EQ(leaves, 1);
    summaryChoice = ListeningSummaryDialog::restart;
    c.nextQuestion();
    testsupport::spinEvents(10);
    EXPECT_FALSE(c.isTraining());
}

TEST(ListeningShownAccuracy, ACorrectAnswerShowsTheLikenessOfTheNormalisedTexts)
{
    const ListeningTrainingService service;
    // In the last case the normalised texts "библиотеки" and "библиотека" have ten letters and
    // differ in one, so the likeness is 1 - 1/10 = 0.9; the exclamation marks count for nothing.
    // The first two cases become equal texts and give 1.
    const struct Case {
        const char *user;
        const char *correct;
        double shown;
    } cases[] = {
        { "Дом.......", "дом", 1.0 },
        { "  ДОМ ,,, !!! ", "Дом", 1.0 },
        { "библиотеки!!!!!!!!!!!!!!!!!!!!", "библиотека", 0.9 },
    };
    for (const Case &k : cases) {
        ListeningAnswer a;
        a.userAnswer = QString::fromUtf8(k.user);
        a.correctAnswer = QString::fromUtf8(k.correct);
        // The status has to be set before shownAccuracy is asked, since the figure for a correct
        // answer comes from the normalised texts.
        a.status = service.checkAnswer(a.userAnswer, a.correctAnswer);
        EXPECT_NEAR(ListeningTrainingController::shownAccuracy(a), k.shown, 1e-9) << k.user;
    }
}

TEST_F(ListeningTrainingControllerTest, ASkipWithinTheAutoPlayDelaySpeaksOnlyTheNewQuestionOnce)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом"), QStringLiteral(u"книга") }));
    start(c);
    ASSERT_EQ(c.totalQuestions(), 2);
    // Half the delay, 250 ms, so the first question's playback is still waiting when the skip
    // comes.
    clock->clock.advance(ListeningTrainingController::autoPlayDelayMs / 2);
    testsupport::spinEvents(0);
    c.skipCurrentQuestion();
    ASSERT_EQ(c.currentQuestionNumber(), 2);
    const QString second = c.currentQuestion()->text;
    // Past the first question's delay, then past the second's and its pause.
    for (int i = 0; i < 4; ++i) {
        // Steps of 250 ms. The first question's playback would be due after one step, 500 ms from
        // the start; the second's is due after two, as its own delay began at the skip.
        clock->clock.advance(ListeningTrainingController::autoPlayDelayMs / 2);
        testsupport::spinEvents(0);
    }
    clock->clock.advance(ListeningTrainingController::speakPauseMs + 5);
    testsupport::spinEvents(0);
    ASSERT_EQ(speech->spoken.size(), 1) << "the first question's auto-play was dropped with it";
    EXPECT_EQ(speech->spoken[0].text, second);
    EXPECT_EQ(c.playCount(), 1);
    // A dropped playback ends in silence, not as a failed one.
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("音频播放失败，请稍后重试")), 0);
}

TEST_F(ListeningTrainingControllerTest, ASentenceRunInMeaningModeSpeaksOnlyOnDemand)
{
    meaningMode = true;
    ListeningTrainingController &c = open(words({ QStringLiteral(u"стол") }));
    c.setQuestionType(ListeningQuestionType::sentence);
    c.toggleInputMode();
    EXPECT_TRUE(c.isSelectionMode());
    start(c);
    EXPECT_EQ(c.currentQuestion()->type, ListeningQuestionType::sentence);
    EXPECT_TRUE(c.currentQuestion()->text.contains(QStringLiteral(u"стол")));
    letItSpeak();
    EXPECT_TRUE(speech->spoken.isEmpty());
    // Started without waiting for its end, so that letItSpeak() can move the manual clock while it
    // runs.
    fw::fireAndForget(c.replayAudio(), QStringLiteral("test"));
    letItSpeak();
    ASSERT_EQ(speech->spoken.size(), 1);
    // Tiles assemble the same text an answer field would hold.
    c.setAnswerText(c.currentQuestion()->text);
    c.submitAnswer();
    EXPECT_EQ(c.answerStatus(), ListeningAnswerStatus::correct);
}

TEST_F(ListeningTrainingControllerTest, StartsWithoutABookOrWithoutWordsOpenNoRun)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    EXPECT_FALSE(runTask(c.startTraining()));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("请先选择词书")), 1);
    // A refused start must not leave the controller loading.
    EXPECT_FALSE(c.isLoading());

    c.selectWordbook(c.wordbooks()[0]);
    // This time a book is chosen, so the start gets as far as the words; the fixture's review
    // source hands back an empty page.
    c.setDataSource(DataSourceType::review);
    EXPECT_FALSE(runTask(c.startTraining()));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("该词书暂无待复习单词，请选择其他词书或切换到新学词模式")), 1);
    EXPECT_FALSE(c.currentSession().has_value());
}

TEST_F(ListeningTrainingControllerTest, AFailedSpeechSaysSoAndDoesNotCount)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    // Set before the run so that the first automatic playback already fails. A play counts only
    // when the speech succeeded, hence the 0 below.
    speech->failSpeak = true;
    start(c);
    letItSpeak();
    EXPECT_EQ(c.playCount(), 0);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("音频播放失败，请稍后重试")), 1);
}

TEST_F(ListeningTrainingControllerTest, AHugeAnswerIsCutAndScoredWithoutHanging)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    start(c);
    // A million characters against a three-letter word. The cut happens in setAnswerText, before
    // the scoring, so the comparison works on a bounded length.
    c.setAnswerText(QString(1'000'000, QLatin1Char('x')));
    EXPECT_EQ(c.userAnswer().size(), ListeningTrainingController::maxAnswerLength);
    c.submitAnswer();
    EXPECT_EQ(c.answerStatus(), ListeningAnswerStatus::incorrect);
}

TEST_F(ListeningTrainingControllerTest, AClosedControllerSpeaksNoMore)
{
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    start(c);
    // Closes the controller while its playback still waits out the delay. `c` dangles from here
    // on, so only the shared speech double is looked at.
    fw::Container::instance().remove<ListeningTrainingController>({}, true);
    letItSpeak();
    EXPECT_TRUE(speech->spoken.isEmpty());
    // Starting a run makes no stop call by itself and the delay had not passed, so this stop comes
    // from the closing.
    EXPECT_GE(speech->stopCalls, 1);
}

TEST_F(ListeningTrainingControllerTest, AControllerClosedMidWayStartsNothingSpeaksNothingAndSaysNothing)
{
    const QString wordsPath = QStringLiteral("/api/learning/words");
    // The delay keeps the answer on its way while the first case closes the controller.
    server->on("POST", wordsPath,
        Response::json(R"({"code":2000,"success":true,"data":{"totalCount":1,"words":[)"
                       R"({"wordId":"w1","word":"дом","translation":"房子"}]}})")
            .withDelay(200));
    struct Case {
        const char *name;
        bool fromServer;
        // How long the speech double takes to stop. With 30 the close falls while the stop is
        // under way; with 0 the stop ends at once and the close falls in the pause after it.
        qint64 stopMs;
        /// Brings the open controller to the moment it is closed.
        std::function<void(ListeningTrainingController &)> reach;
    };
    // The auto-play has begun: the speech is being stopped before the question is spoken.
    const auto toTheAutoPlay = [this](ListeningTrainingController &c) {
        start(c);
        clock->clock.advance(ListeningTrainingController::autoPlayDelayMs);
        testsupport::spinEvents(0);
        ASSERT_EQ(speech->stopCalls, 1);
    };
    const QList<Case> cases{
        { "while the server builds the questions", true, 0,
            [this, wordsPath](ListeningTrainingController &c) {
                c.selectWordbook(c.wordbooks()[0]);
                fw::fireAndForget(c.startTraining(), QStringLiteral("test"));
                // Once the request has reached the server, the close lands between the question
                // and its delayed answer.
                ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", wordsPath) > 0; }));
            } },
        { "while the speech stops", false, 30, toTheAutoPlay },
        { "in the pause before speaking", false, 0, toTheAutoPlay },
    };
    const QStringList toasts{ QStringLiteral("开始训练失败，请稍后重试"), QStringLiteral("音频播放失败，请稍后重试"),
        QStringLiteral("播放音频失败") };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        server->clearRequests();
        // A new double for each case, made before open() hands it to the controller, so its counts
        // start at zero.
        speech = std::make_shared<FakeSpeech>();
        speech->stopMs = k.stopMs;
        wordsFromServer = k.fromServer;
        ListeningTrainingController &c = open(words({ QStringLiteral(u"книга") }));
        k.reach(c);
        LogCapture log(ListeningTrainingController::tag);
        // Becomes null when the controller is destroyed, which shows that the removal ended its
        // life and that later work runs without it.
        QPointer<ListeningTrainingController> guard(&c);
        fw::Container::instance().remove<ListeningTrainingController>({}, true);
        ASSERT_TRUE(guard.isNull());
        // First the late answer reaches a controller that is gone; then 5000 ms on the clock use
        // up the delay and the pause, and the second wait covers a request they might have sent.
        ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the server's answer arrives";
        clock->clock.advance(5000);
        ASSERT_TRUE(testsupport::waitForHttpIdle());
        EXPECT_TRUE(speech->spoken.isEmpty());
        EXPECT_EQ(log.countStartingWith(QStringLiteral("开始训练")), 0);
        for (const QString &toast : toasts)
            EXPECT_EQ(toastsWithoutWindowSaying(toast), 0) << toast.toStdString();
        // The fixture's teardown runs once for the whole test, but each case registers a service
        // of its own. The controller has already been removed.
        fw::Container::instance().remove<ListeningTrainingService>({}, true);
    }
}

TEST_F(ListeningTrainingControllerTest, SigningOutClearsTheRun)
{
    // Signed in before the controller opens, so the sign-out is a real change for it to react to.
    signIn(QStringLiteral("tok"), UserInfoBean{});
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    start(c);
    signOut();
    testsupport::spinEvents(10);
    EXPECT_FALSE(c.isTraining());
    EXPECT_FALSE(c.selectedWordbook().has_value());
    letItSpeak(); // the pending playback finds no question
    EXPECT_TRUE(speech->spoken.isEmpty());
}

} // namespace
