#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

/// One favourite category of the user, as the server describes it.
struct FavoriteCategoryResponse {
    qint64 id = 0;
    QString userId;
    QString categoryName;
    QString description;
    bool isDefault = false;
    int wordCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    /// A present value of another type than the field's throws JsonDecodeError; absent or null
    /// takes the default, and a missing or unreadable date the current local time.
    static FavoriteCategoryResponse fromJson(const Json &json);
    Json toJson() const;
    /// The same record with another word count (counts never change in place).
    FavoriteCategoryResponse withWordCount(int count) const;

    bool operator==(const FavoriteCategoryResponse &) const = default;
};
