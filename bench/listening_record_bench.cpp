// The dictation's edit distance of two 200-character sentences, and decoding one page of 20
// learned words from the body text.
#include "bench_suite.h"
#include "base/outside_json.h"
#include "modules/learning_record/models/learned_word_dto.h"
#include "modules/listening_training/models/listening_training_models.h"

#include <benchmark/benchmark.h>

namespace {

// Holds two independent measurements: an edit distance over generated Russian text, and the way
// from a body string through parseOutsideJson into the learned-words DTO. Both prepare their input
// ahead of the loop, so only the measured calls are timed. The input comes from fixed lists and
// counters, so runs work on the same data.
QString sentence(int shift)
{
    static const QString words[]
        = { QStringLiteral(u"сегодня"), QStringLiteral(u"мы"), QStringLiteral(u"читаем"), QStringLiteral(u"новую"),
              QStringLiteral(u"книгу"), QStringLiteral(u"о"), QStringLiteral(u"старом"), QStringLiteral(u"городе") };
    QString out;
    // Whole words are added until the text has at least 200 characters, then left(200) cuts it to
    // exactly that, perhaps inside a word.
    for (int i = 0; out.size() < 200; ++i)
        out += words[(i + shift) % 8] + QLatin1Char(' ');
    return out.left(200);
}

void BM_LevenshteinOfTwoSentences(benchmark::State &state)
{
    const QString a = sentence(0);
    // Starting at the fourth word gives a text of equal length but different order, so the
    // distance is not zero.
    const QString b = sentence(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(levenshteinDistance(a, b));
}
BENCHMARK(BM_LevenshteinOfTwoSentences);

std::string pageBody()
{
    Json words = Json::array();
    // With n from 1 to 20, memoryStage goes 1 to 5 and then 0, and isMastered is true for 3, 6, up
    // to 18.
    for (int n = 1; n <= 20; ++n)
        words.push_back(Json{ { "wordId", "w" + std::to_string(n) }, { "word", "слово" }, { "translation", "单词" },
            { "pronunciation", "slova" }, { "partOfSpeech", "n." }, { "difficulty", "easy" },
            { "examples", "Это слово." }, { "exampleTranslation", "这是单词。" },
            { "tags", Json::array({ "A1", "日常" }) }, { "imageUrl", nullptr }, { "learningMode", "traditional" },
            { "wordbookId", "b1" }, { "wordbookTitle", "基础词汇" }, { "memoryStage", n % 6 },
            { "nextReviewDate", "2024-05-06T07:08:09Z" }, { "isMastered", n % 3 == 0 },
            { "firstLearnedAt", "2024-01-02T03:04:05Z" }, { "lastLearnedAt", "2024-05-01T03:04:05+08:00" } });
    // The paging fields fit together: 57 words at 20 a page make 3 pages, and page 1 has a next
    // but no previous.
    Json data = { { "learnedWords", words }, { "totalCount", 57 }, { "currentPage", 1 }, { "pageSize", 20 },
        { "totalPages", 3 }, { "hasNext", true }, { "hasPrevious", false } };
    return Json{ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", data } }.dump();
}

void BM_DecodePageOfTwentyLearnedWords(benchmark::State &state)
{
    const std::string body = pageBody();
    for (auto _ : state) {
        const Json parsed = parseOutsideJson(body);
        benchmark::DoNotOptimize(LearnedWordsResponseDto::fromJson(parsed["data"]));
    }
}
BENCHMARK(BM_DecodePageOfTwentyLearnedWords);

} // namespace

ZORVIK_BENCH_MAIN("listening_record")(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
