#pragma once

#include "base/json.h"
#include "base/model/wordbook_word_records.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

/// A wordbook the user made. Strict: a present value of another type, or a date that does not
/// parse, throws JsonDecodeError (the list decoder then drops only this book).
struct CustomWordbook {
    QString wordbookId; ///< "wordbookId", else "id"
    QString title;
    std::optional<QString> description;
    QString difficulty = QStringLiteral("初级");
    QString category = QStringLiteral("其它");
    int isPublic = 0; ///< 1 public, 0 private; a boolean is a type error
    std::optional<QString> coverImageUrl;
    QString userId;
    QDateTime createdAt; ///< missing: the time of decoding
    QDateTime updatedAt;
    int wordCount = 0;
    std::optional<QList<RerororWord>> words;

    static CustomWordbook fromJson(const Json &json);
    /// The id goes under "id"; description, cover and words only when present.
    Json toJson() const;
    /// Exact category text: "用户分享" the theme's primary colour, four phrase categories their
    /// own colour, anything else grey.
    QColor categoryColor() const;
    bool operator==(const CustomWordbook &) const = default;
};
Q_DECLARE_METATYPE(CustomWordbook)

/// Body of "/api/wordbooks/words": "keyword" only when set and not empty, "pageSize" always 20.
struct WordbookWordsRequest {
    QString wordbookId;
    int page = 1;
    int pageSize = 20;
    std::optional<QString> keyword;

    Json toJson() const;
};

/// Body of "/api/wordbooks/create".
struct CreateCustomWordbookRequest {
    QString title;
    std::optional<QString> description;
    QString difficulty;
    QString category;
    int isPublic = 0;

    Json toJson() const;
};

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

/// Body {"wordbookId"} of adding a store book or a custom book to the learning plan.
struct AddWordbookRequest {
    QString wordbookId;

    Json toJson() const;
};

/// Body of "/api/wordbooks/removeWords".
struct RemoveWordsFromWordbookRequest {
    QString wordbookId;
    QStringList wordIds;

    Json toJson() const;
};
