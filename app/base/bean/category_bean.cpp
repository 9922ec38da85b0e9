/*
 * Converts a category entry to and from JSON under the same two keys; an absent id or name is
 * allowed.
 */
#include "base/bean/category_bean.h"

CategoryBean CategoryBean::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "categories[]");
    return CategoryBean{jsonread::optInt(o, "categoryId"), jsonread::optText(o, "categoryName")};
}

Json CategoryBean::toJson() const
{
    Json o = Json::object();
    o["categoryId"] = jsonwrite::integer(categoryId);
    o["categoryName"] = jsonwrite::text(categoryName);
    return o;
}
