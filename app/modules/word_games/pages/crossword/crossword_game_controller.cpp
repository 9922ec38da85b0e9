/*
 * Builds crossword levels from the hub's words and runs the play on them. startNewGame() asks the
 * hub for words, and _generateBestLevel() keeps the fullest of several random layouts and
 * publishes it. Cells name their words by position in `placedWords`, so grid and list must come
 * from the same try. Typed letters go into the grid first, then the words through that cell are
 * checked, and the last solved word opens the completion dialog. `m_game` changes with each start
 * and on closing, so a coroutine that resumes late can tell that its game is over.
 */
#include "modules/word_games/pages/crossword/crossword_game_controller.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

QString CrosswordWordInfo::cleanWordOf(const QString &text)
{
    // Hyphens, spaces and stress marks go too, so "кто-то" becomes "КТОТО" with five cells. Ё and
    // ё are listed apart because they lie outside the ranges а-я and А-Я.
    static const QRegularExpression notLetter(QStringLiteral("[^а-яА-ЯёЁ]"));
    QString clean = text;
    clean.remove(notLetter);
    return clean.toUpper();
}

CrosswordGameController::CrosswordGameController(Dependencies dependencies, QObject *parent)
    : BaseController(parent), m_deps(std::move(dependencies)),
      m_random(m_deps.seed ? EffectRandom(*m_deps.seed) : EffectRandom())
{
}

void CrosswordGameController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(startNewGame(), QStringLiteral("CrosswordGameController.start"));
}

void CrosswordGameController::onClose()
{
    // A start or a dialog still waiting now finds a different number and ends without touching the
    // closed game.
    ++m_game;
    BaseController::onClose();
}

CrosswordGrid CrosswordGameController::blankGrid()
{
    return CrosswordGrid(gridSize, QList<CrosswordCell>(gridSize));
}

QCoro::Task<> CrosswordGameController::startNewGame()
{
    QPointer<CrosswordGameController> self(this);
    // Taking a new number also cancels an earlier start that is still waiting, so of two quick
    // restarts only the later one publishes a level.
    const quint64 game = ++m_game;
    WordGamesController *hub = fw::Container::instance().tryFind<WordGamesController>();
    if (!hub) {
        _leave();
        co_return;
    }
    // The hub may be destroyed during the wait; the raw pointer would not show it.
    QPointer<WordGamesController> hubGuard(hub);
    QCoro::Task<bool> start = hub->startGame(wordsAsked);
    const bool started = co_await std::move(start);
    // `self` must be tested first, since the other two tests read members of this object.
    if (!self || closed() || game != m_game)
        co_return;
    if (!started || !hubGuard) {
        _leave();
        co_return;
    }
    // The score is left as it is, so points carry on into the next level.
    m_completionShown = false;
    _generateBestLevel(hubGuard->gameWords());
}

void CrosswordGameController::_generateBestLevel(const QList<GameWord> &words)
{
    // Without words the level shown before stays in place.
    if (words.isEmpty())
        return;
    QList<CrosswordWordInfo> bestWords;
    CrosswordGrid bestGrid;
    for (int attempt = 0; attempt < maxTries; ++attempt) {
        auto [tryGrid, tryWords] = _tryGenerate(words);
        // Only a strictly larger layout replaces the best one, so the earliest of equal tries
        // wins. The loop ends early once a try reaches `maxWords`, as no try can place more.
        if (tryWords.size() > bestWords.size()) {
            bestGrid = std::move(tryGrid);
            bestWords = std::move(tryWords);
        }
        if (bestWords.size() >= maxWords)
            break;
    }
    // This happens when no try placed a word. A blank grid still has rows, so views that wait for
    // a non-empty grid stop waiting.
    if (bestGrid.isEmpty())
        bestGrid = blankGrid();
    // The selection is cleared first, so nobody notified in between reads the old index against
    // the new list. selectWord(0) must come last: it checks the index against `placedWords` and
    // marks cells in the new grid.
    selectedWordIndex.set(-1);
    placedWords.set(bestWords);
    grid.set(bestGrid);
    if (!bestWords.isEmpty())
        selectWord(0);
    LogUtils::printLog(QStringLiteral("CrosswordGameController"),
        QStringLiteral("最佳结果：生成了 %1 个单词").arg(bestWords.size()), QStringLiteral("generated"));
}

