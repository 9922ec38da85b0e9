#pragma once

#include "modules/grammar/models/grammar_question.h"
#include "widgets/effects/effect_random.h"

#include <optional>

/// Link 5 of the test chain: ten exercise-type generators joined, shuffled and cut to ten.
class GrammarExerciseTypes {
public:
    GrammarExerciseTypes() = delete;

    /// The ten generators' questions for `topicId`, in random order, at most ten (which ten is
    /// random too when more were joined).
    static GrammarQuestionList generateMixedExercises(const QString &topicId);

    static GrammarQuestionList generateWordOrderTests(const QString &topicId);
    static GrammarQuestionList generateInflectionTests(const QString &topicId);
    static GrammarQuestionList generateContextTests(const QString &topicId);
    static GrammarQuestionList generateSynonymTests(const QString &topicId);
    static GrammarQuestionList generateAnalysisTests(const QString &topicId);
    static GrammarQuestionList generateSortingTests(const QString &topicId);
    static GrammarQuestionList generateMatchingTests(const QString &topicId);
    static GrammarQuestionList generateClozeTests(const QString &topicId);
    static GrammarQuestionList generateSentenceBuildingTests(const QString &topicId);
    static GrammarQuestionList generateErrorCorrectionTests(const QString &topicId);

    /// Tests fix the draw: the next shuffles use a generator with this seed.
    static void reseedRandomForTests(quint32 seed) { _random.emplace(seed); }

private:
    /// Its own source, apart from GrammarExerciseAdvanced's; created on first use.
    static std::optional<EffectRandom> _random;
};
