/*
 * Reads one bank along two paths: a topic id goes through dispatch, and a list name goes through
 * function. The ten named getters share a helper and differ only in the name they pass. No list is
 * kept here, so each call asks the repository again.
 */
#include "modules/grammar/services/grammar_test_extended.h"

#include "modules/grammar/services/grammar_bank_repository.h"

namespace {
const QString kGrammarExtendedBank = QStringLiteral("grammar_test_extended");

// The bank is fixed here, so a getter can only reach lists of this bank. The compiler does not
// check the name.
GrammarQuestionList grammarExtended(const char *function)
{
    return GrammarBankRepository::instance().function(kGrammarExtendedBank, QString::fromLatin1(function));
}
} // namespace

// Unlike the named getters, this leaves the choice of list to the bank's rows, so the topic ids do
// not appear in this code.
GrammarQuestionList GrammarTestExtended::getAllExtendedTests(const QString &topicId)
{
    return GrammarBankRepository::instance().dispatch(kGrammarExtendedBank, topicId);
}

GrammarQuestionList GrammarTestExtended::getNounCaseTests()
{
    return grammarExtended("getNounCaseTests");
}
GrammarQuestionList GrammarTestExtended::getMotionVerbTests()
{
    return grammarExtended("getMotionVerbTests");
}
GrammarQuestionList GrammarTestExtended::getPrepositionExtendedTests()
{
    return grammarExtended("getPrepositionExtendedTests");
}
GrammarQuestionList GrammarTestExtended::getTenseExtendedTests()
{
    return grammarExtended("getTenseExtendedTests");
}
GrammarQuestionList GrammarTestExtended::getAdjectiveAgreementExtendedTests()
{
    return grammarExtended("getAdjectiveAgreementExtendedTests");
}
GrammarQuestionList GrammarTestExtended::getNumeralExtendedTests()
{
    return grammarExtended("getNumeralExtendedTests");
}
GrammarQuestionList GrammarTestExtended::getImpersonalTests()
{
    return grammarExtended("getImpersonalTests");
}
GrammarQuestionList GrammarTestExtended::getReportedSpeechTests()
{
    return grammarExtended("getReportedSpeechTests");
}
GrammarQuestionList GrammarTestExtended::getHypotheticalTests()
{
    return grammarExtended("getHypotheticalTests");
}
GrammarQuestionList GrammarTestExtended::getEmphasisTests()
{
    return grammarExtended("getEmphasisTests");
}