std::pair<CrosswordGrid, QList<CrosswordWordInfo>> CrosswordGameController::_tryGenerate(const QList<GameWord> &words)
{
    CrosswordGrid g = blankGrid();
    QList<CrosswordWordInfo> placed;
    QList<GameWord> sorted = words;
    shuffleWith(sorted, m_random); // words of equal length in no particular order
    // The stable sort keeps the shuffled order among words of equal length, so the shuffle has to
    // come first.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const GameWord &a, const GameWord &b) { return a.word.size() > b.word.size(); });
    // A word without letters would be an entry of no cells that can never be solved.
    QList<int> firstCandidates;
    for (int i = 0; i < sorted.size(); ++i)
        if (!CrosswordWordInfo::cleanWordOf(sorted[i].word).isEmpty())
            firstCandidates << i;
    if (firstCandidates.isEmpty())
        return { g, placed };
    // The opening word comes from the front of the length order, since a long word offers more
    // letters to cross. With fewer than four candidates the first of them is taken without a draw.
    const int pick = firstCandidates.size() >= 4 ? firstCandidates[m_random.nextInt(3)] : firstCandidates[0];
    const GameWord first = sorted[pick];
    QList<GameWord> others = sorted;
    others.removeAt(pick);
    shuffleWith(others, m_random);

    const QString firstClean = CrosswordWordInfo::cleanWordOf(first.word);
    if (firstClean.size() > maxWordLength)
        return { g, placed };
    // Centres the word: five letters on 12 columns start at (12 - 5) / 2 = 3 and fill columns 3 to
    // 7.
    const int startCol = int((gridSize - firstClean.size()) / 2);
    _placeWord(g, first, firstRow, startCol, true, 0);
    placed.append({ first, firstRow, startCol, true, false });

    // Has to equal the word's coming position in `placed`, because the cells store this number and
    // look the word up by it later. The opening word took 0.
    int nextIndex = 1;
    for (const GameWord &word : others) {
        if (placed.size() >= maxWords)
            break;
        const QString t = CrosswordWordInfo::cleanWordOf(word.word);
        if (t.isEmpty() || t.size() > maxWordLength)
            continue;
        // A shuffled copy varies which word gets crossed, and it keeps `p` valid while `placed`
        // grows inside the loop.
        QList<CrosswordWordInfo> order = placed;
        shuffleWith(order, m_random);
        bool done = false;
        for (const CrosswordWordInfo &p : order) {
            const QString pc = p.cleanWord();
            for (int k = 0; k < t.size() && !done; ++k) {
                for (int l = 0; l < pc.size() && !done; ++l) {
                    if (t[k] != pc[l])
                        continue;
                    // The new word runs at right angles to `p` and is moved back by `k` so that
                    // its letter `k` lands on the shared cell. If `p` runs across from row 6,
                    // column 3, and l = 2, k = 1, the crossing is row 6, column 5, and the new
                    // word goes down from row 5, column 5.
                    const int crossRow = p.isAcross ? p.row : p.row + l;
                    const int crossCol = p.isAcross ? p.col + l : p.col;
                    const bool across = !p.isAcross;
                    const int row = across ? crossRow : crossRow - k;
                    const int col = across ? crossCol - k : crossCol;
                    if (_canPlace(g, t, row, col, across)) {
                        _placeWord(g, word, row, col, across, nextIndex);
                        placed.append({ word, row, col, across, false });
                        ++nextIndex;
                        done = true;
                    }
                }
            }
            // The first fitting place is taken. A word that fits nowhere is left out of this try
            // and does not use up an index.
            if (done)
                break;
        }
    }
    return { g, placed };
}

