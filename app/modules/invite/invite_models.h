#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// One invited person. Numbers are cut to integers; a value of the wrong JSON type throws.
struct InviteRecord {
    int id = 0;
    QString inviteeEmail;
    QString inviteeNickname;
    QString inviteTime;
    int rewardStatus = 0; ///< 0 pending, 1 issued
    std::optional<QString> rewardType;
    int rewardValue = 0;
    std::optional<QString> remark;

    static InviteRecord fromMap(const Json &json);
    /// The nickname, or the e-mail when it has none.
    QString displayName() const;
    bool operator==(const InviteRecord &) const = default;
};

/// The counters of the user's invitations.
struct InviteStats {
    int totalInvites = 0;
    int todayInvites = 0;
    int monthInvites = 0;
    int rewardedInvites = 0;
    int pendingRewardInvites = 0;

    static InviteStats fromMap(const Json &json);
    bool operator==(const InviteStats &) const = default;
};
