/*
 * Checks how LearningGoalService reads, validates and stores the daily goal. Its functions are
 * static and work on the preferences the fixture opens, so tests prepare a value through that
 * store and read it back through the service. Reading is lenient and returns whatever integer is
 * stored, while setting enforces the limits and the step.
 */
#include "global/services/learning_goal_service.h"
#include "links_fixture.h"

using testsupport::runTask;

namespace {

class LearningGoalServiceTest : public LinksFixture {};

TEST_F(LearningGoalServiceTest, DefaultsAndStoredValuesAreReturnedAsTheyAre)
{
    EXPECT_EQ(LearningGoalService::getDailyGoal(), 20);
    const int max = runTask(LearningGoalService::getMaxGoal());
    EXPECT_EQ(max, 400);

    // Stored by someone else: no range check on reading.
    runTask(sp->setInt(QStringLiteral("daily_learning_goal"), 7));
    EXPECT_EQ(LearningGoalService::getDailyGoal(), 7);

    // A value of another kind cannot be read: the default.
    runTask(sp->setString(QStringLiteral("daily_learning_goal"), QStringLiteral("many")));
    EXPECT_EQ(LearningGoalService::getDailyGoal(), 20);
}

TEST_F(LearningGoalServiceTest, WithoutPreferencesTheDefaultStandsAndSettingFails)
{
    fw::Container::instance().remove<SpService>({}, true);
    LogCapture log(QStringLiteral("LearningGoalService"));
    EXPECT_EQ(LearningGoalService::getDailyGoal(), 20);
    const bool ok = runTask(LearningGoalService::setDailyGoal(30));
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("设置学习目标失败: ")), 1);
}

TEST_F(LearningGoalServiceTest, SetDailyGoalAcceptsOnlyStepsWithinTheLimits)
{
    struct Row {
        int goal;
        bool accepted;
    };
    // A goal must be a multiple of 5 from 5 to 400: 405 fits the step but is too large, and 23 is
    // in range but off the step. The last value is written as a subtraction because 2147483648
    // does not fit an int.
    const Row rows[] = {{5, true}, {400, true}, {100, true}, {0, false}, {4, false},
                        {401, false}, {405, false}, {23, false}, {-5, false}, {-2147483647 - 1, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.goal);
        // Every row starts at 35, which no row sets, so a refused goal is seen to leave the old
        // value alone.
        runTask(sp->setInt(QStringLiteral("daily_learning_goal"), 35));
        LogCapture log(QStringLiteral("LearningGoalService"));
        const bool ok = runTask(LearningGoalService::setDailyGoal(row.goal));
        testsupport::spinEvents(0);
        EXPECT_EQ(ok, row.accepted);
        EXPECT_EQ(LearningGoalService::getDailyGoal(), row.accepted ? row.goal : 35);
        if (row.accepted) {
            EXPECT_EQ(log.messages(), QStringList{QStringLiteral("学习目标设置成功: %1").arg(row.goal)});
        } else {
            EXPECT_EQ(log.messages(),
                      QStringList{QStringLiteral("学习目标无效: %1, 最小: 5, 最大: 400, 必须是5的倍数").arg(row.goal)});
        }
    }
}

TEST_F(LearningGoalServiceTest, AcceptedGoalSurvivesARestart)
{
    const bool ok = runTask(LearningGoalService::setDailyGoal(60));
    ASSERT_TRUE(ok);
    testsupport::spinEvents(10);
    // The fixture's pointer has to follow the reopened store, and the goal read next comes from
    // what was saved.
    sp = &testsupport::reopenPrefs();
    EXPECT_EQ(LearningGoalService::getDailyGoal(), 60);
}

} // namespace
