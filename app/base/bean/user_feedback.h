#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// A stored feedback as the create call returns it. Text fields read absent or null as the empty
/// text; the optional ones keep null. A value of another JSON type throws JsonDecodeError.
struct UserFeedback {
    QString objectId;
    QString category;
    std::optional<QString> contactInfo;
    QString content;
    std::optional<QString> username;
    std::optional<QString> adminReply;
    QString status;
    QString userId;
    std::optional<QString> device;
    std::optional<QString> version;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> adminReplyAt;

    static UserFeedback fromJson(const Json &json);
    /// Every key in field order, nulls included.
    Json toJson() const;

    bool operator==(const UserFeedback &) const = default;
};
