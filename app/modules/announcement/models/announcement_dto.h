#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One announcement as the server sends it. Text members must be texts and "priority" and
/// "viewCount" integers; anything else fails the decoding (JsonDecodeError).
struct AnnouncementDto {
    QString modelId; ///< any JSON value in its text form (42 → "42")
    QString title;
    QString content;
    QString contentType = QStringLiteral("markdown");
    QString status = QStringLiteral("published");
    qint64 priority = 0;
    qint64 viewCount = 0;
    std::optional<Json> images;
    std::optional<Json> links;
    std::optional<QString> createdBy;
    QString createdAt;
    QString updatedAt;

    static AnnouncementDto fromJson(const Json &json);
    /// An object, or a text holding a JSON object; none for anything else.
    static std::optional<Json> _parseMapField(const Json *value);
};

/// One page of announcements, read from the top-level object of the answer (no envelope).
struct PageAnnouncementResponseDto {
    QList<AnnouncementDto> records;
    qint64 total = 0;

    static PageAnnouncementResponseDto fromJson(const Json &json);
};

/// The body of a page request: all three keys are always sent.
struct AnnouncementPageRequest {
    int current = 1;
    int size = 10;
    QString status = QStringLiteral("published");

    Json toJson() const;
};
