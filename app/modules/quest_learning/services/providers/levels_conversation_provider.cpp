/*
 * Builds the situation levels, either from questions stored whole or by generating questions from
 * prompt and answer pairs. For each number getLevels calls _createLevel, which asks _getLevelData
 * for the content and then assigns ids, order and pass mark itself. Generated content passes
 * through _createBasicLevel first, so both kinds reach _createLevel in the same form.
 */
#include "modules/quest_learning/services/providers/levels_conversation_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"

#include <QRegularExpression>

namespace {

const QString kConversationLevelFile = QStringLiteral("conversation.json");
constexpr int kQuestExamplesFromQuotes = 6;
constexpr int kQuestExamplesFromSplits = 4;

/// Fills a level that has fewer than three other answers up to four options.
const QStringList kQuestFillers
    = { QStringLiteral("单词"), QStringLiteral("短语"), QStringLiteral("表达"), QStringLiteral("翻译") };

QList<ExampleModel> questPairExamples(const QList<QuestQuestionPair> &pairs)
{
    // Captures the text between two quote marks, at least one character long. Being static, the
    // pattern is built once and reused by later calls.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QList<ExampleModel> examples;
    for (const QuestQuestionPair &pair : pairs) {
        if (examples.size() >= kQuestExamplesFromQuotes)
            break;
        // Only the first quoted text of a prompt is used. Prompts without one are passed over and
        // do not count towards the limit.
        const QRegularExpressionMatch m = quoted.match(pair.q);
        if (m.hasMatch())
            examples.append(ExampleModel{ m.captured(1), pair.a, {} });
    }
    if (!examples.isEmpty())
        return examples;
    // No prompt quotes its text: take the piece after the first quote mark, or a numbered stand-in.
    for (int i = 0; i < pairs.size() && examples.size() < kQuestExamplesFromSplits; ++i) {
        const QStringList pieces = pairs[i].q.split(QLatin1Char('"'));
        // A single quote mark is enough here: splitting yields two pieces and the second is taken.
        // With none, the first pair is titled 例句1.
        const QString text = pieces.size() >= 2 ? pieces[1] : QStringLiteral("例句%1").arg(i + 1);
        examples.append(ExampleModel{ text, pairs[i].a, {} });
    }
    return examples;
}

} // namespace

ConversationLevelsProvider::ConversationLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> ConversationLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels;
    for (int i = 0; i <= 14; ++i) {
        // The try block sits inside the loop so that one unavailable level does not stop the later
        // ones. The exception leaves _createLevel before append runs, so the list stays intact.
        try {
            levels.append(_createLevel(18 + i));
        } catch (const QuestUnknownLevel &) {
            // Left out at load for a fault, which the repository has logged.
        }
    }
    return levels;
}

QString ConversationLevelsProvider::getDescription() const
{
    return QStringLiteral("会话关卡（18-32关）");
}

// Returns by value because a generated level exists only as a local object, with no repository
// record to refer to.
QuestStoredLevel ConversationLevelsProvider::_getLevelData(int n) const
{
    if (n < 18 || n > 32)
        throw QuestUnknownLevel(n);
    const QuestStoredLevel &stored = storedQuestLevel(kConversationLevelFile, n);
    if (!stored.isGenerated())
        return stored;
    return _createBasicLevel(
        stored.knowledgePointNumber, stored.levelName, stored.iconCode, stored.color, stored.pairs);
}

// Leaves the level id, the order and the question ids unset; _createLevel fills them from the
// level number. Here k only goes into the knowledge point id, so 23 gives kp_23_1.
QuestStoredLevel ConversationLevelsProvider::_createBasicLevel(
    int k, const QString &name, int icon, quint32 color, const QList<QuestQuestionPair> &pairs) const
{
    QStringList answers;
    for (const QuestQuestionPair &pair : pairs)
        answers << pair.a;

    QuestStoredLevel data;
    data.levelName = name;
    data.description = QStringLiteral("学习") + name + QStringLiteral("场景的常用表达");
    data.iconCode = icon;
    data.color = color;
    KnowledgePointModel point;
    point.pointId = QStringLiteral("kp_%1_1").arg(k);
    point.title = name + QStringLiteral("常用词汇");
    point.content = QStringLiteral("掌握") + name + QStringLiteral("场景中最常用的俄语词汇和短语");
    point.examples = questPairExamples(pairs);
    point.type = QStringLiteral("text");
    data.knowledgePoints = { point };

    for (const QuestQuestionPair &pair : pairs) {
        QStringList options = { pair.a };
        QStringList candidates;
        for (const QString &answer : answers) {
            // Compared by text, not by position, so another pair with the same answer is not
            // offered as a wrong option.
            if (answer != pair.a)
                candidates << answer;
        }
        if (candidates.size() >= 3) {
            // Shuffling before taking the first three makes the wrong options a random pick from
            // the whole level.
            candidates = shuffledOptions(candidates);
            options << candidates.mid(0, 3);
        } else {
            options << candidates;
            // Two pairs with different answers give two options, and two fillers bring them to
            // four. Four fillers are always enough: k options can match at most k of them, which
            // leaves the 4 - k still needed.
            for (const QString &filler : kQuestFillers) {
                if (options.size() >= 4)
                    break;
                if (!options.contains(filler))
                    options << filler;
            }
        }
        QuestionModel q;
        q.question = pair.q;
        q.options = shuffledOptions(options);
        q.correctAnswer = pair.a;
        data.questions.append(q);
    }
    return data;
}

QuestLevelModel ConversationLevelsProvider::_createLevel(int n) const
{
    // A QuestUnknownLevel thrown here passes through to getLevels, which skips the level.
    const QuestStoredLevel data = _getLevelData(n);
    QuestLevelModel level;
    level.levelId = QStringLiteral("level_%1").arg(n);
    level.levelName = data.levelName;
    level.description = data.description;
    level.iconCode = data.iconCode;
    level.color = data.color;
    level.knowledgePoints = data.knowledgePoints;
    for (int i = 0; i < data.questions.size(); ++i) {
        const QuestionModel &stored = data.questions[i];
        QuestionModel q;
        // Numbered from 1 by position, so the first question of level 18 is q_18_1. Reordering the
        // stored questions therefore changes their ids.
        q.questionId = QStringLiteral("q_%1_%2").arg(n).arg(i + 1);
        q.type = QuestionType::choice;
        q.question = stored.question;
        // Generated options were already shuffled once in _createBasicLevel. Dropping either
        // shuffle changes the draws taken from the shared generator, and with them the course a
        // fixed seed produces.
        q.options = shuffledOptions(stored.options);
        q.correctAnswer = stored.correctAnswer;
        level.questions.append(q);
    }
    level.order = n;
    level.requiredAccuracy = 70;
    level.isUnlocked = false;
    level.isCompleted = false;
    return level;
}
