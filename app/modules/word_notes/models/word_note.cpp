/*
 * Turns word notes into JSON and back, and decodes the server's answers about them. Incoming
 * bodies go through the two factories into `fromJson`, which reads each field with the `jsonread`
 * helpers and sends both times through `_parseDateTime`. The `toJson` methods build the outgoing
 * bodies and leave out optional members that hold no value. `copyWith` makes the changed note
 * locally, so an edit can be shown without fetching the list again.
 */
#include "modules/word_notes/models/word_note.h"

#include <stdexcept>

WordNote WordNote::fromJson(const Json *json)
{
    if (!json || json->is_null())
        throw std::invalid_argument("JSON数据不能为空");
    return fromJson(*json);
}

WordNote WordNote::fromJson(const Json &json)
{
    // Checked here as well because the list decoder calls this overload directly, without passing
    // through the pointer version.
    if (json.is_null())
        throw std::invalid_argument("JSON数据不能为空");
    const Json &obj = jsonread::object(json, "WordNote");
    WordNote note;
    note.noteId = jsonread::optInt(obj, "noteId");
    note.wordId = jsonread::optText(obj, "wordId");
    note.title = jsonread::optText(obj, "title");
    note.content = jsonread::text(obj, "content");
    note.isShared = jsonread::optInt(obj, "isShared");
    note.createdAt = _parseDateTime(jsonread::member(obj, "createdAt"));
    note.updatedAt = _parseDateTime(jsonread::member(obj, "updatedAt"));
    return note;
}

std::optional<QDateTime> WordNote::_parseDateTime(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    QString text = jsonread::textForm(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Must come after the trim: in " 2024-05-01 08:30:00" the first blank would otherwise be the
    // leading one, and the "T" would land in front of the year.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    std::optional<QDateTime> parsed = jsonread::parseDateTime(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed;
}

Json WordNote::toJson() const
{
    Json out = Json::object();
    if (noteId)
        out["noteId"] = *noteId;
    if (wordId)
        out["wordId"] = toStdString(*wordId);
    if (title)
        out["title"] = toStdString(*title);
    out["content"] = toStdString(content);
    if (isShared)
        out["isShared"] = *isShared;
    // `_parseDateTime` never yields an invalid time, but a note filled in by other code can hold
    // one; it is left out like an absent one.
    if (createdAt && createdAt->isValid())
        out["createdAt"] = jsonwrite::dateTime(createdAt);
    if (updatedAt && updatedAt->isValid())
        out["updatedAt"] = jsonwrite::dateTime(updatedAt);
    return out;
}

WordNote WordNote::copyWith(QString newContent, int shareValue, std::optional<QString> newTitle) const
{
    WordNote copy = *this;
    copy.content = std::move(newContent);
    // Folds every non-zero value to 1, so 5 is stored as 1, because `shared()` tests for exactly
    // 1.
    copy.isShared = shareValue ? 1 : 0;
    if (newTitle)
        copy.title = std::move(newTitle);
    return copy;
}

Json CreateWordNoteRequest::toJson() const
{
    Json out = Json::object();
    out["wordId"] = toStdString(wordId);
    out["content"] = toStdString(content);
    if (title)
        out["title"] = toStdString(*title);
    out["isShared"] = isShared;
    return out;
}

Json UpdateWordNoteRequest::toJson() const
{
    Json out = Json::object();
    if (noteId)
        out["noteId"] = *noteId;
    if (title)
        out["title"] = toStdString(*title);
    out["content"] = toStdString(content);
    out["isShared"] = isShared;
    return out;
}

ApiResponse<QList<WordNote>> WordNoteListModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QList<WordNote>>::list(body, [](const Json &item) { return WordNote::fromJson(item); });
}

ApiResponse<WordNote> CreateWordNoteModelFactory::fromJson(const Json *body)
{
    // Without a decoder the envelope reads "data" only when it is there: a missing "data" must
    // not be taken for a note made of the envelope's own members.
    return ApiResponse<WordNote>::fromJson(body);
}
