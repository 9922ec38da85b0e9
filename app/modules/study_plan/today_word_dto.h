#pragma once

#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One of today's words of a wordbook and mode.
struct TodayWordDto {
    QString id;
    QString word;
    QString translation;
    QString pronunciation; ///< "" when the server has none
    QString exampleSentence; ///< "" when there is none
    QString exampleTranslation; ///< "" when there is none
    std::optional<QString> partOfSpeech;
    /// Wrong answer options from the server; none when it sent none.
    std::optional<QStringList> distractors;

    static TodayWordDto fromLearningWord(const LearningWordData &word);
    bool operator==(const TodayWordDto &) const = default;
};

/// One page of today's words.
struct TodayWordsPage {
    int total = 0; ///< the server's total for the request
    QList<TodayWordDto> words;
    /// No usable answer came (no connection, time-out, an error status or a refused envelope,
    /// an undecodable body): not the same as a book without words for today.
    bool failed = false;
};

/// One of the user's wordbooks, as pickers list them.
struct WordbookBrief {
    QString bookId; ///< never empty
    QString bookName; ///< "" when the book has no title
    std::optional<QString> category;

    bool operator==(const WordbookBrief &) const = default;
};
