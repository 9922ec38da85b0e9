/*
 * Times ClickableText on one fixed text at three points: extracting the words, producing the
 * spans, and constructing a whole view and reading its spans. Each benchmark makes the text before
 * its loop, so only the ClickableText work is measured. The entry runs them all inside the usual
 * application setup.
 */
#include "bench_suite.h"
#include "widgets/word_lookup/clickable_word.h"

#include <benchmark/benchmark.h>


namespace {

// About 10,000 characters of mixed Reroror prose with punctuation, digits and Latin.
QString clickableBenchText()
{
    const QString sentence = QStringLiteral(u"Он сказал: «Привет!» — и кто-то ответил 3 раза, ok? Ёлка стоит у окна. ");
    QString text;
    while (text.size() < 10000)
        text += sentence;
    // The loop stops at the first whole sentence that reaches 10,000 UTF-16 units, so the cut
    // makes the length exact.
    text.truncate(10000);
    return text;
}

void BM_ClickableTextRuns(benchmark::State &state)
{
    const QString text = clickableBenchText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClickableText::_extractWords(text, true));
}
BENCHMARK(BM_ClickableTextRuns);

void BM_ClickableTextSpans(benchmark::State &state)
{
    const QString text = clickableBenchText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClickableText::spans(text, true));
}
BENCHMARK(BM_ClickableTextSpans);

void BM_ClickableTextView(benchmark::State &state)
{
    const QString text = clickableBenchText();
    for (auto _ : state) {
        // The view is built and destroyed in each pass; its tap callback does nothing.
        ClickableText view(text, WordTextStyle{}, true, [](const QString &) {});
        benchmark::DoNotOptimize(view.currentSpans().size());
    }
}
BENCHMARK(BM_ClickableTextView);

} // namespace

ZORVIK_BENCH_MAIN("clickable_text")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
