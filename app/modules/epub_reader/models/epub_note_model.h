#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// A note on a passage of a book; offsets count UTF-16 units of the chapter's plain text.
struct EpubNoteModel {
    QString id;
    QString bookId;
    qint64 chapterIndex = 0;
    QString selectedText;
    QString noteContent;
    qint64 startPosition = 0;
    qint64 length = 0;
    QDateTime createTime;
    QDateTime updateTime;
    std::optional<qint64> colorValue;

    /// Throws JsonDecodeError on a missing required key, a wrong type or a bad date-time.
    static EpubNoteModel fromJson(const Json &json);
    /// "colorValue" only when present.
    Json toJson() const;
};
