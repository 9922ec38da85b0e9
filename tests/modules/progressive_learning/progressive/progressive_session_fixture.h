/*
 * The fixture opens a ProgressiveLearningController in the app container and plays a whole run
 * through its public handlers. A Plan says which words are rated or answered wrongly; playOnce()
 * looks at the current stage, gives one answer and moves the clock past the pause that follows.
 * playToTheEnd() repeats this until the run reports completion. The container owns the controller,
 * and tear-down removes it before the base fixture is taken down.
 */
#pragma once

#include "support/learning_session_fixture.h"

#include "framework/container.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "support/http_answers.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

/// A progressive run against the fake server: a signed-in learner, a fixed seed, a fake speech
/// road and the manual clock, with a driver that answers each stage as a plan says.
class ProgressiveSessionTest : public LearningSessionTest {
public:
    /// How the learner answers.
    struct Plan {
        // Keyed by word id, like the sets below.
        QMap<QString, UserChoice> ratings; // missing: unknown
        QSet<QString> wrongChoice;
        QSet<QString> wrongSpellingThenRetry;
        // Wins over the retry set when an id is in both, because the driver leaves the stage right
        // after skipping.
        QSet<QString> wrongSpellingThenSkip;
        bool wrongJoinFirst = true;
    };

protected:
    static inline const QString kSingle = QStringLiteral("/api/learning/records/single");

    void SetUp() override
    {
        // Must come first, since the route below is added to a server that has to exist by then.
        LearningSessionTest::SetUp();
        server->on("POST", kSingle, testsupport::Response::json(R"({"code":2000,"data":null})"));
    }
    void TearDown() override
    {
        // The run ends while this test's server and learner are still there. Closed later, its
        // tracker's last report failed once the server had gone, and the increments it keeps for
        // the learner were sent first thing by the next test's run.
        endRun();
        // Requests sent while the run was closing must finish before the base class tears down
        // what they use.
        EXPECT_TRUE(testsupport::waitForHttpIdle());
        LearningSessionTest::TearDown();
    }
    /// Closes the run's controller; a fixture with a page leaves its route first.
    virtual void endRun()
    {
        // A test may have closed the run already, so removal is attempted only while a controller
        // is registered.
        if (fw::Container::instance().isRegistered<ProgressiveLearningController>())
            fw::Container::instance().remove<ProgressiveLearningController>({}, true);
        controller = nullptr;
        settle();
    }

    // Returns once loading has finished. The reference is valid only until close() or endRun()
    // removes the controller from the container.
    ProgressiveLearningController &open(bool review = false)
    {
        ProgressiveLearningController::Dependencies deps;
        deps.speech = speech;
        deps.autoPlay = [] { return true; };
        // A fixed seed makes shuffles and options the same on each run.
        deps.random = std::make_shared<EffectRandom>(1234);
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        auto &c = fw::Container::instance().put<ProgressiveLearningController>(
            std::make_unique<ProgressiveLearningController>(review, kBook, deps));
        controller = &c;
        EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
        settle();
        return c;
    }
    void close()
    {
        fw::Container::instance().remove<ProgressiveLearningController>();
        controller = nullptr;
        settle();
    }

    /// Steps of 50 ms: the stages' pauses are multiples of it.
    void step(qint64 ms) { LearningSessionTest::step(ms, 50); }

