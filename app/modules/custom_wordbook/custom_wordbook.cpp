/*
 * Turns wordbook JSON into CustomWordbook values and writes that record and the request structs
 * back out as JSON objects. Decoding goes through the jsonread helpers plus two local ones for
 * dates and 32-bit integers, and the first field that fails ends it with JsonDecodeError, so no
 * half-filled book is returned. In the writers, unset optionals leave their key out instead of
 * sending a null.
 */
#include "modules/custom_wordbook/custom_wordbook.h"

#include "design/design_tokens.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"

#include <limits>

namespace {
// A missing date becomes the current time, but text that is present and does not parse throws, so
// a malformed date is not mistaken for a fresh one.
QDateTime customWordbookDate(const Json &o, const char *key)
{
    const std::optional<QString> text = jsonread::optText(o, key);
    if (!text)
        return QDateTime::currentDateTime();
    const std::optional<QDateTime> parsed = jsonread::parseDateTime(*text);
    if (!parsed)
        throw JsonDecodeError(std::string("\"") + key + "\": not an ISO-8601 date-time: " + toStdString(*text));
    return *parsed;
}

int customWordbookInt(const Json &o, const char *key)
{
    // The value is read as 64 bits and checked before narrowing: 3000000000 lies above the int
    // maximum of 2147483647, so it throws here instead of wrapping to a negative number.
    const qint64 value = jsonread::integer(o, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw JsonDecodeError(std::string("\"") + key + "\": out of range");
    return int(value);
}
} // namespace

CustomWordbook CustomWordbook::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "CustomWordbook");
    CustomWordbook book;
    // "wordbookId" wins when both keys exist. The fallback also lets output of toJson(), which
    // writes "id", be decoded again.
    book.wordbookId = member(o, "wordbookId") ? text(o, "wordbookId") : text(o, "id");
    book.title = text(o, "title");
    book.description = optText(o, "description");
    book.difficulty = optText(o, "difficulty").value_or(QStringLiteral("初级"));
    book.category = optText(o, "category").value_or(QStringLiteral("其它"));
    book.isPublic = customWordbookInt(o, "isPublic");
    book.coverImageUrl = optText(o, "coverImageUrl");
    book.userId = text(o, "userId");
    book.createdAt = customWordbookDate(o, "createdAt");
    book.updatedAt = customWordbookDate(o, "updatedAt");
    book.wordCount = customWordbookInt(o, "wordCount");
    book.words = optRecords<RerororWord>(o, "words");
    return book;
}

Json CustomWordbook::toJson() const
{
    Json o = Json::object();
    o["id"] = toStdString(wordbookId);
    o["title"] = toStdString(title);
    if (description)
        o["description"] = toStdString(*description);
    o["difficulty"] = toStdString(difficulty);
    o["category"] = toStdString(category);
    o["isPublic"] = isPublic;
    if (coverImageUrl)
        o["coverImageUrl"] = toStdString(*coverImageUrl);
    o["userId"] = toStdString(userId);
    o["createdAt"] = toStdString(jsonwrite::formatDateTime(createdAt));
    o["updatedAt"] = toStdString(jsonwrite::formatDateTime(updatedAt));
    o["wordCount"] = wordCount;
    if (words)
        o["words"] = jsonwrite::records(*words);
    return o;
}

QColor CustomWordbook::categoryColor() const
{
    // Comparison is on the exact stored text, so a category with an extra space or another
    // spelling ends at other().
    if (category == QStringLiteral("用户分享"))
        return DesignTokens::primary();
    if (category == QStringLiteral("日常用语"))
        return CustomWordbookPalette::daily();
    if (category == QStringLiteral("商务用语"))
        return CustomWordbookPalette::business();
    if (category == QStringLiteral("学术用语"))
        return CustomWordbookPalette::academic();
    if (category == QStringLiteral("旅游用语"))
        return CustomWordbookPalette::travel();
    return CustomWordbookPalette::other();
}

Json WordbookWordsRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    o["page"] = page;
    // The server pages by 20 for this list, whatever the caller put in the record.
    o["pageSize"] = 20;
    // An empty keyword is treated like an unset one, so the request then asks for the unfiltered
    // list.
    if (keyword && !keyword->isEmpty())
        o["keyword"] = toStdString(*keyword);
    return o;
}

Json CreateCustomWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["title"] = toStdString(title);
    if (description)
        o["description"] = toStdString(*description);
    o["difficulty"] = toStdString(difficulty);
    o["category"] = toStdString(category);
    // Any non-zero value is sent as 1, unlike CustomWordbook::toJson(), which writes the stored
    // number unchanged.
    o["isPublic"] = isPublic ? 1 : 0;
    return o;
}

Json UpdateWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    // An unset text leaves its key out, while a set but empty text is still sent. "isPublic" has
    // no unset state, so callers must fill it in on each update.
    if (title)
        o["title"] = toStdString(*title);
    if (description)
        o["description"] = toStdString(*description);
    if (difficulty)
        o["difficulty"] = toStdString(*difficulty);
    if (category)
        o["category"] = toStdString(*category);
    o["isPublic"] = isPublic ? 1 : 0;
    return o;
}

Json AddWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    return o;
}

Json RemoveWordsFromWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    o["wordIds"] = jsonwrite::textList(wordIds);
    return o;
}
