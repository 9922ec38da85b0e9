// Any walkman settings answer: the config record and what it writes back.
#include "fuzz_entry.h"
#include "modules/walkman/models/walkman_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::parsed(data, size);
    if (body.is_discarded())
        return 0;
    fuzzentry::tryDecode([&] {
        const WalkmanConfig config = WalkmanConfig::fromJson(body);
        // What was accepted is written in a form the decoder takes again.
        (void)WalkmanConfig::fromJson(config.toJson());
    });
    fuzzentry::logWalks(body);
    return 0;
}
