// Links 11 and 12 of the test chain: their nine topics through the dispatchers, from a repository
// that has read nothing yet (the first test of a session) and from one that has (every later one).
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_test_part_two.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Times the same nine lookups in two states, both walking one table of bank and topic. The cold
// run builds a repository in each iteration and passes the bank's name to its dispatch. The warm
// run resets the shared instance, asks one topic of each bank before its loop, then goes through
// the static getters, with the bank's name choosing between the two.
struct VocabOthersBenchTopic {
    const char *bank;
    const char *topicId;
};

// In the warm run a bank other than grammar_test_vocabulary goes to the getter of the others, so a
// row for a third bank needs a new branch there.
const VocabOthersBenchTopic kVocabOthersBenchTopics[] = {
    { "grammar_test_vocabulary", "word_collocations" },
    { "grammar_test_vocabulary", "synonyms_analysis" },
    { "grammar_test_vocabulary", "semantic_classification" },
    { "grammar_test_vocabulary", "terminology_idioms" },
    { "grammar_test_others", "collective_numerals" },
    { "grammar_test_others", "fractional_numerals" },
    { "grammar_test_others", "verb_mood_detailed" },
    { "grammar_test_others", "verb_voice_detailed" },
    { "grammar_test_others", "interjections" },
};

void BM_VocabOthersCold(benchmark::State &state)
{
    for (auto _ : state) {
        // Local to the iteration, so no question list read by this object outlives it.
        GrammarBankRepository repo;
        int questions = 0;
        for (const VocabOthersBenchTopic &t : kVocabOthersBenchTopics)
            questions += int(repo.dispatch(QString::fromLatin1(t.bank), QString::fromLatin1(t.topicId)).size());
        benchmark::DoNotOptimize(questions);
    }
}
BENCHMARK(BM_VocabOthersCold)->Unit(benchmark::kMillisecond);

void BM_VocabOthersWarm(benchmark::State &state)
{
    GrammarBankRepository::useRootForTests({});
    GrammarTestVocabulary::getVocabularyTests(QStringLiteral("word_collocations")); // reads the files once
    GrammarTestOthers::getOthersTests(QStringLiteral("interjections"));
    for (auto _ : state) {
        int questions = 0;
        for (const VocabOthersBenchTopic &t : kVocabOthersBenchTopics) {
            const QString id = QString::fromLatin1(t.topicId);
            // The wrappers compare the text; comparing the plain pointers would compare addresses.
            questions += int(QLatin1String(t.bank) == QLatin1String("grammar_test_vocabulary")
                    ? GrammarTestVocabulary::getVocabularyTests(id).size()
                    : GrammarTestOthers::getOthersTests(id).size());
        }
        benchmark::DoNotOptimize(questions);
    }
}
BENCHMARK(BM_VocabOthersWarm)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the address of argc because it removes the benchmark flags it recognises from the
    // arguments. It must run before the benchmarks do, since those flags decide which ones run and
    // how.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
