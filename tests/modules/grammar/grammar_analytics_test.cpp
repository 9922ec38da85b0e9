/*
 * Records scores in GrammarProgressTracker and checks the report that
 * GrammarAnalytics::analyzeWeaknesses builds from them: the average of each topic in first-seen
 * order, up to three topics with the lowest averages, and a worded recommendation for each of
 * those. The tracker's history is static, so the fixture clears it before and after each test to
 * keep records from leaking into the next.
 */
#include "modules/grammar/grammar_analytics.h"
#include "modules/grammar/grammar_progress_tracker.h"

#include <gtest/gtest.h>

namespace {

class GrammarAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { GrammarProgressTracker::clearForTests(); }
    void TearDown() override { GrammarProgressTracker::clearForTests(); }
    static void record(const char *topicId, double score)
    {
        GrammarProgressTracker::addRecordForTests({ QString::fromUtf8(topicId), score });
    }
};

} // namespace

TEST_F(GrammarAnalyticsTest, AnEmptyHistoryGivesEmptyResults)
{
    const GrammarWeaknessReport report = GrammarAnalytics::analyzeWeaknesses();
    EXPECT_TRUE(report.weakestTopics.isEmpty());
    EXPECT_TRUE(report.averageScores.isEmpty());
    EXPECT_TRUE(report.recommendations.isEmpty());
}

TEST_F(GrammarAnalyticsTest, TheThreeLowestAveragesWithOneRecommendationEach)
{
    record("tenses", 0.7); // exactly 0.7
    record("noun_cases", 0.4);
    record("pronouns", 0.5);
    record("no_such_topic", 0.8);
    // (0.4 + 0.6) / 2 ties with pronouns at 0.5. The late record changes the topic's average but
    // not its place, so noun_cases still comes before pronouns.
    record("noun_cases", 0.6); // noun_cases: exactly 0.5
    const GrammarWeaknessReport report = GrammarAnalytics::analyzeWeaknesses();
    ASSERT_EQ(report.averageScores.size(), 4) << "every topic keeps its average";
    EXPECT_EQ(report.averageScores[0].first, QStringLiteral("tenses"));
    EXPECT_DOUBLE_EQ(report.averageScores[0].second, 0.7);
    EXPECT_DOUBLE_EQ(report.averageScores[1].second, 0.5);
    EXPECT_EQ(report.averageScores[1].first, QStringLiteral("noun_cases"));
    EXPECT_EQ(report.weakestTopics,
        (QStringList{ QStringLiteral("noun_cases"), QStringLiteral("pronouns"), QStringLiteral("tenses") }))
        << "lowest first; equal averages keep their first-seen order";
    // Both bounds belong to the better wording: 0.5 already needs only more practice, and 0.7 is
    // already close to mastery.
    EXPECT_EQ(report.recommendations,
        (QStringList{ QStringLiteral("名词格变：需要更多练习"), QStringLiteral("代词：需要更多练习"),
            QStringLiteral("时态：接近掌握，继续巩固") }));
}

TEST_F(GrammarAnalyticsTest, LowScoresAndUnknownTopicsAreWorded)
{
    record("mystery", 0.1);
    // Just under the 0.5 bound, so it still gets the lowest wording.
    record("stylistic_grammar", 0.49);
    const GrammarWeaknessReport report = GrammarAnalytics::analyzeWeaknesses();
    EXPECT_EQ(report.recommendations,
        (QStringList{
            QStringLiteral("未知知识点：建议重新学习基础概念"), QStringLiteral("文体语法：建议重新学习基础概念") }));
}
