// The walkman's two hot paths: the foreground queue built for 1,000 words repeated 10 times (all
// five items a word), and one frame of the turning disc at 320 px (the full painter pass that the
// disc's cache makes, and the rotated blit of that cache that each 33 ms tick costs).
#include "bench_suite.h"
#include "design/design_tokens.h"
#include "modules/walkman/services/walkman_queue_builder.h"
#include "modules/walkman/views/record_player.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// Every text carries the index, so no two words share a value and the input is the same on each
// run.
QList<WalkmanWord> thousandWords()
{
    QList<WalkmanWord> words;
    for (int i = 0; i < 1000; ++i) {
        WalkmanWord w;
        w.wordId = QStringLiteral("id%1").arg(i);
        w.word = QStringLiteral("слово%1").arg(i);
        w.translation = QStringLiteral("词%1").arg(i);
        w.examples = QStringLiteral("Это пример номер %1.").arg(i);
        w.exampleTranslation = QStringLiteral("这是第%1个例句。").arg(i);
        words.append(w);
    }
    return words;
}

void BM_QueueThousandWordsTenRepeats(benchmark::State &state)
{
    const QList<WalkmanWord> words = thousandWords();
    WalkmanConfig config;
    config.repeatCount = 10;
    // The benchmark argument is the switch: the function is registered with 0 and 1, reported as
    // `letters:0` and `letters:1`.
    config.spellLettersEnabled = state.range(0) != 0;
    qsizetype items = 0;
    for (auto _ : state) {
        // The result lives for one iteration, so freeing the queue is part of the measured time as
        // well as building it.
        const QueueBuildResult result = WalkmanQueueBuilder::buildForegroundTtsQueue(config, 500, words);
        items = result.items.size();
        benchmark::DoNotOptimize(result.items.constData());
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_QueueThousandWordsTenRepeats)->Arg(0)->Arg(1)->ArgNames({ "letters" })->Unit(benchmark::kMillisecond);

void BM_DiscPaint320(benchmark::State &state)
{
    const qreal side = 0.9 * RecordPlayer::largeSize;
    // The cast drops a fraction: a side of 252.9 would give 252 pixels, while the painting still
    // uses the full `side`.
    const int px = static_cast<int>(side);
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    const QColor primary = QColor::fromRgba(DesignTokens::fallbackPrimary);
    const QColor secondary = QColor::fromRgba(DesignTokens::fallbackSecondary);
    for (auto _ : state) {
        // Clearing is inside the timed loop; without it each pass would blend over the pixels of
        // the one before.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        RecordPlayer::paintDisc(painter, side, true, primary, secondary);
        // Ends the painter before the pixels are read, which its destructor would do only after
        // that line.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // The function takes a radius, hence half the side.
    state.counters["grooves"] = double(RecordPlayer::grooveRadii(side / 2).size());
}
BENCHMARK(BM_DiscPaint320)->Unit(benchmark::kMicrosecond);

void BM_DiscTurnFrame320(benchmark::State &state)
{
    const qreal side = 0.9 * RecordPlayer::largeSize;
    const int px = static_cast<int>(side);
    // Painted once, outside the loop, so the frames below pay only for the blit. A QPixmap needs a
    // running GUI application, so one must exist before this body runs.
    QPixmap cache(px, px);
    cache.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap is used as a source.
        QPainter cp(&cache);
        RecordPlayer::paintDisc(cp, side, true, QColor::fromRgba(DesignTokens::fallbackPrimary),
            QColor::fromRgba(DesignTokens::fallbackSecondary));
    }
    QImage frame(px, px, QImage::Format_ARGB32_Premultiplied);
    qreal angle = 0;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Turns the disc about its centre: a point is shifted by minus half the side, rotated,
        // then shifted back, so the centre maps to itself. Without the two shifts the picture
        // would swing around the top-left corner.
        p.translate(side / 2, side / 2);
        p.rotate(angle);
        p.translate(-side / 2, -side / 2);
        p.drawPixmap(0, 0, cache);
        p.end();
        // 300 frames make a full turn, about 9.9 s at 33 ms a frame. Only the first frame is drawn
        // unrotated, so the loop mostly measures resampling at changing angles.
        angle += 1.2;
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_DiscTurnFrame320)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("walkman")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
