#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// The user as embedded in the app configuration. `createdAt` is read but not written back.
struct UserDto {
    std::optional<QString> sessionToken; ///< a renewed session token, when the server sends one
    std::optional<QString> userId;
    std::optional<QString> email;
    std::optional<QString> avatar;
    std::optional<QString> nickname;
    std::optional<QString> phone;
    std::optional<qint64> gender;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> continuousLearning;
    std::optional<QString> wxOpenid;
    std::optional<QString> appleUid;
    std::optional<qint64> isWxBound;
    std::optional<QString> inviteCode;
    std::optional<QString> loginType;

    static UserDto fromJson(const Json &json);
    /// Every key but "createdAt", in field order.
    Json toJson() const;

    bool operator==(const UserDto &) const = default;
};
