/*
 * Drives GrammarController through test runs, filtering, statistics and saving, with a three-topic
 * catalogue and a generated question chain passed to its constructor. The fixture gives each test
 * a fresh data root, running preferences and an empty progress history, and builds controllers
 * whose onInit has been called. A run is startTest followed by submitAnswer and nextQuestion for
 * each question, after which the tests read the controller's values and the preferences. Saves and
 * the notification of resetTest may come later than the call, so tests wait for the store or spin
 * the event loop before they look.
 */
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_progress_tracker.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "utils/sp_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

GrammarTopic ctlTopic(const char *id, const char *category, const char *title = "", double progress = 0.0)
{
    GrammarTopic t;
    t.id = QString::fromUtf8(id);
    t.category = QString::fromUtf8(category);
    t.title = QString::fromUtf8(title);
    t.progress = progress;
    return t;
}

// Each search word of the filter test sits in one field of one topic: "вид" in a title, "Род" in a
// key point, "未完成体" in a description. Moving these texts would make the filter cases stop telling
// the fields apart.
QList<GrammarTopic> ctlCatalogue()
{
    QList<GrammarTopic> topics{ ctlTopic("noun_cases", "名词", "名词的格"),
        ctlTopic("noun_gender_number", "名词", "性与数"), ctlTopic("verb_aspects", "动词", "动词体 вид глагола") };
    topics[1].keyPoints = { QStringLiteral("Род существительных") };
    topics[2].description = QStringLiteral("完成体与未完成体");
    return topics;
}

/// Every link answers 40 questions of the asked topic, right answer 1.
QList<GrammarController::Link> ctlChain()
{
    // Forty questions make one answer worth 0.025, so 39 right answers give 0.975. The question
    // ids are the same for every topic; only the topic id tells two sets apart.
    return { [](const QString &topicId) {
        GrammarQuestionList out;
        for (int n = 1; n <= 40; ++n)
            out.append(GrammarQuestion(QStringLiteral("t_%1").arg(n), topicId, QStringLiteral("选择：%1").arg(n),
                { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") }, 1,
                QStringLiteral("e")));
        return out;
    } };
}

class GrammarControllerTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startPrefs();
        // Runs at teardown even when a test has already stopped the services itself, as the
        // failed-save test does.
        atTearDown([this] { stopServices(); });
        GrammarBankRepository::useRootForTests({});
        // The history is static and outlives a test. It is cleared before and after, because a
        // leftover record would change the recommended topic here or in a later test.
        GrammarProgressTracker::clearForTests();
        atTearDown([] { GrammarProgressTracker::clearForTests(); });
    }

    std::unique_ptr<GrammarController> makeController(QList<GrammarTopic> catalogue = ctlCatalogue())
    {
        // The lambda owns its copy of the catalogue, so the controller can call it after this
        // function has returned. onInit has to be called by hand here.
        auto c = std::make_unique<GrammarController>([catalogue] { return catalogue; }, ctlChain());
        c->onInit();
        return c;
    }

    /// One whole run of `topicId` with `right` right answers (the first ones).
    static void runTest(GrammarController &c, const QString &topicId, int right)
    {
        c.startTest(topicId);
        // Index 1 is the right answer of the chain and 0 a wrong one, so `right` = 39 gives 39
        // hits and one miss at the end. The nextQuestion after the fortieth answer finishes the
        // run and scores it.
        for (int i = 0; i < 40; ++i) {
            c.submitAnswer(i < right ? 1 : 0);
            c.nextQuestion();
        }
    }

    // Reads the store and not the controller, so it shows what has really been saved.
    QStringList storedCompleted() const { return sp->getList(GrammarController::completedTopicsKey); }
};

} // namespace

