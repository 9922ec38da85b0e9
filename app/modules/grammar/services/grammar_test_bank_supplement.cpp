/*
 * Forwards the topic id to the supplement bank's dispatch and returns its answer without changing
 * it.
 */
#include "modules/grammar/services/grammar_test_bank_supplement.h"

#include "modules/grammar/services/grammar_bank_repository.h"

GrammarQuestionList GrammarTestBankSupplement::getSupplementTests(const QString &topicId)
{
    return GrammarBankRepository::instance().dispatch(QStringLiteral("grammar_test_bank_supplement"), topicId);
}
