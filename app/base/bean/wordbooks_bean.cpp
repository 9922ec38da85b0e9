/*
 * Reads and writes one store group, leaving each book's own conversion to Wordbook.
 */
#include "base/bean/wordbooks_bean.h"

WordbooksBean WordbooksBean::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "WordbooksBean");
    // The initialisers are positional and must follow the struct's declaration order.
    return WordbooksBean{jsonread::optRecords<Wordbook>(o, "wordbooks"), jsonread::optText(o, "category")};
}

Json WordbooksBean::toJson() const
{
    Json o = Json::object();
    // Tests presence, not content: an empty list is still written.
    if (wordbooks)
        o["wordbooks"] = jsonwrite::records(*wordbooks);
    o["category"] = jsonwrite::text(category);
    return o;
}
