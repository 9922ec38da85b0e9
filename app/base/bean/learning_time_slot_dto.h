#pragma once

#include "base/json.h"

#include <QString>

/// Learning in one time of day, as the statistics give it.
struct LearningTimeSlotDto {
    QString timeSlot; ///< the slot's name as the server gives it
    qint64 count = 0;
    qint64 wordCount = 0;
    double percentage = 0.0;

    static LearningTimeSlotDto fromJson(const Json &json);
    /// "percentage" always as a real (12 → 12.0).
    Json toJson() const;

    bool operator==(const LearningTimeSlotDto &) const = default;
};
