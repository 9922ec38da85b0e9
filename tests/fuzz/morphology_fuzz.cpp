// Any morphology, declension or stress answer: the body as the morphology service reads it (the
// client's value, or the raw body through the bounded parser again), every record of those servers
// on what it reads, and the walks that write a value out for a log line.
#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"
#include "fuzz_entry.h"
#include "global/services/morphology/morphology_service.h"
#include "global/services/stress/stress_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::optional<Json> object;
    fuzzentry::tryDecode([&] { object = MorphologyService::_decodeJsonMap(fuzzentry::clientResponse(data, size)); });
    if (object && (!object->is_object() || nestedDeeperThan(*object)))
        __builtin_trap();
    return fuzzentry::decodeInput<SmartAnalysisResult, RootAspectAnalysisResult, VerbConjugationResult,
        AdjectiveDeclensionResult, DeclensionResult, SpellCheckResult, ComprehensiveChangesResult, AnalyzeResponse,
        AnalysisData, StressResult, BatchStressResult>(data, size);
}
