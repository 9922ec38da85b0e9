/*
 * Runs a letter puzzle in which each word is dealt as shuffled tiles and rebuilt in order. A tile
 * click, a typed letter or a hint moves a letter from _shuffledLetters to _selectedLetters,
 * redraws the board and then compares the picked row with the word. A match loads the next word
 * after a pause; a full but wrong row deals the same word again. Each redraw throws the old
 * widgets away and builds new ones from the two lists, so the lists are the state and the buttons
 * mirror it. Counts reach the page through a callback that sets the observables its chips read.
 */
#include "modules/word_games/pages/puzzle_game_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_icons.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/loading_animation.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using PuzzleWidget = PuzzleGamePage::_PuzzleGameWidget;

// The box comes back without a parent; the widget whose layout takes it in becomes its owner.
QWidget *puzzleSection(IconName icon, const QString &text, bool dark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GameUi::IconView(icon, 18, DesignTokens::primary()));
    row->addWidget(GameUi::label(text, 14, QFont::DemiBold, DesignTokens::secondaryText(dark)));
    row->addStretch(1);
    return box;
}

QPushButton *letterTile(const QString &letter, const QColor &fill, const QColor &text, bool tappable)
{
    auto *b = new QPushButton(letter);
    b->setObjectName(QStringLiteral("letterTile"));
    b->setFixedSize(56, 56);
    b->setFont(AppFont::font(28, QFont::Bold));
    b->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A picked tile stays enabled but lets the mouse pass through, so it is there for display and
    // can't be clicked.
    b->setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
    // HexArgb writes #AARRGGBB, so a translucent colour keeps its alpha in the style sheet.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 12px; }")
                         .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    return b;
}

} // namespace

