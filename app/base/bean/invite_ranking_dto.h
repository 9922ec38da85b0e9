#pragma once

#include "base/json.h"

#include <QString>

/// One row of the invitation ranking. The invitee fields are single texts as the server sends them.
struct InviteRankingDto {
    QString inviterUserId;
    QString inviterNickname;
    QString inviterAvatar;
    qint64 inviteCount = 0; ///< any JSON number, truncated toward zero (3.7 → 3)
    qint64 rank = 0;        ///< a JSON integer only (2.0 fails)
    QString inviteeNicknames;
    QString inviteeAvatars;
    QString inviteeUserIds;
    QString inviteeEmails;

    static InviteRankingDto fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const InviteRankingDto &) const = default;
};
