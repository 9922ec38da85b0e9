#pragma once

#include "base/model/learning_words_response.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

/// Hard wrong translations for the word games: same part of speech, similar length, same shape
/// (numbered senses, comma-separated senses or one sense), and never one handed out before in the
/// same game. Best candidates first; no shuffling.
class PartOfSpeechDistractorGenerator {
public:
    QStringList generateDistractors(const QList<LearningWordData> &candidates, const QSet<QString> &excluded, int count,
        const LearningWordData &word);
    void registerUsedDistractors(const QStringList &texts);
    void clearSessionDistractors() { usedDistractors.clear(); }

    /// Texts handed out or registered in this game (exact, case-sensitive).
    QSet<QString> usedDistractors;

    static bool _hasNumberedFormat(const QString &text);
    static bool _hasMultipleOptions(const QString &text);
    static int _getOptionCount(const QString &text);
    static bool _isSamePartOfSpeech(const QString &a, const QString &b);
    static QStringList _finalValidate(const QStringList &list, const QString &answer);
};
