// Any text-check answer as the text-check service reads it (a success, or a refusal's envelope).
#include "modules/text_check/models/text_check_models.h"
#include "text_tool_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzentry::readTextToolAnswer<TextCheckResponse>(data, size);
    return 0;
}
