#pragma once

#include "modules/word_games/models/game_models.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;
class WordGamesController;

/// "/word-games": the chosen wordbook and the six games, or the empty state leading to the
/// wordbook selector. Keeps no state: everything follows the hub's controller.
class WordGamesPage : public QWidget {
    Q_OBJECT
public:
    /// One row of the game list.
    struct GameEntry {
        GameType type;
        QString title;
        QString description;
        int wordsAsked;
    };
    /// The rows in the order the list shows them.
    static const QList<GameEntry> &gameEntries();

    explicit WordGamesPage(QWidget *parent = nullptr);

    /// What a tap on the row of `type` does: load its words, then push its page. Ignored while
    /// a load runs.
    QCoro::Task<> openGame(GameType type);
    /// The page of `type`, as a new page object.
    static QWidget *buildGamePage(GameType type);

    bool showsEmptyState() const { return m_empty; }
    /// The row widgets of the game list (empty in the empty state).
    QList<QWidget *> gameRows() const { return m_rows; }

private:
    void _rebuild();
    QWidget *_buildEmptyState();
    QWidget *_buildGameSelection();

    QPointer<WordGamesController> m_controller;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    QList<QWidget *> m_rows;
    bool m_dark = false;
    bool m_empty = true;
    bool m_opening = false;
};
