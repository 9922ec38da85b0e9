#pragma once

#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>

#include <optional>

/// One traditional question: a word (or, for a spelling question, its translation) and its
/// answer options in display order.
struct LearningQuestion {
    QString title;
    QString prompt;
    /// "ru" or "zh": the language of `prompt`.
    QString language;
    QList<LearningOption> options;
    QString wordId;
    /// The correctly spelt word of a spelling question; none otherwise.
    std::optional<QString> answerWord;

    /// Index of the first correct option, -1 when none is.
    int correctIndex() const
    {
        for (qsizetype i = 0; i < options.size(); ++i)
            if (options.at(i).isCorrect)
                return int(i);
        return -1;
    }
    /// The word spoken for the question: the answer word in Reroror, else the prompt.
    QString spokenWord() const { return answerWord ? *answerWord : prompt; }
    QString spokenLanguage() const { return answerWord ? QStringLiteral("ru") : language; }
    bool operator==(const LearningQuestion &) const = default;
};
