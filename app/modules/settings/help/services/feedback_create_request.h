#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The body of a feedback submission.
struct FeedbackCreateRequest {
    QString content;
    std::optional<QString> category;
    std::optional<QString> contactInfo;
    std::optional<QString> username;
    std::optional<QString> device;
    std::optional<QString> version;

    /// All six keys in this order; unset fields as JSON null.
    Json toJson() const;
};
