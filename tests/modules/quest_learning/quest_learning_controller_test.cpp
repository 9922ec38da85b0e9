/*
 * Drives QuestLearningController through whole visits and checks what it shows, what it stores and
 * what it says in toasts. Each test opens a level from a catalogue of contentProviders, moves
 * through the knowledge, test and result modes, and reads the outcome from the controller, from
 * QuestProgressService or from the stored preferences. The controller lives in the global
 * container, so a new visit replaces the previous one. Stored progress and toasts arrive through
 * the event loop, so tests call settle or spin events before reading them; time moves only when a
 * test advances the harness clock.
 */
#include "framework/container.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_speech.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include "quest_content_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Adds a course catalogue, a speech double and the helpers for a visit to the common harness.
class QuestLearningTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the tear-down hook below is registered with the
        // harness.
        ControllerHarness::SetUp();
        EffectRandom::setTestSeed(42u);
        // The test seed is static state of EffectRandom, so it has to be taken back or it would
        // reach tests that run later in the same process.
        atTearDown([] { EffectRandom::setTestSeed(std::nullopt); });
        catalogue = std::make_unique<QuestDataManager>(questfixture::contentProviders);
    }

    // Hands out the catalogue's own shared record, not a copy, so repeated calls give the same
    // object. An unknown id gives null.
    QuestLevelPtr level(const QString &id) const
    {
        for (const QuestLevelPtr &l : catalogue->getAllLevels())
            if (l->levelId == id)
                return l;
        return nullptr;
    }

    /// A new visit of `levelId`, as the route's binding makes it.
    QuestLearningController &open(const QString &levelId)
    {
        // The earlier controller has to go before its successor is put in. A reference from a
        // previous open must not be used after this.
        fw::Container::instance().remove<QuestLearningController>({}, true);
        QVariantMap args;
        args.insert(QStringLiteral("level"), QVariant::fromValue(level(levelId)));
        // Each visit gets the next seed, 1, 2 and so on, while the speech double is shared by all
        // visits so that a test can read what was spoken.
        return fw::Container::instance().put<QuestLearningController>(
            std::make_unique<QuestLearningController>(args, speech, std::make_shared<EffectRandom>(seed++)));
    }

    /// Answers `right` questions correctly and the rest wrongly, then moves on after each.
    static void answer(QuestLearningController &c, int right)
    {
        // Also works right after retryTest, when the controller is already in test mode. With no
        // questions the loop does nothing.
        c.startTest();
        for (int i = 0; i < c.questions.size(); ++i) {
            // A reference into the controller's own state, valid for this step only; it is not
            // touched after nextQuestion.
            const QuestionModel &q = *c.currentQuestion();
            QString wrong;
            for (const QString &o : q.options)
                if (o != q.correctAnswer)
                    wrong = o;
            // The first `right` positions of the shuffled order are answered correctly, so 0 fails
            // them all and the question count passes them all. The step after the last question
            // leads to the result.
            c.selectAnswer(i < right ? q.correctAnswer : wrong);
            c.nextQuestion();
        }
    }

    // Keeps the sequence of the questions, so two results can be compared for order as well as for
    // content.
    static QStringList ids(const QList<QuestionModel> &questions)
    {
        QStringList out;
        for (const QuestionModel &q : questions)
            out << q.questionId;
        return out;
    }

    // Two turns of the event loop, so that work queued during the first one also gets to run
    // before a test looks at the store or the toasts.
    void settle() { testsupport::spinEvents(0), testsupport::spinEvents(0); }

    std::unique_ptr<QuestDataManager> catalogue;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    quint32 seed = 1;
};

