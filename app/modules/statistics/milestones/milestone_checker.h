#pragma once

#include "global/services/learning_milestone.h"

#include <QList>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

/// Shows the milestones a learner has newly reached after a run. The statistics come from a
/// source the statistics feature installs, the new milestones from a detector it installs; until
/// both exist there is nothing to check, and a check does nothing.
class MilestoneChecker {
public:
    static constexpr qint64 showDelayMs = 800;

    using StatisticsSource = std::function<QCoro::Task<std::optional<QVariantMap>>()>;
    using Detector = std::function<QList<LearningMilestone>(const QVariantMap &statistics)>;

    /// Fetches the statistics, detects what is new since the last check and, when anything is,
    /// queues its dialogs 800 ms later. Errors are logged, never passed on.
    static QCoro::Task<> checkAndShowMilestones();

    static void setStatisticsSource(StatisticsSource source);
    static void setDetector(Detector detector);
};
