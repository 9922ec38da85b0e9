/*
 * Checks the list that QuestDataManager builds from a provider factory, using header-only
 * providers so that order and identity matter and lesson content does not. The table tests feed it
 * the six providers of tableProviders and compare the result with kCatalogue, which repeats the
 * same headers by hand in sorted order; a change to one table needs the same change in the other.
 * The remaining checks cover the sharing of records between calls, the figures of getStatistics,
 * and a small pair of providers built in place to isolate the handling of ties.
 */
#include "modules/quest_learning/services/quest_data_manager.h"
#include "widgets/effects/effect_random.h"

#include "quest_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One expected position. Neither order nor id is unique: level_21 to level_32 appear twice with
// the same order, so only the name and the pass mark tell such a pair apart.
struct Row {
    int order;
    const char *id;
    const char *name;
    int pass;
};

// The catalogue as the course lists it, position by position.
const Row kCatalogue[] = {
    {0, "level_0", "俄语入门", 60},
    {1, "level_1", "字母基础", 65},
    {2, "level_2", "字母进阶", 65},
    {3, "level_3", "俄语字母：元音", 70},
    {4, "level_4", "俄语字母：辅音", 70},
    {6, "level_6", "基础知识：发音规则", 70},
    {7, "level_5", "基础知识：字母表系统", 70},
    {7, "level_7", "基础知识：重音系统", 70},
    {8, "level_8", "基础知识：语法概览", 70},
    {9, "level_9", "问候与礼貌", 70},
    {10, "level_10", "数字1-20", 70},
    {11, "level_11", "数字与星期", 70},
    {12, "level_12", "人称代词", 70},
    {13, "level_13", "基础名词：单数", 70},
    {14, "level_14", "基础名词：复数", 70},
    {15, "level_15", "基础动词", 70},
    {16, "level_16", "形容词", 70},
    {17, "level_17", "简单句型", 70},
    {18, "level_18", "自我介绍", 70},
    {19, "level_19", "日常对话", 70},
    {20, "level_20", "购物场景", 70},
    {21, "level_21", "问路指路", 70},
    {21, "level_21", "名词变格：主格", 75},
    {22, "level_22", "餐厅点餐", 70},
    {22, "level_22", "名词变格：属格", 75},
    {23, "level_23", "住宿与酒店", 70},
    {23, "level_23", "名词变格：与格", 75},
    {24, "level_24", "交通出行", 70},
    {24, "level_24", "名词变格：宾格", 75},
    {25, "level_25", "医院看病", 70},
    {25, "level_25", "名词变格：工具格", 75},
    {26, "level_26", "邮局与银行", 70},
    {26, "level_26", "名词变格：前置格", 75},
    {27, "level_27", "电话交流", 70},
    {27, "level_27", "重音规律与变化", 75},
    {28, "level_28", "天气与时间", 70},
    {28, "level_28", "动词第一变位法", 75},
    {29, "level_29", "爱好与运动", 70},
    {29, "level_29", "动词第二变位法", 75},
    {30, "level_30", "工作与学习", 70},
    {30, "level_30", "动词体：完成体与未完成体", 75},
    {31, "level_31", "家庭与朋友", 70},
    {31, "level_31", "形容词的变格", 75},
    {32, "level_32", "比较级和最高级", 75},
    {32, "level_32", "综合应用", 70},
    {33, "level_33", "数词的变化", 75},
    {34, "level_34", "代词的变格", 75},
    {35, "level_35", "否定句式", 75},
};

// Ties follow provider order, except at 32, where the grammar provider's level precedes the
// conversation provider's although that provider comes later. At 7, level_5 stays ahead of
// level_7, as their provider lists them.
TEST(QuestCatalogue, SortsTheSixProvidersIntoTheCourseOrderWithItsTies)
{
    QuestDataManager manager(questfixture::tableProviders);
    const QuestLevelList &levels = manager.getAllLevels();
    // Must be an assertion that stops the test: the loop indexes kCatalogue with the positions of
    // levels, and a longer list would read past the table.
    ASSERT_EQ(levels.size(), qsizetype(std::size(kCatalogue)));
    for (qsizetype i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels[i]->order, kCatalogue[i].order);
        EXPECT_EQ(levels[i]->levelId, QString::fromUtf8(kCatalogue[i].id));
        EXPECT_EQ(levels[i]->levelName, QString::fromUtf8(kCatalogue[i].name));
        EXPECT_EQ(levels[i]->requiredAccuracy, kCatalogue[i].pass);
    }
    // 48 records with 12 ids used twice leave 48 - 12 = 36 distinct ids.
    QSet<QString> ids;
    for (const QuestLevelPtr &level : levels)
        ids.insert(level->levelId);
    EXPECT_EQ(ids.size(), 36) << "level_21 to level_32 come twice";
}

