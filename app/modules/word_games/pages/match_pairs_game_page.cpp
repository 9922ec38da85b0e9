/*
 * Runs a memory game in levels: a slice of the word list is dealt as shuffled pairs of cards, a
 * word and its translation, and the player matches them. A card is known by its position in
 * `_cards`, which the widget list, the two selection slots and the matched set all use, so a new
 * deal resets them together. A tap speaks the card and fills a slot; the second card decides the
 * pair. Delayed steps then turn cards back or open the level dialog, which leads to the next level
 * or the end. Counters reach the page through a callback.
 */
#include "modules/word_games/pages/match_pairs_game_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_icons.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "utils/log_utils.h"
#include "widgets/shadow_under.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

using MatchWidget = MatchPairsGamePage::_MatchPairsGameWidget;

const QString matchLogTag = QStringLiteral("MatchPairsGame");

// One card: face down, selected or matched (matched wins). Its frame blends to each new look
// over `lookMs`; the face turns at once.
class GameCardWidget : public QWidget {
public:
    static constexpr int lookMs = 200;

    // Keeps its own copy of the card's data, so a new deal may replace `_cards` freely. The
    // blend's callback also repaints the shadow view, because another widget draws the shadow from
    // this card's look.
    GameCardWidget(const MatchPairsGamePage::_GameCard &card, bool dark, std::function<void()> onTap)
        : m_card(card), m_dark(dark), m_onTap(std::move(onTap)), m_look(this, lookMs, [this] {
              update();
              if (m_shadowView)
                  m_shadowView->update();
          })
    {
        setObjectName(QStringLiteral("gameCard"));
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(60, 80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_look.setLook(_frame());
    }
    // The face follows the flags at the next paint, while the frame may still be blending.
    void setState(bool selected, bool matched, bool animated)
    {
        m_selected = selected;
        m_matched = matched;
        m_look.setLook(_frame(), animated);
        update();
    }
    /// The card in the colours of the theme of `dark`, at once.
    void setDark(bool dark)
    {
        m_dark = dark;
        m_look.setLook(_frame(), false);
        update();
    }
    bool faceUp() const { return m_selected || m_matched; }
    ElementLook shownLook() const { return m_look.shown(); }
    bool isBlending() const { return m_look.isRunning(); }
    /// The soft shadow of the look shown now; the same reach in every look, clear when face down.
    QList<BoxShadow> shadows() const { return { { m_look.shown().shadow, 12, { 0, 4 }, 0 } }; }
    void setShadowView(QWidget *view) { m_shadowView = view; }
    bool hasHeightForWidth() const override { return true; }
    // Keeps cards in a 3 : 4 shape: a width of 150 gives a height of 200.
    int heightForWidth(int w) const override { return int(w / 0.75); }

protected:
    // Takes the height from the width the layout grants. The resize this causes has the same width
    // and so the same height, and it ends there.
    void resizeEvent(QResizeEvent *) override { setFixedHeight(heightForWidth(width())); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the pressed widget even when the pointer has left it; the rect
        // test lets the player slide off a card to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ElementLook look = m_look.shown();
        // Inset so that the border, up to 2 px wide and centred on the edge, is not clipped.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(look.fill);
        p.drawRoundedRect(box, 12, 12);
        if (!faceUp()) {
            const QRectF icon(box.center().x() - 16, box.center().y() - 16, 32, 32);
            AppIcon::paint(p, WordGamesIcons::question_mark, icon, WordGamesStyle::grey());
            return;
        }
        const QString text = m_card.isWord ? m_card.word.word : m_card.word.translation;
        p.setFont(AppFont::font(m_card.isWord ? 18 : 14, QFont::DemiBold));
        p.setPen(DesignTokens::mainText(m_dark));
        const QRectF area = box.adjusted(8, 8, -8, -8);
        const QFontMetricsF metrics(p.font());
        // The factor 2.2 leaves slack over two lines: with a spacing of 24 the limit is 52.8, so
        // two lines (48) pass and three (72) are cut. The width kept is two lines less two average
        // characters, as wrapping at words seldom fills a line to its end.
        QString shown = text;
        // At most two lines; the rest is cut with an ellipsis.
        if (metrics.boundingRect(area, Qt::TextWordWrap | Qt::AlignCenter, text).height() > metrics.lineSpacing() * 2.2)
            shown = metrics.elidedText(text, Qt::ElideRight, area.width() * 2 - metrics.averageCharWidth() * 2);
        TextPaint::draw(p, area, Qt::TextWordWrap | Qt::AlignCenter, shown);
    }

private:
    // m_matched has to be tested first: a card just matched still sits in a selection slot until
    // the delay ends, and would otherwise get the selected frame.
    ElementLook _frame() const
    {
        ElementLook look;
        // Tints laid on the card's colour, so the shadow under the card shows only around it.
        const QColor card = DesignTokens::cardColor(m_dark);
        if (m_matched) {
            look.fill = SelectionBlend::mix(card, WordGamesStyle::green(), 0.15);
            look.border = WordGamesStyle::green();
            look.borderWidth = 2;
            look.shadow = WordGamesStyle::withAlpha(WordGamesStyle::green(), 0.35);
        } else if (m_selected) {
            look.fill = SelectionBlend::mix(card, DesignTokens::primary(), 0.12);
            look.border = DesignTokens::primary();
            look.borderWidth = 2;
            look.shadow = WordGamesStyle::withAlpha(DesignTokens::primary(), 0.35);
        } else {
            look.fill = card;
            look.border = DesignTokens::getThemeBorderColor(m_dark);
            look.borderWidth = 1;
        }
        return look;
    }

    MatchPairsGamePage::_GameCard m_card;
    bool m_dark;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_matched = false;
    // Not owned; it turns null if the shadow is destroyed first.
    QPointer<QWidget> m_shadowView;
    // Declared last, so it is built after and destroyed before the members its callback reads.
    ElementLookBlend m_look;
};

} // namespace

