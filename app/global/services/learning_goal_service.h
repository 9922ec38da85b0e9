#pragma once

#include <QCoroTask>

/// The user's daily learning goal: how many words a day's study covers. Static operations over the
/// preference "daily_learning_goal"; nothing to register.
class LearningGoalService {
public:
    LearningGoalService() = delete;

    static constexpr int defaultGoal = 20;
    static constexpr int minGoal = 5;
    static constexpr int maxGoal = 400;
    static constexpr int goalStep = 5;
    static inline const char *const goalKey = "daily_learning_goal";

    /// The stored goal as it is (no range check); 20 when none is stored or it cannot be read.
    static int getDailyGoal();
    static QCoro::Task<int> getMaxGoal();
    /// False, and nothing written, for a goal outside 5..400 or not a multiple of 5.
    static QCoro::Task<bool> setDailyGoal(int goal);
};
