#pragma once

#include "base/bean/learning_statistics_dto.h"
#include "framework/lifecycle.h"
#include "global/services/learning_milestone.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoroTask>

class SpService;

/// The learning milestones: the fixed table, which of them the statistics reach, and the
/// device-wide unlock and share marks ("learning_milestone_<id>", "share_reward_<id>") with the
/// day of the first share ("daily_share_date", "daily_first_share").
class LearningMilestoneService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("LearningMilestoneService");

    explicit LearningMilestoneService(SpService *prefs, QObject *parent = nullptr);

    /// The registered service, or null.
    static LearningMilestoneService *to();

    SpService *prefs() const;
    const QList<LearningMilestone> &milestones() const { return m_milestones; }

    /// The reached milestones without an unlock mark, in table order; marks each at once, so a
    /// second detection never returns them again.
    QList<LearningMilestone> detectNewMilestones(const LearningStatisticsDto &statistics);
    QList<MilestoneStatus> getMilestoneStatuses(const LearningStatisticsDto &statistics) const;
    QCoro::Task<> markMilestoneShared(QString id);
    QCoro::Task<> markSharedToday();
    bool hasSharedToday() const;

    static QList<LearningMilestone> milestoneTable();
    static bool _checkMilestoneReached(const LearningMilestone &milestone, const LearningStatisticsDto &statistics);

private:
    bool _isMilestoneUnlocked(const QString &id) const;
    bool _hasSharedMilestone(const QString &id) const;

    QPointer<SpService> m_prefs;
    QList<LearningMilestone> m_milestones;
    /// Marks set in this process, seen before their store write completes.
    QSet<QString> m_unlocked;
};
