/*
 * Builds exercises by type from one bank, either a single type through a shared helper or a mix of
 * everything the bank names. The mix joins the lists in the bank's order, then shuffles, then
 * cuts, and that order of steps matters. Calls share one static random source, so each shuffle
 * continues the sequence the previous one left.
 */
#include "modules/grammar/services/grammar_exercise_types.h"

#include "modules/grammar/services/grammar_bank_repository.h"

#include <utility>

std::optional<EffectRandom> GrammarExerciseTypes::_random;

namespace {
// Set during static initialisation, so another file's static initialiser must not call these
// methods: it could run before the name exists.
const QString kGrammarTypesBank = QStringLiteral("grammar_exercise_types");

GrammarQuestionList grammarTypes(const char *generator, const QString &topicId)
{
    return GrammarBankRepository::instance().generate(kGrammarTypesBank, QString::fromLatin1(generator), topicId);
}
} // namespace

GrammarQuestionList GrammarExerciseTypes::generateMixedExercises(const QString &topicId)
{
    GrammarQuestionList joined;
    GrammarBankRepository &repo = GrammarBankRepository::instance();
    // The names come from the bank, so a generator listed there joins the mix without a change
    // here.
    for (const QString &generator : repo.generatorNames(kGrammarTypesBank))
        joined += repo.generate(kGrammarTypesBank, generator, topicId);
    if (!_random)
        _random.emplace();
    // With 4 questions, i runs 3, 2, 1 and draws among 4, 3, 2 places, its own included, so a
    // question may stay put. The size is signed: an empty list starts at -1 and skips the loop.
    for (qsizetype i = joined.size() - 1; i > 0; --i)
        std::swap(joined[i], joined[_random->nextInt(int(i) + 1)]);
    // A cut before the shuffle would favour the generators named first.
    const int limit = repo.entryLimit(kGrammarTypesBank);
    if (limit > 0 && joined.size() > limit)
        joined = joined.mid(0, limit);
    return joined;
}

GrammarQuestionList GrammarExerciseTypes::generateWordOrderTests(const QString &topicId)
{
    return grammarTypes("generateWordOrderTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateInflectionTests(const QString &topicId)
{
    return grammarTypes("generateInflectionTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateContextTests(const QString &topicId)
{
    return grammarTypes("generateContextTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateSynonymTests(const QString &topicId)
{
    return grammarTypes("generateSynonymTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateAnalysisTests(const QString &topicId)
{
    return grammarTypes("generateAnalysisTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateSortingTests(const QString &topicId)
{
    return grammarTypes("generateSortingTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateMatchingTests(const QString &topicId)
{
    return grammarTypes("generateMatchingTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateClozeTests(const QString &topicId)
{
    return grammarTypes("generateClozeTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateSentenceBuildingTests(const QString &topicId)
{
    return grammarTypes("generateSentenceBuildingTests", topicId);
}
GrammarQuestionList GrammarExerciseTypes::generateErrorCorrectionTests(const QString &topicId)
{
    return grammarTypes("generateErrorCorrectionTests", topicId);
}
