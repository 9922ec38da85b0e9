/*
 * Maps a stored feedback to and from JSON, one key per field, with no state between calls. Plain
 * fields turn a missing value into an empty text, while optional ones remember that it was
 * missing, so after a round trip an absent "status" comes back as "" and an absent "adminReply" as
 * null.
 */
#include "base/bean/feedback_response_dto.h"

FeedbackResponseDto FeedbackResponseDto::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "FeedbackResponseDto");
    FeedbackResponseDto f;
    f.objectId = jsonread::text(o, "objectId");
    f.category = jsonread::text(o, "category");
    f.categoryDescription = jsonread::text(o, "categoryDescription");
    f.contactInfo = jsonread::optText(o, "contactInfo");
    f.content = jsonread::text(o, "content");
    f.username = jsonread::optText(o, "username");
    // Kept optional so that no reply yet differs from an empty reply.
    f.adminReply = jsonread::optText(o, "adminReply");
    // Taken as it comes, without a check against the known states, so users of this field need a
    // branch for other texts.
    f.status = jsonread::text(o, "status");
    f.statusDescription = jsonread::text(o, "statusDescription");
    f.userId = jsonread::text(o, "userId");
    f.device = jsonread::optText(o, "device");
    f.version = jsonread::optText(o, "version");
    // The dates stay as the server's text and are not parsed, so an unreadable one causes no error
    // here.
    f.createdAt = jsonread::text(o, "createdAt");
    f.updatedAt = jsonread::text(o, "updatedAt");
    f.adminReplyAt = jsonread::optText(o, "adminReplyAt");
    return f;
}

Json FeedbackResponseDto::toJson() const
{
    Json out = Json::object();
    out["objectId"] = jsonwrite::text(objectId);
    out["category"] = jsonwrite::text(category);
    out["categoryDescription"] = jsonwrite::text(categoryDescription);
    out["contactInfo"] = jsonwrite::text(contactInfo);
    out["content"] = jsonwrite::text(content);
    out["username"] = jsonwrite::text(username);
    out["adminReply"] = jsonwrite::text(adminReply);
    out["status"] = jsonwrite::text(status);
    out["statusDescription"] = jsonwrite::text(statusDescription);
    out["userId"] = jsonwrite::text(userId);
    out["device"] = jsonwrite::text(device);
    out["version"] = jsonwrite::text(version);
    out["createdAt"] = jsonwrite::text(createdAt);
    out["updatedAt"] = jsonwrite::text(updatedAt);
    out["adminReplyAt"] = jsonwrite::text(adminReplyAt);
    return out;
}