// The half case tells rounding rules apart: 5 of 8 is 62.5, which rounding to even would turn into
// 62. 6 of 8 is exactly the mark of 75 and passes, so the comparison includes the mark.
TEST_F(QuestLearningTest, ScoresRoundHalvesAwayFromZeroAndDecideThePass)
{
    struct Case {
        const char *level;
        int right;
        int accuracy;
        bool passed;
    };
    const Case cases[] = {
        {"level_0", 5, 63, false}, // 62.5 → 63, below 75
        {"level_0", 6, 75, true},  {"level_1", 10, 67, true}, // 66.67 → 67, above 65
        {"level_1", 9, 60, false}, {"level_0", 0, 0, false},   {"level_1", 15, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.right));
        // The next pass through the loop opens another visit, so this reference must stay inside
        // the loop body.
        QuestLearningController &run = open(QString::fromLatin1(c.level));
        answer(run, c.right);
        const QuestStats stats = run.calculateStats();
        EXPECT_EQ(stats.correctCount, c.right);
        EXPECT_EQ(stats.accuracy, c.accuracy);
        EXPECT_EQ(stats.score, c.accuracy);
        EXPECT_EQ(run.isPassed(), c.passed);
        EXPECT_EQ(run.currentMode(), "result");
        // Pins the order of the keys as well as their names; the expected order is not
        // alphabetical.
        std::vector<std::string> keys;
        const Json json = stats.toJson();
        for (auto it = json.begin(); it != json.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"correctCount", "totalCount", "accuracy", "score"}));
    }
    // With a total of zero, every ratio has to come out as 0 without a division, and there is no
    // knowledge point to return.
    QuestLearningController &empty = open("level_2");
    EXPECT_EQ(empty.calculateStats().accuracy, 0) << "no questions score 0";
    EXPECT_EQ(empty.calculateStats().totalCount, 0);
    EXPECT_EQ(empty.testProgress(), 0.0);
    EXPECT_EQ(empty.knowledgeProgress(), 0.0);
    EXPECT_EQ(empty.currentKnowledge(), nullptr);
}

TEST_F(QuestLearningTest, TheFirstOpeningRecordsTheVisitOnceAPassStoresAndAFailDoesNot)
{
    // Counts the change signals of the preferences, and so notices a write even if it stores an
    // equal value.
    QSignalSpy writes(sp, &SpService::changed);
    open("level_0");
    settle();
    QuestProgressService &store = QuestProgressService::to();
    ASSERT_TRUE(store.levelProgress().value("level_0"));
    // The visit creates an entry but does not count as an attempt.
    EXPECT_EQ(store.levelProgress().value("level_0")->attempts, 0);
    // The baseline for the two comparisons below. The exact number of signals per visit is left
    // open; it only has to be above zero.
    const qsizetype afterVisit = writes.size();
    EXPECT_GT(afterVisit, 0);

    QuestLearningController &second = open("level_0");
    settle();
    EXPECT_EQ(writes.size(), afterVisit) << "the second opening writes nothing";

    answer(second, 5); // 63 % at a 75 % mark
    settle();
    EXPECT_EQ(writes.size(), afterVisit) << "a failed test stores nothing";
    EXPECT_EQ(toastsSaying(QStringLiteral("再接再厉，继续加油！")), 1);
    EXPECT_EQ(toastsSaying(QStringLiteral("恭喜通过！解锁下一关！")), 0);

    // Retries on the same controller, which shows that a failed run does not block a later pass
    // from being stored.
    second.retryTest();
    answer(second, 8);
    settle();
    const LevelProgressData *passed = store.levelProgress().value("level_0");
    ASSERT_TRUE(passed);
    EXPECT_TRUE(passed->isCompleted);
    EXPECT_EQ(passed->score, 100);
    EXPECT_EQ(passed->correctCount, 8);
    EXPECT_EQ(passed->totalCount, 8);
    // One and not two: the failed run stored nothing, so it left no trace in the count either.
    EXPECT_EQ(passed->attempts, 1);
    EXPECT_TRUE(store.unlockedLevels().contains("level_1"));
    EXPECT_EQ(toastsSaying(QStringLiteral("恭喜通过！解锁下一关！")), 1);
    // Reads the raw preference back as JSON, so the pass is known to have reached the stored text
    // and not just the service's memory.
    EXPECT_TRUE(Json::parse(sp->getString(QString::fromLatin1(QuestProgressService::progressKey)).toStdString())
                    ["level_0"]["isCompleted"]
                        .get<bool>());
}

