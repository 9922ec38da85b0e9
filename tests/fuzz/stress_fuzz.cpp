// Any stress answer: the single and batch results, and the cache entry a kept result becomes,
// which is read back through the bounded parser on the next lookup.
#include "fuzz_entry.h"
#include "global/services/stress/stress_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpResponse<Json> response = fuzzentry::clientResponse(data, size);
    if (!response.data)
        return 0;
    const Json &body = *response.data;
    fuzzentry::tryDecode([&] {
        const StressResult result = StressResult::fromJson(body);
        Json entry = Json::object();
        entry["result"] = result.toJson();
        entry["cacheTime"] = "2026-01-01T00:00:00.000";
        const Json cached = parseOutsideJson(entry.dump());
        // What was kept must read back as the same word.
        const Json *kept = cached.is_object() ? jsonread::member(cached, "result") : nullptr;
        if (!kept || StressResult::fromJson(*kept).stressedWord != result.stressedWord)
            __builtin_trap();
    });
    fuzzentry::tryDecode([&] {
        const BatchStressResult batch = BatchStressResult::fromJson(body);
        for (const StressResult &r : batch.results)
            (void)r.toJson();
    });
    fuzzentry::logWalks(body);
    return 0;
}
