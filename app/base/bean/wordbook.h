#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

/// A wordbook as the server lists it. Most members are read leniently ("as text": a number or a
/// boolean becomes its text form) because the server is not consistent about their types.
struct Wordbook {
    std::optional<QString> title;
    std::optional<double> isPublic;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<double> wordCount;
    std::optional<QString> authorName; ///< strict text
    std::optional<QString> difficulty;
    std::optional<QString> wordbookId;
    std::optional<QString> description;
    Json coverImageUrl; ///< passed through unchanged, any JSON type
    std::optional<QString> category;
    std::optional<QString> reviewStatus;
    /// An array, or a string holding a JSON array, gives its elements' text forms; a string that
    /// holds anything else gives an empty list; absent, null, "", a number or an object give null.
    std::optional<QStringList> wordIds;
    std::optional<QString> userId;
    bool isAdded = false; ///< true for true or the number 1 only
    /// "isPublic" came as a JSON integer (1, not 1.0): the store shows only books whose flag is
    /// the integer 1. Not written by toJson.
    bool isPublicInteger = false;

    /// Marks the book as one of the user's wordbooks (after a successful add).
    void setAdded(bool added) { isAdded = added; }

    /// Throws JsonDecodeError when `json` is no object or a number/strict text member has another type.
    static Wordbook fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const Wordbook &) const = default;
};
