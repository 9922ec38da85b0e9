// The dictionary's hot paths: adapting a 50-item search answer whose "contentJson" arrives as
// text, with the pick walk over it, and the text export of a large entry with its morphology.
#include "bench_suite.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/services/dictionary_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

namespace {

// Sets both the length of the answer and the item count reported for the rate.
constexpr int kItems = 50;

// Makes the nested content of one entry. The six example pairs appear under examples, expressions
// and contexts, so each entry carries 18 of them.
Json benchContent(int i)
{
    Json examples = Json::array();
    for (int e = 0; e < 6; ++e)
        examples.push_back(
            { { "reroror", "Я читаю книгу номер " + std::to_string(e) }, { "chinese", "我在读第几本书" } });
    // The inflections hold a plain string next to an object with case and form, so the adapter
    // meets both shapes in one array. The antonyms are an explicit empty array, since empty braces
    // would give null.
    return { { "type", "word" }, { "translation", "书 " + std::to_string(i) }, { "original_form", "книга" },
        { "pronunciation", { { "transcription", "[ˈknʲiɡə]" } } },
        { "grammar",
            { { "part_of_speech", "名词" }, { "gender", "阴性" },
                { "inflections", Json::array({ "книги", Json({ { "case", "二格" }, { "form", "книги" } }) }) } } },
        { "usage", { { "examples", examples }, { "expressions", examples }, { "contexts", examples } } },
        { "related_words",
            { { "synonyms", { "том", "издание" } }, { "antonyms", Json::array() }, { "word_family", { "книжка" } } } },
        { "ai_explanation",
            { { "detailed_meaning", "装订成册的著作；读物。" }, { "usage_guide", "常与动词 читать 连用" } } } };
}

Json benchAnswer()
{
    Json data = Json::array();
    for (int i = 0; i < kItems; ++i) {
        // The exact match comes last, so the walk adapts every item.
        const std::string word = i == kItems - 1 ? "книга" : "книга" + std::to_string(i);
        // dump() stores the content as a string inside the answer, so reading it takes a second
        // parse for each item.
        data.push_back({ { "id", i + 1 }, { "queryWord", word }, { "translation", "书" }, { "partOfSpeech", "名词" },
            { "pronunciation", "[[ˈknʲiɡə]] 第1个音节" }, { "contentJson", benchContent(i).dump() } });
    }
    return data;
}

void BM_AdaptAndPick(benchmark::State &state)
{
    // The answer is built once before the loop, so the outer structure is already parsed when
    // timing starts.
    const Json data = benchAnswer();
    // Only the last item equals this word; the others run from "книга0" to "книга48".
    const QString word = QStringLiteral(u"книга");
    for (auto _ : state) {
        std::optional<DictionaryData> entry = DictionaryService::_pickEntry(word, data);
        benchmark::DoNotOptimize(entry);
    }
    // Counts 50 items a pass, so the reported rate is per entry, not per search.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AdaptAndPick)->Unit(benchmark::kMillisecond);

void BM_ExportLargeEntry(benchmark::State &state)
{
    // Takes the last item, the exact match. The dereference relies on the adapter returning a
    // value for it. The temporary answer lasts until the end of this statement, and the entry is a
    // separate object after that.
    DictionaryData entry = *DictionaryService::_adaptApiDataToModel(benchAnswer()[kItems - 1]);
    SmartAnalysisResult analysis;
    analysis.primaryPos = QStringLiteral("NOUN");
    analysis.analysis.normalForms.normalForms = { QStringLiteral(u"книга") };
    DeclensionResult noun;
    const char *cases[] = { "nomn", "gent", "datv", "accs", "ablt", "loct" };
    // i % 6 and i % 2 move together, so the 120 cells are six pairs of case and number repeated 20
    // times, told apart by their form: i = 7 gives gent, plur and "книга7".
    for (int i = 0; i < 120; ++i)
        noun.cells.append({ QString::fromLatin1(cases[i % 6]), QString::fromLatin1(i % 2 ? "plur" : "sing"),
            std::nullopt, QStringLiteral(u"книга%1").arg(i) });
    analysis.analysis.comprehensiveChanges.nounDeclension = noun;
    Lexeme lexeme{ QStringLiteral(u"книга"), {} };
    for (int i = 0; i < 500; ++i)
        lexeme.lexemeForms.append({ QStringLiteral(u"книга%1").arg(i) });
    // The lexeme is copied into the list, so its 500 forms must be appended before this line.
    analysis.analysis.stemLexeme.lexemes = { lexeme };
    for (auto _ : state) {
        QString text = DictionaryController::buildExportText(entry, &analysis, std::nullopt);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ExportLargeEntry)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("dictionary")(int argc, char **argv)
{
    // The two benchmarks handle data and text but no widgets, so the core application object is
    // used here.
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
