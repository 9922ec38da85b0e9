/*
 * Reads and writes one note as JSON. Apart from the colour, a note must have all its keys: reading
 * throws JsonDecodeError at the first one absent, and no half-filled note gets out. Times go
 * through the book model's helpers, so notes and books share one date format.
 */
#include "modules/epub_reader/models/epub_note_model.h"

#include "modules/epub_reader/models/epub_book_model.h"

namespace {

// Returns a reference into `obj`, not a copy, so it holds only as long as that JSON does; fromJson
// converts each value at once.
const Json &required(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        throw JsonDecodeError(std::string("\"") + key + "\": missing");
    return *v;
}

} // namespace

EpubNoteModel EpubNoteModel::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "EpubNoteModel");
    EpubNoteModel n;
    n.id = jsonread::as<QString>(required(o, "id"), "id");
    n.bookId = jsonread::as<QString>(required(o, "bookId"), "bookId");
    n.chapterIndex = jsonread::as<qint64>(required(o, "chapterIndex"), "chapterIndex");
    n.selectedText = jsonread::as<QString>(required(o, "selectedText"), "selectedText");
    n.noteContent = jsonread::as<QString>(required(o, "noteContent"), "noteContent");
    n.startPosition = jsonread::as<qint64>(required(o, "startPosition"), "startPosition");
    n.length = jsonread::as<qint64>(required(o, "length"), "length");
    n.createTime = epubParseTime(o, "createTime");
    n.updateTime = epubParseTime(o, "updateTime");
    n.colorValue = jsonread::optInt(o, "colorValue");
    return n;
}

Json EpubNoteModel::toJson() const
{
    Json o = Json::object();
    o["id"] = jsonwrite::text(id);
    o["bookId"] = jsonwrite::text(bookId);
    o["chapterIndex"] = chapterIndex;
    o["selectedText"] = jsonwrite::text(selectedText);
    o["noteContent"] = jsonwrite::text(noteContent);
    o["startPosition"] = startPosition;
    o["length"] = length;
    o["createTime"] = jsonwrite::text(epubFormatTime(createTime));
    o["updateTime"] = jsonwrite::text(epubFormatTime(updateTime));
    // An unset colour leaves the key out altogether, and reading takes its absence as unset again.
    if (colorValue)
        o["colorValue"] = *colorValue;
    return o;
}
