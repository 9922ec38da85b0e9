// The costliest steps of building a learning question: the word games' part-of-speech distractors
// over a large candidate list, the listening options when no look-alike spelling can be made (all
// 50 attempts run), and the four-choice fall-back that walks every word of a long run.
#include "bench_suite.h"
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/learning_run/services/part_of_speech_distractor_generator.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/progressive_learning/services/progressive_learning_question_service.h"
#include "widgets/effects/effect_random.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const QStringList &benchPartsOfSpeech()
{
    static const QStringList parts = { "名词", "动词", "形容词", "副词", "n.", "v.", "adj.", "代词", "数词", "介词" };
    return parts;
}

/// Translations of varied length and shape: one sense, comma senses, numbered senses.
QString benchTranslation(int i)
{
    const QString base = QString(1 + i % 9, QChar(u'词' + i % 40));
    switch (i % 5) {
    case 0:
        return base + QStringLiteral("，") + base;
    case 1:
        return QStringLiteral("1. ") + base + QStringLiteral(" 2. ") + base;
    default:
        return base + QString::number(i);
    }
}

LearningWordData benchWord(int i, const QString &text)
{
    LearningWordData w;
    w.setWordId(QString::number(i));
    w.setWord(text);
    w.setTranslation(benchTranslation(i));
    w.setPartOfSpeech(benchPartsOfSpeech().at(i % benchPartsOfSpeech().size()));
    return w;
}

void BM_PartOfSpeechDistractors10k(benchmark::State &state)
{
    QList<LearningWordData> candidates;
    for (int i = 0; i < 10000; ++i)
        candidates.append(benchWord(i, QStringLiteral("слово")));
    LearningWordData asked = benchWord(10001, QStringLiteral("дом"));
    asked.setTranslation(QStringLiteral("房子"));
    asked.setPartOfSpeech(QStringLiteral("名词"));
    PartOfSpeechDistractorGenerator generator;
    for (auto _ : state) {
        generator.clearSessionDistractors();
        const QStringList out = generator.generateDistractors(candidates, { asked.translation() }, 3, asked);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetItemsProcessed(state.iterations() * candidates.size());
}
BENCHMARK(BM_PartOfSpeechDistractors10k)->Unit(benchmark::kMillisecond);

void BM_ListeningOptions(benchmark::State &state)
{
    // Letters without look-alikes: every one of the 50 attempts gives the word itself back.
    const bool noVariants = state.range(0) == 1;
    const QString text = noVariants ? QString(12, QChar(u'щ')) : QStringLiteral("достопримечательность");
    auto random = std::make_shared<EffectRandom>(7);
    ProgressiveLearningQuestionService service(nullptr, std::make_shared<DistractorGeneratorService>(random), random);
    const ProgressiveWordPtr word = ProgressiveLearningWord::create(benchWord(1, text));
    for (auto _ : state) {
        const ListeningQuestionPtr q = service.prepareListeningQuestion(word);
        benchmark::DoNotOptimize(q.get());
    }
    state.SetLabel(noVariants ? "50 attempts, endings fill in" : "variants found early");
}
BENCHMARK(BM_ListeningOptions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FourChoiceFallback20x20(benchmark::State &state)
{
    auto random = std::make_shared<EffectRandom>(7);
    QList<ProgressiveGroupPtr> groups;
    for (int g = 0; g < 20; ++g) {
        QList<ProgressiveWordPtr> words;
        for (int w = 0; w < 20; ++w) {
            const int i = g * 20 + w;
            words.append(ProgressiveLearningWord::create(benchWord(i, QStringLiteral("слово") + QString::number(i))));
        }
        groups.append(std::make_shared<ProgressiveLearningGroup>(words, random));
    }
    ProgressiveLearningQuestionService service(nullptr, std::make_shared<DistractorGeneratorService>(random), random);
    const ProgressiveWordPtr asked = groups.last()->words.last(); // no server distractors: the fall-back runs
    for (auto _ : state) {
        const MultipleChoiceQuestionPtr q = service.prepareMultipleChoiceQuestion(asked, groups);
        benchmark::DoNotOptimize(q.get());
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_FourChoiceFallback20x20)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("learning_questions")(int argc, char **argv)
{
    // The question code logs; its lines go to a throwaway data folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
