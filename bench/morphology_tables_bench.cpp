// A large smart analysis (a verb with 500 lexeme forms and 60 participle cells): decoding the
// answer, grouping its tables, and both from the body text.
#include "bench_suite.h"
#include "base/bean/morphology_results.h"
#include "global/services/morphology/declension_tables.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Generates one verb answer and measures it at three depths: Json into SmartAnalysisResult, that
// result into DeclensionTables, and the full way from text. The first two do their earlier stages
// ahead of the loop, so their times can be set against the third to see where it goes. All three
// share one text, dumped once. The full run also checks that nothing was lost.
constexpr int kLexemeForms = 500;
constexpr int kParticipleCells = 60;

Json makeAnswer()
{
    Json forms = Json::array();
    for (int i = 0; i < kLexemeForms; ++i)
        forms.push_back({ { "word", "делать" + std::to_string(i) }, { "tag", "VERB,impf,tran sing,1per,pres,indc" },
            { "grammemes", { "VERB", "impf", "sing", "1per" } } });
    Json cells = Json::array();
    const char *cases[] = { "nomn", "gent", "datv", "accs", "ablt", "loct" };
    const char *genders[] = { "masc", "femn", "neut" };
    // The indexes mix the features at different rates: case changes with each cell, gender after
    // six, tense once at 30, and each tenth cell is plural. Cell 39 is past, accs (39 % 6 = 3),
    // masc (39 / 6 = 6, 6 % 3 = 0) and plur (39 % 10 = 9).
    for (int i = 0; i < kParticipleCells; ++i) {
        Json cell = { { "type", "participle" }, { "tense", i < 30 ? "pres" : "past" }, { "voice", "actv" },
            { "case", cases[i % 6] }, { "gender", genders[(i / 6) % 3] }, { "number", i % 10 == 9 ? "plur" : "sing" },
            { "form", "делающий" + std::to_string(i) } };
        // Index 3 is accs, the one case here that carries animacy. Such cells alternate: 3 and 15
        // are anim, 9 and 21 are inan.
        if (i % 6 == 3)
            cell["animacy"] = i % 12 == 3 ? "anim" : "inan";
        cells.push_back(std::move(cell));
    }
    const char *persons[] = { "1per", "2per", "3per" };
    // These six cells have no type, unlike the participles before them in the same array. Cell 4
    // is 2per plur.
    for (int i = 0; i < 6; ++i)
        cells.push_back({ { "tense", "pres" }, { "person", persons[i % 3] }, { "number", i < 3 ? "sing" : "plur" },
            { "form", "делаю" + std::to_string(i) } });
    // From here the parts are moved into their parents, so cells, and later forms, verb and
    // lexeme, must not be read again.
    Json verb = { { "input", "делать" }, { "language", "ru" }, { "normal_form", "делать" }, { "pos", "INFN" },
        { "aspect", "impf" }, { "cells", std::move(cells) } };
    Json lexeme = { { "word", "делать" }, { "lexeme_forms", std::move(forms) }, { "total_forms", kLexemeForms } };
    Json analysis = {
        { "pos_tagging",
            { { "pos_tags",
                { { { "word", "делать" }, { "pos", "INFN" }, { "score", 1.0 }, { "grammemes", { "INFN" } } } } } } },
        { "comprehensive_changes",
            { { "input", "делать" }, { "pos", "INFN" }, { "verb_conjugation", std::move(verb) } } },
        { "stem_lexeme", { { "stems", Json::array() }, { "lexemes", { std::move(lexeme) } } } },
        { "normal_forms", { { "normal_forms", { "делать" } }, { "count", 1 } } },
        { "spell_check", { { "suggestions", { "делать", { { "word", "делал" } } } } } },
    };
    return Json{ { "input", "делать" }, { "language", "ru" }, { "is_known", true }, { "primary_pos", "INFN" },
        { "confidence", 0.98 }, { "analysis", std::move(analysis) } };
}

const std::string &answerText()
{
    // The benchmarks call this before their loops, so building and dumping the text is not timed.
    // The reference stays valid until the process ends.
    static const std::string text = makeAnswer().dump();
    return text;
}

void checkResult(benchmark::State &state, const SmartAnalysisResult &result, const DeclensionTables &tables)
{
    // value(0) gives a default lexeme when the list is empty, so that case fails the size test
    // instead of reading past the end. The verb is tested before its tables are read.
    if (result.analysis.stemLexeme.lexemes.value(0).lexemeForms.size() != kLexemeForms || !tables.verb
        || tables.verb->tables.size() != 3)
        state.SkipWithError("analysis lost parts");
}

void BM_DecodeSmartAnalysis(benchmark::State &state)
{
    const Json body = Json::parse(answerText());
    for (auto _ : state) {
        SmartAnalysisResult result = SmartAnalysisResult::fromJson(body);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DecodeSmartAnalysis)->Unit(benchmark::kMicrosecond);

void BM_GroupTables(benchmark::State &state)
{
    // Decoded once out here, so the loop times the grouping alone.
    const SmartAnalysisResult result = SmartAnalysisResult::fromJson(Json::parse(answerText()));
    for (auto _ : state) {
        DeclensionTables tables = DeclensionTables::build(result.analysis.comprehensiveChanges);
        benchmark::DoNotOptimize(tables);
    }
}
BENCHMARK(BM_GroupTables)->Unit(benchmark::kMicrosecond);

void BM_ParseDecodeAndGroup(benchmark::State &state)
{
    const std::string &text = answerText();
    for (auto _ : state) {
        const Json body = Json::parse(text);
        const SmartAnalysisResult result = SmartAnalysisResult::fromJson(body);
        const DeclensionTables tables = DeclensionTables::build(result.analysis.comprehensiveChanges);
        checkResult(state, result, tables);
        benchmark::DoNotOptimize(tables);
    }
    // The rate counts the whole body text once per pass.
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ParseDecodeAndGroup)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("morphology_tables")(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