// Decides whether `t` can lie here so that every run of letters on the grid is still a placed
// word. The range checks come first because the loop below indexes the grid without further tests.
bool CrosswordGameController::_canPlace(const CrosswordGrid &g, const QString &t, int row, int col, bool isAcross)
{
    const int n = int(t.size());
    if (row < 0 || col < 0)
        return false;
    if (isAcross ? col + n > gridSize : row + n > gridSize)
        return false;
    if (!isAcross && col >= gridSize)
        return false;
    if (isAcross && row >= gridSize)
        return false;
    bool previousOccupied = false;
    for (int i = 0; i < n; ++i) {
        const int r = isAcross ? row : row + i;
        const int c = isAcross ? col + i : col;
        const CrosswordCell &cell = g[r][c];
        if (!cell.isEmpty) {
            // Two letters in a row already there, or a cell already crossed: the word would run
            // along a placed word and leave that word without a blank before or after it.
            if (cell.letter != QString(t[i]) || previousOccupied || cell.wordIndexes.size() >= 2)
                return false;
            previousOccupied = true;
            // A crossing cell skips the neighbour test below, because its neighbours at the sides
            // belong to the word being crossed.
            continue;
        }
        previousOccupied = false;
        // A newly filled cell must have blanks on both sides across the word's direction;
        // otherwise it would form an extra run of letters with a neighbour that nobody placed.
        if (isAcross) {
            if ((r > 0 && !g[r - 1][c].isEmpty) || (r < gridSize - 1 && !g[r + 1][c].isEmpty))
                return false;
        } else {
            if ((c > 0 && !g[r][c - 1].isEmpty) || (c < gridSize - 1 && !g[r][c + 1].isEmpty))
                return false;
        }
    }
    // The cells just before and just after the word must be blank or off the grid. Otherwise "КОТ"
    // placed right behind a "С" would read as "СКОТ".
    const int beforeR = isAcross ? row : row - 1;
    const int beforeC = isAcross ? col - 1 : col;
    if (beforeR >= 0 && beforeC >= 0 && !g[beforeR][beforeC].isEmpty)
        return false;
    const int afterR = isAcross ? row : row + n;
    const int afterC = isAcross ? col + n : col;
    if (afterR < gridSize && afterC < gridSize && !g[afterR][afterC].isEmpty)
        return false;
    return true;
}

void CrosswordGameController::_placeWord(
    CrosswordGrid &g, const GameWord &word, int row, int col, bool isAcross, int index)
{
    const QString t = CrosswordWordInfo::cleanWordOf(word.word);
    for (int i = 0; i < t.size(); ++i) {
        CrosswordCell &cell = isAcross ? g[row][col + i] : g[row + i][col];
        cell.letter = QString(t[i]);
        cell.isEmpty = false;
        // Appending leaves the indexes in placing order. A crossing cell ends up with two, and its
        // letter is written again with the same value.
        cell.wordIndexes.append(index);
    }
}

QList<std::pair<int, int>> CrosswordGameController::cellsOf(int index) const
{
    QList<std::pair<int, int>> cells;
    if (index < 0 || index >= placedWords.size())
        return cells;
    const CrosswordWordInfo &w = placedWords()[index];
    const qsizetype n = w.cleanWord().size();
    for (int i = 0; i < n; ++i)
        cells.append(w.isAcross ? std::pair{ w.row, w.col + i } : std::pair{ w.row + i, w.col });
    return cells;
}

// The allowance goes one way: Е fills a Ё cell, but Ё does not fill an Е cell. Both strings are
// expected in upper case.
bool CrosswordGameController::accepts(const QString &letter, const QString &typed)
{
    return typed == letter || (letter == QStringLiteral("Ё") && typed == QStringLiteral("Е"));
}

