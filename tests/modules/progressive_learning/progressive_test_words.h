/*
 * Builds word data and session words for tests in one call, and reduces a list of session words to
 * its ids so that content and order can be checked in a single comparison.
 */
#pragma once

#include "base/model/learning_words_response.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/progressive_learning/models/progressive_learning_word.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace progressivetest {

/// A learning word with the fields the progressive mode reads.
inline LearningWordData word(const QString &id, const QString &text, const QString &translation,
    std::optional<QString> example = std::nullopt, std::optional<QStringList> distractors = std::nullopt)
{
    LearningWordData w;
    w.setWordId(id);
    w.setWord(text);
    w.setTranslation(translation);
    w.setExampleSentence(std::move(example));
    w.setDistractors(std::move(distractors));
    return w;
}

/// A session word with a rating and results.
inline ProgressiveWordPtr rated(
    const LearningWordData &data, std::optional<UserChoice> choice, ProgressiveLearningWord::Changes results = {})
{
    // The choice argument replaces any userChoice already in results, even when it is nullopt.
    results.userChoice = choice;
    // The results go onto a copy of a freshly created word, and that copy is returned.
    return ProgressiveLearningWord::create(data)->copyWith(results);
}

// Order and duplicates are kept, and an empty list gives an empty one.
inline QStringList wordIdsOf(const QList<ProgressiveWordPtr> &words)
{
    QStringList ids;
    for (const ProgressiveWordPtr &w : words)
        ids.append(w->wordId());
    return ids;
}

} // namespace progressivetest
