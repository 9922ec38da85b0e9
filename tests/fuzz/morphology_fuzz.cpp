// Any morphology, declension or stress answer through the bounded parser, every record of those
// servers and the walks that write a value out for a log line.
#include "base/bean/analysis_data.h"
#include "base/bean/morphology_results.h"
#include "base/json.h"
#include "base/log_mask.h"
#include "base/outside_json.h"
#include "global/services/stress/stress_result.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class Record> void decode(const Json &body)
{
    try {
        (void)Record::fromJson(body);
    } catch (const std::exception &) {
        // A rejected answer is the expected outcome for most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Json body = parseOutsideJson(text);
    if (body.is_discarded())
        return 0;
    if (nestedDeeperThan(body))
        __builtin_trap();
    decode<SmartAnalysisResult>(body);
    decode<RootAspectAnalysisResult>(body);
    decode<VerbConjugationResult>(body);
    decode<AdjectiveDeclensionResult>(body);
    decode<DeclensionResult>(body);
    decode<SpellCheckResult>(body);
    decode<ComprehensiveChangesResult>(body);
    decode<AnalyzeResponse>(body);
    decode<AnalysisData>(body);
    decode<StressResult>(body);
    decode<BatchStressResult>(body);
    if (boundedDump(body).size() > maxDumpChars + 64)
        __builtin_trap();
    (void)jsonread::textForm(body);
    return 0;
}
