/*
 * Runs one check as a chain of awaited steps: installed source, installed detector, a pause, then
 * the dialog queue. Both hooks live in function-local statics, which exist from first use, so they
 * can be installed at any moment. Each step that yields nothing ends the check quietly.
 */
#include "modules/statistics/milestones/milestone_checker.h"

#include "framework/clock.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "utils/log_utils.h"

namespace {

MilestoneChecker::StatisticsSource &milestoneCheckerSource()
{
    static MilestoneChecker::StatisticsSource source;
    return source;
}

MilestoneChecker::Detector &milestoneCheckerDetector()
{
    static MilestoneChecker::Detector detector;
    return detector;
}

} // namespace

void MilestoneChecker::setStatisticsSource(StatisticsSource source)
{
    milestoneCheckerSource() = std::move(source);
}

void MilestoneChecker::setDetector(Detector detector)
{
    milestoneCheckerDetector() = std::move(detector);
}

QCoro::Task<> MilestoneChecker::checkAndShowMilestones()
{
    try {
        // Copied before the first suspension, so a hook replaced while the statistics are being
        // fetched leaves this check on the pair it started with.
        const StatisticsSource source = milestoneCheckerSource();
        const Detector detector = milestoneCheckerDetector();
        if (!source || !detector)
            co_return;
        QCoro::Task<std::optional<QVariantMap>> fetch = source();
        const std::optional<QVariantMap> statistics = co_await std::move(fetch);
        if (!statistics)
            co_return;
        const QList<LearningMilestone> reached = detector(*statistics);
        if (reached.isEmpty())
            co_return;
        // Detection is already done here; the pause delays only the dialogs.
        QCoro::Task<> wait = fw::Clock::instance().sleep(showDelayMs);
        co_await std::move(wait);
        MilestoneDialogQueue::instance().addMilestones(reached);
    } catch (const std::exception &e) {
        LogUtils::printLog(QStringLiteral("MilestoneChecker"),
            QStringLiteral("检测里程碑失败: ") + QString::fromUtf8(e.what()), {}, LogLevel::warn);
    }
}
