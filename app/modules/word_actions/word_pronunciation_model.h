#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// One uploaded recording of a word. Read strictly: a value of another type than its field's
/// (a text id, a numeric user name, a text flag) makes the record undecodable (JsonDecodeError).
struct WordPronunciationModel {
    std::optional<qint64> id;
    QString wordId;
    std::optional<QString> userId;
    std::optional<QString> username;
    std::optional<QString> nickname;
    std::optional<QString> avatar;
    /// An absolute URL or a path on the application server.
    QString audioUrl;
    /// Whole seconds.
    std::optional<qint64> duration;
    std::optional<QDateTime> uploadTime;
    std::optional<bool> isApproved;
    std::optional<bool> isMine;
    std::optional<QString> wordText;

    static WordPronunciationModel fromJson(const Json &json);
    Json toJson() const;

    /// A changed copy: each given value replaces its field.
    WordPronunciationModel copyWith(std::optional<QString> avatar = std::nullopt,
        std::optional<QString> nickname = std::nullopt, std::optional<QString> username = std::nullopt,
        std::optional<bool> isMine = std::nullopt) const;

    /// `nickname`, else `username`, else "匿名用户" (blank names do not count).
    QString displayName() const;

    bool operator==(const WordPronunciationModel &) const = default;
};

/// The recordings of one answer, in the server's order.
struct WordPronunciationListResponse {
    QList<WordPronunciationModel> pronunciations;

    /// A list of records; an object's "data" list, or the "pronunciations" / "list" array of its
    /// "data" object, or, without "data", of the object itself. Anything else holds none. A record
    /// that is no object or cannot be decoded throws.
    static WordPronunciationListResponse fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const WordPronunciationListResponse &) const = default;
};
