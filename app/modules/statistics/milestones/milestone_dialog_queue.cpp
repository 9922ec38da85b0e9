/*
 * Feeds unlocked milestones one by one to the presenter from a single coroutine, `process`, which
 * `addMilestones` starts when none is running. The busy flag and the generation number tie the two
 * together: a run works, and resets the flag, only while its generation is still the current one.
 */
#include "modules/statistics/milestones/milestone_dialog_queue.h"

#include "framework/clock.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "utils/log_utils.h"

#include "framework/async.h"

namespace {
const QString kMilestoneDialogQueueTag = QStringLiteral("MilestoneDialogQueue");
}

MilestoneDialogQueue &MilestoneDialogQueue::instance()
{
    static MilestoneDialogQueue queue;
    return queue;
}

void MilestoneDialogQueue::addMilestones(const QList<LearningMilestone> &milestones)
{
    m_queue.append(milestones);
    LogUtils::printLog(kMilestoneDialogQueueTag, QStringLiteral("加入队列: %1").arg(milestones.size()));
    if (m_processing || m_queue.isEmpty())
        return;
    // Set before `process` is called, since a QCoro task runs at once up to its first real
    // suspension. A run that finished within the call would otherwise have its reset overwritten
    // and the queue would stay busy.
    m_processing = true;
    fw::fireAndForget(process(m_generation), kMilestoneDialogQueueTag);
}

void MilestoneDialogQueue::clear()
{
    m_queue.clear();
    m_processing = false;
    ++m_generation;
    LogUtils::printLog(kMilestoneDialogQueueTag, QStringLiteral("清空队列"));
}

QCoro::Task<> MilestoneDialogQueue::present(LearningMilestone milestone)
{
    // One dialog that fails, whatever it throws, must not hold up the ones behind it.
    std::exception_ptr error;
    try {
        MilestoneDialogQueue &self = instance();
        auto shown = self.m_presenter ? self.m_presenter(milestone) : MilestoneUnlockDialog::show(milestone);
        co_await std::move(shown);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        LogUtils::printLog(kMilestoneDialogQueueTag,
            QStringLiteral("显示成就弹窗失败: %1, 错误: %2").arg(milestone.title, fw::describeException(error)));
}

QCoro::Task<> MilestoneDialogQueue::process(quint64 generation)
{
    MilestoneDialogQueue &self = instance();
    while (self.m_generation == generation && !self.m_queue.isEmpty()) {
        const LearningMilestone next = self.m_queue.takeFirst();
        co_await present(next);
        // Skips the gap after the last dialog. No suspension lies between this check and the reset
        // of the flag, so no addition can slip in unseen.
        if (self.m_generation != generation || self.m_queue.isEmpty())
            break;
        co_await fw::Clock::instance().sleep(gapMs);
    }
    if (self.m_generation == generation)
        self.m_processing = false;
}
