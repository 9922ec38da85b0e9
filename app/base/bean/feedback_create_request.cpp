/*
 * Builds the request body in one pass; nothing here checks or trims the texts, so limits on them
 * belong to the caller.
 */
#include "base/bean/feedback_create_request.h"

Json FeedbackCreateRequest::toJson() const
{
    Json out = Json::object();
    out["content"] = jsonwrite::text(content);
    out["category"] = jsonwrite::text(category);
    out["contactInfo"] = jsonwrite::text(contactInfo);
    out["username"] = jsonwrite::text(username);
    out["device"] = jsonwrite::text(device);
    out["version"] = jsonwrite::text(version);
    return out;
}
