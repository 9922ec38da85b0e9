// Any dictionary search answer through what the service makes of it: the suggestion list, the
// choice of the entry for a word (each hit adapted, its "contentJson" text parsed again), the
// dictionary's own envelope and the log walks.
#include "fuzz_entry.h"
#include "modules/dictionary/services/dictionary_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::tryDecode([&] {
        (void)dictionary::ApiResponse<DictionarySearchResult>::fromJson(
            body, [](const Json &d) { return DictionarySearchResult::fromJson(d); });
    });
    const Json *hits = body.is_object() ? jsonread::member(body, "data") : nullptr;
    if (!hits || !hits->is_array()) {
        fuzzentry::logWalks(body);
        return 0;
    }
    QString firstWord;
    for (const Json &hit : *hits) {
        if (!hit.is_object())
            continue;
        fuzzentry::tryDecode([&] {
            Json copy = hit;
            copy["isChinese"] = false;
            const SearchResultItem item = SearchResultItem::fromJson(copy);
            (void)item.displayTitle();
            (void)item.displaySubtitle();
            if (firstWord.isEmpty())
                firstWord = item.queryWord;
        });
        if (DictionaryService::_hasDetailedContent(hit)) {
            fuzzentry::tryDecode([&] {
                // An entry that is taken writes out what reads back.
                if (const std::optional<DictionaryData> entry = DictionaryService::_adaptApiDataToModel(hit))
                    (void)DictionaryData::fromJson(entry->toJson());
            });
        }
    }
    // The exact, partial and fall-back matches of the detail call.
    for (const QString &word : { firstWord, firstWord.left(2), QStringLiteral("zz") })
        fuzzentry::tryDecode([&] { (void)DictionaryService::_pickEntry(word, *hits); });
    fuzzentry::logWalks(body);
    return 0;
}
