#pragma once

#include "base/bean/learning_statistics_dto.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

class LearningStatisticsController;

/// Today's words and minutes; once the user has learned anything today, a "打卡分享" chip in its
/// header shares the daily check-in poster.
class TodayStatisticsCard {
public:
    static inline const QString logTag = QStringLiteral("TodayStatisticsCard");

    /// The card for the controller's record (which must be present).
    static QWidget *build(bool dark, const LearningStatisticsController &controller);

    /// Shares the check-in poster of `statistics` (the record the chip was drawn with); a failure
    /// is logged and shown as a toast, never thrown.
    static QCoro::Task<> _shareDailyCheckIn(LearningStatisticsDto statistics);
};
