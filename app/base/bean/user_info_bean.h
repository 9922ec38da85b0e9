#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// The signed-in user, as kept under the preference "userInfo". An aggregate: build one with
/// designated initialisers, e.g. UserInfoBean{.userId = id, .nickname = name}.
struct UserInfoBean {
    std::optional<QString> sessionToken;
    std::optional<QString> userId;
    std::optional<QString> email;
    std::optional<QString> avatar;
    std::optional<QString> nickname;
    std::optional<QString> phone;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> continuousLearning;
    std::optional<QString> wxOpenid;
    std::optional<QString> appleUid;
    std::optional<qint64> isWxBound;
    std::optional<QString> inviteCode;
    std::optional<qint64> gender;
    /// When the user started studying ("startDate"); the learning milestones count from it.
    std::optional<QDateTime> startDate;

    /// Strict: a member of another JSON type throws JsonDecodeError; createdAt that does not parse
    /// is null.
    static UserInfoBean fromJson(const Json &json);
    /// Every key, in field order; null values as JSON null.
    Json toJson() const;

    /// The fields set in `changes` replace ours; unset ones keep ours (so a field can be set, never
    /// cleared).
    UserInfoBean copyWith(const UserInfoBean &changes) const;

    bool operator==(const UserInfoBean &) const = default;
};
