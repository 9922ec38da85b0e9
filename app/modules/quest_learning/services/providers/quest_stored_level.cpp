/*
 * Connects the repository to the providers: one function finds a stored level or throws, the other
 * copies a stored level into a course record. Neither changes the stored data or the option order.
 */
#include "modules/quest_learning/services/providers/quest_stored_level.h"

#include "modules/quest_learning/services/quest_level_repository.h"

QuestUnknownLevel::QuestUnknownLevel(int level) : std::runtime_error("Unknown level: " + std::to_string(level))
{
}

QuestLevelModel questLevelFromStored(const QuestStoredLevel &stored)
{
    QuestLevelModel level;
    level.levelId = stored.levelId;
    level.levelName = stored.levelName;
    level.description = stored.description;
    level.iconCode = stored.iconCode;
    level.color = stored.color;
    level.order = stored.order;
    level.requiredAccuracy = stored.requiredAccuracy;
    level.isUnlocked = stored.isUnlocked;
    // A new record starts as not completed, while the unlock state comes from the data.
    level.isCompleted = false;
    level.knowledgePoints = stored.knowledgePoints;
    for (const QuestionModel &q : stored.questions) {
        // Only these five fields are carried over, and the type is set to choice whatever was
        // stored.
        QuestionModel question;
        question.questionId = q.questionId;
        question.type = QuestionType::choice;
        question.question = q.question;
        question.options = q.options;
        question.correctAnswer = q.correctAnswer;
        level.questions.append(question);
    }
    return level;
}

// Turns the repository's null result into an exception, so callers get a reference they need not
// check. It refers to the repository's own record.
const QuestStoredLevel &storedQuestLevel(const QString &file, int n)
{
    const QuestStoredLevel *stored = QuestLevelRepository::instance().level(file, QStringLiteral("level_%1").arg(n));
    if (!stored)
        throw QuestUnknownLevel(n);
    return *stored;
}
