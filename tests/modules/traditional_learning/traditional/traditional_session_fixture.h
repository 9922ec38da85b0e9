#pragma once

#include "support/learning_session_fixture.h"

#include "framework/container.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "widgets/effects/effect_random.h"

/// A traditional run against the fake server: a signed-in learner, a fixed seed, a fake speech
/// road and the manual clock.
class TraditionalSessionTest : public LearningSessionTest {
protected:
    TraditionalLearningController &open(bool review = false, bool waitForLoad = true)
    {
        TraditionalLearningController::Dependencies deps;
        deps.speech = speech;
        deps.autoPlay = [this] { return autoPlay; };
        deps.random = std::make_shared<EffectRandom>(1234);
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        deps.leaveRoute = [this] { ++leftRoute; };
        auto &c = fw::Container::instance().put<TraditionalLearningController>(
            std::make_unique<TraditionalLearningController>(std::optional<QString>(kBook), review, 20, deps));
        controller = &c;
        if (waitForLoad) {
            EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
            settle();
        }
        return c;
    }
    void close()
    {
        fw::Container::instance().remove<TraditionalLearningController>();
        controller = nullptr;
        settle();
    }

    /// Picks the right option (or a wrong one) and confirms it.
    void answer(bool right)
    {
        TraditionalLearningController &c = *controller;
        const std::optional<LearningQuestion> q = c.currentQuestion();
        ASSERT_TRUE(q);
        const int correct = q->correctIndex();
        c.selectAnswer(right ? correct : (correct + 1) % int(q->options.size()));
        c.checkAnswer();
        settle();
    }
    /// "Next" on the result page, and the time the step takes.
    void next()
    {
        controller->handleNextFromResult();
        step(600);
    }
    QStringList spokenTexts() const
    {
        QStringList out;
        for (const FakeSpeech::Spoken &s : speech->spoken)
            out.append(s.text);
        return out;
    }

    TraditionalLearningController *controller = nullptr;
};
