#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The body of a new feedback. Every reporting feature of the app sends one.
struct FeedbackCreateRequest {
    QString content;
    std::optional<QString> category;
    std::optional<QString> contactInfo;
    std::optional<QString> username;
    std::optional<QString> device;
    std::optional<QString> version;

    /// All six keys in this order; an absent value is sent as null, never left out.
    Json toJson() const;

    bool operator==(const FeedbackCreateRequest &) const = default;
};
