/*
 * Holds the shuffling shared by the level providers. Both methods work on copies and draw from the
 * same generator, so the order of calls affects the result under a fixed seed.
 */
#include "modules/quest_learning/services/providers/quest_data_provider.h"

#include "modules/quest_learning/services/quest_shuffle.h"
#include "widgets/effects/effect_random.h"

ShufflingQuestDataProvider::ShufflingQuestDataProvider(std::shared_ptr<EffectRandom> random)
    : m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

QuestLevelModel ShufflingQuestDataProvider::_shuffleOptions(const QuestLevelModel &level) const
{
    QuestLevelModel out;
    out.levelId = level.levelId;
    out.levelName = level.levelName;
    out.description = level.description;
    out.iconCode = level.iconCode;
    out.color = level.color;
    out.order = level.order;
    out.requiredAccuracy = level.requiredAccuracy;
    out.isUnlocked = level.isUnlocked;
    out.isCompleted = false;
    out.knowledgePoints = level.knowledgePoints;
    out.questions.reserve(level.questions.size());
    for (const QuestionModel &q : level.questions) {
        // A question without options is copied whole and keeps its type; the others become choice
        // questions.
        if (q.options.isEmpty()) {
            out.questions.append(q);
            continue;
        }
        QuestionModel shuffled;
        shuffled.questionId = q.questionId;
        shuffled.type = QuestionType::choice;
        shuffled.question = q.question;
        // The answer is kept as text, not as an index, so it stays valid wherever the shuffle puts
        // it.
        shuffled.correctAnswer = q.correctAnswer;
        shuffled.options = shuffledOptions(q.options);
        out.questions.append(std::move(shuffled));
    }
    return out;
}

QStringList ShufflingQuestDataProvider::shuffledOptions(QStringList options) const
{
    questShuffle(options, *m_random);
    return options;
}
