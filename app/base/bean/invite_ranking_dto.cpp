/*
 * Decodes and encodes one ranking row. Each function brings in its own helper names, so text means
 * the reader in fromJson and the writer in toJson.
 */
#include "base/bean/invite_ranking_dto.h"

#include "base/bean/sensible_count.h"

InviteRankingDto InviteRankingDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "InviteRankingDto");
    InviteRankingDto d;
    d.inviterUserId = text(o, "inviterUserId");
    d.inviterNickname = text(o, "inviterNickname");
    d.inviterAvatar = text(o, "inviterAvatar");
    // Read as a real number because integer would throw on a fractional count; sensible::count
    // then makes it whole. The rank below gets no such leeway.
    d.inviteCount = sensible::count(real(o, "inviteCount"));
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
    // Writes the whole number made while decoding, so a fraction the server sent does not come
    // back.
    o["inviteCount"] = inviteCount;
    o["rank"] = rank;
    o["inviteeNicknames"] = text(inviteeNicknames);
    o["inviteeAvatars"] = text(inviteeAvatars);
    o["inviteeUserIds"] = text(inviteeUserIds);
    o["inviteeEmails"] = text(inviteeEmails);
    return o;
}
