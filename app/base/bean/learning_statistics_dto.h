#pragma once

#include "base/bean/learning_day_record_dto.h"
#include "base/bean/learning_time_slot_dto.h"
#include "base/bean/memory_curve_dto.h"
#include "base/json.h"

#include <QList>

/// The server's learning statistics. Counts absent or null read as 0, lists as empty.
struct LearningStatisticsDto {
    qint64 totalLearnedWords = 0;
    qint64 totalReviewWords = 0;
    qint64 totalMasteredWords = 0;
    qint64 todayLearnedWords = 0;
    qint64 totalLearningMinutes = 0;
    qint64 todayLearningMinutes = 0;
    QList<LearningDayRecordDto> recentSevenDays;
    QList<MemoryCurveDto> memoryCurve;
    QList<LearningTimeSlotDto> timeSlotDistribution;
    QList<LearningDayRecordDto> learningCalendar;
    qint64 continuousLearningDays = 0;

    /// Strict: a member of another JSON type (or a list element that is no object) throws.
    static LearningStatisticsDto fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const LearningStatisticsDto &) const = default;
};
