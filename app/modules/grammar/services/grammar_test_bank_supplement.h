#pragma once

#include "modules/grammar/models/grammar_question.h"

/// Link 2 of the test chain: one supplementary list for each of 38 topic ids.
class GrammarTestBankSupplement {
public:
    GrammarTestBankSupplement() = delete;

    /// The topic's list, or empty for an id no row names (exact compare).
    static GrammarQuestionList getSupplementTests(const QString &topicId);
};
