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
    /// As the server counts: 64-bit, so a large count survives sums; shown through shownCount.
    qint64 wordCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    /// A present value of another type than the field's throws JsonDecodeError; absent or null
    /// takes the default, and a missing or unreadable date the current local time.
    static FavoriteCategoryResponse fromJson(const Json &json);
    Json toJson() const;
    /// The same record with another word count (counts never change in place).
    FavoriteCategoryResponse withWordCount(qint64 count) const;

    /// `count` as a label shows it: never below 0, never above INT_MAX.
    static int shownCount(qint64 count);
    /// `a` + `b`, held at the ends of qint64 instead of wrapping.
    static qint64 addCounts(qint64 a, qint64 b);

    bool operator==(const FavoriteCategoryResponse &) const = default;
};
