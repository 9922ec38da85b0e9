#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

/// A promotion poster as the server sends it. Text members take the text form of any value (a
/// number becomes its digits; missing or null is ""); "priority" and "clickCount" must be JSON
/// integers (missing or null is 0; another type throws).
struct MarketingPosterModel {
    QString posterId;
    QString title;
    QString imageUrl;
    QString linkUrl;
    QString linkType;
    QString status;
    int priority = 0;
    int clickCount = 0;
    QString startDate;
    QString endDate;
    QString createdAt;

    static MarketingPosterModel fromJson(const Json &json);
    Json toJson() const;
    /// Status "active" and `now` within the start and end dates (an empty or unreadable date sets
    /// no bound; a date without an offset is local time).
    bool isValid(const QDateTime &now) const;
    bool hasLink() const { return !linkUrl.isEmpty(); }
    bool operator==(const MarketingPosterModel &) const = default;
};

/// The body of a click report: {"posterId": id}.
struct MarketingPosterIdRequest {
    QString posterId;
    Json toJson() const;
};
