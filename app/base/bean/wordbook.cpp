/*
 * Reads a wordbook whose members may arrive in several JSON types and writes it back in one
 * settled form. The helpers cover the two members that need more than a shared reader: the word
 * ids, which may be an array or a text holding one, and the added flag. fromJson checks the object
 * first and passes it on to them, so they search it for their key without checking again.
 */
#include "base/bean/wordbook.h"

#include "base/outside_json.h"

namespace {

// Gives one entry per element, with order and duplicates kept, so the list is as long as the
// array.
QStringList textForms(const Json &array)
{
    QStringList out;
    out.reserve(qsizetype(array.size()));
    for (const Json &item : array)
        out.append(jsonread::textForm(item));
    return out;
}

// Null and an empty list mean different things here: null says no ids were given, an empty list
// says a text was given but held no array. The array [1,"2"] and the text "[1,2]" both give "1"
// and "2".
std::optional<QStringList> readWordIds(const Json &o)
{
    const auto it = o.find("wordIds");
    if (it == o.end())
        return std::nullopt;
    if (it->is_array())
        return textForms(*it);
    // The emptiness test comes before parsing, so "" falls through to null and does not become an
    // empty list.
    if (it->is_string() && !it->get_ref<const std::string &>().empty()) {
        const Json parsed = parseOutsideJson(it->get_ref<const std::string &>());
        return parsed.is_array() ? textForms(parsed) : QStringList();
    }
    return std::nullopt;
}

bool readIsAdded(const Json &o)
{
    const auto it = o.find("isAdded");
    if (it == o.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // The type test guards the conversion, which would throw on a text or null. So 1 and 1.0 give
    // true, while 2, "1" and null give false.
    return it->is_number() && it->get<double>() == 1.0;
}

} // namespace

Wordbook Wordbook::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "Wordbook");
    Wordbook w;
    w.title = asText(o, "title");
    w.isPublic = optNumber(o, "isPublic");
    // The double above cannot tell 1 from 1.0, so the raw member is asked for its type. This says
    // nothing of the value: an integer 0 sets the flag as well, and a caller has to check isPublic
    // too.
    if (const Json *flag = member(o, "isPublic"))
        w.isPublicInteger = flag->is_number_integer();
    w.createdAt = asText(o, "createdAt");
    w.updatedAt = asText(o, "updatedAt");
    w.wordCount = optNumber(o, "wordCount");
    w.authorName = optText(o, "authorName");
    w.difficulty = asText(o, "difficulty");
    w.wordbookId = asText(o, "wordbookId");
    w.description = asText(o, "description");
    // Copied, so the book does not depend on the source JSON; an absent key leaves the default,
    // JSON null.
    if (const auto it = o.find("coverImageUrl"); it != o.end())
        w.coverImageUrl = *it;
    w.category = asText(o, "category");
    w.reviewStatus = asText(o, "reviewStatus");
    w.wordIds = readWordIds(o);
    w.userId = asText(o, "userId");
    w.isAdded = readIsAdded(o);
    return w;
}

Json Wordbook::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["title"] = text(title);
    o["isPublic"] = number(isPublic);
    o["createdAt"] = text(createdAt);
    o["updatedAt"] = text(updatedAt);
    o["wordCount"] = number(wordCount);
    o["authorName"] = text(authorName);
    o["difficulty"] = text(difficulty);
    o["wordbookId"] = text(wordbookId);
    o["description"] = text(description);
    o["coverImageUrl"] = coverImageUrl;
    o["category"] = text(category);
    o["reviewStatus"] = text(reviewStatus);
    o["wordIds"] = textList(wordIds);
    o["userId"] = text(userId);
    // Written as a boolean whatever form was read, so a received 1 goes back as true.
    o["isAdded"] = isAdded;
    return o;
}
