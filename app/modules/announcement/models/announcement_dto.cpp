/*
 * Decodes announcement records and pages from the server's JSON and builds the body of a page
 * request. Reading is strict for most fields through the jsonread helpers, while "images" and
 * "links" are lenient: an unusable value there becomes none and the rest of the record is kept.
 */
#include "modules/announcement/models/announcement_dto.h"

#include "base/outside_json.h"

AnnouncementDto AnnouncementDto::fromJson(const Json &json)
{
    jsonread::object(json, "announcement");
    AnnouncementDto dto;
    // Without a "modelId" the id stays empty.
    if (const Json *id = jsonread::member(json, "modelId"))
        dto.modelId = jsonread::textForm(*id);
    dto.title = jsonread::text(json, "title");
    dto.content = jsonread::text(json, "content");
    // The defaults stand in when optText gives no value.
    dto.contentType = jsonread::optText(json, "contentType").value_or(QStringLiteral("markdown"));
    dto.status = jsonread::optText(json, "status").value_or(QStringLiteral("published"));
    dto.priority = jsonread::integer(json, "priority");
    dto.viewCount = jsonread::integer(json, "viewCount");
    dto.images = _parseMapField(jsonread::member(json, "images"));
    dto.links = _parseMapField(jsonread::member(json, "links"));
    dto.createdBy = jsonread::optText(json, "createdBy");
    dto.createdAt = jsonread::text(json, "createdAt");
    dto.updatedAt = jsonread::text(json, "updatedAt");
    return dto;
}

// An object is copied as it is. The text "{\"a\":1}" gives that object, while "[1]" parses but is
// no object and gives none, as do a number and a JSON null.
std::optional<Json> AnnouncementDto::_parseMapField(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_object())
        return *value;
    if (!value->is_string())
        return std::nullopt;
    const std::string text = value->get<std::string>();
    if (toQString(text).trimmed().isEmpty())
        return std::nullopt;
    Json parsed = parseOutsideJson(text);
    // A parse failure is checked here as a discarded value, so broken text ends as none.
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

PageAnnouncementResponseDto PageAnnouncementResponseDto::fromJson(const Json &json)
{
    jsonread::object(json, "announcement page");
    PageAnnouncementResponseDto page;
    page.records = jsonread::records<AnnouncementDto>(json, "records");
    page.total = jsonread::integer(json, "total");
    // Not kept, but a wrong type still marks a broken page.
    jsonread::optInt(json, "size");
    jsonread::optInt(json, "current");
    return page;
}

Json AnnouncementPageRequest::toJson() const
{
    Json json = Json::object();
    json["current"] = current;
    json["size"] = size;
    json["status"] = toStdString(status);
    return json;
}
