#pragma once

#include "global/services/learning_milestone.h"

#include <QList>

#include <QCoroTask>

#include <functional>

/// The one queue of unlocked milestones whose dialogs are shown one after another, 400 ms apart.
class MilestoneDialogQueue {
public:
    static constexpr qint64 gapMs = 400;

    static MilestoneDialogQueue &instance();

    /// Appends in order and starts showing unless the queue is already being shown.
    void addMilestones(const QList<LearningMilestone> &milestones);
    /// Drops the waiting milestones and clears the busy flag; a dialog on screen stays open, but
    /// nothing follows it.
    void clear();

    int pendingCount() const { return int(m_queue.size()); }
    bool isProcessing() const { return m_processing; }

    /// What shows one milestone; the default is `MilestoneUnlockDialog::show`. An empty one
    /// restores the default.
    using Presenter = std::function<QCoro::Task<>(LearningMilestone)>;
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

private:
    MilestoneDialogQueue() = default;
    static QCoro::Task<> process(quint64 generation);
    static QCoro::Task<> present(LearningMilestone milestone);

    Presenter m_presenter;

    QList<LearningMilestone> m_queue;
    bool m_processing = false;
    /// Moved on by `clear`, so that a run it interrupted never picks up later additions.
    quint64 m_generation = 0;
};
