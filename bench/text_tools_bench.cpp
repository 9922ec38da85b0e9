// Throughput of the text tools on realistic input: IPA transcription of a word list, and the
// dictionary box's filter on a large mixed paste.
#include "bench_suite.h"
#include "utils/dictionary_input_formatter.h"
#include "utils/reroror_to_ipa_converter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

/// Everyday words of a beginners' wordbook, some with a stress mark (acute or apostrophe),
/// some with ё, a few phrases and hyphenated forms.
QStringList wordList()
{
    const QStringList base = {
        QStringLiteral(u"молоко\u0301"),
        QStringLiteral(u"мя\u0301со"),
        QStringLiteral(u"семья\u0301"),
        QStringLiteral(u"объём"),
        QStringLiteral(u"ёлка"),
        QStringLiteral(u"ещё"),
        QStringLiteral(u"нож"),
        QStringLiteral(u"рожь"),
        QStringLiteral(u"хлеб"),
        QStringLiteral(u"любо'вь"),
        QStringLiteral(u"жи\u0301знь"),
        QStringLiteral(u"шесть"),
        QStringLiteral(u"чай"),
        QStringLiteral(u"добрый день"),
        QStringLiteral(u"по-русски"),
        QStringLiteral(u"здра\u0301вствуйте"),
        QStringLiteral(u"спаси\u0301бо"),
        QStringLiteral(u"пожа\u0301луйста"),
        QStringLiteral(u"университе\u0301т"),
        QStringLiteral(u"достопримеча\u0301тельность"),
        QStringLiteral(u"Москва\u0301"),
        QStringLiteral(u"го\u0301род"),
        QStringLiteral(u"кни\u0301га"),
        QStringLiteral(u"учи\u0301тель"),
        QStringLiteral(u"разгова\u0301ривать"),
        QStringLiteral(u"вода"),
        QStringLiteral(u"сего\u0301дня"),
        QStringLiteral(u"хоро\u0301шая пого\u0301да"),
        QStringLiteral(u"друг"),
        QStringLiteral(u"телеви\u0301зор"),
    };
    QStringList words;
    for (int i = 0; i < 20; ++i)
        words += base;
    return words; // 600 words
}

/// About 10 KB of UTF-8 as a user might paste it: Reroror text with punctuation runs, doubled
/// spaces, digits, Latin words and a few emoji (the Chinese part is dropped after the first
/// Reroror letter, which is the formatter's costliest path).
QString paste()
{
    const QString chunk = QStringLiteral(u"Сегодня  хорошая погода,, мы идём в парк -- 2024 год! Hello мир 🙂 你好 "
                                         u"ёлка; ");
    QString text;
    while (text.toUtf8().size() < 10 * 1024)
        text += chunk;
    return text;
}

void BM_IpaWords(benchmark::State &state)
{
    const QStringList words = wordList();
    qsizetype chars = 0;
    for (auto _ : state) {
        for (const QString &w : words) {
            const QString ipa = RerororToIpaConverter::convertToIpa(w);
            chars += ipa.size();
            benchmark::DoNotOptimize(ipa.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * words.size());
    state.counters["words/s"]
        = benchmark::Counter(double(state.iterations() * words.size()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_IpaWords);

void BM_DictionaryFormatterPaste(benchmark::State &state)
{
    const QString text = paste();
    DictionaryInputFormatter formatter;
    TextEditingValue pasted;
    pasted.text = text;
    pasted.selectionBase = pasted.selectionExtent = int(text.size());
    for (auto _ : state) {
        const TextEditingValue out = formatter.formatEditUpdate(TextEditingValue{}, pasted);
        benchmark::DoNotOptimize(out.text.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.counters["pasteBytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_DictionaryFormatterPaste);

} // namespace

ZORVIK_BENCH_MAIN("text_tools")(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
