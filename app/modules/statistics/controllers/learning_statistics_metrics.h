#pragma once

#include <QString>

#include <optional>

/// Today's and this week's progress against the fixed goals (200 words, 30 minutes a day).
struct GoalProgressMetrics {
    double todayWordsPercent = 0;
    double todayMinutesPercent = 0;
    double weekWordsPercent = 0;
    double weekMinutesPercent = 0;
    int dailyWordGoal = 200;
    int dailyMinuteGoal = 30;
    qint64 weekWords = 0;
    qint64 weekMinutes = 0;

    static GoalProgressMetrics zero() { return {}; }
    bool operator==(const GoalProgressMetrics &) const = default;
};

/// Growth against the previous week and month, in per cent; none where nothing compares.
struct GrowthMetrics {
    std::optional<double> weeklyWordsGrowth;
    std::optional<double> weeklyMinutesGrowth;
    std::optional<double> monthlyWordsGrowth;
    std::optional<double> monthlyMinutesGrowth;

    static GrowthMetrics empty() { return {}; }
    bool operator==(const GrowthMetrics &) const = default;
};

/// Learning days by length: 1–9, 10–29 and 30 or more minutes.
struct DurationBuckets {
    int shortDays = 0;
    int mediumDays = 0;
    int longDays = 0;
    int activeDays = 0;

    static DurationBuckets empty() { return {}; }
    bool operator==(const DurationBuckets &) const = default;
};
