/*
 * The tests run ProgressiveLearningAudioService against a recording FakeSpeech and a manual clock,
 * so its pauses are measured in simulated milliseconds. A test starts a coroutine detached, which
 * leaves a slot that stays empty until the task ends, then moves the clock and compares the slot
 * with the texts the speech double was asked for. The cases cover the order of loads, callers that
 * share one load, a service destroyed during a load, cancellation, and auto-play.
 */
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/progressive_learning/progressive_test_words.h"
#include "modules/progressive_learning/services/progressive_learning_audio_service.h"
#include "support/doubles/fake_speech.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

using progressivetest::word;

// Both parameters are taken by value so they live in the coroutine frame after start() has
// returned. If the task throws, the assignment is never reached and the slot stays empty.
template <typename T> QCoro::Task<> progressiveAudioKeep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}

class ProgressiveAudioTest : public ::testing::Test {
protected:
    /// Starts `task` and lets it run to its first wait.
    template <typename T> std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
    {
        // An empty slot means the task is still waiting, which differs from a task that ended with
        // false. Check has_value() before reading `**result`.
        auto out = std::make_shared<std::optional<T>>();
        fw::fireAndForget(progressiveAudioKeep<T>(std::move(task), out), QStringLiteral("test"));
        return out;
    }
    void advance(qint64 ms)
    {
        // Small slices let a coroutine woken by one timer set its next one at the right simulated
        // time, which a single jump would not. The time is rounded up to whole slices: advance(25)
        // moves the clock 30 ms.
        for (qint64 done = 0; done < ms; done += 10) {
            clock.clock.advance(10);
            testsupport::spinEvents(0);
        }
    }

    fw::ScopedManualClock clock;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    // The service reads this through its callback, so a test can flip it after the service is
    // built.
    bool autoPlay = true;
    ProgressiveLearningAudioService audio{ speech, [this] { return autoPlay; } };
};

} // namespace

TEST_F(ProgressiveAudioTest, ReadinessWaitsForTheWordThenItsExample)
{
    struct Case {
        const char *what;
        std::optional<QString> example;
        QStringList preloads;
        qint64 readyAfter;
    };
    const Case cases[] = {
        { "no example", std::nullopt, { "дом" }, 200 },
        { "with example", QStringLiteral("Мой дом."), { "дом", "Мой дом." }, 400 },
    };
    // Both cases use id "1" and the same speech double. The second still expects "дом" to be
    // preloaded again, so a finished load must not be reused.
    for (const Case &c : cases) {
        speech->preloads.clear();
        const auto result
            = start(audio.ensureWordAudioReady(ProgressiveLearningWord::create(word("1", "дом", "房子", c.example))));
        // The readiness time is bracketed by 10 ms on either side: a word due at 200 must be
        // pending at 190 and ready at 210.
        advance(c.readyAfter - 10);
        EXPECT_FALSE(result->has_value()) << c.what;
        advance(20);
        ASSERT_TRUE(result->has_value()) << c.what;
        EXPECT_TRUE(**result) << c.what;
        EXPECT_EQ(speech->preloadedTexts(), c.preloads) << c.what;
        EXPECT_FALSE(audio.isLoading(ProgressiveLearningAudioService::wordKey(word("1", "дом", "房子")))) << c.what;
    }
}

TEST_F(ProgressiveAudioTest, ASecondCallerSharesTheRunningLoadAndItsFailure)
{
    const struct Case {
        const char *what;
        bool throws;
        bool preloadResult;
        bool ready;
    } cases[] = {
        { "the load fails with an error", true, true, false },
        { "the speech answers false: the word counts as ready", false, false, true },
        { "the speech answers true", false, true, true },
    };
    // The load takes a while, so the second caller joins it.
    speech->preloadMs = 100;
    // A new id for each case keeps it from meeting any state the service holds for the previous
    // word.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        speech->preloads.clear();
        speech->throwOnPreload = c.throws;
        speech->preloadResult = c.preloadResult;
        const ProgressiveWordPtr w = ProgressiveLearningWord::create(word(QString::number(++n), "кот", "猫"));
        const auto first = start(audio.ensureWordAudioReady(w));
        const auto second = start(audio.ensureWordAudioReady(w));
        advance(400);
        ASSERT_TRUE(first->has_value() && second->has_value());
        EXPECT_EQ(**first, c.ready);
        EXPECT_EQ(**second, c.ready) << "a waiter hears whether the shared load failed";
        EXPECT_EQ(speech->preloads.size(), 1) << "one load for both";
    }
    speech->throwOnPreload = false;
    speech->preloadMs = 0;
}

