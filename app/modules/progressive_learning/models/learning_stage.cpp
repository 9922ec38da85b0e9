/*
 * Turns a stage or a choice into a prefixed text, with the enum's number as index into a name
 * table.
 */
#include "modules/progressive_learning/models/learning_stage.h"

QString learningStageText(LearningStage stage)
{
    // Must keep the enum's order: index 1 gives "LearningStage.listening".
    static const char *const names[] = { "wordDetail", "listening", "multipleChoice", "reviewWrong", "spelling",
        "reviewSpellingWrong", "sentenceFill", "matching", "completed" };
    return QStringLiteral("LearningStage.") + QLatin1String(names[int(stage)]);
}

QString userChoiceText(UserChoice choice)
{
    static const char *const names[] = { "know", "vague", "unknown" };
    return QStringLiteral("UserChoice.") + QLatin1String(names[int(choice)]);
}
