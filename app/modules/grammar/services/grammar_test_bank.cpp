/*
 * Reads one bank in two ways: dispatch picks a list by topic id, while function fetches a list by
 * its own name, without a topic.
 */
#include "modules/grammar/services/grammar_test_bank.h"

#include "modules/grammar/services/grammar_bank_repository.h"

GrammarQuestionList GrammarTestBank::getAdvancedTests(const QString &topicId)
{
    return GrammarBankRepository::instance().dispatch(QStringLiteral("grammar_test_bank"), topicId);
}

GrammarQuestionList GrammarTestBank::getComprehensiveTests()
{
    return GrammarBankRepository::instance().function(
        QStringLiteral("grammar_test_bank"), QStringLiteral("getComprehensiveTests"));
}
