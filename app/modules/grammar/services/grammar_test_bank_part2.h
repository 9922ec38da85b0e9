#pragma once

#include "modules/grammar/models/grammar_question.h"

/// The three base lists that GrammarTestBank's dispatch hands to a second class.
class GrammarTestBankPart2 {
public:
    GrammarTestBankPart2() = delete;

    static GrammarQuestionList getMotionVerbsTests();
    static GrammarQuestionList getImpersonalSentencesTests();
    static GrammarQuestionList getParticlesTests();
};