TEST(QuestCatalogue, KeepsOneListOfRecordsUntilTheCacheIsCleared)
{
    QuestDataManager manager(questfixture::tableProviders);
    EXPECT_FALSE(manager.isInitialized());
    const QuestLevelList *first = &manager.getAllLevels();
    // Holding a shared pointer keeps the old record alive past clearCache, so a rebuilt record
    // cannot reuse its address and the later pointer comparison means something.
    const QuestLevelPtr record = first->at(5);
    record->isCompleted = true;
    const QuestLevelList *second = &manager.getAllLevels();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->at(5).get(), record.get());
    EXPECT_TRUE(second->at(5)->isCompleted) << "the map's writes land on the shared records";

    // From here on first and second are not used again, because the list they point to has been
    // given up.
    manager.clearCache();
    EXPECT_FALSE(manager.isBuilt());
    const QuestLevelList &rebuilt = manager.getAllLevels();
    EXPECT_NE(rebuilt.at(5).get(), record.get());
    // The completion mark was set on the old record only, so a rebuild from the providers starts
    // without it.
    EXPECT_FALSE(rebuilt.at(5)->isCompleted);
}

TEST(QuestCatalogue, StatisticsCountEveryRecordAndEveryProvider)
{
    QuestDataManager manager(questfixture::tableProviders);
    const Json stats = manager.getStatistics();
    // Collected in iteration order and compared as a sequence. The expected order is not
    // alphabetical, so the keys have to come out as they were inserted.
    std::vector<std::string> keys;
    for (auto it = stats.begin(); it != stats.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"totalLevels", "totalQuestions", "totalKnowledgePoints", "providers",
                                              "providerDetails"}));
    EXPECT_EQ(stats["totalLevels"], 48);
    // Zero because HeaderProvider fills in no questions, not because the figure is skipped.
    EXPECT_EQ(stats["totalQuestions"], 0);
    EXPECT_EQ(stats["providers"], 6);
    std::vector<int> counts;
    for (const Json &d : stats["providerDetails"])
        counts.push_back(d["levelCount"].get<int>());
    // In provider order: 3 + 2 + 4 + 9 + 15 + 15 = 48, so levels with a repeated id are counted
    // twice.
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 4, 9, 15, 15}));
    EXPECT_EQ(stats["providerDetails"][0]["description"], "入门关卡（0-2关）");
}

TEST(QuestCatalogue, TiesKeepProviderOrderOutsideTheReversedOrders)
{
    // Two providers with equal orders 5 and 32: at 5 the first provider's level leads, at 32 the second's.
    auto factory = [](std::shared_ptr<EffectRandom>) {
        QuestDataProviders p;
        p.push_back(std::make_unique<questfixture::HeaderProvider>(
            "a", std::vector<questfixture::Header>{{32, "level_a32", "a32", 70}, {5, "level_a5", "a5", 70}}));
        p.push_back(std::make_unique<questfixture::HeaderProvider>(
            "b", std::vector<questfixture::Header>{{5, "level_b5", "b5", 70}, {32, "level_b32", "b32", 70}}));
        return p;
    };
    // Provider a lists 32 before 5, so the result also depends on sorting. The input a32, a5, b5,
    // b32 becomes a5, b5 at order 5 and b32, a32 at order 32.
    QuestDataManager manager(factory);
    QStringList ids;
    for (const QuestLevelPtr &level : manager.getAllLevels())
        ids << level->levelId;
    EXPECT_EQ(ids, (QStringList{"level_a5", "level_b5", "level_b32", "level_a32"}));
}

} // namespace
