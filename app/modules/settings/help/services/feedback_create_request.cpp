/*
 * Builds the JSON body of a feedback submission. Only an unset optional becomes null; one that
 * holds an empty string is sent as an empty string.
 */
#include "modules/settings/help/services/feedback_create_request.h"

namespace {

Json orNull(const std::optional<QString> &value)
{
    return value ? Json(toStdString(*value)) : Json(nullptr);
}

} // namespace

Json FeedbackCreateRequest::toJson() const
{
    Json json = Json::object();
    json["content"] = toStdString(content);
    json["category"] = orNull(category);
    json["contactInfo"] = orNull(contactInfo);
    json["username"] = orNull(username);
    json["device"] = orNull(device);
    json["version"] = orNull(version);
    return json;
}
