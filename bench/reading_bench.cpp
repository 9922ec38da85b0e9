// The reading tab's hot paths: decoding a page reply of 30 articles (envelope, records and the
// conversion to Article, paragraphs decoded twice), and the covers of 30 cards, recipes and
// painting, cold and from the caches.
#include "bench_suite.h"
#include "base/api/model_factories.h"
#include "modules/reading/widgets/article_cover_generator.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// Times decoding and cover drawing apart from each other, with one iteration standing for a whole
// page of 30. The decode benchmark builds its reply once and keeps it as text, so each pass pays
// for parsing, the factory and the conversion but not for making the input. The cover benchmarks
// share the ids 5000 to 5029 and differ in what they leave warm: one calls the recipe function
// directly, one empties the caches before each pass, and one fills them before timing starts.
Json readingBenchPage()
{
    Json records = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json a = Json::object();
        a["articleId"] = 1000 + i;
        a["title"] = "Москва — столица России";
        std::string content;
        for (int p = 0; p < 6; ++p)
            content += "Москва — самый большой город России. В Москве живут миллионы людей и много туристов.\n\n";
        a["content"] = content;
        Json paragraphs = Json::array();
        for (int p = 0; p < 6; ++p)
            paragraphs.push_back(Json{ { "translation", "莫斯科是俄罗斯最大的城市。" } });
        // Encoded twice on purpose: the inner dump turns the array into text, and the outer one
        // quotes and escapes that text as a JSON string. A reader must therefore parse the field
        // once to get a string and again to get the array.
        a["paragraphs"] = Json(paragraphs.dump()).dump();
        a["category"] = "culture";
        a["level"] = "intermediate";
        a["createdAt"] = "2023-11-12T08:00:00Z";
        records.push_back(a);
    }
    Json body = Json::object();
    body["success"] = true;
    body["code"] = 2000;
    // The figures agree with each other: 95 records at 30 a page need 4 pages, the last holding 5.
    body["data"] = Json{ { "records", records }, { "total", 95 }, { "current", 1 }, { "size", 30 }, { "pages", 4 } };
    return body;
}

void BM_DecodePageOf30(benchmark::State &state)
{
    const std::string text = readingBenchPage().dump();
    for (auto _ : state) {
        const Json body = Json::parse(text);
        const ApiResponse<ArticlePageResponse> r = ArticlePageModelFactory::fromJson(&body);
        QList<Article> articles = r.data->toArticles();
        benchmark::DoNotOptimize(articles);
    }
    // Length of the UTF-8 text, so each Cyrillic letter counts as two bytes and each Chinese
    // character as three.
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_DecodePageOf30)->Unit(benchmark::kMicrosecond);

void BM_CoverRecipes30Cold(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(ArticleCoverGenerator::_makeCoverConfig(QString::number(5000 + i)));
    }
}
BENCHMARK(BM_CoverRecipes30Cold)->Unit(benchmark::kMicrosecond);

void BM_CoverPaint30Cold(benchmark::State &state)
{
    QImage target(QSize(115, 150), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing belongs to the timed work. Without it the second pass could find what the first
        // one left behind.
        ArticleCoverGenerator::clearCaches();
        for (int i = 0; i < 30; ++i) {
            // A fresh painter for each card, ended by its destructor before the next one opens,
            // since an image takes only one active painter at a time.
            QPainter p(&target);
            ArticleCoverGenerator::paintCover(p, QString::number(5000 + i), QSizeF(115, 150));
        }
    }
}
BENCHMARK(BM_CoverPaint30Cold)->Unit(benchmark::kMillisecond);

void BM_CoverPixmaps30Cached(benchmark::State &state)
{
    // Warms the cache with the same ids and size as the timed loop; another size here would leave
    // the first timed pass cold.
    for (int i = 0; i < 30; ++i)
        ArticleCoverGenerator::coverPixmap(QString::number(5000 + i), QSize(115, 150));
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(ArticleCoverGenerator::coverPixmap(QString::number(5000 + i), QSize(115, 150)));
    }
}
BENCHMARK(BM_CoverPixmaps30Cached)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("reading")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
