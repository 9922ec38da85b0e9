#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// One of the user's own feedbacks in the list answer: the stored record plus the server's display
/// texts of its category and status. Same reading rules as UserFeedback.
struct FeedbackResponseDto {
    QString objectId;
    QString category;
    QString categoryDescription;
    std::optional<QString> contactInfo;
    QString content;
    std::optional<QString> username;
    std::optional<QString> adminReply;
    /// "pending", "processing", "completed", "rejected" or a text the client does not know.
    QString status;
    QString statusDescription;
    QString userId;
    std::optional<QString> device;
    std::optional<QString> version;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> adminReplyAt;

    static FeedbackResponseDto fromJson(const Json &json);
    /// The fifteen keys in field order, nulls included.
    Json toJson() const;

    bool operator==(const FeedbackResponseDto &) const = default;
};
