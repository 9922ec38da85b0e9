#pragma once

#include "modules/study_plan/today_word_dto.h"
#include "widgets/effects/effect_random.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

/// The six games, in the index order the hub maps to their pages.
enum class GameType { matchPairs, puzzle, wordChain, wordSpot, crossword, adventure };

/// "GameType." and the value's name; only log lines use it.
QString gameTypeText(GameType type);

/// One word of a game, as the study-plan words request delivered it. Never changed once made.
struct GameWord {
    QString id;
    QString word; ///< as sent: may hold spaces, hyphens or other non-letters
    QString translation;
    QString pronunciation; ///< "" when the server has none
    std::optional<QString> exampleSentence; ///< none for a missing or empty example
    std::optional<QString> partOfSpeech;
    std::optional<QStringList> distractors;

    static GameWord fromTodayWordDto(const TodayWordDto &dto);
    bool operator==(const GameWord &) const = default;
};

/// What one load of game words brought: the words, or a failure that is not "no words".
struct GameWordsResult {
    QList<GameWord> words;
    bool failed = false;
};

/// A uniform shuffle of `items` drawn from `random`.
template <typename T> void shuffleWith(QList<T> &items, EffectRandom &random)
{
    for (qsizetype i = items.size() - 1; i > 0; --i)
        std::swap(items[i], items[random.nextInt(int(i + 1))]);
}
