#pragma once

#include "base/json.h"
#include "base/model/api_response.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// One personal note of the signed-in user on one word (matched to the word by `wordId`).
struct WordNote {
    std::optional<qint64> noteId;
    std::optional<QString> wordId;
    std::optional<QString> title;
    /// Never absent: a missing "content" reads as "".
    QString content;
    /// 1 = offered to other users, 0 = private.
    std::optional<qint64> isShared;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    /// A member of another type than its field throws JsonDecodeError (the list decoder then drops
    /// the note); a body that is no object too. Dates never throw: text that is no date reads as
    /// none.
    static WordNote fromJson(const Json &json);
    /// nullptr or JSON null: std::invalid_argument "JSON数据不能为空".
    static WordNote fromJson(const Json *json);
    /// "noteId", "wordId", "title", "content", "isShared", "createdAt", "updatedAt", each only when
    /// present ("content" always); dates as ISO 8601 with milliseconds.
    Json toJson() const;
    /// The same note with new content, share value and title (the old title without one).
    WordNote copyWith(QString newContent, int shareValue, std::optional<QString> newTitle = std::nullopt) const;

    bool shared() const { return isShared == 1; }

    /// A server time: its text form trimmed, the first blank read as "T" ("2024-05-01 08:30:00"),
    /// then ISO 8601 (without a zone: local time). Empty or unreadable text gives none.
    static std::optional<QDateTime> _parseDateTime(const Json *value);

    bool operator==(const WordNote &) const = default;
};

/// Body of a new note: {"wordId", "content", "title" (only when present), "isShared"}.
struct CreateWordNoteRequest {
    QString wordId;
    std::optional<QString> title;
    QString content;
    int isShared = 1;

    Json toJson() const;
};

/// Body of a change: {"noteId" (when present), "title" (when present), "content", "isShared"}.
struct UpdateWordNoteRequest {
    std::optional<qint64> noteId;
    std::optional<QString> title;
    QString content;
    int isShared = 0;

    Json toJson() const;
};

/// The notes list: items that fail to decode are logged ("解析列表项失败: ") and dropped; data that
/// is absent or no list gives an empty list, and so does an answer without body.
class WordNoteListModelFactory {
public:
    static ApiResponse<QList<WordNote>> fromJson(const Json *body);
};

/// A created note: "data" decoded when present (absent when absent); a data object that fails to
/// decode is logged and leaves the data absent.
class CreateWordNoteModelFactory {
public:
    static ApiResponse<WordNote> fromJson(const Json *body);
};
