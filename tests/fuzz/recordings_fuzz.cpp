// Any pronunciation-recordings answer: the recording record and the list.
#include "fuzz_entry.h"
#include "modules/word_actions/word_pronunciation_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::decodeInput<WordPronunciationModel, WordPronunciationListResponse>(data, size);
}
