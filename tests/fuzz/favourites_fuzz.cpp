// Any favourites answer as the favourites service reads it: the raw body the API hands on, the
// envelope and check-state rules, the word page and the category list, with their shown counts.
#include "base/bean/favorite_category_response.h"
#include "fuzz_entry.h"
#include "modules/favorites/models/favorite_word_models.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HttpResponse<Json> response = fuzzentry::clientResponse(data, size);
    std::optional<FavoriteApiBody> read;
    fuzzentry::tryDecode([&] { read = FavoriteApiBody::fromBody(response.data ? &*response.data : nullptr); });
    if (!read || !read->body)
        return 0;
    const Json &body = *read->body;
    fuzzentry::tryDecode([&] { (void)FavoriteWordService::envelopeAccepted(body); });
    fuzzentry::tryDecode([&] { (void)FavoriteWordService::checkAnswerState(body); });
    fuzzentry::tryDecode([&] { (void)FavoriteWordService::favoriteAnswerAccepted(body); });
    const Json *payload = body.is_object() ? jsonread::member(body, "data") : nullptr;
    if (payload && payload->is_object())
        fuzzentry::decodeEach<FavoriteWordPageResponse, FavoriteCategoryResponse>(*payload);
    // The categories come as a bare list or as the envelope's data; counts add up in 64 bits and
    // every shown count fits a label.
    const Json *items = body.is_array() ? &body : payload && payload->is_array() ? payload : nullptr;
    if (items) {
        qint64 total = 0;
        for (const Json &item : *items) {
            if (!item.is_object())
                continue;
            fuzzentry::tryDecode([&] {
                const FavoriteCategoryResponse category = FavoriteCategoryResponse::fromJson(item);
                total = FavoriteCategoryResponse::addCounts(total, category.wordCount);
                if (FavoriteCategoryResponse::shownCount(category.wordCount) < 0)
                    __builtin_trap();
            });
        }
        if (FavoriteCategoryResponse::shownCount(total) < 0)
            __builtin_trap();
    }
    fuzzentry::logWalks(body);
    return 0;
}
