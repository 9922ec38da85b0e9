// Turning a review run's words into traditional questions: the fall-back candidates are built
// once per conversion, so 9,999 words stay far below a second.
#include "bench_suite.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "widgets/effects/effect_random.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Index suffixes keep the words and translations distinct: n = 3 gives слово0 to слово2 with 词0 to
// 词2.
QList<LearningWordData> traditionalBenchWords(int n, bool withDistractors)
{
    QList<LearningWordData> words;
    words.reserve(n);
    for (int i = 0; i < n; ++i) {
        LearningWordData w;
        w.setWordId(QString::number(i));
        w.setWord(QStringLiteral("слово") + QString::number(i));
        w.setTranslation(QStringLiteral("词") + QString::number(i));
        w.setPartOfSpeech(QStringLiteral("名词"));
        // The correct answer is the sole option, so wrong choices must come from the distractors
        // or from other words.
        w.setOptions({ LearningOption{ w.translation(), true, QStringLiteral("词性: 名词"), std::nullopt } });
        if (withDistractors)
            w.setDistractors(QStringList{ QStringLiteral("甲"), QStringLiteral("乙") });
        words.append(w);
    }
    return words;
}

void BM_ConvertWordsToQuestions(benchmark::State &state)
{
    TraditionalLearningDataService data(nullptr, std::make_shared<EffectRandom>(7));
    // The first argument is the word count, the second a flag for distractors; filling the list
    // before the loop keeps it out of the timing.
    data.learningWords.set(traditionalBenchWords(int(state.range(0)), state.range(1) != 0));
    for (auto _ : state) {
        const QList<LearningQuestion> questions = data.convertWordsToQuestions();
        benchmark::DoNotOptimize(questions.constData());
    }
    // Counts words, not conversions: 10 iterations over 9999 words report 99,990 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(state.range(1) ? "two server distractors, one from the run" : "all three from the run");
}
BENCHMARK(BM_ConvertWordsToQuestions)->Args({ 9999, 0 })->Args({ 9999, 1 })->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("traditional_questions")(int argc, char **argv)
{
    // The option code logs; its lines go to a throwaway data folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Set before the application and the benchmarks start, so later reads of the variable get this
    // folder. `home` is declared before `app`, so it is destroyed, and the folder removed, after
    // it.
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