void CrosswordGameController::selectWord(int index)
{
    if (index < 0 || index >= placedWords.size())
        return;
    selectedWordIndex.set(index);
    _updateGridHighlights();
}

bool CrosswordGameController::selectNextUnsolvedWord()
{
    const int n = int(placedWords.size());
    const int from = selectedWordIndex();
    for (int step = 1; step <= n; ++step) {
        // Walks once round the list: with five words and 3 selected it looks at 4, 0, 1, 2 and
        // stops at 3. With nothing selected, -1 + step gives 0 to 4, so no word is passed over. An
        // empty list never enters the loop, so there is no division by zero.
        const int index = ((from < 0 ? -1 : from) + step) % n;
        if (index == from)
            break;
        if (!placedWords.value().at(index).isSolved) {
            selectWord(index);
            return true;
        }
    }
    return false;
}

// Old marks are cleared before the new ones are set, as the two words may share a cell. An invalid
// selection has no cells, so it just clears the marks.
void CrosswordGameController::_updateGridHighlights()
{
    const QList<std::pair<int, int>> cells = cellsOf(selectedWordIndex());
    grid.update([&cells](CrosswordGrid &g) {
        for (QList<CrosswordCell> &row : g)
            for (CrosswordCell &cell : row)
                cell.isHighlighted = false;
        for (const std::pair<int, int> &cell : cells)
            g[cell.first][cell.second].isHighlighted = true;
    });
}

void CrosswordGameController::onCellTap(int row, int column)
{
    // The row is tested before `grid()[row]` is read, which also covers a grid not yet filled.
    if (row < 0 || column < 0 || row >= grid().size() || column >= grid()[row].size())
        return;
    const CrosswordCell &cell = grid()[row][column];
    if (cell.isEmpty)
        return;
    const int selected = selectedWordIndex();
    // Tapping a crossing again switches to the other word through it; a cell with only the
    // selected word changes nothing.
    if (cell.wordIndexes.contains(selected)) {
        if (cell.wordIndexes.size() < 2)
            return;
        for (int index : cell.wordIndexes) {
            if (index != selected) {
                selectWord(index);
                return;
            }
        }
        return;
    }
    // From outside the selected word, a tap on a crossing picks the word placed earlier.
    if (!cell.wordIndexes.isEmpty())
        selectWord(cell.wordIndexes.first());
}

void CrosswordGameController::onInputChar(const QString &letter)
{
    if (selectedWordIndex() < 0) {
        if (placedWords.isEmpty()) {
            ToastUtils::showInfo(QStringLiteral("请先点击网格选择要填写的单词"));
            return;
        }
        selectWord(0);
    }
    // The answers are stored in upper case and compared letter by letter.
    const QString typed = letter.toUpper();
    const QList<std::pair<int, int>> cells = cellsOf(selectedWordIndex());
    // The first empty cell gets the letter, so letters already given by crossing words are
    // skipped. Only a full word is searched for its first wrong letter, which is then overwritten;
    // this lets the player correct mistakes without deleting.
    std::optional<std::pair<int, int>> target;
    for (const auto &cell : cells) {
        if (grid()[cell.first][cell.second].input.isEmpty()) {
            target = cell;
            break;
        }
    }
    if (!target) {
        for (const auto &cell : cells) {
            const CrosswordCell &c = grid()[cell.first][cell.second];
            if (!accepts(c.letter.value_or(QString()), c.input)) {
                target = cell;
                break;
            }
        }
    }
    if (!target) {
        // Reached only when each cell holds an accepted letter.
        ToastUtils::showInfo(QStringLiteral("当前单词已填满"));
        return;
    }
    const int r = target->first;
    const int c = target->second;
    grid.update([r, c, &typed](CrosswordGrid &g) { g[r][c].input = typed; });
    // The check reads the grid, so the letter must be stored before it.
    _checkWordsThrough(r, c);
}

