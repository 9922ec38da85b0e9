#pragma once

#include "modules/word_games/pages/small_game_frame.h"
#include "modules/word_games/views/element_look_blend.h"

#include <QSet>

#include <optional>

class QGridLayout;

/// "连连看": every word gives a Reroror card and a translation card, face down, six words a
/// level; the player turns two at a time to find the pairs.
class MatchPairsGamePage : public SmallGamePage {
    Q_OBJECT
public:
    // One side of a word. Two cards are a pair when pairId is equal and isWord differs.
    struct _GameCard {
        GameWord word;
        bool isWord = false;
        QString pairId;
    };

    class _MatchPairsGameWidget : public SmallGameView {
    public:
        // The last level takes what is left: 14 words give levels of 6, 6 and 2.
        static constexpr int wordsPerLevel = 6;
        // How long a missed pair stays open to be read; no further card turns during it.
        static constexpr qint64 missDelayMs = 1000;
        static constexpr qint64 hitDelayMs = 500;
        static constexpr qint64 levelDialogDelayMs = 500;
        static constexpr qint64 finalDialogDelayMs = 300;
        static constexpr int maxBoardWidth = 720;

        using StatsCallback = std::function<void(int level, int moves, int matched)>;
        _MatchPairsGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate);

        void _initializeGame() override;
        // Set _currentLevel before calling, as this does not change it. A level past the last word
        // opens the final dialog instead.
        void _loadLevel(int level);
        void _handleCardTap(int index);

        const QList<_GameCard> &cards() const { return _cards; }
        int currentLevel() const { return _currentLevel; }
        int levelMoves() const { return _levelMoves; }
        int totalMoves() const { return _totalMoves; }
        const QSet<int> &matchedIndices() const { return _matchedIndices; }
        std::optional<int> firstSelected() const { return _firstSelectedIndex; }
        std::optional<int> secondSelected() const { return _secondSelectedIndex; }
        /// The card widgets in shown order.
        QList<QWidget *> cardWidgets() const { return m_cardWidgets; }
        /// How card `index`'s frame is drawn now (it blends to each new look).
        ElementLook cardLook(int index) const;
        /// Whether card `index` is still blending to its new look.
        bool cardBlending(int index) const;
        /// Columns of the board: 4 when the window is wider than 600, else 3.
        int columns() const { return m_columns; }

    protected:
        void resizeEvent(QResizeEvent *event) override;
        void _restyle() override;

    private:
        void _playCardPronunciation(int index);
        void _updateStats();
        void _showLevelCompleteDialog();
        void _showAllLevelsCompletedDialog();
        void _buildGameGrid();
        int _columnsForScreen() const;
        void _refreshCards(bool animated = true);
        static QCoro::Task<> _runLevelDialog(
            QPointer<_MatchPairsGameWidget> self, int level, QString title, QStringList lines, bool last, bool dark);

        // May be empty; it is checked before each call.
        StatsCallback onStatsUpdate;
        int _currentLevel = 1;
        QList<GameWord> _currentLevelWords;
        QList<_GameCard> _cards;
        // Set together with the second index while two cards wait, and cleared together with it. A
        // second index without a first does not occur.
        std::optional<int> _firstSelectedIndex;
        std::optional<int> _secondSelectedIndex;
        QSet<int> _matchedIndices;
        int _levelMoves = 0;
        int _totalMoves = 0;
        // 0 until the first board is built.
        int m_columns = 0;
        QGridLayout *m_grid = nullptr;
        // In the order of _cards; each is a GameCardWidget, which the casts in the .cpp rely on.
        QList<QWidget *> m_cardWidgets;
    };

    explicit MatchPairsGamePage(QWidget *parent = nullptr);

    fw::Observable<int> currentLevel{ 1 };
    fw::Observable<int> moves{ 0 };
    // Counts cards, so one found pair adds 2.
    fw::Observable<int> matchedCount{ 0 };

protected:
    QList<StatsChip> _buildStatsDisplay() override;
    SmallGameView *_createGameView(const fw::ObservableList<GameWord> &words, bool dark) override;
};
