// One frame of the completion screen's celebration painted offscreen: the full-screen confetti
// (50 pieces) over the medallion with its 40 ribbons and 16 sparkles, at the moment all of them
// are out, on a 1280 × 720 image.
#include "bench_suite.h"
#include "modules/learning_run/completion/celebration_icon_widget.h"
#include "widgets/effects/effect_random.h"
#include "widgets/effects/full_screen_confetti_widget.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

void BM_CelebrationFrame(benchmark::State &state)
{
    EffectRandom::setTestSeed(7);
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QWidget host;
    host.resize(image.size());
    FullScreenConfettiWidget confetti(&host);
    confetti.resize(image.size());
    // Forty frames in: most pieces are inside the view; every one of the 50 is painted.
    for (int i = 0; i < 40; ++i)
        confetti.advanceFrame();
    CelebrationIconWidget medallion;
    medallion.resize(220, 220);
    medallion.setScale(1);
    medallion.setConfetti(0.45); // ribbons and every sparkle under way
    const QRectF square(530, 120, 220, 220);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        medallion.paintMedallion(painter, square);
        painter.end();
        confetti.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["confetti"] = double(confetti.particles().size());
}
BENCHMARK(BM_CelebrationFrame)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("celebration_frame")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
