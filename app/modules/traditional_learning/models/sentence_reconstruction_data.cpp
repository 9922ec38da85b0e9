/*
 * Derives the word lists of a sentence exercise, writes the exercise as JSON and cuts a sentence
 * into numbered words. The list getters return copies, so `words` keeps sentence order however
 * often they shuffle. The blank lookups need each word's `originalIndex` to equal its position in
 * `words`, which is how `splitSentence` numbers them.
 */
#include "modules/traditional_learning/models/sentence_reconstruction_data.h"

#include "modules/learning_run/learning_shuffle.h"
#include "widgets/effects/effect_random.h"

QList<SentenceWord> SentenceReconstructionData::getBlankWords() const
{
    QList<SentenceWord> out;
    // Follows the order of `blankIndices`, not of the sentence: {4, 1} yields word 4, then word 1.
    // Indices outside `words` are skipped.
    for (int index : blankIndices)
        if (index >= 0 && index < words.size())
            out.append(words.at(index));
    return out;
}

QList<SentenceWord> SentenceReconstructionData::getShuffledWords(EffectRandom &random) const
{
    QList<SentenceWord> out = words;
    learningShuffle(out, random);
    return out;
}

QList<SentenceWord> SentenceReconstructionData::getDistractorWords(EffectRandom &random) const
{
    QList<SentenceWord> out = getBlankWords();
    int others = 0;
    // Walking a shuffled copy makes the three extra words a random pick. Eight words with two
    // blanks give 2 + 3 = 5; four words with two blanks give only 4.
    for (const SentenceWord &word : getShuffledWords(random)) {
        if (others >= 3)
            break;
        if (blankIndices.contains(word.originalIndex))
            continue;
        out.append(word);
        ++others;
    }
    // Without this second shuffle the blank words would always come first and give the answer
    // away.
    learningShuffle(out, random);
    return out;
}

Json SentenceReconstructionData::toJson() const
{
    Json list = Json::array();
    for (const SentenceWord &w : words) {
        // A missing translation is written as null, so the key is present for every word.
        list.push_back(
            { { "text", w.text.toStdString() }, { "originalIndex", w.originalIndex }, { "isBlank", w.isBlank },
                { "translation", w.translation ? Json(w.translation->toStdString()) : Json(nullptr) } });
    }
    Json blanks = Json::array();
    for (int index : blankIndices)
        blanks.push_back(index);
    return { { "id", id.toStdString() }, { "originalSentence", originalSentence.toStdString() },
        { "translation", translation.toStdString() }, { "words", list },
        { "type", type == SentenceReconstructionType::reconstruction ? "reconstruction" : "fillInBlank" },
        { "blankIndices", blanks }, { "audioUrl", audioUrl ? Json(audioUrl->toStdString()) : Json(nullptr) } };
}

QList<SentenceWord> SentenceReconstructionData::splitSentence(const QString &sentence)
{
    QList<SentenceWord> out;
    for (const QString &piece : sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString text = piece.trimmed();
        if (text.isEmpty())
            continue;
        // The index counts kept words only, so a dropped piece, such as a lone line break between
        // two spaces, leaves no gap in the numbering.
        out.append(SentenceWord{ text, int(out.size()), false, std::nullopt });
    }
    return out;
}
