/*
 * Builds the vocabulary levels from stored data, with a range check in front of the lookup.
 * _createVocabularyLevel copies the stored record, then overrides its id, order and state and
 * swaps in questions made by _generateQuestions.
 */
#include "modules/quest_learning/services/providers/levels_vocabulary_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"

namespace {
const QString kVocabularyLevelFile = QStringLiteral("vocabulary.json");
} // namespace

VocabularyLevelsProvider::VocabularyLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> VocabularyLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels;
    for (int i = 0; i <= 8; ++i) {
        try {
            // Runs from 9 to 17. A failed level throws before append, so it adds nothing and the
            // loop continues with the next.
            levels.append(_createVocabularyLevel(9 + i));
        } catch (const QuestUnknownLevel &) {
            // Left out at load for a fault, which the repository has logged.
        }
    }
    return levels;
}

QString VocabularyLevelsProvider::getDescription() const
{
    return QStringLiteral("词汇关卡（9-17关）");
}

// Returns a reference to the repository's record, not a copy; callers only read it.
const QuestStoredLevel &VocabularyLevelsProvider::_getLevelData(int n)
{
    if (n < 9 || n > 17)
        throw QuestUnknownLevel(n);
    return storedQuestLevel(kVocabularyLevelFile, n);
}

QuestLevelModel VocabularyLevelsProvider::_createVocabularyLevel(int n) const
{
    const QuestStoredLevel &data = _getLevelData(n);
    QuestLevelModel level = questLevelFromStored(data);
    // From here on the level number decides, whatever id, order, accuracy or unlock state was
    // stored. The copied questions are replaced as a whole.
    level.levelId = QStringLiteral("level_%1").arg(n);
    level.order = n;
    level.requiredAccuracy = 70;
    level.isUnlocked = false;
    level.isCompleted = false;
    level.questions = _generateQuestions(n, data.questions);
    return level;
}

QList<QuestionModel> VocabularyLevelsProvider::_generateQuestions(int n, const QList<QuestionModel> &questionData) const
{
    QList<QuestionModel> questions;
    questions.reserve(questionData.size());
    for (int i = 0; i < questionData.size(); ++i) {
        const QuestionModel &stored = questionData[i];
        QuestionModel q;
        q.options = shuffledOptions(stored.options);
        // The id comes from the position, counted from 1: the first question of level 9 is q_9_1.
        q.questionId = QStringLiteral("q_%1_%2").arg(n).arg(i + 1);
        q.type = QuestionType::choice;
        q.question = stored.question;
        q.correctAnswer = stored.correctAnswer;
        questions.append(q);
    }
    return questions;
}
