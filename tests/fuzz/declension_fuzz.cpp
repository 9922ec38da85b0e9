// Any declension or comprehensive-changes answer: the records the declension service reads, the
// tables the views build from the cells that came in, and the cut body its log lines carry.
#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"
#include "fuzz_entry.h"
#include "global/services/morphology/declension_service.h"
#include "global/services/morphology/declension_tables.h"

namespace {

void drawTables(const DeclensionTables &tables)
{
    for (const std::optional<MorphologyTableBlock> *block : { &tables.noun, &tables.adjective, &tables.verb }) {
        if (!*block)
            continue;
        for (const MorphologyTable &table : (*block)->tables)
            for (int column = 0; column < table.headers.size() + 1; ++column)
                (void)table.scrollableColumnWidth(column, int(table.headers.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The cut is counted in characters; a character above the first plane takes two units.
    if (DeclensionService::_truncate(raw).size() > 2 * DeclensionService::loggedBodyChars + 32)
        __builtin_trap();
    const Json body = fuzzentry::parsed(data, size);
    if (body.is_discarded() || !body.is_object())
        return 0;
    fuzzentry::decodeEach<AnalyzeResponse, AnalysisData>(body);
    fuzzentry::tryDecode([&] { drawTables(DeclensionTables::build(ComprehensiveChangesData::fromJson(body))); });
    fuzzentry::tryDecode([&] {
        const SmartAnalysisResult smart = SmartAnalysisResult::fromJson(body);
        drawTables(DeclensionTables::build(smart.analysis.comprehensiveChanges));
    });
    fuzzentry::tryDecode([&] {
        const ComprehensiveChangesResult changes = ComprehensiveChangesResult::fromJson(body);
        if (changes.verbConjugation)
            (void)DeclensionTables::verbBlock(*changes.verbConjugation);
    });
    fuzzentry::tryDecode([&] { (void)DeclensionTables::nounBlock(DeclensionResult::fromJson(body)); });
    fuzzentry::tryDecode([&] { (void)DeclensionTables::adjectiveBlock(AdjectiveDeclensionResult::fromJson(body)); });
    fuzzentry::logWalks(body);
    return 0;
}
