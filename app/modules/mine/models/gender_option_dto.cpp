/*
 * Converts a gender option between the server's JSON and the struct, using the same six keys in
 * both directions.
 */
#include "modules/mine/models/gender_option_dto.h"

GenderOptionDto GenderOptionDto::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "GenderOptionDto");
    GenderOptionDto dto;
    dto.code = jsonread::integer(obj, "code");
    dto.name = jsonread::text(obj, "name");
    dto.description = jsonread::text(obj, "description");
    dto.category = jsonread::text(obj, "category");
    dto.icon = jsonread::text(obj, "icon");
    // A missing or null colour becomes "#000000", the text QColor gives for black and the same
    // default the struct field starts with.
    dto.color = jsonread::optText(obj, "color").value_or(QColor(Qt::black).name());
    return dto;
}

Json GenderOptionDto::toJson() const
{
    Json out = Json::object();
    out["code"] = code;
    out["name"] = toStdString(name);
    out["description"] = toStdString(description);
    out["category"] = toStdString(category);
    out["icon"] = toStdString(icon);
    out["color"] = toStdString(color);
    return out;
}
