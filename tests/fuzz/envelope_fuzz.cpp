// Any answer body through the depth check, the masker and every envelope and record decoder.
#include "base/api/model_factories.h"
#include "base/json.h"
#include "base/log_mask.h"
#include "base/outside_json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class Factory> void decode(const Json *body)
{
    try {
        (void)Factory::fromJson(body);
    } catch (const JsonDecodeError &) {
        // A rejected body is the expected outcome for most inputs.
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Json parsed = parseOutsideJson(text);
    // What the client hands a decoder: the parsed answer, or the text itself.
    const Json body
        = parsed.is_discarded() ? Json(toStdString(QString::fromUtf8(text.data(), qsizetype(size)))) : parsed;
    (void)maskSecrets(QString::fromUtf8(text.data(), qsizetype(size)));
    if (maskedDump(body).size() > maxDumpChars + 64)
        __builtin_trap();
    decode<BoolModelFactory>(&body);
    decode<StringModelFactory>(&body);
    decode<HintModelFactory>(&body);
    decode<AddWordbookModelFactory>(&body);
    decode<UserModelFactory>(&body);
    decode<SingleLearningRecordModelFactory>(&body);
    decode<LearningRecordsModelFactory>(&body);
    decode<UserWordbooksListModelFactory>(&body);
    decode<AppConfigModelFactory>(&body);
    decode<WordbookModelFactory>(&body);
    decode<BoolModelFactory>(nullptr);
    return 0;
}
