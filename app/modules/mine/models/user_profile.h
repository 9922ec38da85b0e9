#pragma once

#include "base/bean/user_info_bean.h"
#include "base/json.h"
#include "modules/mine/models/learning_statistics.h"
#include "modules/mine/models/user_gender.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

/// The profile the personal centre and the profile editor show, built from the signed-in
/// user's record. A value: change it with `copyWith`.
struct UserProfile {
    QString id;
    QString username;
    std::optional<QString> avatar;
    std::optional<QString> email;
    std::optional<QString> phone;
    UserGender gender = UserGender::unknown;
    std::optional<QString> bio;
    std::optional<QString> location;
    std::optional<QDate> birthday;
    LearningStatistics learningStatistics;
    qint64 unreadMessages = 0;
    qint64 unreadNotifications = 0;
    std::optional<QDateTime> createdAt;
    qint64 continuousLearning = 0;
    std::optional<QString> inviteCode;
    bool isWxBound = false;
    std::optional<QString> wxOpenid;
    std::optional<QString> appleUid;

    /// The profile of `user` (whose `userId` the caller has checked); a missing nickname is "用户".
    static UserProfile fromUserInfo(const UserInfoBean &user, LearningStatistics statistics = {});

    /// Every key in field order, absent values as null; "gender" is the value's bare name.
    Json toJson() const;

    /// A copy with the given values; one not given keeps the current value (nothing is cleared).
    UserProfile copyWith(std::optional<QString> username = std::nullopt, std::optional<QString> avatar = std::nullopt,
                         std::optional<QString> email = std::nullopt, std::optional<QString> phone = std::nullopt,
                         std::optional<UserGender> gender = std::nullopt) const;

    bool operator==(const UserProfile &) const = default;
};
