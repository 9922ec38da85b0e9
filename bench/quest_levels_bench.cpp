// The built-in quest course: the first catalogue build of a run, reading and checking every level
// file from cold (48 levels, 795 questions), and a rebuild once the files are read.
#include "bench_suite.h"
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_level_repository.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

int benchQuestionCount(const QuestLevelList &levels)
{
    int questions = 0;
    for (const QuestLevelPtr &level : levels)
        questions += int(level->questions.size());
    return questions;
}

void BM_QuestCatalogueFirstBuild(benchmark::State &state)
{
    int levels = 0, questions = 0;
    for (auto _ : state) {
        QuestLevelRepository::useRootForTests({}); // cold: nothing read yet
        QuestDataManager manager(builtInQuestProviders);
        const QuestLevelList &all = manager.getAllLevels();
        levels = int(all.size());
        questions = benchQuestionCount(all);
        benchmark::DoNotOptimize(questions);
    }
    state.counters["levels"] = double(levels);
    state.counters["questions"] = double(questions);
}
BENCHMARK(BM_QuestCatalogueFirstBuild)->Unit(benchmark::kMillisecond);

void BM_QuestCatalogueRebuildFromReadData(benchmark::State &state)
{
    QuestLevelRepository::useRootForTests({});
    QuestDataManager(builtInQuestProviders).getAllLevels(); // reads every file once
    int questions = 0;
    for (auto _ : state) {
        QuestDataManager manager(builtInQuestProviders);
        questions = benchQuestionCount(manager.getAllLevels());
        benchmark::DoNotOptimize(questions);
    }
    state.counters["questions"] = double(questions);
}
BENCHMARK(BM_QuestCatalogueRebuildFromReadData)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("quest_levels")(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
