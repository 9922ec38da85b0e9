/*
 * Runs a quiz that shows a translation and four spellings, of which the player must pick one of
 * the three wrong ones. _loadNextQuestion() draws the misspellings and shuffles the options; taps
 * and keys both go to _selectAnswer(), which scores the pick, redraws the rows with their marks
 * and moves on after a pause. _render() rebuilds the widgets from the state members, so they must
 * be set first. Beside this runs a ticker that renews _currentTime, which the page mirrors to
 * refresh its clock chip. Counts and the start time travel separately, through the stats callback.
 */
#include "modules/word_games/pages/word_spot_game_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/loading_animation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Visible side margin of the card and the rows; the rows reach it as a smaller layout margin plus
// their own growth room.
constexpr int pageMargin = 24;

using SpotWidget = WordSpotGamePage::_WordSpotGameWidget;

QWidget *spotSection(IconName icon, const QString &text, qreal px, bool bold, bool dark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The icon is 4 px larger than the text: 24 for the 20 px title, 18 for the 14 px caption.
    row->addWidget(new GameUi::IconView(icon, int(px) + 4, DesignTokens::primary()));
    row->addWidget(GameUi::label(text, px, bold ? QFont::Bold : QFont::DemiBold,
        bold ? DesignTokens::mainText(dark) : DesignTokens::secondaryText(dark)));
    row->addStretch(1);
    return box;
}

// One answer row: a round badge (the position's letter, then a check or a cross) and the
// spelling. Its colours and size blend to each new look over `lookMs`; the badge's content
// changes at once. Painted, so the whole row, text included, can be drawn larger.
class SpotOptionRow : public QWidget {
public:
    static constexpr int lookMs = 300;
    static constexpr qreal tappedScale = 1.02;
    /// Room around the plain row for the larger one: 1 % of up to 1800 px, and the frame.
    static constexpr int growthRoomX = 20;
    // A row 68 px high grows by 0.68 px at its top and bottom at scale 1.02, so 4 px holds it.
    static constexpr int growthRoomY = 4;
    static constexpr int rowHeight = 68;

