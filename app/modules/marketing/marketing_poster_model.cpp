/*
 * Converts a poster between JSON and its struct, and decides whether a poster may be shown at a
 * given moment. Two local helpers read the members and put a default where a value is missing, and
 * toJson writes back the same keys that fromJson reads. The dates stay as text in the struct, so
 * isValid parses them anew on each call.
 */
#include "modules/marketing/marketing_poster_model.h"

#include <limits>

namespace {
QString textOf(const Json &json, const char *key)
{
    return jsonread::asText(json, key).value_or(QString());
}

int intOf(const Json &json, const char *key)
{
    const qint64 v = jsonread::integer(json, key);
    // Clamping replaces a plain narrowing cast: 3000000000 becomes 2147483647 instead of wrapping
    // to a negative number.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

MarketingPosterModel MarketingPosterModel::fromJson(const Json &json)
{
    jsonread::object(json, "poster");
    MarketingPosterModel poster;
    poster.posterId = textOf(json, "posterId");
    poster.title = textOf(json, "title");
    poster.imageUrl = textOf(json, "imageUrl");
    poster.linkUrl = textOf(json, "linkUrl");
    poster.linkType = textOf(json, "linkType");
    poster.status = textOf(json, "status");
    poster.priority = intOf(json, "priority");
    poster.clickCount = intOf(json, "clickCount");
    poster.startDate = textOf(json, "startDate");
    poster.endDate = textOf(json, "endDate");
    poster.createdAt = textOf(json, "createdAt");
    return poster;
}

Json MarketingPosterModel::toJson() const
{
    Json out = Json::object();
    out["posterId"] = jsonwrite::text(posterId);
    out["title"] = jsonwrite::text(title);
    out["imageUrl"] = jsonwrite::text(imageUrl);
    out["linkUrl"] = jsonwrite::text(linkUrl);
    out["linkType"] = jsonwrite::text(linkType);
    out["status"] = jsonwrite::text(status);
    out["priority"] = priority;
    out["clickCount"] = clickCount;
    out["startDate"] = jsonwrite::text(startDate);
    out["endDate"] = jsonwrite::text(endDate);
    out["createdAt"] = jsonwrite::text(createdAt);
    return out;
}

bool MarketingPosterModel::isValid(const QDateTime &now) const
{
    if (status != QLatin1String("active"))
        return false;
    // An empty text skips the parser and leaves the bound unset, which the tests below read as no
    // limit on that side.
    const std::optional<QDateTime> start = startDate.isEmpty() ? std::nullopt : jsonread::parseDateTime(startDate);
    const std::optional<QDateTime> end = endDate.isEmpty() ? std::nullopt : jsonread::parseDateTime(endDate);
    // Both bounds are inclusive: with a start of 08:00 and an end of 20:00, a `now` of exactly
    // 08:00 or 20:00 still passes.
    if (start && start->isValid() && now < *start)
        return false;
    if (end && end->isValid() && now > *end)
        return false;
    return true;
}

Json MarketingPosterIdRequest::toJson() const
{
    Json out = Json::object();
    out["posterId"] = jsonwrite::text(posterId);
    return out;
}