TEST_F(GrammarControllerTest, ScoresCreditTheTopicAndOnlyFullMarksComplete)
{
    auto c = makeController();
    LogCapture log(QStringLiteral("GrammarController"));

    runTest(*c, QStringLiteral("verb_aspects"), 39);
    EXPECT_FALSE(c->isTestMode.value());
    EXPECT_DOUBLE_EQ(c->topics.value()[2].progress, 0.975);
    EXPECT_FALSE(c->topics.value()[2].isCompleted);
    // 39 of 40 is 97.5 percent; the message drops the fraction and does not round up to 98.
    EXPECT_EQ(log.messages(), QStringList{ QStringLiteral("测试完成，得分: 97%") });
    EXPECT_EQ(c->currentQuestionIndex.value(), 39) << "a finished run stays on its last question";
    EXPECT_EQ(c->currentTestTopicId.value(), QStringLiteral("verb_aspects"));

    // Without this the comparison below would also see the message of the first run.
    log.clear();
    runTest(*c, QStringLiteral("verb_aspects"), 40);
    EXPECT_TRUE(c->topics.value()[2].isCompleted);
    EXPECT_DOUBLE_EQ(c->topics.value()[2].progress, 1.0);
    EXPECT_EQ(log.messages(), QStringList{ QStringLiteral("测试完成，得分: 100%") });
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return storedCompleted() == QStringList{ QStringLiteral("verb_aspects") }; }));
    // Comparing parsed values makes key order and spacing irrelevant. The progress is read without
    // a wait of its own, so it has to be in the store by the time the completed list is. Topics at
    // zero are written too.
    const Json progress = Json::parse(sp->getString(GrammarController::progressKey).toStdString());
    EXPECT_EQ(progress, Json::parse(R"({"noun_cases": 0.0, "noun_gender_number": 0.0, "verb_aspects": 1.0})"));

    runTest(*c, QStringLiteral("verb_aspects"), 39);
    EXPECT_FALSE(c->topics.value()[2].isCompleted) << "a later run below full marks clears completion";
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCompleted().isEmpty(); }));
}

TEST_F(GrammarControllerTest, CompletionSurvivesARestartButPartialScoresDoNot)
{
    QList<GrammarTopic> catalogue = ctlCatalogue();
    // A fourth topic repeats the first id. Marking reaches the first match alone, while the
    // restore works from a list of ids and therefore completes both.
    catalogue.append(ctlTopic("noun_cases", "名词", "second of the same id"));
    {
        // The inner scope destroys the first controller before the preferences are reopened, which
        // stands for a restart.
        auto c = makeController(catalogue);
        c->markTopicCompleted(QStringLiteral("noun_cases"));
        EXPECT_TRUE(c->topics.value()[0].isCompleted);
        EXPECT_FALSE(c->topics.value()[3].isCompleted) << "only the first topic of an id";
        runTest(*c, QStringLiteral("verb_aspects"), 20);
        // The save must have arrived before the restart; otherwise the missing partial score below
        // would prove nothing about the restore.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sp->getString(GrammarController::progressKey).isEmpty(); }));
    }
    reopenPrefs();
    auto c = makeController(catalogue);
    const QList<GrammarTopic> &topics = c->topics.value();
    EXPECT_TRUE(topics[0].isCompleted);
    EXPECT_DOUBLE_EQ(topics[0].progress, 1.0);
    EXPECT_TRUE(topics[3].isCompleted) << "the restore goes by the stored ids";
    EXPECT_FALSE(topics[2].isCompleted);
    EXPECT_DOUBLE_EQ(topics[2].progress, 0.0) << "a partial score is not restored";
}

TEST_F(GrammarControllerTest, WithNothingCompletedTheCatalogueIsNotTouchedAtStart)
{
    // A topic the rule expansion leaves alone (no expansion list, no rules of its own).
    QList<GrammarTopic> catalogue = ctlCatalogue();
    // A preset value makes an unwanted rewrite visible: a restore that reset uncompleted topics to
    // zero would lose the 0.3. The run below scores 10 of 40, and that 0.25 must not come back
    // either.
    catalogue[1].progress = 0.3;
    {
        auto c = makeController(catalogue);
        runTest(*c, QStringLiteral("verb_aspects"), 10);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sp->getString(GrammarController::progressKey).isEmpty(); }));
    }
    reopenPrefs();
    auto c = makeController(catalogue);
    EXPECT_DOUBLE_EQ(c->topics.value()[1].progress, 0.3);
    EXPECT_DOUBLE_EQ(c->topics.value()[2].progress, 0.0);
}