PuzzleWidget::_PuzzleGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate)
    : SmallGameView(words, isDarkMode), onStatsUpdate(std::move(onStatsUpdate))
{
    setObjectName(QStringLiteral("puzzleGame"));
    m_content = GameUi::scrollingColumn(this);
    // The message bar sits outside m_content, which _render empties and refills, so a message
    // survives the redraws that happen while it shows.
    m_message = GameUi::label(QString(), 15, QFont::DemiBold, WordGamesStyle::white());
    m_message->setObjectName(QStringLiteral("puzzleMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFixedHeight(44);
    m_message->hide();
    // No layout is set in this constructor itself: layout() relies on scrollingColumn having put
    // one on this widget.
    layout()->addWidget(m_message);
    // _currentWord is still empty here, so this draws the loading animation until the page calls
    // _initializeGame.
    _render();
}

QStringList PuzzleWidget::_tilesOf(const GameWord &word) const
{
    QStringList tiles;
    // One tile per QChar, the unit in which word.size() and word.at() count, so tile counts and
    // hint positions line up with the word.
    for (const QChar c : word.word)
        tiles << QString(c);
    return tiles;
}

void PuzzleWidget::_initializeGame()
{
    // Comes first, so that a step left waiting by the previous game can't move the fresh index.
    beginGame();
    _currentWordIndex = 0;
    _completedCount = 0;
    _hintsUsed = 0;
    _updateStats();
    _loadNextWord();
}

void PuzzleWidget::_loadNextWord()
{
    // After the last word _currentWord and m_solved are left as they are, so the solved board
    // stays shown and locked behind the dialog.
    if (_currentWordIndex >= wordCount()) {
        _showCompletionDialog();
        return;
    }
    _currentWord = wordAt(_currentWordIndex);
    QStringList tiles = _tilesOf(*_currentWord);
    shuffleWith(tiles, m_random);
    _shuffledLetters = tiles;
    _selectedLetters.clear();
    // Opens the board for input again; it has to precede _render, which reads it for the undo
    // button.
    m_solved = false;
    _render();
}

// poolPosition is an index into the pool as it stands now, not the letter's place in the word.
// With "cat" dealt as t, a, c, position 0 takes t and leaves a at 0 and c at 1, so the redraw must
// follow to give the buttons their new indices.
void PuzzleWidget::_selectLetter(int poolPosition)
{
    if (m_solved || poolPosition < 0 || poolPosition >= _shuffledLetters.size())
        return;
    _selectedLetters.append(_shuffledLetters.takeAt(poolPosition));
    _render();
    _checkCompletion();
}

void PuzzleWidget::_removeLastLetter()
{
    if (m_solved || _selectedLetters.isEmpty())
        return;
    // The tile goes to the end of the pool, not back to the place it was picked from.
    _shuffledLetters.append(_selectedLetters.takeLast());
    _render();
}

bool PuzzleWidget::_handleKey(QKeyEvent *event)
{
    // Combinations with Ctrl, Alt or Meta are left to the page; Shift passes, since capitals need
    // it.
    if (!_currentWord || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Counts as handled even when there is nothing to take back.
    if (event->key() == Qt::Key_Backspace) {
        _removeLastLetter();
        return true;
    }
    const QString typed = event->text();
    // Enter, Tab and Space give blank text and a bare Shift gives none, so they go back to the
    // page.
    if (typed.trimmed().isEmpty())
        return false;
    for (int i = 0; i < _shuffledLetters.size(); ++i) {
        // Case is ignored for finding the tile, but the tile keeps its own: typing b places a B,
        // which the exact comparison in _checkCompletion then accepts.
        if (_shuffledLetters.at(i).compare(typed, Qt::CaseInsensitive) == 0) {
            // This changes _shuffledLetters, so the loop has to end right after it.
            _selectLetter(i);
            return true;
        }
    }
    return false;
}

// The number of picked letters is the position the hint fills, whether or not the earlier picks
// are right: for "cat" with t picked it looks up at(1), which is a. The size check keeps that
// position inside the word.
void PuzzleWidget::_useHint()
{
    if (m_solved || !_currentWord || _selectedLetters.size() >= _currentWord->word.size())
        return;
    ++_hintsUsed;
    _updateStats();
    const QString needed(_currentWord->word.at(_selectedLetters.size()));
    // Gives -1 when the needed letter already sits among the picked ones; then no tile moves.
    const qsizetype at = _shuffledLetters.indexOf(needed);
    if (at >= 0)
        _selectedLetters.append(_shuffledLetters.takeAt(at));
    _render();
    _checkCompletion();
}

// Runs after a letter is added. The tiles are exactly the word's characters, so the row reaches
// the target's length just when the pool is empty: for "cat", "ct" brings no verdict yet, while
// "cta" is wrong.
void PuzzleWidget::_checkCompletion()
{
    if (!_currentWord)
        return;
    const QString joined = _selectedLetters.join(QString());
    const QString &target = _currentWord->word;
    if (joined == target) {
        // Solved: the word takes no more input until the next one is shown.
        m_solved = true;
        _render();
        ++_completedCount;
        // The index moves on at once, but _currentWord stays on the solved word until the waiting
        // step runs, so the board still shows it during the pause.
        ++_currentWordIndex;
        _updateStats();
        _showCorrectFeedback();
        pauseThenGoOn(feedbackDelayMs, [this] { _loadNextWord(); });
    } else if (joined.size() >= target.size()) {
        _showWrongFeedback();
        // Undo still works during this pause, and completing another row replaces the waiting
        // step. The index and counts stay as they are, so a word may be tried again without limit.
        pauseThenGoOn(feedbackDelayMs, [this] {
            if (!_currentWord || m_solved)
                return;
            QStringList tiles = _tilesOf(*_currentWord);
            shuffleWith(tiles, m_random);
            _shuffledLetters = tiles;
            _selectedLetters.clear();
            _render();
        });
    }
}

void PuzzleWidget::_showCorrectFeedback()
{
    // 500 ms is half of feedbackDelayMs, so the bar is gone before the next word appears unless
    // Enter cuts the pause short.
    _showMessage(QStringLiteral("✅ 正确！"), WordGamesStyle::green(), 500);
}

void PuzzleWidget::_showWrongFeedback()
{
    _showMessage(QStringLiteral("❌ 错误，请重试"), WordGamesStyle::red(), 1000);
}

void PuzzleWidget::_showMessage(const QString &text, const QColor &colour, qint64 ms)
{
    // The id lets a hide timer touch just its own message. A wrong try at 0 ms is due to hide at
    // 1000; if a right one follows at 900, the first timer finds a newer id and the second hides
    // the bar at 1400.
    const quint64 id = ++m_messageId;
    m_message->setText(text);
    m_message->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; }").arg(colour.name(), WordGamesStyle::white().name()));
    m_message->show();
    QPointer<_PuzzleGameWidget> self(this);
    after(ms, [self, id] {
        if (self && self->m_messageId == id)
            self->m_message->hide();
    });
}

QString PuzzleWidget::feedback() const
{
    // isHidden tells whether the bar itself was hidden, so the answer holds even while the window
    // is not on screen, where isVisible would be false.
    return m_message->isHidden() ? QString() : m_message->text();
}

void PuzzleWidget::_updateStats()
{
    if (onStatsUpdate)
        onStatsUpdate(_completedCount, _hintsUsed);
}

void PuzzleWidget::_showCompletionDialog()
{
    // Taken before the dialog's own delay, so completionDelayMs doesn't count towards the time
    // shown.
    const QString elapsed = SmallGameFormat::elapsedForDialog(nowMs() - _startTime);
    showCompletion(completionDelayMs, QStringLiteral("🎉 恭喜完成！"),
        { QStringLiteral("完成单词: %1").arg(_completedCount), QStringLiteral("用时: ") + elapsed,
            QStringLiteral("使用提示: %1 次").arg(_hintsUsed) });
}

// Often runs inside the clicked signal of a button on the old page. That is why the old page is
// hidden now and deleted later: deleting it at once would destroy the button while it is still
// emitting.
void PuzzleWidget::_render()
{
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    // The old buttons are about to go, and the loading branch returns without making new ones, so
    // these must not keep pointing at them.
    m_poolTiles.clear();
    m_undo = nullptr;
    m_hint = nullptr;
    auto *page = new QWidget;
    m_shown = page;
    m_content->addWidget(page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(32);
    if (!_currentWord) {
        col->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        return;
    }
    const QColor text = DesignTokens::mainText(isDarkMode);
    const QColor primary = DesignTokens::primary();

    auto *hint = new GameUi::Card;
    hint->setLook(DesignTokens::cardColor(isDarkMode), DesignTokens::getThemeBorderColor(isDarkMode), 1, 16);
    auto *hintCol = new QVBoxLayout(hint);
    hintCol->setContentsMargins(20, 16, 20, 20);
    hintCol->addWidget(puzzleSection(Icons::translate, QStringLiteral("中文意思"), isDarkMode));
    QLabel *meaning = GameUi::label(_currentWord->translation, 28, QFont::Bold, text);
    meaning->setObjectName(QStringLiteral("puzzleMeaning"));
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setWordWrap(true);
    hintCol->addWidget(meaning);
    col->addWidget(hint);

    auto *picked = new QWidget;
    auto *pickedCol = new QVBoxLayout(picked);
    pickedCol->setContentsMargins(0, 0, 0, 0);
    pickedCol->addWidget(puzzleSection(WordGamesIcons::checklist, QStringLiteral("已选择"), isDarkMode));
    auto *pickedRow = new WrapRow(12, 12);
    for (const QString &letter : _selectedLetters)
        pickedRow->addWidget(letterTile(letter, primary, WordGamesStyle::white(), false));
    pickedCol->addWidget(pickedRow);
    col->addWidget(picked);

    auto *pool = new QWidget;
    auto *poolCol = new QVBoxLayout(pool);
    poolCol->setContentsMargins(0, 0, 0, 0);
    poolCol->addWidget(puzzleSection(Icons::grid_view, QStringLiteral("选择字母"), isDarkMode));
    auto *poolRow = new WrapRow(12, 12);
    const QColor neutral = isDarkMode ? WordGamesStyle::darkGrey() : WordGamesStyle::lightGrey();
    for (int i = 0; i < _shuffledLetters.size(); ++i) {
        QPushButton *b = letterTile(_shuffledLetters[i], neutral, text, true);
        // The captured i is valid for this drawing of the pool; any move redraws and connects
        // anew.
        connect(b, &QPushButton::clicked, this, [this, i] { _selectLetter(i); });
        poolRow->addWidget(b);
        m_poolTiles.append(b);
    }
    poolCol->addWidget(poolRow);
    col->addWidget(pool);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_undo = new QPushButton(AppIcon::icon(Icons::undo, primary), QStringLiteral("撤销"));
    m_undo->setObjectName(QStringLiteral("puzzleUndo"));
    // The hint button has no such switch; _useHint itself turns down a call on a solved or full
    // row.
    m_undo->setEnabled(!m_solved && !_selectedLetters.isEmpty());
    connect(m_undo, &QPushButton::clicked, this, [this] { _removeLastLetter(); });
    m_hint = new QPushButton(AppIcon::icon(Icons::lightbulb_outline, WordGamesStyle::amber()), QStringLiteral("提示"));
    m_hint->setObjectName(QStringLiteral("puzzleHint"));
    connect(m_hint, &QPushButton::clicked, this, [this] { _useHint(); });
    for (QPushButton *b : { m_undo, m_hint }) {
        b->setMinimumHeight(44);
        b->setFont(AppFont::font(15, QFont::DemiBold));
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    m_hint->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(WordGamesStyle::amber().name()));
    col->addLayout(buttons);
    col->addStretch(1);
}

// ---- the page -----------------------------------------------------------------------------------

PuzzleGamePage::PuzzleGamePage(QWidget *parent) : SmallGamePage(QStringLiteral("单词拼图"), parent)
{
    setObjectName(QStringLiteral("PuzzleGamePage"));
    // Called here and not in the base constructor because _build uses the virtuals below and the
    // observables, which exist by now.
    _build();
}

QList<StatsChip> PuzzleGamePage::_buildStatsDisplay()
{
    // The chip may be read after the controller is gone; the QPointer is null then and the total
    // shows as 0.
    QPointer<WordGamesController> c = controller;
    return {
        { Icons::check_circle_outline, DesignTokens::primary(),
            [this, c] { return QStringLiteral("%1/%2").arg(completedCount()).arg(c ? c->gameWords.size() : 0); },
            { completedCount.notifier() } },
        { Icons::lightbulb_outline, WordGamesStyle::amber(), [this] { return QString::number(hintsUsed()); },
            { hintsUsed.notifier() } },
    };
}

SmallGameView *PuzzleGamePage::_createGameView(const fw::ObservableList<GameWord> &words, bool dark)
{
    // The view calls this from _initializeGame too, with zeros, so a restart also resets the
    // chips.
    return new _PuzzleGameWidget(words, dark, [this](int completed, int hints) {
        completedCount.set(completed);
        hintsUsed.set(hints);
    });
}
