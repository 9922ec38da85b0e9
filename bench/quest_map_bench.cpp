// The quest map at 1280×720 with 48 levels: the node layout, the path painted into a frame, and
// the progress store loading and saving 48 records.
#include "bench_suite.h"
#include "framework/container.h"
#include "modules/quest_learning/models/level_progress_data.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "modules/quest_learning/views/quest_layout.h"
#include "modules/quest_learning/views/quest_path_painter.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Shared by the layout, painting, seeding and load check, so these always agree on the number of
// levels. The benchmark names spell out 48 as well and would have to change with it.
constexpr int kQuestBenchLevels = 48;
const QSize kQuestBenchWindow(1280, 720);

} // namespace

static void BM_QuestMapLayout48(benchmark::State &state)
{
    for (auto _ : state) {
        const QuestMapLayout layout = QuestMapLayout::compute(kQuestBenchWindow, kQuestBenchWindow.width());
        // Summing the coordinates gives every node position a use, so the compiler cannot drop the
        // calls.
        double sum = 0;
        for (int i = 0; i < kQuestBenchLevels; ++i)
            sum += layout.nodeCenterX(i) + layout.nodeCenterY(i);
        benchmark::DoNotOptimize(sum);
    }
    // Counts nodes rather than passes: 10 iterations are reported as 480 items.
    state.SetItemsProcessed(state.iterations() * kQuestBenchLevels);
}
BENCHMARK(BM_QuestMapLayout48);

static void BM_QuestPathPaint48(benchmark::State &state)
{
    const QuestMapLayout layout = QuestMapLayout::compute(kQuestBenchWindow, kQuestBenchWindow.width());
    // The frame is as tall as the whole map of 48 levels, not just the window, so one pass paints
    // the entire path.
    QImage frame(int(layout.areaWidth), int(layout.areaHeight(kQuestBenchLevels)), QImage::Format_ARGB32_Premultiplied);
    const QuestPathPainter painter(kQuestBenchLevels, layout.nodeSize, layout.itemHeight, layout.amplitude, layout.centerX);
    for (auto _ : state) {
        // Without clearing, each pass would blend over the previous one, and the first would draw
        // onto uninitialised pixels. The fill is part of the measured time.
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        painter.paint(p, frame.size());
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_QuestPathPaint48);

namespace {

/// A preferences store holding 48 passed levels.
struct QuestStoreWith48 {
    // Must stay above the store: the store's path is taken from it, and members are destroyed in
    // reverse order, so the store closes before its directory is deleted.
    QTemporaryDir dir;
    SpService sp{dir.filePath(QStringLiteral("prefs.sqlite"))};
    QuestStoreWith48()
    {
        QCoro::waitFor(sp.init());
        QuestProgressService seed(&sp);
        seed.onInit();
        // The ids run from level_0 to level_47; being distinct, they give 48 separate records.
        for (int i = 0; i < kQuestBenchLevels; ++i)
            seed.completeLevel(QStringLiteral("level_%1").arg(i), 80, 8, 10);
        // Lets the queued writes run before the constructor returns, with a second pass for work
        // that the first one sets off.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

static void BM_QuestProgressLoad48(benchmark::State &state)
{
    QuestStoreWith48 store;
    for (auto _ : state) {
        // A new service for each pass, so no load starts with the records of an earlier one.
        QuestProgressService s(&store.sp);
        s.loadProgress();
        if (s.levelProgress().size() != kQuestBenchLevels) {
            // SkipWithError does not end a range-based loop by itself; the break does.
            state.SkipWithError("records missing");
            break;
        }
    }
}
BENCHMARK(BM_QuestProgressLoad48);

static void BM_QuestProgressSave48(benchmark::State &state)
{
    QuestStoreWith48 store;
    QuestProgressService s(&store.sp);
    // Loading first gives the service the 48 seeded records, so the saves below have something to
    // write.
    s.loadProgress();
    for (auto _ : state) {
        s.saveProgress();
        // The writes of one turn commit together on the next one.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_QuestProgressSave48);

ZORVIK_BENCH_MAIN("quest_map")(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    // The container is emptied while the application object still exists.
    fw::Container::instance().reset();
    return 0;
}