TEST_F(GrammarControllerTest, AFailedSaveIsLoggedAndTheTopicsKeepTheirValues)
{
    stopServices(); // no preferences store
    auto c = makeController();
    // Captures without a tag because the failure is logged under ErrorStack and not under the
    // controller's name.
    LogCapture log;
    // Attached after onInit, so notifications from the start are not counted.
    QSignalSpy changed(c.get(), &GrammarController::changed);
    c->updateTopicProgress(QStringLiteral("noun_cases"), 0.5);
    EXPECT_DOUBLE_EQ(c->topics.value()[0].progress, 0.5);
    EXPECT_EQ(changed.count(), 1) << "the operation still notifies";
    const LogCapture::Line *line = log.firstTagged(QStringLiteral("ErrorStack"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->secTag, QStringLiteral("GrammarController _saveProgress"));
    c->updateTopicProgress(QStringLiteral("no_such_topic"), 0.5);
    EXPECT_EQ(changed.count(), 1) << "an unknown id changes nothing";
}

TEST_F(GrammarControllerTest, StartingAnotherTopicResetsFirstTheSameTopicDoesNot)
{
    auto c = makeController();
    c->startTest(QStringLiteral("noun_cases"));
    // The chain's right answer is 1, so 2 is wrong and leaves feedback on screen for the next
    // startTest to keep or clear.
    c->submitAnswer(2);
    EXPECT_TRUE(c->showAnswerFeedback.value());
    EXPECT_FALSE(c->isLastAnswerCorrect.value());
    // Starting the same topic again empties the answers but leaves the feedback flag standing; the
    // full reset belongs to a change of topic.
    c->startTest(QStringLiteral("noun_cases"));
    EXPECT_TRUE(c->showAnswerFeedback.value()) << "no reset for the same topic";
    EXPECT_TRUE(c->userAnswers.isEmpty());
    c->submitAnswer(1);
    EXPECT_TRUE(c->isLastAnswerCorrect.value());
    c->startTest(QStringLiteral("verb_aspects"));
    EXPECT_FALSE(c->showAnswerFeedback.value()) << "another topic resets first";
    EXPECT_EQ(c->selectedAnswerIndex.value(), -1);
    EXPECT_EQ(c->currentTestTopicId.value(), QStringLiteral("verb_aspects"));
    EXPECT_EQ(c->testQuestions.size(), 40);
    EXPECT_EQ(c->testQuestions.value()[0].topicId(), QStringLiteral("verb_aspects"));
}

TEST_F(GrammarControllerTest, ResetNotifiesOnTheNextTurnAndNeverAfterClose)
{
    auto c = makeController();
    c->startTest(QStringLiteral("noun_cases"));
    c->submitAnswer(1);
    // Attached after the answer so that the counts below belong to the resets alone.
    QSignalSpy changed(c.get(), &GrammarController::changed);
    c->resetTest();
    EXPECT_FALSE(c->isTestMode.value());
    EXPECT_TRUE(c->testQuestions.isEmpty());
    EXPECT_TRUE(c->userAnswers.isEmpty());
    EXPECT_TRUE(c->currentTestTopicId.value().isEmpty());
    EXPECT_FALSE(c->showAnswerFeedback.value());
    EXPECT_EQ(c->selectedAnswerIndex.value(), -1);
    EXPECT_FALSE(c->isLastAnswerCorrect.value());
    EXPECT_EQ(changed.count(), 0) << "deferred";
    testsupport::spinEvents(0);
    EXPECT_EQ(changed.count(), 1);

    // The second reset queues a notification, and onClose comes before the turn that would deliver
    // it, so the count must stay at 1.
    c->resetTest();
    c->onClose();
    testsupport::spinEvents(0);
    EXPECT_EQ(changed.count(), 1) << "a closed controller stays silent";

    auto gone = makeController();
    gone->resetTest();
    // Destroys the controller while its notification is still queued. There is no value to
    // compare; the check is that the next turn runs without touching the dead object.
    gone.reset();
    testsupport::spinEvents(0); // the deferred step died with it
}

TEST_F(GrammarControllerTest, CategoriesAndTheKeywordFilterTheCatalogue)
{
    auto c = makeController();
    // "all" comes first, then the categories in the order the catalogue first uses them, each
    // once.
    EXPECT_EQ(c->categories(), (QStringList{ QStringLiteral("all"), QStringLiteral("名词"), QStringLiteral("动词") }));
    EXPECT_EQ(c->filteredTopics().size(), 3);
    struct Case {
        QString category;
        QString keyword;
        QStringList ids;
    };
    const Case cases[] = {
        { QStringLiteral("名词"), {}, { QStringLiteral("noun_cases"), QStringLiteral("noun_gender_number") } },
        { QStringLiteral("all"), QStringLiteral("ВИД"), { QStringLiteral("verb_aspects") } }, // title, any case
        { QStringLiteral("all"), QStringLiteral("род"), { QStringLiteral("noun_gender_number") } }, // key points
        { QStringLiteral("all"), QStringLiteral("未完成体"), { QStringLiteral("verb_aspects") } }, // description
        { QStringLiteral("动词"), QStringLiteral("名词"), {} },
        { QStringLiteral("all"), QStringLiteral(" вид"),
            { QStringLiteral("verb_aspects") } }, // not trimmed: " вид" is in the title
        { QStringLiteral("副词"), {}, {} },
    };
    for (const Case &k : cases) {
        // Both filters are set for every case because the controller is shared: an empty keyword
        // has to undo the one before it.
        c->setCategory(k.category);
        c->setSearchKeyword(k.keyword);
        QStringList ids;
        for (const GrammarTopic &t : c->filteredTopics())
            ids << t.id;
        EXPECT_EQ(ids, k.ids) << k.category.toStdString() << " / " << k.keyword.toStdString();
    }
    c->setCurrentTopicIndex(2);
    EXPECT_EQ(c->currentTopicIndex.value(), 2);
    // The catalogue has three topics, so 3 is one past the end and -1 lies before the start.
    c->setCurrentTopicIndex(3);
    c->setCurrentTopicIndex(-1);
    EXPECT_EQ(c->currentTopicIndex.value(), 2) << "an index outside the catalogue is ignored";
}

TEST_F(GrammarControllerTest, StatisticsAndTheRecommendedTopic)
{
    auto c = makeController();
    EXPECT_EQ(c->getRecommendedNextTopic(), QStringLiteral("noun_cases"));
    c->markTopicCompleted(QStringLiteral("noun_cases"));
    c->updateTopicProgress(QStringLiteral("verb_aspects"), 0.5);
    const GrammarStatistics s = c->statistics();
    EXPECT_EQ(s.completed, 1);
    EXPECT_EQ(s.total, 3);
    // The mean over all topics: (1.0 + 0.0 + 0.5) / 3 = 0.5. The rate counts completed topics
    // alone, hence 1/3.
    EXPECT_DOUBLE_EQ(s.progress, 0.5);
    EXPECT_DOUBLE_EQ(s.completionRate, 1.0 / 3);
    EXPECT_EQ(c->getRecommendedNextTopic(), QStringLiteral("noun_gender_number"));
    // "tenses" is not in this catalogue, so the history is followed without looking the topic up
    // there.
    GrammarProgressTracker::addRecordForTests({ QStringLiteral("tenses"), 0.2 });
    EXPECT_EQ(c->getRecommendedNextTopic(), QStringLiteral("tenses")) << "the weakest topic of the history first";
    // The history wins over the catalogue, so it has to go before the "nothing left" answer can
    // appear.
    GrammarProgressTracker::clearForTests();
    c->markTopicCompleted(QStringLiteral("noun_gender_number"));
    c->markTopicCompleted(QStringLiteral("verb_aspects"));
    EXPECT_EQ(c->getRecommendedNextTopic(), std::nullopt);
    // With no topics both ratios have a zero denominator; they must come out as 0 and not as NaN.
    auto empty = makeController({});
    const GrammarStatistics none = empty->statistics();
    EXPECT_EQ(none.total, 0);
    EXPECT_DOUBLE_EQ(none.progress, 0.0);
    EXPECT_DOUBLE_EQ(none.completionRate, 0.0);
}

TEST_F(GrammarControllerTest, TheComprehensiveSetCreditsNoTopic)
{
    auto c = makeController();
    LogCapture log(QStringLiteral("GrammarController"));
    c->startComprehensiveTest();
    ASSERT_EQ(c->testQuestions.size(), 5);
    QList<qint64> indexes;
    for (const GrammarQuestion &q : c->testQuestions.value()) {
        EXPECT_EQ(q.topicId(), QStringLiteral("comprehensive"));
        indexes << q.correctIndex();
    }
    // Pins the right answers of the built-in set, since the loop below feeds these same indexes
    // back and would score full marks whatever they were.
    EXPECT_EQ(indexes, (QList<qint64>{ 0, 1, 0, 0, 2 }));
    for (int i = 0; i < 5; ++i) {
        c->submitAnswer(indexes[i]);
        c->nextQuestion();
    }
    EXPECT_EQ(log.messages(), QStringList{ QStringLiteral("测试完成，得分: 100%") });
    for (const GrammarTopic &t : c->topics.value())
        EXPECT_FALSE(t.isCompleted);
    // Gives a deferred save one turn to run, so that the empty store below means none was queued.
    testsupport::spinEvents(0);
    EXPECT_TRUE(storedCompleted().isEmpty());
    EXPECT_TRUE(sp->getString(GrammarController::progressKey).isEmpty()) << "nothing stored";
}
