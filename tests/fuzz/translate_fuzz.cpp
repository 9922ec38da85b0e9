// Any translate answer as the translate service reads it (a success, or a refusal's envelope).
#include "modules/translate/models/translation_models.h"
#include "text_tool_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzentry::readTextToolAnswer<TranslationResponse>(data, size);
    return 0;
}
