// Any favourites, wordbook-words, translate or text-check answer through the bounded parser, the
// records of those services and the envelope's list decoder.
#include "base/bean/favorite_category_response.h"
#include "base/model/api_response.h"
#include "base/model/wordbook_word_records.h"
#include "fuzz_entry.h"
#include "modules/favorites/models/favorite_word_models.h"
#include "modules/text_check/models/text_check_models.h"
#include "modules/translate/models/translation_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::parsed(data, size);
    if (body.is_discarded())
        return 0;
    fuzzentry::decodeEach<FavoriteCategoryResponse, FavoriteWordPageResponse, WordbookWordsResponse,
        TranslationResponse, TextCheckResponse>(body);
    // An envelope that is no object throws to the caller, as the client's callers expect.
    fuzzentry::tryDecode([&] {
        const auto categories = ApiResponse<QList<FavoriteCategoryResponse>>::list(&body);
        // The list decoder keeps at most what the answer holds, and a shown count fits a label.
        if (categories.data && body.is_object() && body.contains("data") && body["data"].is_array()
            && categories.data->size() > qsizetype(body["data"].size()))
            __builtin_trap();
        for (const FavoriteCategoryResponse &c : categories.data.value_or(QList<FavoriteCategoryResponse>{}))
            if (FavoriteCategoryResponse::shownCount(c.wordCount) < 0)
                __builtin_trap();
    });
    (void)cutForLog(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
