#pragma once

#include "modules/grammar/models/grammar_question.h"

/// Link 3 of the test chain: six questions for each of ten topics.
class GrammarTestExtended {
public:
    GrammarTestExtended() = delete;

    /// The list of the first row whose topic id equals `topicId`, or empty.
    static GrammarQuestionList getAllExtendedTests(const QString &topicId);

    static GrammarQuestionList getNounCaseTests();
    static GrammarQuestionList getMotionVerbTests();
    static GrammarQuestionList getPrepositionExtendedTests();
    static GrammarQuestionList getTenseExtendedTests();
    static GrammarQuestionList getAdjectiveAgreementExtendedTests();
    static GrammarQuestionList getNumeralExtendedTests();
    static GrammarQuestionList getImpersonalTests();
    static GrammarQuestionList getReportedSpeechTests();
    static GrammarQuestionList getHypotheticalTests();
    static GrammarQuestionList getEmphasisTests();
};