    SpotOptionRow(QString text, int index, const ElementLook &look, std::function<void()> onTap)
        : m_text(std::move(text)), m_index(index), m_onTap(std::move(onTap)), m_look(this, lookMs, [this] { update(); })
    {
        setObjectName(QStringLiteral("spotOption"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The widget is 76 px high for a visible row of 68.
        setFixedHeight(rowHeight + 2 * growthRoomY);
        m_look.setLook(look);
    }
    /// Shows the answer: the badge's mark at once, the colours and size over `lookMs` when
    /// `animated`.
    void showAnswer(bool misspelled, const ElementLook &look, bool animated)
    {
        m_mark = misspelled ? Icons::close : Icons::check;
        m_look.setLook(look, animated);
        update();
    }
    ElementLook shownLook() const { return m_look.shown(); }
    const QString &text() const { return m_text; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the row cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // A tap makes the view rebuild its page and schedule this row for deletion. The local
            // copy keeps the callable alive for the whole call, and no member is touched
            // afterwards.
            const std::function<void()> tap = m_onTap;
            tap();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ElementLook look = m_look.shown();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The row at its plain size leaves room for the larger one inside the widget.
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre and back makes the row grow evenly: a box 600 px wide
        // gains 6 px on each side at 1.02.
        p.translate(centre);
        p.scale(look.scale, look.scale);
        p.translate(-centre);
        // A pen is drawn centred on its path, so half its width is taken off. The outer edge then
        // stays put while the border thickens from 1.5 to 3.
        const qreal inset = look.borderWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(
            growthRoomX + inset, growthRoomY + inset, -growthRoomX - inset, -growthRoomY - inset);
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(look.fill);
        p.drawRoundedRect(box, 14, 14);
        const QRectF badge(box.left() + 12, box.center().y() - 24, 48, 48);
        p.setPen(Qt::NoPen);
        p.setBrush(look.inner);
        p.drawEllipse(badge);
        if (m_mark) {
            const QRectF icon(badge.center().x() - 13, badge.center().y() - 13, 26, 26);
            AppIcon::paint(p, *m_mark, icon, WordGamesStyle::white());
        } else {
            p.setPen(DesignTokens::primary());
            p.setFont(AppFont::font(18, QFont::Bold));
            // Index 0 gives A and index 3 gives D, the letters the keyboard accepts too.
            TextPaint::draw(p, badge, Qt::AlignCenter, QString(QChar(u'A' + m_index)));
        }
        p.setPen(look.text);
        p.setFont(AppFont::font(22, QFont::Bold));
        // The text starts 14 px right of the badge and ends 16 px before the box edge; a longer
        // spelling is cut with an ellipsis.
        const QRectF textBox(badge.right() + 14, box.top(), box.right() - 16 - badge.right() - 14, box.height());
        const QString shown = QFontMetricsF(p.font()).elidedText(m_text, Qt::ElideRight, textBox.width());
        TextPaint::draw(p, textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QString m_text;
    int m_index;
    std::function<void()> m_onTap;
    // Empty until showAnswer(), and while it is empty the badge shows the letter.
    std::optional<IconName> m_mark;
    ElementLookBlend m_look;
};

} // namespace

SpotWidget::_WordSpotGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate)
    : SmallGameView(words, isDarkMode), onStatsUpdate(std::move(onStatsUpdate))
{
    setObjectName(QStringLiteral("wordSpotGame"));
    m_content = GameUi::scrollingColumn(this);
    // The side margins go to the rows' parts, so a grown row can reach into them.
    const QMargins page = m_content->contentsMargins();
    m_content->setContentsMargins(0, page.top(), 0, page.bottom());
    _render();
}

void SpotWidget::_initializeGame()
{
    beginGame();
    _currentQuestionIndex = 0;
    _answeredCount = 0;
    _correctCount = 0;
    // Set before _updateStats(), which hands this observable to the page along with the counts.
    _currentTime.set(nowMs());
    _updateStats();
    _loadNextQuestion();
    // The generation is 0 only before the first start. A later call of this method finds the
    // ticker running and leaves it alone.
    if (m_tickerGeneration == 0)
        _startTimeUpdate();
}

void SpotWidget::_startTimeUpdate()
{
    // A new number retires any earlier ticker: if 1 is pending and this makes it 2, _tick(1)
    // returns without scheduling itself again, so two chains never run side by side.
    const quint64 generation = ++m_tickerGeneration;
    QPointer<_WordSpotGameWidget> self(this);
    after(tickMs, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

void SpotWidget::_tick(quint64 generation)
{
    if (generation != m_tickerGeneration)
        return;
    // The clock shows the time it stood at while the page asks whether to leave.
    if (!clockHeld())
        _currentTime.set(nowMs());
    // The next tick is scheduled even while the clock is held, so the display picks up again by
    // itself.
    QPointer<_WordSpotGameWidget> self(this);
    after(tickMs, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

QString SpotWidget::_generateWrongWord(const QString &word)
{
    // Only letters may change, so a hyphen or space in the word is never altered.
    QList<int> letters;
    for (int i = 0; i < word.size(); ++i)
        if (word.at(i).isLetter())
            letters << i;
    if (letters.isEmpty())
        return word;
    const int position = letters.at(m_random.nextInt(int(letters.size())));
    // A lone letter has only two neighbours one step away; two steps give it four.
    static const int steps[] = { 1, -1, 2, -2 };
    // The order of the table matters, as longer words draw from its first two entries only. Two
    // letters with two steps already give four misspellings, enough for the three needed.
    const int step = steps[m_random.nextInt(letters.size() == 1 ? 4 : 2)];
    QString wrong = word;
    // In "дом", position 1 with step 1 turns "о" into the next code point, "п", and gives "дпм";
    // step -1 gives "днм".
    wrong[position] = QChar(char16_t(word.at(position).unicode() + step));
    return wrong;
}

void SpotWidget::_loadNextQuestion()
{
    while (_currentQuestionIndex < wordCount()) {
        const GameWord &word = wordAt(_currentQuestionIndex);
        const QString w = word.word;
        QStringList wrong;
        // Draws are random and may repeat, so duplicates are dropped and drawing goes on until
        // three differ. The bound ends the loop for a word that only ever returns itself.
        for (int draw = 0; draw < maxDraws && wrong.size() < 3; ++draw) {
            const QString candidate = _generateWrongWord(w);
            if (candidate != w && !wrong.contains(candidate))
                wrong << candidate;
        }
        if (wrong.size() < 3) {
            // A word without letters has no misspelling to find.
            ++_currentQuestionIndex;
            continue;
        }
        QStringList options{ w };
        options << wrong;
        shuffleWith(options, m_random);
        _SpotQuestion question{ options, {}, word.translation };
        // Positions are known only after the shuffle. No misspelling equals the word, so exactly
        // three indices are collected: with the word in second place they are 0, 2 and 3.
        for (int i = 0; i < options.size(); ++i)
            if (options[i] != w)
                question.wrongIndices << i;
        _currentQuestion = question;
        _selectedIndex.reset();
        _isAnswered = false;
        _render();
        return;
    }
    // Reached when the words run out, and also when the list is empty or none of its words has a
    // letter.
    _showCompletionDialog();
}

void SpotWidget::_selectAnswer(int index)
{
    // The _isAnswered check drops further taps and keys during the pause, so a question is scored
    // once.
    if (_isAnswered || !_currentQuestion || index < 0 || index >= _currentQuestion->options.size())
        return;
    _selectedIndex = index;
    _isAnswered = true;
    // The aim is to find a mistake, so picking a misspelling scores and picking the proper
    // spelling does not.
    if (_currentQuestion->wrongIndices.contains(index))
        ++_correctCount;
    ++_answeredCount;
    _updateStats();
    _render();
    pauseThenGoOn(answerPauseMs, [this] {
        ++_currentQuestionIndex;
        _loadNextQuestion();
    });
}

ElementLook SpotWidget::rowLook(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    // The cast holds because _render() alone fills m_rows, and only with SpotOptionRow objects.
    return static_cast<SpotOptionRow *>(m_rows[index])->shownLook();
}

QString SpotWidget::rowText(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    // This is the full spelling, even where the painted text is cut short.
    return static_cast<SpotOptionRow *>(m_rows[index])->text();
}

bool SpotWidget::_handleKey(QKeyEvent *event)
{
    if (!_currentQuestion)
        return false;
    const int index = GameKeys::optionIndex(event, int(_currentQuestion->options.size()));
    if (index < 0)
        return false;
    // The key counts as handled even if the question is already answered and _selectAnswer()
    // ignores it.
    _selectAnswer(index);
    return true;
}

void SpotWidget::_clockShifted()
{
    _currentTime.set(nowMs());
    // The page's copy of the start time is renewed only through this callback, so it is sent again
    // here.
    _updateStats();
}

void SpotWidget::_updateStats()
{
    if (onStatsUpdate)
        onStatsUpdate(_answeredCount, _correctCount, _currentTime, _startTime);
}

void SpotWidget::_showCompletionDialog()
{
    // Read before the dialog's 500 ms delay, which therefore does not add to the time shown.
    const QString elapsed = SmallGameFormat::elapsedForDialog(nowMs() - _startTime);
    showCompletion(completionDelayMs, QStringLiteral("🎉 游戏完成！"),
        { QStringLiteral("完成题目: %1").arg(_answeredCount), QStringLiteral("正确数: %1").arg(_correctCount),
            QStringLiteral("准确率: %1%").arg(SmallGameFormat::accuracy(_correctCount, _answeredCount)),
            QStringLiteral("用时: ") + elapsed });
}

void SpotWidget::_render(bool animated)
{
    // A tap gets here from inside the old row's mouse handler, so the old page is hidden now and
    // deleted only later.
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    // The pointers belong to the page being dropped. With the list empty, rowLook() and rowText()
    // return defaults while the loading animation shows.
    m_rows.clear();
    auto *page = new QWidget;
    m_shown = page;
    m_content->addWidget(page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!_currentQuestion) {
        col->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        return;
    }
    const QColor text = DesignTokens::mainText(isDarkMode);
    auto *card = new GameUi::Card;
    card->setLook(DesignTokens::cardColor(isDarkMode), DesignTokens::getThemeBorderColor(isDarkMode), 1, 16);
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(20, 16, 20, 20);
    cardCol->setSpacing(10);
    cardCol->addWidget(spotSection(Icons::search, QStringLiteral("找出错误的单词"), 20, true, isDarkMode));
    cardCol->addWidget(spotSection(Icons::translate, QStringLiteral("中文意思"), 14, false, isDarkMode));
    QLabel *meaning = GameUi::label(_currentQuestion->translation, 24, QFont::Bold, text);
    meaning->setObjectName(QStringLiteral("spotMeaning"));
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setWordWrap(true);
    cardCol->addWidget(meaning);
    auto *cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(pageMargin, 0, pageMargin, 0);
    cardRow->addWidget(card);
    col->addLayout(cardRow);
    // The first row brings 4 px of growth room, so 28 px here looks like 32.
    col->addSpacing(32 - SpotOptionRow::growthRoomY);

    for (int i = 0; i < _currentQuestion->options.size(); ++i) {
        ElementLook plain;
        plain.fill = DesignTokens::cardColor(isDarkMode);
        plain.border = DesignTokens::getThemeBorderColor(isDarkMode);
        plain.text = text;
        plain.inner = WordGamesStyle::withAlpha(DesignTokens::primary(), 0.12);
        plain.borderWidth = 1.5;
        auto *row = new SpotOptionRow(_currentQuestion->options[i], i, plain, [this, i] { _selectAnswer(i); });
        if (_isAnswered) {
            // The rows are drawn anew for the answer: they start plain and blend to it.
            const bool wrong = _currentQuestion->wrongIndices.contains(i);
            // The colour tells about the spelling, not the player: all three misspellings turn red
            // and the proper word green, so a scoring tap also ends up red.
            const QColor mark = wrong ? WordGamesStyle::red() : WordGamesStyle::green();
            ElementLook answered;
            answered.fill = WordGamesStyle::withAlpha(mark, 0.15);
            answered.border = mark;
            answered.text = mark;
            answered.inner = mark;
            // An empty selection equals no index, so no row is then enlarged.
            const bool tapped = _selectedIndex == i;
            answered.borderWidth = tapped ? 3 : 1.5;
            answered.scale = tapped ? SpotOptionRow::tappedScale : 1;
            // After a tap the row blends from plain to marked; a restyle passes false, so a theme
            // change does not replay the blend.
            row->showAnswer(wrong, answered, animated);
        }
        auto *line = new QHBoxLayout;
        // 4 px of margin plus 20 px of growth room line the plain row up with the card at 24.
        line->setContentsMargins(
            pageMargin - SpotOptionRow::growthRoomX, 0, pageMargin - SpotOptionRow::growthRoomX, 0);
        line->addWidget(row);
        col->addLayout(line);
        // 8 px here plus 4 px of room from each neighbouring row make a visible gap of 16.
        col->addSpacing(16 - 2 * SpotOptionRow::growthRoomY);
        // Appended in option order, so a position in m_rows is also an option index.
        m_rows.append(row);
    }
    col->addStretch(1);
}

// ---- the page -----------------------------------------------------------------------------------

WordSpotGamePage::WordSpotGamePage(QWidget *parent) : SmallGamePage(QStringLiteral("单词找茬"), parent)
{
    setObjectName(QStringLiteral("WordSpotGamePage"));
    // Runs once the base is constructed, so virtual calls made from it find the overrides below.
    _build();
}

QList<StatsChip> WordSpotGamePage::_buildStatsDisplay()
{
    QPointer<WordGamesController> c = controller;
    return {
        { Icons::check_circle_outline, DesignTokens::primary(),
            [this, c] { return QStringLiteral("%1/%2").arg(answeredCount()).arg(c ? c->gameWords.size() : 0); },
            { answeredCount.notifier() } },
        { Icons::star, WordGamesStyle::amber(), [this] { return QString::number(correctCount()); },
            { correctCount.notifier() } },
        { Icons::trending_up, WordGamesStyle::green(),
            [this] { return QStringLiteral("%1%").arg(SmallGameFormat::accuracy(correctCount(), answeredCount())); },
            { correctCount.notifier(), answeredCount.notifier() } },
        { Icons::timer, WordGamesStyle::wordSpot(),
            [this] {
                // These test whether a time has been set at all, not whether it is zero; until
                // both are, the chip has no text.
                if (!currentTime() || !startTime())
                    return QString();
                // The elapsed time comes from the clock itself; currentTime serves as the signal
                // to work it out again.
                return SmallGameFormat::clock(fw::Clock::instance().nowMs() - *startTime());
            },
            { currentTime.notifier(), startTime.notifier() } },
    };
}

SmallGameView *WordSpotGamePage::_createGameView(const fw::ObservableList<GameWord> &words, bool dark)
{
    auto *view = new _WordSpotGameWidget(
        words, dark, [this](int answered, int correct, const fw::Observable<qint64> &time, qint64 start) {
            answeredCount.set(answered);
            correctCount.set(correct);
            startTime.set(start);
            currentTime.set(time());
        });
    // The clock chip follows the view's ticker.
    connect(view->_currentTime.notifier(), &fw::ObservableNotifier::changed, this,
        [this, view] { currentTime.set(view->_currentTime()); });
    return view;
}
