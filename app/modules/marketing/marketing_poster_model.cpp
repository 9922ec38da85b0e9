#include "modules/marketing/marketing_poster_model.h"

#include "global/services/announcement_service.h"

namespace {
QString textOf(const Json &json, const char *key)
{
    return jsonread::asText(json, key).value_or(QString());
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
    poster.status = textOf(json, "status");
    poster.startDate = textOf(json, "startDate");
    poster.endDate = textOf(json, "endDate");
    return poster;
}

bool MarketingPosterModel::isValid(const QDateTime &now) const
{
    if (status != QLatin1String("active"))
        return false;
    const QDateTime start = AnnouncementService::parseDateTime(startDate);
    const QDateTime end = AnnouncementService::parseDateTime(endDate);
    if (start.isValid() && now < start)
        return false;
    if (end.isValid() && now > end)
        return false;
    return true;
}