TEST_F(QuestLearningTest, RetryAndRelearnReshuffleTheQuestionsButNeverTheOptions)
{
    QuestLearningController &run = open("level_1");
    // Taken from the catalogue records, whose options were already shuffled once when the levels
    // were built. That order is the one the controller has to preserve.
    QHash<QString, QStringList> optionsById;
    for (const QuestionModel &q : level("level_1")->questions)
        optionsById.insert(q.questionId, q.options);
    // Compares option lists position by position, so a mere reordering fails. An id missing from
    // the hash yields an empty list and fails too.
    const auto sameOptions = [&](const QList<QuestionModel> &qs) {
        for (const QuestionModel &q : qs)
            if (optionsById.value(q.questionId) != q.options)
                return false;
        return true;
    };
    QSet<QString> orders;
    orders.insert(ids(run.questions()).join(','));
    EXPECT_TRUE(sameOptions(run.questions()));
    // 3 of 15 is 20 %, and the later runs with 2 right reach 13 %, so none of them passes the mark
    // of 65.
    answer(run, 3);
    for (int i = 0; i < 3; ++i) {
        run.retryTest();
        EXPECT_EQ(run.currentMode(), "test");
        EXPECT_EQ(run.currentQuestionIndex(), 0);
        EXPECT_FALSE(run.isAnswered());
        // Answers from the finished run must not survive into the retry, or its questions would
        // start out answered.
        for (const auto &a : run.userAnswers())
            EXPECT_FALSE(a.has_value());
        EXPECT_TRUE(sameOptions(run.questions()));
        orders.insert(ids(run.questions()).join(','));
        answer(run, 2);
        run.restartLearning();
        EXPECT_EQ(run.currentMode(), "knowledge");
        EXPECT_EQ(run.currentKnowledgeIndex(), 0);
        EXPECT_TRUE(sameOptions(run.questions()));
        orders.insert(ids(run.questions()).join(','));
    }
    // The opening and three rounds of two shuffles give seven orders, so one chance repeat among
    // them is allowed.
    EXPECT_GE(orders.size(), 6) << "each retry and relearn draws a new order";
    // Sorting both id lists removes the order, leaving a check that the shuffles neither lost nor
    // doubled a question.
    QStringList sorted = ids(run.questions());
    sorted.sort();
    QStringList original = ids(level("level_1")->questions);
    original.sort();
    EXPECT_EQ(sorted, original);
}

TEST_F(QuestLearningTest, OneAnswerPerQuestionAndThePhasesMoveAsTheButtonsSay)
{
    QuestLearningController &run = open("level_0");
    EXPECT_EQ(run.currentMode(), "knowledge");
    // Going back from the first point is a no-op and does not produce index -1.
    run.previousKnowledge();
    EXPECT_EQ(run.currentKnowledgeIndex(), 0);
    // Progress counts the point being shown: (0 + 1) / 2 = 0.5. testProgress follows the same rule
    // with 1 / 8 on the first question.
    EXPECT_DOUBLE_EQ(run.knowledgeProgress(), 0.5);
    run.nextKnowledge();
    EXPECT_EQ(run.currentKnowledgeIndex(), 1);
    // Stepping past the last of the two points is what switches to the test; startTest is not
    // needed.
    run.nextKnowledge();
    EXPECT_EQ(run.currentMode(), "test");
    EXPECT_DOUBLE_EQ(run.testProgress(), 1.0 / 8);

    // A copy, so the options and the right answer stay available while the controller's state
    // changes.
    const QuestionModel q = *run.currentQuestion();
    QString wrong;
    for (const QString &o : q.options)
        if (o != q.correctAnswer)
            wrong = o;
    run.selectAnswer(wrong);
    run.selectAnswer(q.correctAnswer);
    EXPECT_EQ(run.userAnswers()[0], std::optional<QString>(wrong)) << "the first tap counts";
    EXPECT_FALSE(run.isAnswerCorrect());
    EXPECT_TRUE(run.isAnswered());
    run.nextQuestion();
    EXPECT_FALSE(run.isAnswered());
    EXPECT_EQ(run.currentQuestionIndex(), 1);
}

