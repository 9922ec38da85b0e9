#pragma once

#include "modules/progressive_learning/models/learning_stage.h"
#include "modules/progressive_learning/models/progressive_learning_word.h"

#include <QList>

#include <memory>
#include <optional>

class EffectRandom;

/// One group of a progressive session and its stage machine: which words each stage asks about,
/// in which order, and which stage follows which. Owned by the controller's group list.
class ProgressiveLearningGroup {
public:
    /// `random` shuffles the stage lists; null: an entropy-seeded source of its own.
    explicit ProgressiveLearningGroup(
        QList<ProgressiveWordPtr> words = {}, std::shared_ptr<EffectRandom> random = nullptr);

    /// In book order; results replace items in place, a slash removes them.
    QList<ProgressiveWordPtr> words;
    LearningStage currentStage = LearningStage::wordDetail;
    int currentWordIndex = 0;

    /// The words the current stage asks about, in asking order. The word-detail stage is `words`
    /// itself (a replaced word shows at once); every other stage is a shuffled copy kept until the
    /// stage changes or the cache is dropped.
    QList<ProgressiveWordPtr> getWordsForCurrentStage();
    /// The next stage by the transition table; drops the cache, index 0.
    void moveToNextStage();
    bool isCurrentStageCompleted();
    void moveToNextWord() { ++currentWordIndex; }
    void moveToPreviousWord()
    {
        if (currentWordIndex > 0)
            --currentWordIndex;
    }
    /// The stage list's item at the index, null past either end.
    ProgressiveWordPtr currentWord();

    /// Position of `word` (by identity) in `words`, -1 when it is not there.
    qsizetype indexOf(const ProgressiveWordPtr &word) const;
    /// Replaces `word` (by identity) with `replacement`; false when it is not in `words`.
    bool replace(const ProgressiveWordPtr &word, ProgressiveWordPtr replacement);
    void dropStageCache() { m_stageWordsCache.reset(); }
    /// Back to word detail with fresh, unrated words over the same data.
    void restart();

    /// The next stage after `from` for these words (the transition table).
    LearningStage nextStageAfter(LearningStage from) const;

private:
    QList<ProgressiveWordPtr> selectWords(LearningStage stage) const;

    std::shared_ptr<EffectRandom> m_random;
    std::optional<QList<ProgressiveWordPtr>> m_stageWordsCache;
};

using ProgressiveGroupPtr = std::shared_ptr<ProgressiveLearningGroup>;
