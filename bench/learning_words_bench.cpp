// Reading a learning-words answer of 10,000 words, the largest list a run asks for.
#include "bench_suite.h"
#include "base/model/learning_words_response.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one Json answer, keeps it for the life of the process and times only its conversion into
// a LearningWordsResponse. Parsing from text is not part of the figure, because fromJson is handed
// a ready value. The same constant sets the list's length, totalCount and the item rate, so the
// three agree.
constexpr int kWords = 10000;

const Json &wordsData()
{
    // Built on the first call, which the benchmark makes ahead of its loop, so the 10,000 pushes
    // are not timed.
    static const Json value = [] {
        Json words = Json::array();
        for (int i = 0; i < kWords; ++i)
            words.push_back(Json{ { "wordId", std::to_string(i) }, { "word", "здравствуйте" },
                { "translation", "你好" }, { "pronunciation", "zdrastvujtje" }, { "partOfSpeech", "感叹词" },
                { "examples", "Здравствуйте, как дела?" }, { "exampleTranslation", "你好，最近怎么样？" },
                { "audioUrl", "https://cdn.example/a.mp3" }, { "distractors", { "谢谢", "再见", "对不起" } },
                { "isLearned", false }, { "reviewCount", 2 }, { "lastReviewTime", "2024-05-06T07:08:09" } });
        return Json{ { "words", std::move(words) }, { "totalCount", kWords }, { "learnedCount", 10 },
            { "reviewCount", 3 }, { "progressPercentage", 12.5 } };
    }();
    return value;
}

void BM_LearningWordsFromJson(benchmark::State &state)
{
    const Json &data = wordsData();
    for (auto _ : state) {
        LearningWordsResponse r = LearningWordsResponse::fromJson(data);
        // Reading the size keeps the optimizer from dropping the decoded object as unused.
        benchmark::DoNotOptimize(r.words.size());
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_LearningWordsFromJson)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("learning_words")(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
