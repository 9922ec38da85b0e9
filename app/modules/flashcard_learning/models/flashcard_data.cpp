/*
 * Turns the loaded words into flashcards and writes a card out as JSON. The batch conversion
 * filters the words and numbers them, and leaves the choice between word and example sentence to
 * the single-card factory. Nothing here keeps state between calls, so a deck depends only on the
 * word list and the mode flag.
 */
#include "modules/flashcard_learning/models/flashcard_data.h"

namespace {

// An absent text becomes JSON null, while a present but empty one stays an empty string, so
// readers can tell the two apart.
Json flashcardOptionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

FlashcardData FlashcardData::fromWord(const LearningWordData &w, bool isSentenceMode, int position, int count)
{
    // grammarNote, handwriting and difficulty are not set below, so they keep their defaults:
    // absent, absent and 1.
    FlashcardData card;
    card.id = w.wordId();
    // The sentence and its translation replace the word and its translation independently.
    card.word = isSentenceMode && w.exampleSentence() ? *w.exampleSentence() : w.word();
    // Stays absent in sentence mode too when the word has no example, although the card then still
    // shows the plain word.
    card.sentence = isSentenceMode ? std::optional<QString>(w.exampleSentence()) : std::nullopt;
    card.translation = isSentenceMode && w.exampleTranslation() ? *w.exampleTranslation() : w.translation();
    card.pronunciation = w.pronunciation();
    card.partOfSpeech = w.partOfSpeech();
    card.exampleSentence = w.exampleSentence();
    card.exampleTranslation = w.exampleTranslation();
    card.note = w.explanation();
    card.description = w.description();
    card.progressLabel = QString::number(position) + QLatin1Char('/') + QString::number(count);
    card.isMastered = w.isLearned;
    card.reviewCount = w.reviewCount;
    return card;
}

Json FlashcardData::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["word"] = word.toStdString();
    j["sentence"] = flashcardOptionalText(sentence);
    j["translation"] = translation.toStdString();
    j["pronunciation"] = flashcardOptionalText(pronunciation);
    j["partOfSpeech"] = flashcardOptionalText(partOfSpeech);
    j["exampleSentence"] = flashcardOptionalText(exampleSentence);
    j["exampleTranslation"] = flashcardOptionalText(exampleTranslation);
    j["grammarNote"] = flashcardOptionalText(grammarNote);
    j["note"] = flashcardOptionalText(note);
    j["description"] = flashcardOptionalText(description);
    j["handwriting"] = flashcardOptionalText(handwriting);
    j["progressLabel"] = progressLabel.toStdString();
    j["difficulty"] = difficulty;
    j["isMastered"] = isMastered;
    j["reviewCount"] = reviewCount;
    return j;
}

FlashcardConversion convertWordsToFlashcards(const QList<LearningWordData> &words, bool isSentenceMode)
{
    FlashcardConversion out;
    const int count = int(words.size());
    out.cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        const LearningWordData &w = words.at(i);
        if (w.wordId().isEmpty() || w.word().isEmpty()) {
            ++out.skipped;
            continue;
        }
        // With three words of which the second has no id, the labels are "1/3" and "3/3" and
        // skipped is 1.
        out.cards.append(FlashcardData::fromWord(w, isSentenceMode, i + 1, count));
    }
    return out;
}
