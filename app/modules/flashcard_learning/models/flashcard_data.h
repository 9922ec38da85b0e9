#pragma once

#include "base/json.h"
#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>

#include <optional>

/// One card of a flashcard deck: a word, or in sentence mode the word's example sentence. Made
/// only from the day's words and never changed afterwards.
struct FlashcardData {
    QString id;
    QString word;
    std::optional<QString> sentence;
    QString translation;
    std::optional<QString> pronunciation;
    std::optional<QString> partOfSpeech;
    std::optional<QString> exampleSentence;
    std::optional<QString> exampleTranslation;
    std::optional<QString> grammarNote;
    std::optional<QString> note;
    std::optional<QString> description;
    std::optional<QString> handwriting;
    QString progressLabel;
    int difficulty = 1;
    bool isMastered = false;
    qint64 reviewCount = 0;

    /// The card of `word` at 1-based `position` of `count` loaded words.
    static FlashcardData fromWord(const LearningWordData &word, bool isSentenceMode, int position, int count);
    /// The sixteen fields under their own names, absent values as null.
    Json toJson() const;
    bool operator==(const FlashcardData &) const = default;
};

/// What a conversion made: the cards, and how many words had no id or no text.
struct FlashcardConversion {
    QList<FlashcardData> cards;
    int skipped = 0;
};

/// The deck for `words` in their order; words without an id or a text give no card, and the
/// labels keep the loaded positions (a skip leaves a gap).
FlashcardConversion convertWordsToFlashcards(const QList<LearningWordData> &words, bool isSentenceMode);
