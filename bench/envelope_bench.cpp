// Decoding a learning-records envelope of 5,000 records, from parsed JSON and from the body text.
#include "bench_suite.h"
#include "base/api/model_factories.h"

#include <benchmark/benchmark.h>

namespace {

// The decoders' results are checked against this number, and it also feeds the item rate.
constexpr int kRecords = 5000;

// Each record embeds a wordbook of its own, so a decode builds 5,000 of those as well.
Json makeEnvelope()
{
    Json data = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        // Flags such as isPublic are numbers, and wordIds is an array written as text, while the
        // record's reviewWordIds below is a real array. The wordbook's id is a number here and a
        // string in the record.
        Json wordbook = {{"title", "考研核心词汇"}, {"isPublic", 1}, {"createdAt", "2024-01-02T03:04:05"},
                         {"updatedAt", "2024-05-06T07:08:09"}, {"wordCount", 3500}, {"authorName", "官方"},
                         {"difficulty", 3}, {"wordbookId", i}, {"description", "常考词汇"},
                         {"coverImageUrl", "https://cdn.example/cover.png"}, {"category", "exam"},
                         {"reviewStatus", 1}, {"wordIds", "[\"1\",\"2\",\"3\"]"}, {"userId", "u-1"},
                         {"isAdded", 1}};
        Json record = {{"learningId", i}, {"userid", "u-1"}, {"wordbookId", std::to_string(i)},
                       {"learningMode", "standard"}, {"reviewWordIds", {"11", "12", "13", "14"}},
                       {"totalCount", 3500}, {"createdAt", "2024-01-02T03:04:05"},
                       {"updatedAt", "2024-05-06T07:08:09"}, {"wordbook", wordbook}, {"todayLearnedCount", 20},
                       {"todayReviewCount", 40}, {"learnedWordCount", 1200}};
        data.push_back(std::move(record));
    }
    // Moving the array hands its 5,000 records over without a deep copy.
    return Json{{"success", true}, {"code", 2000}, {"message", "ok"}, {"data", std::move(data)}};
}

// The envelope is built on the first call and then shared by the three benchmarks. It is const, so
// none of them can change what the next one reads.
const Json &envelope()
{
    static const Json value = makeEnvelope();
    return value;
}

void BM_DecodeParsedEnvelope(benchmark::State &state)
{
    // Fetched before the loop, so that building the envelope is not timed when this benchmark is
    // the first to ask for it.
    const Json &body = envelope();
    for (auto _ : state) {
        auto r = LearningRecordsModelFactory::fromJson(&body);
        // The null check comes first, then the count: a decoder that drops even one record fails
        // the benchmark instead of looking faster.
        if (!r.data || r.data->size() != kRecords)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DecodeParsedEnvelope)->Unit(benchmark::kMillisecond);

void BM_ParseAndDecodeEnvelopeText(benchmark::State &state)
{
    const std::string text = envelope().dump();
    for (auto _ : state) {
        // The body is parsed anew in each pass, so this time includes building and freeing the
        // whole Json tree.
        const Json body = Json::parse(text);
        auto r = LearningRecordsModelFactory::fromJson(&body);
        if (!r.data || r.data->size() != kRecords)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(r);
    }
    // Both rates come from the same time: bytes of UTF-8 text and whole records.
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ParseAndDecodeEnvelopeText)->Unit(benchmark::kMillisecond);

// Serves as the baseline for the benchmark above: its time taken from that one's leaves roughly
// the cost of decoding.
void BM_ParseEnvelopeTextOnly(benchmark::State &state)
{
    const std::string text = envelope().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ParseEnvelopeTextOnly)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("envelope")(int argc, char **argv)
{
    // No application object is created, as the benchmarks only work on Json and models. The result
    // of the run becomes the suite's own.
    return bench::runBenchmarks(argc, argv);
}
