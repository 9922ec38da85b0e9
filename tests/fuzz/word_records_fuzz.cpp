// Any favourites, wordbook-words, translate or text-check answer through the bounded parser, the
// records of those services and the envelope's list decoder.
#include "base/bean/favorite_category_response.h"
#include "base/json.h"
#include "base/log_mask.h"
#include "base/model/api_response.h"
#include "base/model/wordbook_word_records.h"
#include "base/outside_json.h"
#include "modules/favorites/models/favorite_word_models.h"
#include "modules/text_check/models/text_check_models.h"
#include "modules/translate/models/translation_models.h"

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
    decode<FavoriteCategoryResponse>(body);
    decode<FavoriteWordPageResponse>(body);
    decode<WordbookWordsResponse>(body);
    decode<TranslationResponse>(body);
    decode<TextCheckResponse>(body);
    const auto categories = ApiResponse<QList<FavoriteCategoryResponse>>::list(&body);
    if (categories.data && body.is_object() && body.contains("data") && body["data"].is_array()
        && categories.data->size() > qsizetype(body["data"].size()))
        __builtin_trap();
    for (const FavoriteCategoryResponse &c : categories.data.value_or(QList<FavoriteCategoryResponse>{}))
        if (FavoriteCategoryResponse::shownCount(c.wordCount) < 0)
            __builtin_trap();
    (void)cutForLog(QByteArray::fromRawData(text.data(), qsizetype(size)));
    return 0;
}
