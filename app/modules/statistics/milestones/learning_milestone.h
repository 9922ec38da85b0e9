#pragma once

#include <QRgb>
#include <QString>

/// What a milestone counts.
enum class MilestoneType { continuousDays, masteryRate, totalWords };

/// The value name ("continuousDays"), as the share poster takes it.
QString milestoneTypeName(MilestoneType type);

/// One learning milestone: what unlocks it and how its dialog and poster look.
struct LearningMilestone {
    QString id;
    MilestoneType type = MilestoneType::continuousDays;
    int threshold = 0;
    QString title;
    QString description;
    QString iconName;
    QRgb color1 = 0;
    QRgb color2 = 0;
};
