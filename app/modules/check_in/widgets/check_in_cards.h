#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QWidget>

class CheckInController;
class QLabel;

/// What one daily target shows: today's value against the target, reached or not.
struct TargetFigure {
    int value = 0;
    int target = 0;
    /// 0 for a target of 0, else value / target within 0 … 1.
    double progress() const;
    bool reached() const { return progress() >= 1.0; }
};

/// The card of today's two targets, shown while no challenge detail is loaded.
class TodayTargetCard : public QWidget {
    Q_OBJECT
public:
    TodayTargetCard(CheckInController *controller, bool dark, QWidget *parent = nullptr);
};

/// The user's challenge: status chip, days and progress, streak and remaining days, and the
/// compact today's targets.
class ChallengeStatusCard : public QWidget {
    Q_OBJECT
public:
    ChallengeStatusCard(
        const ChallengeDetail &detail, CheckInController *controller, bool dark, QWidget *parent = nullptr);

    static QString statusChipText(ChallengeStatus status);
    /// "进度 23.3%".
    static QString progressText(const ChallengeDetail &detail);
};

/// Opens the rules dialog for the controller's activity, and the explanation of one target.
namespace CheckInRulesOpeners {
void showActivityRules(CheckInController *controller);
void showTaskExplanation(TaskDataType type);
} // namespace CheckInRulesOpeners
