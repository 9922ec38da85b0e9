#pragma once

#include "base/json.h"

#include <QDateTime>

#include <cstdlib>

/// The signed-in user's rank as recorded on one day.
struct RankHistory {
    qint64 rank = 0;
    QDateTime date; ///< local date-time of recording

    /// Both members are required: a missing or mistyped value, or a date that does not parse,
    /// throws JsonDecodeError. A date without zone is read as local wall-clock time.
    static RankHistory fromJson(const Json &json);
    /// {"rank", "date"}: the date as ISO 8601 local date-time without zone.
    Json toJson() const;
};

/// A rank movement: the stored rank minus the current one, so positive means moved up.
struct RankChange {
    qint64 change = 0;

    qint64 absoluteChange() const { return std::llabs(change); }
    bool operator==(const RankChange &) const = default;
};
