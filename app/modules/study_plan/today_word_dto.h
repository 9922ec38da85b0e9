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
    QString exampleSentence;
    QString exampleTranslation;
    std::optional<QString> partOfSpeech;
    QStringList distractors;

    static TodayWordDto fromLearningWord(const LearningWordData &word);
};

/// One page of today's words.
struct TodayWordsPage {
    qint64 total = 0;
    QList<TodayWordDto> words;
};
