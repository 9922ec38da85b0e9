// Crossword generation when a game starts: the best of up to 20 tries over the 40 words the
// crossword asks for, run on the UI thread (grid, placed words and the first selection published).
#include "bench_suite.h"
#include "modules/word_games/pages/crossword/crossword_game_controller.h"

#include <benchmark/benchmark.h>


namespace {

// Turns the fixed pool into game words. The pool is static and so built once, while the returned
// list is new on each call.
QList<GameWord> fortyWords()
{
    // Besides plain lower-case words the pool has ё (ёлка, самолёт), a capital (Москва) and a
    // space (добрый день), so generation meets these cases too.
    static const QStringList pool{ QStringLiteral("молоко"), QStringLiteral("город"), QStringLiteral("дорога"),
        QStringLiteral("окно"), QStringLiteral("работа"), QStringLiteral("собака"), QStringLiteral("машина"),
        QStringLiteral("книга"), QStringLiteral("лампа"), QStringLiteral("стол"), QStringLiteral("река"),
        QStringLiteral("мама"), QStringLiteral("вода"), QStringLiteral("небо"), QStringLiteral("море"),
        QStringLiteral("гора"), QStringLiteral("лето"), QStringLiteral("ёлка"), QStringLiteral("привет"),
        QStringLiteral("университет"), QStringLiteral("Москва"), QStringLiteral("самолёт"), QStringLiteral("учитель"),
        QStringLiteral("вертолёт"), QStringLiteral("кот"), QStringLiteral("письмо"), QStringLiteral("неделя"),
        QStringLiteral("добрый день"), QStringLiteral("погода"), QStringLiteral("музыка"), QStringLiteral("картина"),
        QStringLiteral("деревня"), QStringLiteral("облако"), QStringLiteral("дерево"), QStringLiteral("яблоко"),
        QStringLiteral("карандаш"), QStringLiteral("телефон"), QStringLiteral("театр"), QStringLiteral("магазин"),
        QStringLiteral("больница") };
    QList<GameWord> words;
    for (int i = 0; i < pool.size(); ++i) {
        GameWord w;
        // The index serves as the id, giving unique ids from "0" to "39".
        w.id = QString::number(i);
        w.word = pool[i];
        w.translation = QStringLiteral("义%1").arg(i);
        words << w;
    }
    return words;
}

void BM_GenerateBestLevel40(benchmark::State &state)
{
    const QList<GameWord> words = fortyWords();
    CrosswordGameController::Dependencies d;
    // The seed has to be set before the controller is constructed from these dependencies. A fixed
    // value keeps runs of the program comparable.
    d.seed = 7;
    // One controller serves all passes, so its construction is not timed and its state carries
    // over from one pass to the next.
    CrosswordGameController controller(d);
    for (auto _ : state) {
        controller._generateBestLevel(words);
        benchmark::DoNotOptimize(controller.placedWords.size());
    }
    // Reports how many words the last pass placed, not the 40 offered. It belongs beside the time,
    // as a faster result may only mean that fewer words were placed.
    state.counters["words"] = double(controller.placedWords.size());
}
BENCHMARK(BM_GenerateBestLevel40)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("crossword")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
