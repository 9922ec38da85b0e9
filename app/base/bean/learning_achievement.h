#pragma once

#include <QRgb>
#include <QString>

/// One achievement badge of the statistics page, built in code (never read from or written to JSON).
struct LearningAchievement {
    QString id;       ///< "streak", "total_words", "mastery_rate", "today_goal", "active_slot", "seven_day_consistency"
    QString title;
    QString description;
    QString iconName; ///< "local_fire_department", "library_books", "star", "track_changes", "schedule", "verified"
    QRgb color = 0;          ///< 0xAARRGGBB
    QRgb secondaryColor = 0; ///< the lighter second colour of its gradient
    bool isAchieved = false;
    QString valueText;

    bool operator==(const LearningAchievement &) const = default;
};
