#pragma once

#include <QRgb>
#include <QString>

/// What a milestone counts, in this index order.
enum class MilestoneType { continuousDays, totalWords, masteryRate };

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
    QRgb primaryColor = 0;
    QRgb secondaryColor = 0;

    bool operator==(const LearningMilestone &) const = default;
};

/// One milestone judged against a statistics record.
struct MilestoneStatus {
    LearningMilestone milestone;
    bool isReached = false;
    bool isUnlocked = false;
    bool isShared = false;
};
