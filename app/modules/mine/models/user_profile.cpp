/*
 * Builds the profile value from the signed-in user's record, writes it as JSON and makes changed
 * copies of it. Defaults for missing fields are applied once, in fromUserInfo, so toJson and
 * copyWith work on whatever the profile then holds.
 */
#include "modules/mine/models/user_profile.h"

UserProfile UserProfile::fromUserInfo(const UserInfoBean &user, LearningStatistics statistics)
{
    UserProfile p;
    p.id = user.userId.value_or(QString());
    // The fallback covers only an absent nickname; one that is present but empty stays empty.
    p.username = user.nickname.value_or(QStringLiteral("用户"));
    p.avatar = user.avatar;
    p.email = user.email;
    p.phone = user.phone;
    p.gender = userGenderFromIndex(user.gender);
    p.learningStatistics = statistics;
    p.createdAt = user.createdAt;
    p.continuousLearning = user.continuousLearning.value_or(0);
    p.inviteCode = user.inviteCode;
    // Only the value 1 counts as bound; anything else gives false.
    p.isWxBound = user.isWxBound == 1;
    p.wxOpenid = user.wxOpenid;
    p.appleUid = user.appleUid;
    return p;
}

Json UserProfile::toJson() const
{
    Json out = Json::object();
    out["id"] = toStdString(id);
    out["username"] = toStdString(username);
    out["avatar"] = jsonwrite::text(avatar);
    out["email"] = jsonwrite::text(email);
    out["phone"] = jsonwrite::text(phone);
    // Written as a name such as "male", not as the index that fromUserInfo reads.
    out["gender"] = toStdString(userGenderName(gender));
    out["bio"] = jsonwrite::text(bio);
    out["location"] = jsonwrite::text(location);
    out["birthday"] = nullptr;
    out["learningStatistics"] = learningStatistics.toJson();
    out["unreadMessages"] = unreadMessages;
    out["unreadNotifications"] = unreadNotifications;
    out["createdAt"] = jsonwrite::dateTime(createdAt);
    out["continuousLearning"] = continuousLearning;
    out["inviteCode"] = jsonwrite::text(inviteCode);
    out["isWxBound"] = isWxBound;
    out["wxOpenid"] = jsonwrite::text(wxOpenid);
    out["appleUid"] = jsonwrite::text(appleUid);
    return out;
}

UserProfile UserProfile::copyWith(std::optional<QString> newUsername, std::optional<QString> newAvatar,
                                  std::optional<QString> newEmail, std::optional<QString> newPhone,
                                  std::optional<UserGender> newGender) const
{
    // Starting from a full copy carries over the fields that have no parameter here, such as id
    // and the statistics. An empty string counts as given and replaces the old value.
    UserProfile p = *this;
    if (newUsername)
        p.username = *newUsername;
    if (newAvatar)
        p.avatar = newAvatar;
    if (newEmail)
        p.email = newEmail;
    if (newPhone)
        p.phone = newPhone;
    if (newGender)
        p.gender = *newGender;
    return p;
}