TEST_F(QuestLearningTest, PlayAudioHoldsTheFlagHalfASecondAndGivesWayToAClosedController)
{
    speech->startsPlaying = false;
    QuestLearningController &run = open("level_0");
    // Empty text ends early with a toast: the flag stays down and the speech double is never asked
    // to speak.
    runTask(run.playAudio(QString()));
    EXPECT_EQ(toastsSaying(QStringLiteral("暂无内容")), 1);
    EXPECT_FALSE(run.isPlaying());
    EXPECT_TRUE(speech->spoken.isEmpty());

    // Started without waiting, because the call stays open until the clock is advanced; waiting
    // for it here would never reach that step.
    fw::fireAndForget(run.playAudio(QStringLiteral("Привет")), "test");
    testsupport::spinEvents(0);
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken[0].language, "ru");
    EXPECT_TRUE(run.isPlaying());
    // 499 ms keep the flag up and the next one drops it, which fixes the hold at exactly 500 ms.
    clock->clock.advance(499);
    testsupport::spinEvents(0);
    EXPECT_TRUE(run.isPlaying());
    clock->clock.advance(1);
    testsupport::spinEvents(0);
    EXPECT_FALSE(run.isPlaying());

    // A failing speech call raises the flag as well, as the last check of this test still finds it
    // set.
    speech->failSpeak = true;
    fw::fireAndForget(run.playAudio(QStringLiteral("Пока")), "test");
    testsupport::spinEvents(0);
    EXPECT_EQ(toastsSaying(QStringLiteral("播放失败")), 1);
    // The route closes while the flag is held: the late step leaves the closed controller alone.
    run.onClose();
    // Enough time for the flag to drop, as it did above. It stays up because the controller was
    // closed, and the object can still be read since the container has not removed it.
    clock->clock.advance(500);
    testsupport::spinEvents(0);
    EXPECT_TRUE(run.isPlaying());
}

// Covers four shapes of argument: none at all, a map without the key, a value of the wrong type,
// and a null pointer of the right type. Each has to end in a controller with no level.
TEST_F(QuestLearningTest, ARouteWithoutALevelRecordsNothing)
{
    const QVariant cases[] = {QVariant(), QVariant(QVariantMap{{"other", 1}}), QVariant(QVariantMap{{"level", 5}}),
                              QVariant(QVariantMap{{"level", QVariant::fromValue(QuestLevelPtr())}})};
    for (const QVariant &args : cases) {
        fw::Container::instance().remove<QuestLearningController>({}, true);
        QuestLearningController &run = fw::Container::instance().put<QuestLearningController>(
            std::make_unique<QuestLearningController>(args, speech));
        EXPECT_FALSE(run.currentLevel);
        EXPECT_EQ(run.currentKnowledge(), nullptr);
        EXPECT_EQ(run.currentQuestion(), nullptr);
        // With no points one step leaves the knowledge mode, and with no questions one more
        // reaches the result, so an empty visit cannot get stuck or read a missing item.
        run.nextKnowledge();
        run.nextQuestion();
        EXPECT_EQ(run.currentMode(), "result");
    }
    // The key itself must be absent: an opening without a level must not even write an empty
    // record.
    EXPECT_FALSE(sp->containsKey(QString::fromLatin1(QuestProgressService::progressKey)));
}

} // namespace
