/*
 * Maps the embedded user record between JSON and a struct of optionals. The two directions are not
 * mirror images: a record that carries a creation time does not compare equal to itself after
 * toJson and fromJson. Nothing ties the key lists together, so a new field has to be added to the
 * struct, the reader and the writer by hand.
 */
#include "base/bean/user_dto.h"

UserDto UserDto::fromJson(const Json &json)
{
    using namespace jsonread;
    // The shape is checked before a member is looked up, so the reads below can rely on an object.
    const Json &o = object(json, "userDto");
    UserDto d;
    d.sessionToken = optText(o, "sessionToken");
    d.userId = optText(o, "userId");
    d.email = optText(o, "email");
    d.avatar = optText(o, "avatar");
    d.nickname = optText(o, "nickname");
    d.phone = optText(o, "phone");
    // The integer fields are optionals too, so a 0 that was sent stays apart from a missing value.
    d.gender = optInt(o, "gender");
    d.createdAt = dateTime(o, "createdAt");
    d.continuousLearning = optInt(o, "continuousLearning");
    d.wxOpenid = optText(o, "wxOpenid");
    d.appleUid = optText(o, "appleUid");
    d.isWxBound = optInt(o, "isWxBound");
    d.inviteCode = optText(o, "inviteCode");
    d.loginType = optText(o, "loginType");
    return d;
}

Json UserDto::toJson() const
{
    using namespace jsonwrite;
    Json o = Json::object();
    o["sessionToken"] = text(sessionToken);
    o["userId"] = text(userId);
    o["email"] = text(email);
    o["avatar"] = text(avatar);
    o["nickname"] = text(nickname);
    o["phone"] = text(phone);
    o["gender"] = integer(gender);
    o["continuousLearning"] = integer(continuousLearning);
    o["wxOpenid"] = text(wxOpenid);
    o["appleUid"] = text(appleUid);
    o["isWxBound"] = integer(isWxBound);
    o["inviteCode"] = text(inviteCode);
    o["loginType"] = text(loginType);
    return o;
}
