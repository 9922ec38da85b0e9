#pragma once

#include "base/model/learning_words_response.h"

#include <QList>

#include <QCoroTask>

#include <functional>
#include <memory>

class SpeechPlayback;

/// Preloads the speech of the two words after the current question, one after the other,
/// giving up as soon as a newer preload or a fast switch outdates the work.
class TraditionalLearningAudioPreloader {
public:
    using GenerationTest = std::function<bool(int)>;

    explicit TraditionalLearningAudioPreloader(std::shared_ptr<SpeechPlayback> speech);

    /// `words` is read again at each step: the list may change while it runs.
    QCoro::Task<> dynamicPreloadWords(std::function<QList<LearningWordData>()> words, int currentIndex,
        std::function<bool()> isFastSwitching, int generation, GenerationTest isGenerationValid);
    QCoro::Task<bool> preloadWordImmediately(LearningWordData word, int generation, GenerationTest isGenerationValid);

private:
    std::shared_ptr<SpeechPlayback> m_speech;
};
