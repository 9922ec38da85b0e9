#pragma once

#include "base/json.h"

#include <QString>

/// One local calendar day of learning, the element of the day lists of LearningStatisticsDto.
struct LearningDayRecordDto {
    QString date; ///< "yyyy-MM-dd"
    qint64 wordCount = 0;
    qint64 durationMinutes = 0;
    bool hasLearned = false;

    /// Absent or null members take the defaults above; another JSON type throws JsonDecodeError.
    static LearningDayRecordDto fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const LearningDayRecordDto &) const = default;
};
