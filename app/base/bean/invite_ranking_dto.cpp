#include "base/bean/invite_ranking_dto.h"

#include <cmath>
#include <limits>

namespace {

qint64 truncatedCount(const Json &o)
{
    const std::optional<double> n = jsonread::optNumber(o, "inviteCount");
    if (!n)
        return 0;
    // Clamp first: converting an out-of-range double to an integer is undefined.
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    constexpr double hi = 9223372036854775807.0;
    if (*n <= lo)
        return std::numeric_limits<qint64>::min();
    if (*n >= hi)
        return std::numeric_limits<qint64>::max();
    return qint64(std::trunc(*n));
}

} // namespace

InviteRankingDto InviteRankingDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "InviteRankingDto");
    InviteRankingDto d;
    d.inviterUserId = text(o, "inviterUserId");
    d.inviterNickname = text(o, "inviterNickname");
    d.inviterAvatar = text(o, "inviterAvatar");
    d.inviteCount = truncatedCount(o);
    d.rank = integer(o, "rank");
    d.inviteeNicknames = text(o, "inviteeNicknames");
    d.inviteeAvatars = text(o, "inviteeAvatars");
    d.inviteeUserIds = text(o, "inviteeUserIds");
    d.inviteeEmails = text(o, "inviteeEmails");
    return d;
}

Json InviteRankingDto::toJson() const
{
    using jsonwrite::text;
    Json o = Json::object();
    o["inviterUserId"] = text(inviterUserId);
    o["inviterNickname"] = text(inviterNickname);
    o["inviterAvatar"] = text(inviterAvatar);
    o["inviteCount"] = inviteCount;
    o["rank"] = rank;
    o["inviteeNicknames"] = text(inviteeNicknames);
    o["inviteeAvatars"] = text(inviteeAvatars);
    o["inviteeUserIds"] = text(inviteeUserIds);
    o["inviteeEmails"] = text(inviteeEmails);
    return o;
}
