// A 9,999-word review run: turning the words into the deck (word and sentence cards), and the
// deck preload's list of the first 12 cards' texts.
#include "bench_suite.h"
#include "modules/flashcard_learning/models/flashcard_data.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"

#include <benchmark/benchmark.h>

namespace {

// Sets both the size of the list and the item count behind the reported rate, so the two stay in
// step.
constexpr int kWords = 9999;

// Builds the list on the first call and hands out the same one afterwards, so both benchmarks read
// identical words.
const QList<LearningWordData> &reviewWords()
{
    static const QList<LearningWordData> words = [] {
        QList<LearningWordData> out;
        out.reserve(kWords);
        for (int i = 0; i < kWords; ++i) {
            LearningWordData w;
            // Every hundredth word lacks an id, as a broken record would.
            w.setWordId(i % 100 == 7 ? QString() : QStringLiteral("w%1").arg(i));
            // The index keeps each word and translation distinct, while pronunciation, part of
            // speech and explanation are the same throughout.
            w.setWord(QStringLiteral("слово%1").arg(i));
            w.setTranslation(QStringLiteral("词%1").arg(i));
            w.setPronunciation(QStringLiteral("[slovo]"));
            w.setPartOfSpeech(QStringLiteral("n."));
            w.setExplanation(QStringLiteral("说明"));
            // Even indexes, 5000 of the 9999, get an example. The words without an id (7, 107, up
            // to 9907) are odd, so none of them has one.
            if (i % 2 == 0) {
                w.setExampleSentence(QStringLiteral("Это слово %1.").arg(i));
                w.setExampleTranslation(QStringLiteral("这是词%1。").arg(i));
            }
            out.append(w);
        }
        return out;
    }();
    return words;
}

void BM_ConvertWordsToFlashcards(benchmark::State &state)
{
    // Fetched ahead of the loop, so building the list is not timed.
    const QList<LearningWordData> &words = reviewWords();
    const bool sentence = state.range(0) != 0;
    for (auto _ : state) {
        // The deck lives for one pass, so freeing it is timed too.
        FlashcardConversion deck = convertWordsToFlashcards(words, sentence);
        benchmark::DoNotOptimize(deck.cards.size());
    }
    // Counts input words, not the cards made from them.
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_ConvertWordsToFlashcards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FirstTwelvePreloadList(benchmark::State &state)
{
    // Converted once outside the loop, leaving only the preload list to be measured.
    const QList<FlashcardData> deck = convertWordsToFlashcards(reviewWords(), false).cards;
    for (auto _ : state) {
        QList<QMap<QString, QString>> items = FlashcardAudioService::preloadItems(deck);
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(BM_FirstTwelvePreloadList)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("flashcard_deck")(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