    /// Answers whatever the current stage asks, once.
    void playOnce(const Plan &plan)
    {
        ProgressiveLearningController &c = *controller;
        // May be null in stages that do not ask about one word, so only the cases that use it
        // assert it.
        const ProgressiveWordPtr word = c.currentWord();
        switch (c.currentStage.value()) {
        case LearningStage::wordDetail:
            ASSERT_TRUE(word);
            c.handleWordDetailChoice(plan.ratings.value(word->wordId(), UserChoice::unknown), word);
            settle();
            break;
        case LearningStage::listening: {
            // The question may still be the previous word's for a moment. Answering before it
            // matches the current word would use the wrong correct index.
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return c.listeningQuestion.value() && c.listeningQuestion.value()->word == c.currentWord(); }));
            c.handleListeningAnswer(c.listeningQuestion.value()->correctIndex);
            step(ProgressiveLearningController::answerPauseMs);
            break;
        }
        case LearningStage::multipleChoice: {
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return c.multipleChoiceQuestion.value() && c.multipleChoiceQuestion.value()->word == c.currentWord();
            }));
            const MultipleChoiceQuestionPtr q = c.multipleChoiceQuestion.value();
            // A wrong pick is the option after the right one, wrapping at the end: with four
            // options and the answer at 3, it picks 0.
            const int pick = plan.wrongChoice.contains(q->word->wordId())
                ? (q->correctIndex + 1) % int(q->options.size())
                : q->correctIndex;
            c.handleMultipleChoiceAnswer(pick);
            step(ProgressiveLearningController::answerPauseMs);
            break;
        }
        case LearningStage::reviewWrong:
        case LearningStage::reviewSpellingWrong:
            c.skipCurrentWord();
            settle();
            break;
        case LearningStage::spelling: {
            ASSERT_TRUE(word);
            const QString id = word->wordId();
            if (plan.wrongSpellingThenRetry.contains(id) || plan.wrongSpellingThenSkip.contains(id)) {
                c.spellingHelper().userInput.set(QStringLiteral("неправильно"));
                c.submitSpellingAnswer();
                step(600);
                if (plan.wrongSpellingThenSkip.contains(id)) {
                    c.skipSpellingWord();
                    settle();
                    break;
                }
                c.retrySpelling();
            }
            // Capitals and the exclamation mark are deliberate noise that the spelling check
            // forgives, so this still counts as right.
            c.spellingHelper().userInput.set(word->text().toUpper() + QStringLiteral("!"));
            c.submitSpellingAnswer();
            step(ProgressiveSpellingHelper::correctPauseMs);
            break;
        }
        case LearningStage::sentenceFill: {
            // The stage can also move on by itself, without a question to answer. Waiting for the
            // question alone would then time out.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return c.currentStage.value() != LearningStage::sentenceFill
                    || (c.sentenceQuestion.value() && c.sentenceQuestion.value()->word == c.currentWord());
            }));
            if (c.currentStage.value() != LearningStage::sentenceFill)
                break;
            c.handleSentenceReconstructionAnswer(c.sentenceQuestion.value()->correctOrder);
            step(ProgressiveLearningController::sentencePauseMs);
            break;
        }
        case LearningStage::matching: {
            ASSERT_TRUE(testsupport::waitUntil([&] { return bool(c.matchingHelper().gameData.value()); }));
            // Holding the pointer keeps the pair list alive while the joins below replace or
            // change the helper's game. The card positions are read from the current game at each
            // tap.
            const MatchingGamePtr game = c.matchingHelper().gameData.value();
            const int n = int(game->pairs.size());
            const auto join = [&](int r, int ch) {
                c.handleMatchingSelection(int(c.matchingHelper().gameData.value()->rerororOrder.indexOf(r)), true);
                c.handleMatchingSelection(int(c.matchingHelper().gameData.value()->chineseOrder.indexOf(ch)), false);
            };
            // Needs two pairs with different translations: with equal ones, joining 0 with 1 would
            // be right and there would be nothing to clear.
            if (plan.wrongJoinFirst && n > 1 && game->pairs.at(0).chinese != game->pairs.at(1).chinese) {
                join(0, 1);
                // Waits until the wrong join has come apart, so the right joins start from free
                // cards.
                step(ProgressiveMatchingHelper::wrongClearMs);
            }
            for (int p = 0; p < n; ++p)
                join(p, p);
            // The result check and the closing of the group follow one another, so both delays
            // have to pass.
            step(
                ProgressiveLearningController::matchingCheckDelayMs + ProgressiveLearningController::groupCloseDelayMs);
            break;
        }
        case LearningStage::completed:
            settle();
            break;
        }
    }

    /// Plays until the run is completed (or `maxSteps` answers).
    void playToTheEnd(const Plan &plan, int maxSteps = 300)
    {
        // A fatal assertion only leaves playOnce(), not this loop, so it is checked after each
        // answer. The step limit keeps a run that stops advancing from looping for ever.
        for (int i = 0; i < maxSteps && !controller->isCompleted.value(); ++i) {
            playOnce(plan);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_TRUE(controller->isCompleted.value()) << "the run did not end";
    }

    // Does not own the controller, so it is reset to null whenever the container removes the
    // object.
    ProgressiveLearningController *controller = nullptr;
};
