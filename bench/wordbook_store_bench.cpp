// The store's catalogue query runs on every keystroke of its search field: 5,000 books in 25
// category groups, first page of "全部", of a category name, of a search, and a late page.
#include "bench_suite.h"
#include "modules/wordbook_store/vocabulary_store_controller.h"
#include "widgets/effects/effect_random.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// Cuts the books into groups of 200, so 5,000 give 25 groups and group 1 holds `b200` to `b399`.
// The inner bound is clipped to `books`, so a count that is no multiple of 200 leaves a shorter
// last group.
QList<WordbooksBean> storeBenchCatalogue(int books)
{
    QList<WordbooksBean> groups;
    const int perGroup = 200;
    for (int g = 0; g * perGroup < books; ++g) {
        WordbooksBean group;
        group.category = QStringLiteral("分类%1").arg(g);
        QList<Wordbook> list;
        for (int i = g * perGroup; i < std::min(books, (g + 1) * perGroup); ++i) {
            // Mixes the states a query can meet. Of 5,000 books, 500 are not public and 715 are
            // pending, 72 of them both, which leaves 3,857 public and approved. The approved
            // status is padded and in capitals, so a plain comparison with a lower-case word would
            // not match it.
            Json json{ { "wordbookId", QStringLiteral("b%1").arg(i).toStdString() },
                { "title", QStringLiteral("词书 %1 Slovar").arg(i).toStdString() },
                { "description", "适合入门的常用词汇" }, { "isPublic", i % 10 == 0 ? 0 : 1 },
                { "reviewStatus", i % 7 == 0 ? "pending" : " APPROVED " }, { "wordCount", 120 } };
            list.append(Wordbook::fromJson(json));
        }
        group.wordbooks = list;
        groups.append(group);
    }
    return groups;
}

void BM_GetVocabularyBooks(benchmark::State &state)
{
    // The fixed seed gives the random source the same start on each run.
    VocabularyStoreController controller(nullptr, std::make_shared<EffectRandom>(7));
    controller.wordBookBeans.set(storeBenchCatalogue(5000));
    // Selects the case: 0 is everything, 1 a category name, 2 a search, 3 a late page. Each
    // differs from case 0 only in what it tests.
    const int kind = int(state.range(0));
    const std::optional<QString> name = kind == 1 ? std::optional<QString>(QStringLiteral("分类3")) : std::nullopt;
    // Every title contains `Slovar`, so the search differs from the titles only in case and does
    // not narrow the catalogue by title.
    const std::optional<QString> query = kind == 2 ? std::optional<QString>(QStringLiteral("SLOVAR")) : std::nullopt;
    // At 20 books a page, page 150 starts after 2,980 books.
    const int page = kind == 3 ? 150 : 1;
    const VocabularyCategory category = kind == 1 ? VocabularyCategory::other : VocabularyCategory::all;
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Wordbook> books = controller.getVocabularyBooks(category, name, page, 20, query);
        shown = books.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["books"] = double(shown);
}
BENCHMARK(BM_GetVocabularyBooks)->DenseRange(0, 3)->ArgName("all_name_search_page150")->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("wordbook_store")(int argc, char **argv)
{
    QTemporaryDir home;
    // Without a temporary directory the program ends with code 2 before any case runs.
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
