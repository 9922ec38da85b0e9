// Any stored element of the bookshelf or of the reading notes, read as the stores read them (the
// preferences text through the stores' bounded parse, then the record): a record that reads must
// write out what reads back as the same record, since every change of the shelf writes every record
// again.
#include "base/outside_json.h"
#include "fuzz_entry.h"
#include "modules/epub_reader/models/epub_book_model.h"
#include "modules/epub_reader/models/epub_note_model.h"
#include "modules/epub_reader/services/epub_store_limits.h"

namespace {

template <class Record> void roundTrip(const Json &stored)
{
    Json written;
    try {
        written = Record::fromJson(stored).toJson();
    } catch (const std::exception &) {
        return;
    }
    try {
        if (Record::fromJson(written).toJson() != written)
            __builtin_trap();
    } catch (const std::exception &) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The store hands back text: what is not UTF-8 arrives with replacement characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::string why;
    const Json stored = parseStoredJson(text, EpubStoreLimits::maxElementChars, why);
    if (stored.is_discarded())
        return 0;
    roundTrip<EpubBookModel>(stored);
    roundTrip<EpubNoteModel>(stored);
    fuzzentry::logWalks(stored);
    return 0;
}
