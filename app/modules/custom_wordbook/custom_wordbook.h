#pragma once

#include "base/json.h"

#include <QColor>
#include <QString>

#include <optional>

/// A wordbook the user made.
struct CustomWordbook {
    QString wordbookId;
    QString title;
    QString category = QStringLiteral("其它");
    int isPublic = 0; ///< 1 public, 0 private
    int wordCount = 0;

    /// Lenient: the id as text from any value, a missing category "其它".
    static CustomWordbook fromJson(const Json &json);
    /// "用户分享" the theme's primary colour, the four phrase categories their own colour, else grey.
    QColor categoryColor() const;
    bool operator==(const CustomWordbook &) const = default;
};
Q_DECLARE_METATYPE(CustomWordbook)

/// Body of "/api/wordbooks/update": the id, the set texts, and "isPublic" always.
struct UpdateWordbookRequest {
    QString wordbookId;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> difficulty;
    std::optional<QString> category;
    int isPublic = 0;

    Json toJson() const;
};
