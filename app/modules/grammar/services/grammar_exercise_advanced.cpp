/*
 * Serves advanced grammar questions for one topic out of a single named bank. The five single-kind
 * methods share a helper that passes on one generator name, while the comprehensive method takes
 * the names from the repository, joins their results, shuffles them and cuts the list. The random
 * source is static, so reseeding fixes the whole run of later shuffles, not just the next one.
 */
#include "modules/grammar/services/grammar_exercise_advanced.h"

#include "modules/grammar/services/grammar_bank_repository.h"

#include <utility>

std::optional<EffectRandom> GrammarExerciseAdvanced::_random;

namespace {
const QString kGrammarAdvancedBank = QStringLiteral("grammar_exercise_advanced");

GrammarQuestionList grammarAdvanced(const char *generator, const QString &topicId)
{
    return GrammarBankRepository::instance().generate(kGrammarAdvancedBank, QString::fromLatin1(generator), topicId);
}
} // namespace

GrammarQuestionList GrammarExerciseAdvanced::generateComprehensiveTests(const QString &topicId)
{
    GrammarQuestionList joined;
    GrammarBankRepository &repo = GrammarBankRepository::instance();
    for (const QString &generator : repo.generatorNames(kGrammarAdvancedBank))
        joined += repo.generate(kGrammarAdvancedBank, generator, topicId);
    // A source already seeded through reseedRandomForTests is kept; only an empty optional gets a
    // default one.
    if (!_random)
        _random.emplace();
    // Fisher-Yates: every order equally likely.
    for (qsizetype i = joined.size() - 1; i > 0; --i)
        std::swap(joined[i], joined[_random->nextInt(int(i) + 1)]);
    // Cutting after the shuffle makes the choice random too. With 20 joined and a limit of 6, the
    // first 6 of the shuffled order stay; a limit of 0 keeps all 20.
    const int limit = repo.entryLimit(kGrammarAdvancedBank);
    if (limit > 0 && joined.size() > limit)
        joined = joined.mid(0, limit);
    return joined;
}

GrammarQuestionList GrammarExerciseAdvanced::generateTransformationTests(const QString &topicId)
{
    return grammarAdvanced("generateTransformationTests", topicId);
}

GrammarQuestionList GrammarExerciseAdvanced::generateErrorCorrectionTests(const QString &topicId)
{
    return grammarAdvanced("generateErrorCorrectionTests", topicId);
}

GrammarQuestionList GrammarExerciseAdvanced::generateContextualTests(const QString &topicId)
{
    return grammarAdvanced("generateContextualTests", topicId);
}

GrammarQuestionList GrammarExerciseAdvanced::generateAnalysisTests(const QString &topicId)
{
    return grammarAdvanced("generateAnalysisTests", topicId);
}

GrammarQuestionList GrammarExerciseAdvanced::generateComparisonTests(const QString &topicId)
{
    return grammarAdvanced("generateComparisonTests", topicId);
}
