/*
 * Seven small classes each tie one public method to one bank, and a shared helper sends the
 * caller's topic id to that bank's dispatch. The classes hold no state and differ only in the bank
 * name they pass.
 */
#include "modules/grammar/services/grammar_test_part_two.h"

#include "modules/grammar/services/grammar_bank_repository.h"

namespace {
// Here the bank varies and the topic id passes through unchanged. An empty answer comes from the
// repository and is not replaced here, so callers must accept an empty list.
GrammarQuestionList grammarPartTwo(const char *bank, const QString &topicId)
{
    return GrammarBankRepository::instance().dispatch(QString::fromLatin1(bank), topicId);
}
} // namespace

GrammarQuestionList GrammarTestSyntax::getSyntaxTests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_syntax", topicId);
}
GrammarQuestionList GrammarTestSyntaxPart2::getSyntaxPart2Tests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_syntax_part2", topicId);
}
GrammarQuestionList GrammarTestSyntaxPart3::getSyntaxPart3Tests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_syntax_part3", topicId);
}
GrammarQuestionList GrammarTestPhonetics::getPhoneticsTests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_phonetics", topicId);
}
GrammarQuestionList GrammarTestStyle::getStyleTests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_style", topicId);
}
GrammarQuestionList GrammarTestVocabulary::getVocabularyTests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_vocabulary", topicId);
}
GrammarQuestionList GrammarTestOthers::getOthersTests(const QString &topicId)
{
    return grammarPartTwo("grammar_test_others", topicId);
}
