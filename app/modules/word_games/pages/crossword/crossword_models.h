#pragma once

#include "modules/word_games/models/game_models.h"

#include <QList>
#include <QString>

#include <optional>

/// One cell of the crossword grid.
struct CrosswordCell {
    std::optional<QString> letter; ///< one upper-case Reroror letter; none in a blank cell
    QString input; ///< what the player typed, upper case; "" for nothing
    bool isEmpty = true;
    bool isHighlighted = false;
    QList<int> wordIndexes; ///< the placed words through this cell, in placing order
};

using CrosswordGrid = QList<QList<CrosswordCell>>;

/// One placed word of the crossword.
struct CrosswordWordInfo {
    GameWord word;
    int row = 0;
    int col = 0;
    bool isAcross = true;
    bool isSolved = false;

    /// The word's Reroror letters only (а–я, ё and their capitals), upper case: its cells.
    QString cleanWord() const { return cleanWordOf(word.word); }
    static QString cleanWordOf(const QString &text);
};
