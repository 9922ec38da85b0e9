// One repaint of the practice canvas (400 × 600, grid on, every stroke smoothed from its points)
// with 2,000, 5,000 and 10,000 sampled points in strokes of 100 points each.
#include "bench_suite.h"
#include "modules/handwriting/handwriting_practice_controller.h"
#include "modules/handwriting/widgets/drawing_canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>

namespace {

void BM_CanvasRepaint(benchmark::State &state)
{
    HandwritingPracticeController controller;
    controller.onInit();
    controller.toggleGrid(true);
    const int points = int(state.range(0));
    QList<HandwritingStroke> strokes;
    // Only whole strokes are built: 2,000 points give 20 strokes and 10,000 give 100, while a
    // count that is not a multiple of 100 would lose its remainder.
    for (int s = 0; s < points / 100; ++s) {
        HandwritingStroke stroke;
        // x runs from 20 to 376.4 and y stays between 20 and 553, so a stroke lies inside the 400
        // × 600 canvas. From the 21st stroke on the rows repeat with a shifted wave.
        for (int i = 0; i < 100; ++i)
            stroke << QPointF(20 + i * 3.6, 30 + (s % 20) * 27 + 10 * std::sin(i / 6.0 + s));
        strokes << stroke;
    }
    controller.strokes.set(strokes);
    DrawingCanvas canvas(&controller);
    canvas.resize(400, 600);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_CanvasRepaint)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("handwriting_canvas")(int argc, char **argv)
{
    // Set before QApplication is constructed, because it picks its platform plugin then; a value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
