// Read-aloud input of 1,000 mixed user-perceived characters (Chinese, Reroror, Latin, digits,
// punctuation and emoji): counted as graphemes, and cut into language runs and segments.
#include "bench_suite.h"
#include "modules/tts_text_reader/tts_text_segmenter.h"
#include "utils/graphemes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace {

// Joins `count` parts, not `count` QChars: the family emoji and the accented letter are several
// code points but one grapheme each. No randomness is involved, so every run measures the same
// text.
QString mixedGraphemes(int count)
{
    const QStringList parts = { QStringLiteral("你"), QStringLiteral("好"), QStringLiteral("П"), QStringLiteral("р"),
        QStringLiteral("и"), QStringLiteral(" "), QStringLiteral("7"), QStringLiteral("a"), QStringLiteral("，"),
        QStringLiteral("😀"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("е\u0301"), QStringLiteral("。"),
        QStringLiteral("!"), QStringLiteral("\n") };
    QString text;
    // With 15 parts, i = 0, 1, 2, 3 picks indices 0, 7, 14 and 7; the `i / 3` term shifts the
    // pattern so that it does not simply repeat every 15 parts.
    for (int i = 0; i < count; ++i)
        text += parts.at((i * 7 + i / 3) % parts.size());
    return text;
}

void BM_CountGraphemes(benchmark::State &state)
{
    // Built outside the loop, so only the counting is timed; `DoNotOptimize` keeps the unused
    // result from being dropped.
    const QString text = mixedGraphemes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Graphemes::count(text));
}
BENCHMARK(BM_CountGraphemes)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BuildSegments(benchmark::State &state)
{
    const QString text = mixedGraphemes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TtsTextSegmenter::buildSegments(text, std::nullopt));
}
BENCHMARK(BM_BuildSegments)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("tts_text_reader")(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
