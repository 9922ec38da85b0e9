/*
 * Reads and writes the user record as JSON and merges partial changes into an existing one. Unlike
 * the embedded UserDto, both dates are written back, so they take part in the round trip. The
 * three methods each spell out the full field list, and a field left out of one of them is lost
 * there without an error.
 */
#include "base/bean/user_info_bean.h"

UserInfoBean UserInfoBean::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "UserInfoBean");
    UserInfoBean b;
    b.sessionToken = optText(o, "sessionToken");
    b.userId = optText(o, "userId");
    b.email = optText(o, "email");
    b.avatar = optText(o, "avatar");
    b.nickname = optText(o, "nickname");
    b.phone = optText(o, "phone");
    // A text that does not parse is dropped here, so a later toJson writes null in its place, not
    // the text that was received.
    b.createdAt = dateTime(o, "createdAt");
    b.continuousLearning = optInt(o, "continuousLearning");
    b.wxOpenid = optText(o, "wxOpenid");
    b.appleUid = optText(o, "appleUid");
    b.isWxBound = optInt(o, "isWxBound");
    b.inviteCode = optText(o, "inviteCode");
    b.gender = optInt(o, "gender");
    b.startDate = dateTime(o, "startDate");
    return b;
}

Json UserInfoBean::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["sessionToken"] = text(sessionToken);
    o["userId"] = text(userId);
    o["email"] = text(email);
    o["avatar"] = text(avatar);
    o["nickname"] = text(nickname);
    o["phone"] = text(phone);
    o["createdAt"] = dateTime(createdAt);
    o["continuousLearning"] = integer(continuousLearning);
    o["wxOpenid"] = text(wxOpenid);
    o["appleUid"] = text(appleUid);
    o["isWxBound"] = integer(isWxBound);
    o["inviteCode"] = text(inviteCode);
    o["gender"] = integer(gender);
    o["startDate"] = dateTime(startDate);
    return o;
}

// Builds a third record and leaves both operands untouched. With ours {userId "7", nickname "A"}
// and changes {nickname "B"}, the result is {userId "7", nickname "B"}. The result starts out
// empty, so a field missing from the list below would come out null even when both sides have it.
UserInfoBean UserInfoBean::copyWith(const UserInfoBean &c) const
{
    // Tests whether the optional holds a value, not what the value is: an empty text or a 0 in the
    // changes counts as set and replaces ours. Generic, because the fields are texts, integers and
    // dates.
    auto pick = [](const auto &changed, const auto &current) { return changed ? changed : current; };
    UserInfoBean b;
    b.sessionToken = pick(c.sessionToken, sessionToken);
    b.userId = pick(c.userId, userId);
    b.email = pick(c.email, email);
    b.avatar = pick(c.avatar, avatar);
    b.nickname = pick(c.nickname, nickname);
    b.phone = pick(c.phone, phone);
    b.createdAt = pick(c.createdAt, createdAt);
    b.continuousLearning = pick(c.continuousLearning, continuousLearning);
    b.wxOpenid = pick(c.wxOpenid, wxOpenid);
    b.appleUid = pick(c.appleUid, appleUid);
    b.isWxBound = pick(c.isWxBound, isWxBound);
    b.inviteCode = pick(c.inviteCode, inviteCode);
    b.gender = pick(c.gender, gender);
    b.startDate = pick(c.startDate, startDate);
    return b;
}
