/*
 * Turns a feedback record into a struct and back, field by field. The reader used for each key has
 * to match the field's declaration: `text` fills the plain strings, `optText` the optional ones.
 * The three timestamps stay text and are not parsed, so no date format is imposed on them here.
 */
#include "base/bean/user_feedback.h"

UserFeedback UserFeedback::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "UserFeedback");
    UserFeedback f;
    f.objectId = jsonread::text(o, "objectId");
    f.category = jsonread::text(o, "category");
    f.contactInfo = jsonread::optText(o, "contactInfo");
    f.content = jsonread::text(o, "content");
    f.username = jsonread::optText(o, "username");
    f.adminReply = jsonread::optText(o, "adminReply");
    // A missing status ends up as empty text, so later code cannot tell it from one that was sent
    // empty.
    f.status = jsonread::text(o, "status");
    f.userId = jsonread::text(o, "userId");
    f.device = jsonread::optText(o, "device");
    f.version = jsonread::optText(o, "version");
    f.createdAt = jsonread::text(o, "createdAt");
    f.updatedAt = jsonread::text(o, "updatedAt");
    // Optional, unlike the other two timestamps: a feedback without a reply keeps null here
    // instead of an empty text.
    f.adminReplyAt = jsonread::optText(o, "adminReplyAt");
    return f;
}

Json UserFeedback::toJson() const
{
    Json out = Json::object();
    out["objectId"] = jsonwrite::text(objectId);
    out["category"] = jsonwrite::text(category);
    out["contactInfo"] = jsonwrite::text(contactInfo);
    out["content"] = jsonwrite::text(content);
    out["username"] = jsonwrite::text(username);
    out["adminReply"] = jsonwrite::text(adminReply);
    out["status"] = jsonwrite::text(status);
    out["userId"] = jsonwrite::text(userId);
    out["device"] = jsonwrite::text(device);
    out["version"] = jsonwrite::text(version);
    out["createdAt"] = jsonwrite::text(createdAt);
    out["updatedAt"] = jsonwrite::text(updatedAt);
    out["adminReplyAt"] = jsonwrite::text(adminReplyAt);
    return out;
}
