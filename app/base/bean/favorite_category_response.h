#pragma once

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

    bool operator==(const FavoriteCategoryResponse &) const = default;
};
