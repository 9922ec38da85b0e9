/*
 * Provides the full course catalogue as headers alone, for tests that look at order, ties and
 * counts. tableProviders assembles six HeaderProvider objects, partly from written-out rows and
 * partly through range, and each provider turns its rows into fresh level models on request.
 * Nothing here sorts or removes duplicates: overlapping orders and ids pass through as given,
 * which leaves the merging to the code that consumes the providers.
 */
#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"
#include "modules/quest_learning/services/quest_data_manager.h"

#include <QString>

#include <memory>
#include <vector>

namespace questfixture {

/// One header of the course's catalogue table.
struct Header {
    // Separate from the number in levelId: level_5 carries order 7.
    int order;
    QString levelId;
    QString levelName;
    int requiredAccuracy;
};

/// A provider of header-only levels: the catalogue's order and ties without the lessons' content.
class HeaderProvider : public QuestDataProvider {
public:
    HeaderProvider(QString description, std::vector<Header> headers)
        : m_description(std::move(description)), m_headers(std::move(headers))
    {
    }
    // Returns the levels in the sequence of the headers, unsorted, and leaves questions and
    // knowledge points empty.
    QList<QuestLevelModel> getLevels() const override
    {
        QList<QuestLevelModel> out;
        // A few codes of the icon table and one without a row.
        static const int icons[] = {0xE649, 0xE0EF, 0xE559, 0xE153, 0xE532, 0xE318, 0x1234};
        static const quint32 colours[] = {0xFF6366F1, 0xFF10B981, 0xFFF59E0B, 0xFFEF4444, 0xFF8B5CF6, 0xFF06B6D4};
        for (const Header &h : m_headers) {
            QuestLevelModel level;
            level.levelId = h.levelId;
            level.levelName = h.levelName;
            level.order = h.order;
            level.requiredAccuracy = h.requiredAccuracy;
            // Picks by remainder, so the divisor has to match the array length and order must not
            // be negative. Orders 6, 13, 20, 27 and 34 land on 0x1234, the code without a row.
            level.iconCode = icons[h.order % 7];
            // Cycles with six entries against the seven icons, so the pairing of icon and colour
            // repeats only after 42 orders.
            level.color = colours[h.order % 6];
            out.append(level);
        }
        return out;
    }
    QString getDescription() const override { return m_description; }

private:
    QString m_description;
    std::vector<Header> m_headers;
};

// Makes one header for each number from `from` to `to`, both included, with order and id taken
// from the same number. An empty result follows when from exceeds to.
inline std::vector<Header> range(int from, int to, int pass, const QStringList &names)
{
    std::vector<Header> out;
    // names is read by offset, so for 9 to 17 the first name belongs to level_9.
    // QStringList::value gives an empty name when the list is too short, so a missing entry shows
    // up as a blank name and not as a crash.
    for (int n = from; n <= to; ++n)
        out.push_back({n, QStringLiteral("level_%1").arg(n), names.value(n - from), pass});
    return out;
}

/// The six providers of the course with the headers of its catalogue table, in provider order.
inline QuestDataProviders tableProviders(std::shared_ptr<EffectRandom>)
{
    // The sequence of these calls is data: it decides which level leads when two providers share
    // an order. The random source is ignored, as headers have no options to shuffle.
    QuestDataProviders p;
    p.push_back(std::make_unique<HeaderProvider>(
        QStringLiteral("入门关卡（0-2关）"),
        std::vector<Header>{{0, "level_0", "俄语入门", 60}, {1, "level_1", "字母基础", 65}, {2, "level_2", "字母进阶", 65}}));
    p.push_back(std::make_unique<HeaderProvider>(
        QStringLiteral("字母关卡（3-4关）"),
        std::vector<Header>{{3, "level_3", "俄语字母：元音", 70}, {4, "level_4", "俄语字母：辅音", 70}}));
    // level_5 has order 7 and so shares its place with level_7, while level_6 sorts ahead of both.
    p.push_back(std::make_unique<HeaderProvider>(QStringLiteral("基础知识关卡（5-8关）"),
                                                 std::vector<Header>{{7, "level_5", "基础知识：字母表系统", 70},
                                                                     {6, "level_6", "基础知识：发音规则", 70},
                                                                     {7, "level_7", "基础知识：重音系统", 70},
                                                                     {8, "level_8", "基础知识：语法概览", 70}}));
    p.push_back(std::make_unique<HeaderProvider>(
        QStringLiteral("词汇关卡（9-17关）"),
        range(9, 17, 70,
              {"问候与礼貌", "数字1-20", "数字与星期", "人称代词", "基础名词：单数", "基础名词：复数", "基础动词",
               "形容词", "简单句型"})));
    // Overlaps the next provider from 21 to 32: both yield the same ids and orders there, with
    // different names and pass marks.
    p.push_back(std::make_unique<HeaderProvider>(
        QStringLiteral("会话关卡（18-32关）"),
        range(18, 32, 70,
              {"自我介绍", "日常对话", "购物场景", "问路指路", "餐厅点餐", "住宿与酒店", "交通出行", "医院看病",
               "邮局与银行", "电话交流", "天气与时间", "爱好与运动", "工作与学习", "家庭与朋友", "综合应用"})));
    p.push_back(std::make_unique<HeaderProvider>(
        QStringLiteral("语法深入学习关卡（21-35关）：六格详解、重音规律、动词变位、动词体、形容词变格、比较级、数词、"
                       "代词、否定句式"),
        range(21, 35, 75,
              {"名词变格：主格", "名词变格：属格", "名词变格：与格", "名词变格：宾格", "名词变格：工具格",
               "名词变格：前置格", "重音规律与变化", "动词第一变位法", "动词第二变位法", "动词体：完成体与未完成体",
               "形容词的变格", "比较级和最高级", "数词的变化", "代词的变格", "否定句式"})));
    return p;
}

} // namespace questfixture
