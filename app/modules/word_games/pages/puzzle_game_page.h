#pragma once

#include "modules/word_games/pages/small_game_frame.h"

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

/// "单词拼图": the meaning of a word and its characters as shuffled tiles; the player rebuilds the
/// word tile by tile, with an undo and a hint that places the next letter.
class PuzzleGamePage : public SmallGamePage {
    Q_OBJECT
public:
    class _PuzzleGameWidget : public SmallGameView {
    public:
        static constexpr qint64 feedbackDelayMs = 1000;
        static constexpr qint64 completionDelayMs = 500;

        using StatsCallback = std::function<void(int completed, int hints)>;
        _PuzzleGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate);

        void _initializeGame() override;
        void _loadNextWord();
        void _selectLetter(int poolPosition);
        void _removeLastLetter();
        void _useHint();
        /// A typed letter places the first pool tile that shows it; Backspace takes the last back.
        bool _handleKey(QKeyEvent *event) override;

        const std::optional<GameWord> &currentWord() const { return _currentWord; }
        const QStringList &shuffledLetters() const { return _shuffledLetters; }
        const QStringList &selectedLetters() const { return _selectedLetters; }
        int currentWordIndex() const { return _currentWordIndex; }
        int completedCount() const { return _completedCount; }
        int hintsUsed() const { return _hintsUsed; }
        /// The message bar's text while one shows, else "".
        QString feedback() const;
        QPushButton *undoButton() const { return m_undo; }
        QPushButton *hintButton() const { return m_hint; }
        /// The pool's tile buttons in shown order.
        QList<QPushButton *> poolTiles() const { return m_poolTiles; }

    protected:
        void _restyle() override { _render(); }

    private:
        void _checkCompletion();
        void _showCorrectFeedback();
        void _showWrongFeedback();
        void _updateStats();
        void _showCompletionDialog();
        void _render();
        void _showMessage(const QString &text, const QColor &colour, qint64 ms);
        QStringList _tilesOf(const GameWord &word) const;

        StatsCallback onStatsUpdate;
        int _currentWordIndex = 0;
        std::optional<GameWord> _currentWord;
        QStringList _shuffledLetters;
        QStringList _selectedLetters;
        int _completedCount = 0;
        int _hintsUsed = 0;
        bool m_solved = false; ///< the current word is solved and waits for the next one
        quint64 m_messageId = 0;
        QVBoxLayout *m_content = nullptr;
        QWidget *m_shown = nullptr;
        QLabel *m_message = nullptr;
        QPushButton *m_undo = nullptr;
        QPushButton *m_hint = nullptr;
        QList<QPushButton *> m_poolTiles;
    };

    explicit PuzzleGamePage(QWidget *parent = nullptr);

    fw::Observable<int> completedCount{ 0 };
    fw::Observable<int> hintsUsed{ 0 };

protected:
    QList<StatsChip> _buildStatsDisplay() override;
    SmallGameView *_createGameView(const fw::ObservableList<GameWord> &words, bool dark) override;
};