void CrosswordGameController::onDeleteChar()
{
    const QList<std::pair<int, int>> cells = cellsOf(selectedWordIndex());
    // Going backwards removes the filled cell nearest the word's end, whatever order the cells
    // were filled in. A crossing word loses the letter too, since both share one cell.
    for (auto it = cells.crbegin(); it != cells.crend(); ++it) {
        const int r = it->first;
        const int c = it->second;
        if (!grid()[r][c].input.isEmpty()) {
            grid.update([r, c](CrosswordGrid &g) { g[r][c].input.clear(); });
            return;
        }
    }
}

void CrosswordGameController::_checkWordsThrough(int row, int column)
{
    // A copy, because moving the selected word to the front must not change the order stored in
    // the cell.
    QList<int> indexes = grid()[row][column].wordIndexes;
    const int selected = selectedWordIndex();
    if (indexes.removeOne(selected))
        indexes.prepend(selected);
    bool solvedAny = false;
    for (int index : indexes)
        solvedAny = _checkWord(index) || solvedAny;
    if (solvedAny)
        _checkGameComplete();
}

bool CrosswordGameController::_checkWord(int index)
{
    // A word already solved returns false here, so its points are given only once.
    if (index < 0 || index >= placedWords.size() || placedWords()[index].isSolved)
        return false;
    for (const auto &[r, c] : cellsOf(index)) {
        const CrosswordCell &cell = grid()[r][c];
        if (cell.input.isEmpty() || !accepts(cell.letter.value_or(QString()), cell.input))
            return false;
    }
    placedWords.update([index](QList<CrosswordWordInfo> &list) { list[index].isSolved = true; });
    score.set(score() + pointsPerWord);
    ToastUtils::showSuccess(QStringLiteral("正确！"));
    return true;
}

void CrosswordGameController::_checkGameComplete()
{
    if (placedWords.isEmpty() || m_completionShown)
        return;
    for (const CrosswordWordInfo &w : placedWords())
        if (!w.isSolved)
            return;
    // Set before the dialog starts, so a further check cannot open a second one for the same
    // level.
    m_completionShown = true;
    fw::fireAndForget(_runCompletionDialog(), QStringLiteral("CrosswordGameController.complete"));
}

QCoro::Task<> CrosswordGameController::_runCompletionDialog()
{
    QPointer<CrosswordGameController> self(this);
    // Remembered before the wait; a new game started while the dialog is open makes its answer
    // void.
    const quint64 game = m_game;
    // Stays empty when the dialog ends without a choice, and then the finished level simply
    // remains on screen.
    std::optional<bool> next;
    if (m_deps.completionDialog) {
        QCoro::Task<std::optional<bool>> shown = m_deps.completionDialog(score());
        next = co_await std::move(shown);
    } else {
        const bool dark = DesignTokens::isDark();
        const QList<GameUi::DialogButton> buttons{ { QStringLiteral("exit"), QStringLiteral("退出"),
                                                       DesignTokens::secondaryText(dark) },
            { QStringLiteral("next"), QStringLiteral("下一关"), DesignTokens::primary() } };
        const QStringList lines{ QStringLiteral("得分: %1").arg(score()) };
        QCoro::Task<std::optional<QString>> shown
            = GameUi::showDialog(QStringLiteral("恭喜通关"), lines, buttons, false, dark);
        const std::optional<QString> choice = co_await std::move(shown);
        if (choice)
            next = *choice == QStringLiteral("next");
    }
    if (!self || closed() || game != m_game || !next)
        co_return;
    if (*next) {
        // The new start raises `m_game` itself, and nothing after the wait uses this object again.
        QCoro::Task<> restart = startNewGame();
        co_await std::move(restart);
    } else {
        _leave();
    }
}

void CrosswordGameController::_leave()
{
    if (m_deps.leavePage) {
        m_deps.leavePage();
        return;
    }
    fw::Navigator::instance().back();
}
