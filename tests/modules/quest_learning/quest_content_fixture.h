/*
 * Supplies a three-level course with real questions for tests that run a whole visit.
 * ContentProvider builds its levels from static functions and sends each through _shuffleOptions,
 * while contentProviders wraps it in the factory form that QuestDataManager takes. The sizes of
 * the levels are part of the contract: tests compute percentages from eight and fifteen questions,
 * and rely on the last level being empty.
 */
#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"
#include "modules/quest_learning/services/quest_data_manager.h"

#include <QString>

#include <memory>

namespace questfixture {

/// A small course with content: passes its levels through the shared option shuffle.
class ContentProvider : public ShufflingQuestDataProvider {
public:
    // The random source goes to the base class, whose _shuffleOptions is what getLevels calls.
    explicit ContentProvider(std::shared_ptr<EffectRandom> random) : ShufflingQuestDataProvider(std::move(random)) {}

    QList<QuestLevelModel> getLevels() const override
    {
        // The models are built anew on each call, so nothing done to an earlier result carries
        // over. The braces evaluate left to right, which keeps the order of the shuffles fixed for
        // a given seed.
        return {_shuffleOptions(greetings()), _shuffleOptions(numbers()), _shuffleOptions(empty())};
    }
    QString getDescription() const override { return QStringLiteral("测试关卡"); }

    /// level_0: two points, eight questions, 75 % to pass.
    static QuestLevelModel greetings()
    {
        // Eight questions against a mark of 75 put the boundary on a whole answer: 6 of 8 is
        // exactly 75, while 5 of 8 is 62.5 and needs rounding.
        QuestLevelModel level = header("level_0", QStringLiteral("问候语"), 0, 75, 0xe80c, 0xFF6366F1);
        level.description = QStringLiteral("学习最常用的俄语问候。");
        level.knowledgePoints = {
            point("kp_0_1", QStringLiteral("你好"), QStringLiteral("俄语里最常用的问候是 Привет 和 Здравствуйте。"),
                  {{QStringLiteral("Привет!"), QStringLiteral("你好！（熟人之间）"), {}},
                   {QStringLiteral("Здравствуйте!"), QStringLiteral("您好！（正式）"), {}}}),
            point("kp_0_2", QStringLiteral("再见"), QStringLiteral("告别时说 До свидания，熟人之间说 Пока。"),
                  {{QStringLiteral("До свидания!"), QStringLiteral("再见！"), {}},
                   {QStringLiteral("Пока!"), QStringLiteral("回头见！"), {}}}),
        };
        // The two lists are parallel, word i matching meaning i, and both need eight entries for
        // the loop and its modulo.
        const QStringList words{"Привет", "Пока", "Да", "Нет", "Спасибо", "Пожалуйста", "Хорошо", "Мама"};
        const QStringList meanings{"你好", "再见", "是", "不", "谢谢", "请", "好", "妈妈"};
        for (int i = 0; i < 8; ++i) {
            QuestionModel q;
            q.questionId = QStringLiteral("q_0_%1").arg(i + 1);
            q.question = QStringLiteral("\"%1\"的中文意思是？").arg(words[i]);
            q.correctAnswer = meanings[i];
            // The right meaning comes first and the next three follow, wrapping at the end: for i
            // = 6 the options are 好, 妈妈, 你好, 再见. All meanings differ, so exactly one option is
            // right.
            q.options = {meanings[i], meanings[(i + 1) % 8], meanings[(i + 2) % 8], meanings[(i + 3) % 8]};
            level.questions.append(q);
        }
        return level;
    }

    /// level_1: one point, fifteen questions, 65 % to pass.
    static QuestLevelModel numbers()
    {
        QuestLevelModel level = header("level_1", QStringLiteral("数字"), 1, 65, 0xe3d0, 0xFF10B981);
        level.description = QStringLiteral("从一数到十五。");
        level.knowledgePoints = {point("kp_1_1", QStringLiteral("数数"), QStringLiteral("один, два, три……"),
                                       {{QStringLiteral("один"), QStringLiteral("一"), {}}})};
        // Fifteen questions give scores that are not whole, such as 10 of 15 = 66.67.
        for (int i = 1; i <= 15; ++i) {
            QuestionModel q;
            q.questionId = QStringLiteral("q_1_%1").arg(i);
            q.question = QStringLiteral("%1 用俄语怎么说？").arg(i);
            q.correctAnswer = QStringLiteral("n%1").arg(i);
            // No wrapping is needed here, since the answers are only labels: question 15 offers
            // n15 to n18.
            q.options = {QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i + 1), QStringLiteral("n%1").arg(i + 2),
                         QStringLiteral("n%1").arg(i + 3)};
            level.questions.append(q);
        }
        return level;
    }

    /// level_2: neither points nor questions.
    static QuestLevelModel empty() { return header("level_2", QStringLiteral("空关卡"), 2, 60, 0xe000, 0xFFF59E0B); }

    // Fills in what the three levels share and leaves points and questions empty for the caller to
    // add.
    static QuestLevelModel header(const char *id, QString name, int order, int pass, int icon, quint32 color)
    {
        QuestLevelModel level;
        level.levelId = QString::fromLatin1(id);
        level.levelName = std::move(name);
        level.order = order;
        level.requiredAccuracy = pass;
        level.iconCode = icon;
        level.color = color;
        // Levels 0 and 1 start unlocked, and level 2 starts locked.
        level.isUnlocked = order < 2;
        return level;
    }
    static KnowledgePointModel point(const char *id, QString title, QString content, QList<ExampleModel> examples)
    {
        KnowledgePointModel kp;
        kp.pointId = QString::fromLatin1(id);
        kp.title = std::move(title);
        kp.content = std::move(content);
        kp.examples = std::move(examples);
        return kp;
    }
};

// Has the signature of a provider factory, so it can be passed to QuestDataManager by name. The
// pointer can be moved because a single provider uses it.
inline QuestDataProviders contentProviders(std::shared_ptr<EffectRandom> random)
{
    QuestDataProviders p;
    p.push_back(std::make_unique<ContentProvider>(std::move(random)));
    return p;
}

} // namespace questfixture
