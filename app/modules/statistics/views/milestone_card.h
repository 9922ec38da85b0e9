#pragma once

#include "base/bean/learning_statistics_dto.h"
#include "global/services/learning_milestone.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class LearningStatisticsController;

/// Every milestone's state, grouped by kind ("连续学习", "累计单词", "掌握率"). An unlocked
/// milestone that was not shared yet shares the statistics poster when tapped and is then marked
/// shared; the item shows that from the card's next build.
class MilestoneCard {
public:
    static inline const QString logTag = QStringLiteral("MilestoneCard");

    /// The card for the controller's record (which must be present).
    static QWidget *build(bool dark, const LearningStatisticsController &controller);

    /// What the statistics poster shows; taken from the controller when the item is tapped.
    struct PosterFigures {
        QString level;
        LearningStatisticsDto statistics;
    };
    static std::optional<PosterFigures> posterFigures(const LearningStatisticsController &controller);

    /// The share of one milestone: a haptic tap, the statistics poster (when there are figures),
    /// the share marks, then "分享成功！". A failure is logged and shown as a toast, never thrown.
    static QCoro::Task<> _handleShareMilestone(LearningMilestone milestone, std::optional<PosterFigures> figures);
};
