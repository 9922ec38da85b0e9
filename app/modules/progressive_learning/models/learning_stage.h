#pragma once

#include <QString>

/// The stages a progressive group runs through; the order is the value's index.
enum class LearningStage {
    wordDetail,
    listening,
    multipleChoice,
    reviewWrong,
    spelling,
    reviewSpellingWrong,
    sentenceFill,
    matching,
    completed,
};

/// The learner's self-rating on the word-detail stage.
enum class UserChoice { know, vague, unknown };

/// "LearningStage.listening" and so on (log lines).
QString learningStageText(LearningStage stage);
/// "UserChoice.know" and so on.
QString userChoiceText(UserChoice choice);
