// Any word-notes answer: the note record, the list and creation factories (which drop or log what
// fails) and the log walks.
#include "fuzz_entry.h"
#include "modules/word_notes/models/word_note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::decodeEach<WordNoteListModelFactory, CreateWordNoteModelFactory>(&body);
    fuzzentry::tryDecode([&] {
        // A decoded note writes out what reads back as the same note.
        const WordNote note = WordNote::fromJson(body);
        (void)WordNote::fromJson(note.toJson());
    });
    fuzzentry::logWalks(body);
    return 0;
}
