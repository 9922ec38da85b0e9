// Any invitation answer: the statistics record, and the records page as the invite page reads it
// (a list under "records" of the data, each record on its own).
#include "fuzz_entry.h"
#include "modules/invite/invite_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    const Json *payload = body.is_object() ? jsonread::member(body, "data") : nullptr;
    const Json &value = payload ? *payload : body;
    fuzzentry::tryDecode([&] { (void)InviteStats::fromMap(value); });
    fuzzentry::tryDecode([&] { (void)InviteRecord::fromMap(value).displayName(); });
    fuzzentry::tryDecode([&] {
        const Json *records = value.is_object() ? jsonread::member(value, "records") : nullptr;
        if (!records || !records->is_array())
            return;
        for (const Json &item : *records)
            fuzzentry::tryDecode([&] { (void)InviteRecord::fromMap(item).displayName(); });
        (void)jsonread::optNumber(value, "total");
    });
    fuzzentry::logWalks(body);
    return 0;
}
