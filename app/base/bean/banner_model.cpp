/*
 * Reads and writes banners and finds their list in a server answer. `decodeList` settles the shape
 * of the answer, then passes each element to the strict `fromJson`.
 */
#include "base/bean/banner_model.h"

BannerModel BannerModel::fromJson(const Json &json)
{
    jsonread::object(json, "banner");
    BannerModel banner;
    banner.id = jsonread::optText(json, "id");
    banner.title = jsonread::optText(json, "title");
    banner.imageUrl = jsonread::optText(json, "imageUrl");
    banner.linkUrl = jsonread::optText(json, "linkUrl");
    banner.status = jsonread::optText(json, "status");
    banner.sortOrder = jsonread::optInt(json, "sortOrder");
    return banner;
}

// Writes the same keys that `fromJson` reads, so the result can be decoded again.
Json BannerModel::toJson() const
{
    Json json = Json::object();
    json["id"] = jsonwrite::text(id);
    json["title"] = jsonwrite::text(title);
    json["imageUrl"] = jsonwrite::text(imageUrl);
    json["linkUrl"] = jsonwrite::text(linkUrl);
    json["status"] = jsonwrite::text(status);
    json["sortOrder"] = jsonwrite::integer(sortOrder);
    return json;
}

std::optional<QList<BannerModel>> BannerModel::decodeList(const Json *body)
{
    // Callers can tell "no answer" (no value) from "no banners" (an empty list).
    if (!body)
        return std::nullopt;
    const Json *list = nullptr;
    if (body->is_object()) {
        const Json *data = jsonread::member(*body, "data");
        // An object whose "data" is missing or not an array leaves `list` null and ends as an
        // empty list.
        if (data && data->is_array())
            list = data;
    } else if (body->is_array()) {
        list = body;
    }
    QList<BannerModel> banners;
    if (!list)
        return banners;
    // One malformed banner throws and discards those already decoded; order and duplicates are
    // kept.
    for (const Json &item : *list)
        banners.append(fromJson(item));
    return banners;
}