// Builds an empty board in a scroll area; the cards come with _loadLevel.
MatchWidget::_MatchPairsGameWidget(
    const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate)
    : SmallGameView(words, isDarkMode), onStatsUpdate(std::move(onStatsUpdate))
{
    setObjectName(QStringLiteral("matchPairsGame"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    // On a wide window the cards keep a readable size instead of filling the width.
    auto *board = new QWidget;
    board->setMaximumWidth(maxBoardWidth);
    m_grid = new QGridLayout(board);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(12);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // Below its maximum width the board takes 100 of 102 parts; beyond it the outer stretches
    // share the rest equally and keep the board centred.
    centred->addWidget(board, 100);
    centred->addStretch(1);
    col->addLayout(centred);
    // Keeps a short board at the top instead of spreading its rows over the height.
    col->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Has to follow setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void MatchWidget::_initializeGame()
{
    beginGame();
    _currentLevel = 1;
    _totalMoves = 0;
    _loadLevel(1);
    // With an empty word list _loadLevel returns before its own _updateStats, and this call still
    // reports the reset counters.
    _updateStats();
}

// Levels count from 1 and take consecutive slices of the word list; the last slice may be shorter.
// With 8 words and, say, 6 per level, level 1 takes words 0 to 5 and level 2 words 6 and 7, while
// level 3 finds 12 >= 8 and goes to the final dialog.
void MatchWidget::_loadLevel(int level)
{
    _levelMoves = 0;
    // Matches and selections are positions in the old deal, so they must be gone before new cards
    // take those positions.
    _matchedIndices.clear();
    _firstSelectedIndex.reset();
    _secondSelectedIndex.reset();
    const int n = wordCount();
    if ((level - 1) * wordsPerLevel >= n) {
        _showAllLevelsCompletedDialog();
        return;
    }
    _currentLevelWords.clear();
    for (int i = (level - 1) * wordsPerLevel; i < qMin(level * wordsPerLevel, n); ++i)
        _currentLevelWords.append(wordAt(i));
    QList<_GameCard> cards;
    // Both cards of a word carry its id as pairId; isWord tells the two sides apart.
    for (const GameWord &word : _currentLevelWords) {
        cards.append({ word, true, word.id });
        cards.append({ word, false, word.id });
    }
    shuffleWith(cards, m_random);
    _cards = cards;
    _buildGameGrid();
    _updateStats();
}

// Also called by resizeEvent in the middle of a level, so it changes neither the order of the
// cards nor the selection; the refresh at the end puts that state on the new widgets.
void MatchWidget::_buildGameGrid()
{
    for (QWidget *w : m_cardWidgets) {
        m_grid->removeWidget(w);
        // Off the board at once, not when the deletion comes.
        w->hide();
        w->deleteLater();
    }
    m_cardWidgets.clear();
    m_columns = _columnsForScreen();
    for (int i = 0; i < _cards.size(); ++i) {
        // The handler keeps the card's position, which stays right because every deal builds new
        // card widgets.
        auto *card = new GameCardWidget(_cards[i], isDarkMode, [this, i] { _handleCardTap(i); });
        // Fills row by row: with 4 columns, card 6 goes to row 1, column 2.
        m_grid->addWidget(card, i / m_columns, i % m_columns);
        // The shadow spreads into the gaps, outside the card's own bounds.
        auto *shadow = new ShadowUnder(card, 12, [card] { return card->shadows(); });
        card->setShadowView(shadow);
        // The shadow is a widget of its own, so it has to be removed along with its card.
        connect(card, &QObject::destroyed, shadow, &QObject::deleteLater);
        m_cardWidgets.append(card);
    }
    // A board laid out again shows its cards as they are.
    _refreshCards(false);
}

// An index outside the board gives a default look. The cast holds because _buildGameGrid puts only
// GameCardWidget objects in the list.
ElementLook MatchWidget::cardLook(int index) const
{
    if (index < 0 || index >= m_cardWidgets.size())
        return {};
    return static_cast<GameCardWidget *>(m_cardWidgets[index])->shownLook();
}

bool MatchWidget::cardBlending(int index) const
{
    return index >= 0 && index < m_cardWidgets.size()
        && static_cast<GameCardWidget *>(m_cardWidgets[index])->isBlending();
}

void MatchWidget::resizeEvent(QResizeEvent *event)
{
    SmallGameView::resizeEvent(event);
    // Rebuilding replaces every card widget and cuts off running blends, so it waits for a change
    // in the number of columns, and for cards to have been dealt.
    if (_columnsForScreen() != m_columns && !_cards.isEmpty())
        _buildGameGrid();
}

int MatchWidget::_columnsForScreen() const
{
    // By the window's width (the screen of the app), not by the space the board is given.
    return window()->width() > 600 ? 4 : 3;
}

// Recolours the cards in place, so selection and matches stay as they are.
void MatchWidget::_restyle()
{
    for (QWidget *card : m_cardWidgets)
        static_cast<GameCardWidget *>(card)->setDark(isDarkMode);
}

void MatchWidget::_refreshCards(bool animated)
{
    for (int i = 0; i < m_cardWidgets.size(); ++i) {
        auto *card = static_cast<GameCardWidget *>(m_cardWidgets[i]);
        // An empty slot compares unequal to every index, so it needs no separate test.
        card->setState(_firstSelectedIndex == i || _secondSelectedIndex == i, _matchedIndices.contains(i), animated);
    }
}

// The first card fills a slot and waits; the second counts a move and decides the pair. Cards
// already face up are ignored without sound, so tapping the same card twice is not a move.
void MatchWidget::_handleCardTap(int index)
{
    if (index < 0 || index >= _cards.size())
        return;
    if (_matchedIndices.contains(index) || _firstSelectedIndex == index || _secondSelectedIndex == index)
        return;
    _playCardPronunciation(index);
    if (!_firstSelectedIndex) {
        _firstSelectedIndex = index;
        _refreshCards();
        return;
    }
    if (_secondSelectedIndex) {
        return; // two cards wait to turn back: the third is only spoken
    }
    _secondSelectedIndex = index;
    // Two cards turned up make one move, hit or miss.
    ++_levelMoves;
    _updateStats();
    const _GameCard &first = _cards[*_firstSelectedIndex];
    const _GameCard &second = _cards[index];
    // The isWord test also rejects two word cards with the same id, which would occur if the list
    // held an entry twice.
    const bool pair = first.pairId == second.pairId && first.isWord != second.isWord;
    QPointer<_MatchPairsGameWidget> self(this);
    if (!pair) {
        _refreshCards();
        // Both slots stay filled during the delay, which keeps a third card from turning; clearing
        // them turns the two down and opens the board again.
        after(missDelayMs, [self] {
            if (!self)
                return;
            self->_firstSelectedIndex.reset();
            self->_secondSelectedIndex.reset();
            self->_refreshCards();
        });
        return;
    }
    // Recorded before the slots are cleared, so the cards stay face up once they are no longer
    // selected.
    _matchedIndices.insert(*_firstSelectedIndex);
    _matchedIndices.insert(index);
    _updateStats();
    _refreshCards();
    if (_matchedIndices.size() == _cards.size()) {
        // Added once the level is solved: levels of 9 and 7 moves make a total of 16. The slots
        // stay filled here, as _loadLevel clears them for the next deal.
        _totalMoves += _levelMoves;
        after(levelDialogDelayMs, [self] {
            if (self)
                self->_showLevelCompleteDialog();
        });
        return;
    }
    after(hitDelayMs, [self] {
        if (!self)
            return;
        self->_firstSelectedIndex.reset();
        self->_secondSelectedIndex.reset();
        self->_refreshCards();
    });
}

void MatchWidget::_playCardPronunciation(int index)
{
    // A missing speech service or an exception caught here is only logged, and the tap goes on to
    // turn the card.
    try {
        const _GameCard &card = _cards[index];
        const QString text = card.isWord ? card.word.word : card.word.translation;
        const QString language = card.isWord ? QStringLiteral("ru") : QStringLiteral("zh");
        if (text.isEmpty())
            return;
        LogUtils::printLog(matchLogTag, QStringLiteral("播放卡片发音: %1, 语言: %2").arg(text, language));
        HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
        if (!tts) {
            LogUtils::printLog(
                matchLogTag, QStringLiteral("播放卡片发音失败: 语音服务不可用"), QStringLiteral("noTts"));
            return;
        }
        // Not awaited, so the card does not wait for the speech to end.
        fw::fireAndForget(tts->speak(text, language), QStringLiteral("MatchPairsGame.speak"));
    } catch (const std::exception &e) {
        LogUtils::printLog(
            matchLogTag, QStringLiteral("播放卡片发音异常: ") + QString::fromUtf8(e.what()), QStringLiteral("error"));
    }
}

// Reports matched cards, not pairs; the page halves the number.
void MatchWidget::_updateStats()
{
    if (onStatsUpdate)
        onStatsUpdate(_currentLevel, _levelMoves, int(_matchedIndices.size()));
}

void MatchWidget::_showLevelCompleteDialog()
{
    const int level = _currentLevel;
    QStringList lines{ QStringLiteral("本关移动次数: %1").arg(_levelMoves) };
    // On level 1 the total equals the level's own moves, so the line is left out.
    if (level > 1)
        lines << QStringLiteral("总移动次数: %1").arg(_totalMoves);
    // The same test that _loadLevel would make for the next level: with 12 words and, say, 6 per
    // level, level 2 gives 12 >= 12 and is the last.
    const bool last = level * wordsPerLevel >= wordCount();
    fw::fireAndForget(_runLevelDialog(QPointer<_MatchPairsGameWidget>(this), level,
                          QStringLiteral("🎉 第 %1 关完成！").arg(level), lines, last, isDarkMode),
        QStringLiteral("MatchPairsGame.levelDialog"));
}

// The texts are taken by value because the coroutine outlives the caller's locals while the dialog
// is open.
QCoro::Task<> MatchWidget::_runLevelDialog(
    QPointer<_MatchPairsGameWidget> self, int level, QString title, QStringList lines, bool last, bool dark)
{
    const QList<GameUi::DialogButton> buttons{ { QStringLiteral("next"),
        last ? QStringLiteral("完成") : QStringLiteral("下一关"), DesignTokens::primary() } };
    // Not dismissible: without its button the solved board could never go on.
    QCoro::Task<std::optional<QString>> shown = GameUi::showDialog(title, lines, buttons, false, dark);
    const std::optional<QString> choice = co_await std::move(shown);
    // The view may be gone by the time the dialog closes, so it is tested before any use.
    if (!self || !choice)
        co_return;
    // Skips _loadLevel, so _currentLevel stays at the level just finished, which the final dialog
    // shows as the number of levels done.
    if (last) {
        self->_showAllLevelsCompletedDialog();
        co_return;
    }
    // Set first, because _loadLevel reports _currentLevel through _updateStats.
    self->_currentLevel = level + 1;
    self->_loadLevel(level + 1);
}

void MatchWidget::_showAllLevelsCompletedDialog()
{
    // Taken before the dialog's delay, so that this wait does not count as playing time.
    const QString elapsed = SmallGameFormat::elapsedForDialog(nowMs() - _startTime);
    showCompletion(finalDialogDelayMs, QStringLiteral("🎉 恭喜完成所有关卡！"),
        { QStringLiteral("总用时: ") + elapsed, QStringLiteral("总移动次数: %1").arg(_totalMoves),
            QStringLiteral("完成关卡数: %1").arg(_currentLevel) });
}

// ---- the page -----------------------------------------------------------------------------------

MatchPairsGamePage::MatchPairsGamePage(QWidget *parent) : SmallGamePage(QStringLiteral("连连看"), parent)
{
    setObjectName(QStringLiteral("MatchPairsGamePage"));
    // Runs when the base part is complete, so any virtual call made from it reaches this class's
    // overrides.
    _build();
}

QList<StatsChip> MatchPairsGamePage::_buildStatsDisplay()
{
    // A QPointer, so the chip can still make its text, with 0 as the total, after the controller
    // is gone.
    QPointer<WordGamesController> c = controller;
    // Each chip names the notifier its text depends on. Matched cards are halved into pairs: 8
    // cards show as 4.
    return {
        { Icons::flag, DesignTokens::primary(), [this] { return QStringLiteral("第%1关").arg(currentLevel()); },
            { currentLevel.notifier() } },
        { Icons::swap_horiz, WordGamesStyle::amber(), [this] { return QString::number(moves()); },
            { moves.notifier() } },
        { Icons::check_circle_outline, WordGamesStyle::green(),
            [this, c] { return QStringLiteral("%1/%2").arg(matchedCount() / 2).arg(c ? c->gameWords.size() : 0); },
            { matchedCount.notifier() } },
    };
}

SmallGameView *MatchPairsGamePage::_createGameView(const fw::ObservableList<GameWord> &words, bool dark)
{
    return new _MatchPairsGameWidget(words, dark, [this](int level, int levelMoves, int matched) {
        // Setting the observables is enough to refresh the stats, as each chip lists its own
        // notifier.
        currentLevel.set(level);
        moves.set(levelMoves);
        matchedCount.set(matched);
    });
}
