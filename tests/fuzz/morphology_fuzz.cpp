// Any morphology, declension or stress answer through the bounded parser, every record of those
// servers and the walks that write a value out for a log line.
#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"
#include "fuzz_entry.h"
#include "global/services/stress/stress_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::decodeInput<SmartAnalysisResult, RootAspectAnalysisResult, VerbConjugationResult,
        AdjectiveDeclensionResult, DeclensionResult, SpellCheckResult, ComprehensiveChangesResult, AnalyzeResponse,
        AnalysisData, StressResult, BatchStressResult>(data, size);
}
