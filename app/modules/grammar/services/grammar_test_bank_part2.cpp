/*
 * Fetches three fixed lists by name from one bank, through a shared helper that takes no topic id.
 */
#include "modules/grammar/services/grammar_test_bank_part2.h"

#include "modules/grammar/services/grammar_bank_repository.h"

namespace {
// The name is plain text, so renaming a list in the bank means changing the matching getter's
// string too.
GrammarQuestionList grammarPart2(const char *function)
{
    return GrammarBankRepository::instance().function(
        QStringLiteral("grammar_test_bank_part2"), QString::fromLatin1(function));
}
} // namespace

GrammarQuestionList GrammarTestBankPart2::getMotionVerbsTests()
{
    return grammarPart2("getMotionVerbsTests");
}

GrammarQuestionList GrammarTestBankPart2::getImpersonalSentencesTests()
{
    return grammarPart2("getImpersonalSentencesTests");
}

GrammarQuestionList GrammarTestBankPart2::getParticlesTests()
{
    return grammarPart2("getParticlesTests");
}
