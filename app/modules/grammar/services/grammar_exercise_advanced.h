#pragma once

#include "modules/grammar/models/grammar_question.h"
#include "widgets/effects/effect_random.h"

#include <optional>

/// Link 4 of the test chain: five exercise generators joined, shuffled and cut to six.
class GrammarExerciseAdvanced {
public:
    GrammarExerciseAdvanced() = delete;

    /// The five generators' questions for `topicId`, in random order, at most six.
    static GrammarQuestionList generateComprehensiveTests(const QString &topicId);

    static GrammarQuestionList generateTransformationTests(const QString &topicId);
    static GrammarQuestionList generateErrorCorrectionTests(const QString &topicId);
    static GrammarQuestionList generateContextualTests(const QString &topicId);
    static GrammarQuestionList generateAnalysisTests(const QString &topicId);
    static GrammarQuestionList generateComparisonTests(const QString &topicId);

    /// Tests fix the order: the next shuffles draw from a generator with this seed.
    static void reseedRandomForTests(quint32 seed) { _random.emplace(seed); }

private:
    /// Created on first use from the system's entropy, then kept for the process.
    static std::optional<EffectRandom> _random;
};
