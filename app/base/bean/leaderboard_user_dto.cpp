/*
 * Converts one leaderboard row between JSON and its record. LeaderboardResponseDto uses it for the
 * list and for the current user alike.
 */
#include "base/bean/leaderboard_user_dto.h"

#include "base/bean/sensible_count.h"

LeaderboardUserDto LeaderboardUserDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LeaderboardUserDto");
    LeaderboardUserDto u;
    u.userid = text(o, "userid");
    u.nickname = text(o, "nickname");
    u.avatar = text(o, "avatar");
    u.rank = integer(o, "rank");
    // Both counts are read as JSON integers before sensible::count adjusts them, so a fractional
    // number throws here, while score below accepts one.
    u.totalWordsLearned = sensible::count(integer(o, "totalWordsLearned"));
    u.continuousLearningDays = sensible::count(integer(o, "continuousLearningDays"));
    u.score = real(o, "score");
    u.isCurrentUser = boolean(o, "isCurrentUser");
    return u;
}

Json LeaderboardUserDto::toJson() const
{
    Json o = Json::object();
    o["userid"] = toStdString(userid);
    o["nickname"] = toStdString(nickname);
    o["avatar"] = toStdString(avatar);
    o["rank"] = rank;
    // This is the count after that adjustment, which may differ from what the server sent.
    o["totalWordsLearned"] = totalWordsLearned;
    o["continuousLearningDays"] = continuousLearningDays;
    o["score"] = score;
    o["isCurrentUser"] = isCurrentUser;
    return o;
}
