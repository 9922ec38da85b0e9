/*
 * Drives a progressive learning run from its first word to completion against canned replies and a
 * clock that moves only when told to. SetUp registers the replies and the completion flag; a test
 * then calls serveWords before open, because open waits for the words to load. From there playOnce
 * answers whatever stage the controller is in and moves the clock past that stage's pause, and
 * playToTheEnd repeats this until the run is over. What the controller posted can be read back
 * through bodiesOf, with textsOf and flagsOf unpacking the lists.
 */
#pragma once

#include "support/controller_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "global/global.h"
#include "modules/vocabulary/learning/progressive_learning/progressive_learning_controller.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

/// A progressive run against the fake server: a signed-in learner, a fixed seed, a fake speech
/// road and the manual clock, with a driver that answers each stage as a plan says.
class ProgressiveSessionTest : public ControllerHarness {
public:
    /// {"id", "word", "translation", "examples"} entries as the server sends them.
    struct Entry {
        QString id;
        QString word;
        QString translation;
        QString example;
    };
    /// How the learner answers.
    struct Plan {
        QMap<QString, UserChoice> ratings; // missing: unknown
        // The three sets hold word ids, as served in Entry::id. An id in both spelling sets ends
        // up skipped, since playOnce looks at the skip set first after the wrong answer.
        QSet<QString> wrongChoice;
        QSet<QString> wrongSpellingThenRetry;
        QSet<QString> wrongSpellingThenSkip;
        bool wrongJoinFirst = true;
    };

protected:
    static inline const QString kWords = QStringLiteral("/api/learning/words");
    static inline const QString kRecords = QStringLiteral("/api/learning/updateRecords");
    static inline const QString kSlash = QStringLiteral("/api/learning/slashWords");
    static inline const QString kSingle = QStringLiteral("/api/learning/records/single");
    static inline const QString kBook = QStringLiteral("book-1");

    void SetUp() override
    {
        ControllerHarness::SetUp();
        signIn({ .userId = QStringLiteral("u-1") });
        server->on("POST", kRecords, testsupport::Response::json(R"({"code":2000,"success":true,"data":true})"));
        server->on("POST", kSlash, testsupport::Response::json(R"({"code":2000,"success":true,"data":null})"));
        server->on("POST", kSingle, testsupport::Response::json(R"({"code":2000,"data":null})"));
        server->on("POST", QStringLiteral("/api/check-in/learning-data/update"),
            testsupport::Response::json(R"({"code":2000})"));
        auto flag = std::make_unique<fw::Observable<bool>>(false);
        // The raw pointer is taken before the move, which leaves flag empty. The container owns
        // the observable from then on, so completed is usable only while it stays registered.
        completed = flag.get();
        fw::Container::instance().put<fw::Observable<bool>>(std::move(flag), Global::learningCompletedTag, true);
    }

    void serveWords(const QList<Entry> &entries)
    {
        Json words = Json::array();
        for (const Entry &e : entries) {
            Json w = { { "wordId", toStdString(e.id) }, { "word", toStdString(e.word) },
                { "translation", toStdString(e.translation) } };
            // An entry without an example is sent without the key, not with empty text, so the
            // model sees the field as missing.
            if (!e.example.isEmpty())
                w["examples"] = toStdString(e.example);
            words.push_back(w);
        }
        const Json body
            = { { "code", 2000 }, { "success", true }, { "message", "ok" }, { "data", { { "words", words } } } };
        server->on("POST", kWords, testsupport::Response::json(QByteArray::fromStdString(body.dump())));
    }

    ProgressiveLearningController &open(bool review = false)
    {
        ProgressiveLearningController::Dependencies deps;
        deps.speech = speech;
        deps.autoPlay = [] { return true; };
        // The fixed seed makes whatever the controller draws at random repeat from run to run.
        deps.random = std::make_shared<EffectRandom>(1234);
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        auto &c = fw::Container::instance().put<ProgressiveLearningController>(
            std::make_unique<ProgressiveLearningController>(review, kBook, deps));
        controller = &c;
        // This is EXPECT and not ASSERT because a fatal assertion needs a function returning void.
        // After a timeout the caller still gets a controller, one that is still loading.
        EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
        settle();
        return c;
    }
    void close()
    {
        fw::Container::instance().remove<ProgressiveLearningController>();
        // The container held the controller, so the pointer is cleared at once and settle then
        // runs whatever the removal queued.
        controller = nullptr;
        settle();
    }

