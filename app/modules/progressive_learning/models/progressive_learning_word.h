#pragma once

#include "base/model/learning_words_response.h"
#include "modules/progressive_learning/models/learning_stage.h"

#include <memory>
#include <optional>

struct ProgressiveLearningWord;
/// Session words are shared and never changed; identity is the pointer.
using ProgressiveWordPtr = std::shared_ptr<const ProgressiveLearningWord>;

/// One word of a progressive session with its rating and per-stage results (none = not judged).
/// A result is recorded by replacing the word in its group with a copy.
struct ProgressiveLearningWord {
    std::shared_ptr<const LearningWordData> wordData;
    std::optional<UserChoice> userChoice;
    std::optional<bool> listeningCorrect;
    std::optional<bool> multipleChoiceCorrect;
    std::optional<bool> spellingCorrect;
    std::optional<bool> sentenceFillCorrect;
    std::optional<bool> matchingCorrect;

    /// The values to change; a value left empty keeps the old one, so a result cannot be cleared.
    struct Changes {
        std::optional<UserChoice> userChoice;
        std::optional<bool> listeningCorrect;
        std::optional<bool> multipleChoiceCorrect;
        std::optional<bool> spellingCorrect;
        std::optional<bool> sentenceFillCorrect;
        std::optional<bool> matchingCorrect;
    };

    /// A fresh, unrated word over `data` (shared, not copied).
    static ProgressiveWordPtr create(std::shared_ptr<const LearningWordData> data);
    static ProgressiveWordPtr create(const LearningWordData &data);
    /// A new word with the same data and `changes` applied.
    ProgressiveWordPtr copyWith(const Changes &changes) const;

    QString wordId() const { return wordData->wordId(); }
    QString text() const { return wordData->word(); }
    /// Rated, or judged on multiple choice, spelling or matching: what makes a word worth saving.
    bool hasInteraction() const { return userChoice || multipleChoiceCorrect || spellingCorrect || matchingCorrect; }
};
