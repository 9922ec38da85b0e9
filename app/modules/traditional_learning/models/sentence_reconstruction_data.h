#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

class EffectRandom;

enum class SentenceReconstructionType { reconstruction, fillInBlank };

/// One word of an example sentence, or an answer slot.
struct SentenceWord {
    /// As written in the sentence, punctuation attached; "" for an empty slot.
    QString text;
    int originalIndex = 0;
    bool isBlank = false;
    std::optional<QString> translation;

    /// The same word placed into a blank.
    SentenceWord copyWith() const { return SentenceWord{ text, originalIndex, false, translation }; }
    /// Same text at the same position of the sentence.
    bool sameWordAs(const SentenceWord &other) const
    {
        return text == other.text && originalIndex == other.originalIndex;
    }
    bool operator==(const SentenceWord &) const = default;
};

/// One sentence exercise.
struct SentenceReconstructionData {
    QString id;
    QString originalSentence;
    QString translation;
    QList<SentenceWord> words;
    SentenceReconstructionType type = SentenceReconstructionType::reconstruction;
    /// The blanked positions in the order they were drawn.
    QList<int> blankIndices;
    std::optional<QString> audioUrl;

    QList<SentenceWord> getBlankWords() const;
    QList<SentenceWord> getShuffledWords(EffectRandom &random) const;
    /// The blank words plus up to three other words of the sentence, shuffled.
    QList<SentenceWord> getDistractorWords(EffectRandom &random) const;
    Json toJson() const;

    /// The sentence cut at spaces; pieces that are empty once trimmed are dropped, so
    /// no word without text can block the check.
    static QList<SentenceWord> splitSentence(const QString &sentence);
};

/// What the learner did with one exercise.
struct SentenceReconstructionResult {
    bool isCorrect = false;
    int timeSpent = 0;
};
