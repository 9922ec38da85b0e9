// Any wordbook answer: the word page the export and the word list read (and where the export's
// paging must stop for the total it names), and the wordbook list, detail and creation factories.
#include "base/api/model_factories.h"
#include "base/model/wordbook_word_records.h"
#include "fuzz_entry.h"
#include "modules/wordbook_words/wordbook_export_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::decodeEach<UserWordbooksListModelFactory, WordbookModelFactory, AddWordbookModelFactory>(&body);
    const Json *page = body.is_object() ? jsonread::member(body, "data") : nullptr;
    fuzzentry::tryDecode([&] {
        const WordbookWordsResponse reply = WordbookWordsResponse::fromJson(page ? *page : body);
        // However large or negative the total, the export asks for a bounded number of pages.
        const qint64 limit = WordbookExportService::pageLimit(reply.totalCount);
        const qint64 pages = std::max<qint64>(reply.totalCount, 0) / WordbookExportService::fetchPageSize + 2;
        if (limit < 1 || limit > pages)
            __builtin_trap();
    });
    fuzzentry::logWalks(body);
    return 0;
}
