#pragma once

#include "modules/grammar/models/grammar_question.h"

/// Link 1 of the test chain: the base topic lists and the fixed comprehensive set. The lists are
/// data (grammar_banks/grammar_test_bank.json and its folder); every call returns a new list.
class GrammarTestBank {
public:
    GrammarTestBank() = delete;

    /// The topic's list (10, 15 or 30 questions), or empty for an id no row names (exact compare).
    static GrammarQuestionList getAdvancedTests(const QString &topicId);
    /// The five questions of topic "comprehensive".
    static GrammarQuestionList getComprehensiveTests();
};
