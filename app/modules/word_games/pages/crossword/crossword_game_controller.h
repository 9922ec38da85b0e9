#pragma once

#include "base/base_controller.h"
#include "modules/word_games/pages/crossword/crossword_models.h"
#include "widgets/effects/effect_random.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

/// The crossword: up to eight words of the hub's list crossing on a 12 × 12 grid, each shown by
/// its translation; the player fills the cells from an on-screen Cyrillic keyboard. A Ё cell also
/// takes Е, as the keyboard has no Ё key.
class CrosswordGameController : public BaseController {
    Q_OBJECT
public:
    static constexpr int gridSize = 12;
    static constexpr int firstRow = 6;
    static constexpr int maxWordLength = 12;
    static constexpr int maxWords = 8;
    static constexpr int maxTries = 20;
    static constexpr int wordsAsked = 40;
    static constexpr int pointsPerWord = 10;

    using CompletionDialog = std::function<QCoro::Task<std::optional<bool>>(int score)>;
    struct Dependencies {
        CompletionDialog completionDialog; ///< true "下一关", false "退出"; empty: the app's dialog
        std::function<void()> leavePage; ///< empty: back one route
        std::optional<quint32> seed; ///< none: entropy
    };

    explicit CrosswordGameController(Dependencies dependencies = {}, QObject *parent = nullptr);

    fw::Observable<CrosswordGrid> grid;
    fw::ObservableList<CrosswordWordInfo> placedWords;
    fw::Observable<int> selectedWordIndex{ -1 };
    fw::Observable<int> score{ 0 };

    void onInit() override;
    void onClose() override;

    QCoro::Task<> startNewGame();
    void selectWord(int index);
    /// Enter: the first word after the selected one (round to the start) not yet solved; false
    /// when every other word is solved.
    bool selectNextUnsolvedWord();
    void onCellTap(int row, int column);
    void onInputChar(const QString &letter);
    void onDeleteChar();

    /// Builds the best of up to 20 tries from `words` and publishes it.
    void _generateBestLevel(const QList<GameWord> &words);
    std::pair<CrosswordGrid, QList<CrosswordWordInfo>> _tryGenerate(const QList<GameWord> &words);
    static bool _canPlace(const CrosswordGrid &grid, const QString &text, int row, int col, bool isAcross);
    static void _placeWord(CrosswordGrid &grid, const GameWord &word, int row, int col, bool isAcross, int index);
    static CrosswordGrid blankGrid();
    /// The cells of placed word `index`, first letter first.
    QList<std::pair<int, int>> cellsOf(int index) const;
    /// Whether `typed` fills a cell whose answer is `letter`.
    static bool accepts(const QString &letter, const QString &typed);

private:
    void _updateGridHighlights();
    /// Checks every word through the cell just typed; the selected one first.
    void _checkWordsThrough(int row, int column);
    bool _checkWord(int index);
    void _checkGameComplete();
    QCoro::Task<> _runCompletionDialog();
    void _leave();

    Dependencies m_deps;
    EffectRandom m_random;
    quint64 m_game = 0;
    bool m_completionShown = false;
};
