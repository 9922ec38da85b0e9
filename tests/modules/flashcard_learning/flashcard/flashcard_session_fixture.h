/*
 * Sets up a flashcard run that tests can open, swipe through and close as the app's route would.
 * `open()` puts the three services and then the controller into the global container and waits for
 * the deck; `close()` takes them out in reverse order, so the controller never outlives a service.
 * Between the two, `swipe()` and `drive()` move the manual clock while the code under test works.
 */
#pragma once

#include "support/learning_session_fixture.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/learning_record_sync_service.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "support/clock_pump.h"

/// A flashcard run against the fake server: a signed-in learner, the route's three services on a
/// fake speech road, and the manual clock.
class FlashcardSessionTest : public LearningSessionTest {
protected:
    void SetUp() override
    {
        LearningSessionTest::SetUp();
        // Put once per test and not touched by `close()`, so it stays while routes are opened and
        // closed.
        fw::Container::instance().put<LearningRecordSyncService>(
            std::make_unique<LearningRecordSyncService>(), {}, true);
    }

    /// The route's services and controller, as the binding puts them, on the fake speech road.
    FlashcardController &open(bool review = false, bool sentence = false, bool waitForLoad = true)
    {
        fw::Container &container = fw::Container::instance();
        auto speechRoad = speech;
        brainwash = &container.put<FlashcardBrainwashService>(std::make_unique<FlashcardBrainwashService>(speechRoad));
        // The switch is read through the lambda whenever the service asks, so a test may change
        // `autoPlay` after opening.
        audio = &container.put<FlashcardAudioService>(
            std::make_unique<FlashcardAudioService>(speechRoad, [this] { return autoPlay; }));
        stats = &container.put<FlashcardLearningStatsService>(std::make_unique<FlashcardLearningStatsService>());
        FlashcardController::Dependencies deps;
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        deps.leaveRoute = [this] { ++leftRoute; };
        auto &c
            = container.put<FlashcardController>(std::make_unique<FlashcardController>(kBook, sentence, review, deps));
        controller = &c;
        // Passing false lets a test act while the deck is still loading; it then has to wait for
        // the load itself.
        if (waitForLoad) {
            EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
            settle();
        }
        return c;
    }
    void close()
    {
        fw::Container &container = fw::Container::instance();
        container.remove<FlashcardController>();
        container.remove<FlashcardLearningStatsService>();
        container.remove<FlashcardAudioService>();
        container.remove<FlashcardBrainwashService>();
        // The reference returned by `open()` ends here too. The service pointers are set again by
        // the next `open()`, so use them only between the two.
        controller = nullptr;
        settle();
    }

    /// A swipe and the time its move takes.
    void swipe(bool right, qint64 after = 400)
    {
        right ? controller->handleSwipeRight() : controller->handleSwipeLeft();
        step(after);
    }
    // The task is taken by value so that the coroutine's frame owns it while it waits. `done` must
    // outlive the task.
    static QCoro::Task<> markDone(QCoro::Task<> task, bool *done)
    {
        co_await std::move(task);
        *done = true;
    }
    /// Runs `task` to its end, moving the manual clock on meanwhile.
    void drive(QCoro::Task<> task)
    {
        // Waiting without moving the clock would never end for a task that sleeps on it, so the
        // task runs alongside the pump.
        bool done = false;
        fw::fireAndForget(markDone(std::move(task), &done), QStringLiteral("test"));
        EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
    }
    QStringList deckIds() const
    {
        QStringList out;
        for (const FlashcardData &card : controller->flashcards.value())
            out.append(card.id);
        return out;
    }

    FlashcardController *controller = nullptr;
    FlashcardBrainwashService *brainwash = nullptr;
    FlashcardAudioService *audio = nullptr;
    FlashcardLearningStatsService *stats = nullptr;
};
