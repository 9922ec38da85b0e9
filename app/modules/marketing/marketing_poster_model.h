#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

/// A promotion poster as the server sends it. Text members take the text form of any value.
struct MarketingPosterModel {
    QString posterId;
    QString title;
    QString imageUrl;
    QString linkUrl;
    QString status;
    QString startDate;
    QString endDate;

    static MarketingPosterModel fromJson(const Json &json);
    /// Status "active" and `now` within the start and end dates (an empty or unreadable date sets
    /// no bound).
    bool isValid(const QDateTime &now) const;
};