    void settle()
    {
        // The second pass picks up events that handlers queued during the first.
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
    /// Moves the clock on in small steps, letting the event loop run between them.
    void step(qint64 ms)
    {
        // The last slice is cut to fit, so step(120) advances 50, 50 and 20. Running events
        // between slices lets a timer started in one slice fire in a later one, which a single
        // jump could miss.
        for (qint64 done = 0; done < ms; done += 50) {
            clock->clock.advance(qMin<qint64>(50, ms - done));
            testsupport::spinEvents(0);
        }
        settle();
    }

    /// Answers whatever the current stage asks, once.
    void playOnce(const Plan &plan)
    {
        ProgressiveLearningController &c = *controller;
        // Read before answering, because an answer can move the controller on to another word.
        const ProgressiveWordPtr word = c.currentWord();
        switch (c.currentStage.value()) {
        case LearningStage::wordDetail:
            ASSERT_TRUE(word);
            c.handleWordDetailChoice(plan.ratings.value(word->wordId(), UserChoice::unknown), word);
            settle();
            break;
        case LearningStage::listening: {
            // The question can lag behind the word, so it is awaited until it belongs to the
            // current one; otherwise the index would answer the previous word's question.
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
            // A wrong pick is the option after the right one, wrapping at the end: with 4 options
            // and index 3 correct, (3 + 1) % 4 gives 0. It is wrong only if there are at least two
            // options.
            const int pick = plan.wrongChoice.contains(q->word->wordId())
                ? (q->correctIndex + 1) % int(q->options.size())
                : q->correctIndex;
            c.handleMultipleChoiceAnswer(pick);
            step(ProgressiveLearningController::answerPauseMs);
            break;
        }
        case LearningStage::reviewWrong:
        case LearningStage::reviewSpellingWrong:
            // The review stages are passed by skipping, whatever the plan says; no answer is given
            // there.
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
                    // This leaves the whole switch, so a skipped word never reaches the correct
                    // spelling below.
                    break;
                }
                c.retrySpelling();
            }
            // The right answer is typed untidily on purpose: "дом" goes in as "ДОМ!", so the run
            // moves on only if the check ignores case and the closing mark.
            c.spellingHelper().userInput.set(word->text().toUpper() + QStringLiteral("!"));
            c.submitSpellingAnswer();
            step(ProgressiveSpellingHelper::correctPauseMs);
            break;
        }
        case LearningStage::sentenceFill: {
            // The controller may leave this stage while the question is awaited, so the wait ends
            // on either outcome. If the stage has changed there is nothing to answer, and the next
            // playOnce deals with the new one.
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
            const MatchingGamePtr game = c.matchingHelper().gameData.value();
            const int n = int(game->pairs.size());
            // Takes pair numbers and turns them into card positions, since the handler expects a
            // position in the displayed order: with an order of 2, 0, 1, pair 0 sits at position
            // 1. The game data is fetched anew for each card in case a selection has replaced it.
            const auto join = [&](int r, int ch) {
                c.handleMatchingSelection(int(c.matchingHelper().gameData.value()->rerororOrder.indexOf(r)), true);
                c.handleMatchingSelection(int(c.matchingHelper().gameData.value()->chineseOrder.indexOf(ch)), false);
            };
            // A wrong join needs two pairs with different translations; with equal ones, joining 0
            // to 1 would not be clearly wrong. The step then lets the mistake clear before the
            // real joins start.
            if (plan.wrongJoinFirst && n > 1 && game->pairs.at(0).chinese != game->pairs.at(1).chinese) {
                join(0, 1);
                step(ProgressiveMatchingHelper::wrongClearMs);
            }
            for (int p = 0; p < n; ++p)
                join(p, p);
            // Both delays must pass, the check of the finished board and then the closing of the
            // group, before the next stage can be read.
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
        // The step limit turns a run that never finishes into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < maxSteps && !controller->isCompleted.value(); ++i) {
            playOnce(plan);
            // A fatal assertion inside playOnce returns only from playOnce, so without this check
            // the loop would go on after the failure.
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_TRUE(controller->isCompleted.value()) << "the run did not end";
    }

    QList<Json> bodiesOf(const QString &path) const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", path))
            out.append(Json::parse(r.body.toStdString()));
        return out;
    }
    static QStringList textsOf(const Json &list)
    {
        QStringList out;
        for (const Json &v : list)
            out.append(QString::fromStdString(v.get<std::string>()));
        return out;
    }
    static QList<bool> flagsOf(const Json &list)
    {
        QList<bool> out;
        for (const Json &v : list)
            out.append(v.get<bool>());
        return out;
    }

    // A static function with parameters and not a coroutine lambda: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object and can be gone by the time it
    // resumes. The answer is read when the question is put, so a test may change slashAnswer after
    // open.
    static QCoro::Task<std::optional<bool>> answerSlash(ProgressiveSessionTest *test, QString word)
    {
        test->slashAsked.append(word);
        co_return test->slashAnswer;
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    /// What the slash confirmation answers, and the words it was asked about.
    std::optional<bool> slashAnswer = true;
    QStringList slashAsked;
    ProgressiveLearningController *controller = nullptr;
    fw::Observable<bool> *completed = nullptr;
};
