/*
 * Reads and writes one integer preference, the daily learning goal, through the SpService found in
 * the container. Each call looks the store up afresh, so no state is held here and nothing has to
 * run beforehand. Reading falls back to the default on trouble, while writing checks the range and
 * step first and reports refusal or failure as false.
 */
#include "global/services/learning_goal_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <limits>

namespace {
const QString kLearningGoalServiceTag = QStringLiteral("LearningGoalService");

SpService *learningGoalServicePrefs()
{
    return fw::Container::instance().tryFind<SpService>();
}
} // namespace

int LearningGoalService::getDailyGoal()
{
    try {
        SpService *sp = learningGoalServicePrefs();
        if (!sp)
            return defaultGoal;
        // The default goes in as the fallback, so a key that was never written reads as 20.
        const qint64 stored = sp->getInt(QString::fromLatin1(goalKey), defaultGoal);
        // A value beyond int is no goal anybody set through this service.
        if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())
            return defaultGoal;
        return int(stored);
    } catch (...) {
        return defaultGoal;
    }
}

QCoro::Task<int> LearningGoalService::getMaxGoal()
{
    co_return maxGoal;
}

QCoro::Task<bool> LearningGoalService::setDailyGoal(int goal)
{
    try {
        // Both bounds are inclusive: 5 and 400 pass, 23 fails because 23 % 5 is 3.
        if (goal < minGoal || goal > maxGoal || goal % goalStep != 0) {
            LogUtils::printLog(kLearningGoalServiceTag,
                QStringLiteral("学习目标无效: %1, 最小: %2, 最大: %3, 必须是%4的倍数")
                    .arg(goal)
                    .arg(minGoal)
                    .arg(maxGoal)
                    .arg(goalStep));
            co_return false;
        }
        SpService *sp = learningGoalServicePrefs();
        // This throw stays inside the coroutine: the handler below logs its text and the result is
        // false.
        if (!sp)
            throw std::runtime_error("SpService not registered");
        // The write is started without being awaited, so true means the goal was accepted, not
        // that it has reached the store.
        fw::fireAndForget(sp->setInt(QString::fromLatin1(goalKey), goal), kLearningGoalServiceTag);
        LogUtils::printLog(kLearningGoalServiceTag, QStringLiteral("学习目标设置成功: %1").arg(goal));
        co_return true;
    } catch (const std::exception &e) {
        LogUtils::printLog(kLearningGoalServiceTag, QStringLiteral("设置学习目标失败: ") + QString::fromUtf8(e.what()),
            {}, LogLevel::error);
    } catch (...) {
        LogUtils::printLog(kLearningGoalServiceTag, QStringLiteral("设置学习目标失败"), {}, LogLevel::error);
    }
    co_return false;
}
