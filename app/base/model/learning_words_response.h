#pragma once

#include "base/json.h"
#include "base/optional_box.h"
#include "base/packed_texts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// One answer option of a learning question.
struct LearningOption {
    QString text;
    bool isCorrect = false;
    std::optional<QString> explanation;
    std::optional<QString> audioUrl;

    /// {"text", "isCorrect", "explanation", "audioUrl"}, nulls included.
    Json toJson() const;
    bool operator==(const LearningOption &) const = default;
};

/// One word of a learning run. Its texts are held packed (a word read from a large answer shares
/// its characters with the words read beside it), so they are read and set through accessors;
/// a text read out shares the word's characters, a text set never changes another word.
struct LearningWordData {
    QString wordId() const { return m_texts.text(wordIdText); }
    QString word() const { return m_texts.text(wordText); }
    QString translation() const { return m_texts.text(translationText); }
    OptionalText pronunciation() const { return optional(pronunciationText); }
    /// Shared with the other words of its value (few values are used).
    const OptionalText &partOfSpeech() const { return m_partOfSpeech; }
    OptionalText explanation() const { return optional(explanationText); }
    OptionalText description() const { return optional(descriptionText); }
    /// Arrives under "examples", written back as "exampleSentence".
    OptionalText exampleSentence() const { return optional(exampleSentenceText); }
    OptionalText exampleTranslation() const { return optional(exampleTranslationText); }
    /// "audioUrl", else "imageUrl".
    OptionalText audioUrl() const { return optional(audioUrlText); }

    void setWordId(QString text) { m_texts.set(wordIdText, std::move(text)); }
    void setWord(QString text) { m_texts.set(wordText, std::move(text)); }
    void setTranslation(QString text) { m_texts.set(translationText, std::move(text)); }
    void setPronunciation(OptionalText text) { setOptional(pronunciationText, std::move(text)); }
    void setPartOfSpeech(OptionalText text) { m_partOfSpeech = std::move(text); }
    void setExplanation(OptionalText text) { setOptional(explanationText, std::move(text)); }
    void setDescription(OptionalText text) { setOptional(descriptionText, std::move(text)); }
    void setExampleSentence(OptionalText text) { setOptional(exampleSentenceText, std::move(text)); }
    void setExampleTranslation(OptionalText text) { setOptional(exampleTranslationText, std::move(text)); }
    void setAudioUrl(OptionalText text) { setOptional(audioUrlText, std::move(text)); }

    /// None when the server sent none (not an empty list).
    const std::optional<QStringList> &distractors() const;
    void setDistractors(std::optional<QStringList> distractors);
    qint64 reviewCount = 0;
    /// A valid time, or none.
    std::optional<QDateTime> lastReviewTime() const
    {
        return m_lastReviewTime.isValid() ? std::optional<QDateTime>(m_lastReviewTime) : std::nullopt;
    }
    void setLastReviewTime(std::optional<QDateTime> time) { m_lastReviewTime = time ? *time : QDateTime(); }

    /// The answer options: those set, else for a word read from JSON the one correct option (the
    /// translation, explained by the part of speech), made when asked: a list kept per word would
    /// cost a large answer more than the word's own texts. Never read from JSON.
    QList<LearningOption> options() const;
    void setOptions(QList<LearningOption> options);

    /// Throws JsonDecodeError on a wrongly typed id, word, translation, distractor, flag, count or
    /// date; list parsers catch per word.
    static LearningWordData fromJson(const Json &json);
    /// The fourteen written keys, absent values as null; distractors are not written.
    Json toJson() const;
    bool operator==(const LearningWordData &) const = default;

private:
    enum PackedText {
        wordIdText,
        wordText,
        translationText,
        pronunciationText,
        explanationText,
        descriptionText,
        exampleSentenceText,
        exampleTranslationText,
        audioUrlText,
        packedTextCount
    };
    OptionalText optional(PackedText i) const
    {
        return m_texts.isNull(i) ? OptionalText() : OptionalText(m_texts.text(i));
    }
    void setOptional(PackedText i, OptionalText text) { m_texts.set(i, text.value_or(QString())); }

    // The optional texts keep none apart from ""; the id, word and translation read "" as the
    // null string, as QString compares them alike. The flags below sit in the room the texts'
    // record leaves at its end.
    using Texts = PackedTexts<packedTextCount, quint16(((1u << packedTextCount) - 1) & ~7u)>;
    [[no_unique_address]] Texts m_texts;

public:
    bool isLearned = false;

private:
    bool m_correctOptionOnly = false;
    OptionalText m_partOfSpeech;
    // Null for none: 8 bytes where std::optional takes 16.
    QDateTime m_lastReviewTime;
    // What most words lack, held apart behind one pointer: the distractors a server sent and the
    // options set in code (a word read from JSON holds none). None when both are.
    struct Extras {
        std::optional<QStringList> distractors;
        QList<LearningOption> options;
        bool operator==(const Extras &) const = default;
    };
    void keepExtras(Extras extras);
    OptionalBox<Extras> m_extras;
};

/// The data of a learning-words answer.
struct LearningWordsResponse {
    QList<LearningWordData> words;
    qint64 totalCount = 0;
    qint64 learnedCount = 0;
    qint64 reviewCount = 0;
    double progressPercentage = 0.0;

    /// Accepts an array of words, {"words": [...]} or {"data": {"words": [...]}}; a word that does
    /// not parse is skipped, a malformed list or count gives the empty response. Never throws.
    static LearningWordsResponse fromJson(const Json &data);

    /// Where the words of an answer go instead of the response's list, for a reader that keeps a
    /// record of its own per word: the answer's words are then never held twice.
    struct WordSink {
        /// Before the words of an answer: how many its list holds (0 for none). Each call starts
        /// again: an answer read again (a retried call), or one that fails to read (the empty
        /// response), drops the words taken before.
        std::function<void(qsizetype count)> begin;
        /// Each word that parses, in order.
        std::function<void(LearningWordData &&word)> take;
    };
    /// As above, each word handed to `sink` as it is read; `words` stays empty and the counts
    /// default to the words taken.
    static LearningWordsResponse fromJson(const Json &data, const WordSink &sink);
    /// {"words", "totalCount", "learnedCount", "reviewCount", "progressPercentage"}.
    Json toJson() const;
    /// The one empty answer: no words, counts 0, progress 0.0.
    static const LearningWordsResponse &empty();
    bool operator==(const LearningWordsResponse &) const = default;
};

/// Log lines that print outside data keep to this many characters, so a word list of thousands
/// cannot flood the log.
QString learningLogExcerpt(const Json &value, int maxChars = 300);