// A swipe's wait for a word's audio may outlive its page: the service goes, the load ends later.
TEST_F(ProgressiveAudioTest, AReadinessWaitOutlivingItsServiceEndsUnready)
{
    // The slow preload keeps both waits pending when the service is destroyed below.
    speech->preloadMs = 100;
    auto owned = std::make_unique<ProgressiveLearningAudioService>(speech, [] { return true; });
    const ProgressiveWordPtr w = ProgressiveLearningWord::create(word("1", "кот", "猫", QStringLiteral("Кот спит.")));
    const auto first = start(owned->ensureWordAudioReady(w));
    const auto joined = start(owned->ensureWordAudioReady(w));
    owned.reset();
    testsupport::spinEvents(0);
    ASSERT_TRUE(joined->has_value()) << "the service's end tells whoever joined";
    EXPECT_FALSE(**joined);
    // The first caller is still suspended in the speech's own load, which the service's end does
    // not stop. It gets its answer only when that load finishes.
    EXPECT_FALSE(first->has_value());
    advance(400);
    ASSERT_TRUE(first->has_value());
    EXPECT_FALSE(**first);
    EXPECT_EQ(speech->preloadedTexts(), QStringList{ "кот" }) << "the example is not loaded for a gone service";
    speech->preloadMs = 0;
}

TEST_F(ProgressiveAudioTest, CancellationRefusesOrGivesUpTheExample)
{
    const ProgressiveWordPtr w = ProgressiveLearningWord::create(word("1", "кот", "猫", QStringLiteral("Кот спит.")));
    audio.cancelAudioRequest(*w);
    const auto refused = start(audio.ensureWordAudioReady(w));
    // The refusal arrives without the clock moving, so a cancelled word is turned away before any
    // wait.
    ASSERT_TRUE(refused->has_value());
    EXPECT_FALSE(**refused);
    EXPECT_TRUE(speech->preloads.isEmpty()) << "no speech request for a cancelled word";

    audio.clearCancelledRequests();
    const auto ready = start(audio.ensureWordAudioReady(w));
    // At 100 ms the word has been requested but its example has not. Cancelling here drops the
    // example, yet the word still ends as ready.
    advance(100);
    audio.cancelAudioRequest(*w); // after the word's audio arrived: only the example is given up
    advance(300);
    ASSERT_TRUE(ready->has_value());
    EXPECT_TRUE(**ready);
    EXPECT_EQ(speech->preloadedTexts(), QStringList{ "кот" });
    EXPECT_FALSE(audio.isCancelled(ProgressiveLearningAudioService::wordKey(*w->wordData)))
        << "a finished load forgets its cancel";
}

TEST_F(ProgressiveAudioTest, PreloadsAndAutoPlayFollowTheRules)
{
    // Three words go in, but only the first two are preloaded, the first together with its
    // example. "лес" must not appear in the list.
    audio.preloadHeadWordsDuringLoading(
        { word("1", "дом", "房子", QStringLiteral("Дом.")), word("2", "猫咪", "猫"), word("3", "лес", "森林") });
    EXPECT_TRUE(speech->preloads.isEmpty()) << "nothing on the loading path itself";
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->preloadedTexts(), (QStringList{ "дом", "Дом.", "猫咪" }));
    EXPECT_EQ(speech->preloads.at(2).language, QStringLiteral("zh"));

    speech->preloads.clear();
    audio.preloadHeadWordsDuringLoading({ word("1", "дом", "房子") });
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->preloadedTexts(), QStringList{ "дом" }) << "a one-word session preloads that word only";

    const ProgressiveWordPtr w = ProgressiveLearningWord::create(word("1", "дом", "房子"));
    autoPlay = false;
    fw::fireAndForget(audio.autoPlayCurrentWord(w), QStringLiteral("test"));
    advance(300);
    EXPECT_TRUE(speech->spoken.isEmpty()) << "auto-play off: silent";
    autoPlay = true;
    fw::fireAndForget(audio.autoPlayCurrentWord(w), QStringLiteral("test"));
    // Auto-play has a delay of its own: still silent at 190 ms, spoken by 210 ms.
    advance(190);
    EXPECT_TRUE(speech->spoken.isEmpty());
    advance(20);
    EXPECT_EQ(speech->spokenTexts(), QStringList{ "дом" });
}
