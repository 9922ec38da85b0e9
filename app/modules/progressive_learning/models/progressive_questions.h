#pragma once

#include "modules/progressive_learning/models/progressive_learning_word.h"

#include <QStringList>

#include <memory>

/// The listening question: the word among look-alike spellings.
struct ProgressiveListeningQuestion {
    ProgressiveWordPtr word;
    QStringList options;
    int correctIndex = 0;
};

/// The four-choice translation question (more options when the server sent more distractors).
struct MultipleChoiceQuestion {
    ProgressiveWordPtr word;
    QStringList options;
    int correctIndex = 0;
};

/// The example sentence's words in order and as offered.
struct SentenceReconstructionQuestion {
    ProgressiveWordPtr word;
    QStringList correctOrder;
    QStringList shuffledWords;
};

// Questions are published as shared, never-changed records; identity tells a new one.
using ListeningQuestionPtr = std::shared_ptr<const ProgressiveListeningQuestion>;
using MultipleChoiceQuestionPtr = std::shared_ptr<const MultipleChoiceQuestion>;
using SentenceQuestionPtr = std::shared_ptr<const SentenceReconstructionQuestion>;
