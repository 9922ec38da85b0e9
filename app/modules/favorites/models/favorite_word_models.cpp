/*
 * Decodes the JSON of favourites into value structs and encodes the request structs as JSON
 * objects. A page decodes its records one by one through the single-record decoder, so the type
 * checks there cover list answers too. Nothing is shared between calls. On the request side,
 * required fields are written whatever they hold, and optional ones only when set.
 */
#include "modules/favorites/models/favorite_word_models.h"

FavoriteWordResponse FavoriteWordResponse::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "FavoriteWordResponse");
    FavoriteWordResponse r;
    r.id = jsonread::integer(obj, "id");
    r.categoryId = jsonread::integer(obj, "categoryId");
    r.wordId = jsonread::text(obj, "wordId");
    r.wordText = jsonread::text(obj, "wordText");
    r.translation = jsonread::text(obj, "translation");
    r.partOfSpeech = jsonread::text(obj, "partOfSpeech");
    r.notes = jsonread::optText(obj, "notes");
    // Read only to hold the server to its types.
    for (const char *key : { "userId", "categoryName", "wordType", "pronunciation", "createdAt", "updatedAt" })
        (void)jsonread::optText(obj, key);
    return r;
}

FavoriteWordPageResponse FavoriteWordPageResponse::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "FavoriteWordPageResponse");
    FavoriteWordPageResponse page;
    page.current = jsonread::integer(obj, "current");
    (void)jsonread::optInt(obj, "size");
    page.total = jsonread::integer(obj, "total");
    page.pages = jsonread::integer(obj, "pages");
    // Without a "records" member the list stays empty and the page still decodes; a member that is
    // not an array throws.
    if (const Json *records = jsonread::member(obj, "records")) {
        if (!records->is_array())
            throw JsonDecodeError(std::string("\"records\": expected an array, got ") + jsonTypeName(*records));
        page.records.reserve(qsizetype(records->size()));
        // A record that throws ends the whole decode, so a caller gets a complete page or an
        // exception, not a shortened list.
        for (const Json &item : *records)
            page.records.append(FavoriteWordResponse::fromJson(item));
    }
    return page;
}

Json CheckWordFavoritedRequest::toJson() const
{
    Json out = Json::object();
    out["wordType"] = toStdString(wordType);
    out["wordId"] = toStdString(wordId);
    return out;
}

Json FavoriteWordRequest::toJson() const
{
    Json out = Json::object();
    out["categoryId"] = categoryId;
    out["wordType"] = toStdString(wordType);
    out["wordId"] = toStdString(wordId);
    // An unset note leaves the key out, while a note set to an empty string is still sent.
    if (notes)
        out["notes"] = toStdString(*notes);
    return out;
}

Json DeleteFavoriteWordRequest::toJson() const
{
    Json out = Json::object();
    out["favoriteId"] = favoriteId;
    return out;
}

Json FavoriteWordPageRequest::toJson() const
{
    Json out = Json::object();
    out["current"] = current;
    out["size"] = size;
    // A default request gives {"current":1,"size":20}; with category 7 it also carries
    // "categoryId":7.
    if (categoryId)
        out["categoryId"] = *categoryId;
    if (wordType)
        out["wordType"] = toStdString(*wordType);
    if (keyword)
        out["keyword"] = toStdString(*keyword);
    return out;
}

Json CreateFavoriteCategoryRequest::toJson() const
{
    Json out = Json::object();
    out["categoryName"] = toStdString(categoryName);
    if (description)
        out["description"] = toStdString(*description);
    return out;
}

Json DeleteFavoriteCategoryRequest::toJson() const
{
    Json out = Json::object();
    out["categoryId"] = categoryId;
    return out;
}
