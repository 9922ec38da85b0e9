/*
 * Shows one view at a time for the controller's state and swaps it when that state changes. The
 * observed values lead to _rebuild, which picks the kind of view, condenses what matters into a
 * text key and builds a new view when the key differs. Turning a card bypasses this: the flip
 * trigger goes straight to the front card, so the card survives. Window size decides between the
 * compact and the wide deck, which share the progress line and the card stack. Buttons and swipes
 * call the controller, and its changed values bring the next view.
 */
#include "modules/flashcard_learning/views/flashcard_learning_body.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/views/flashcard_completion_view.h"
#include "modules/flashcard_learning/views/flashcard_sidebar.h"
#include "modules/flashcard_learning/views/flashcard_ui.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"
#include "modules/flashcard_learning/widgets/flashcard_widget.h"
#include "modules/learning_run/learning_empty_state.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_loading.h"
#include "widgets/transparent_scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Cards laid on each other, each in the same box centred in the stack.
class FlashcardStack : public QWidget {
public:
    // With fillHeight the box gives just the width, and the height follows the stack itself.
    FlashcardStack(QSize box, bool fillHeight) : m_box(box), m_fillHeight(fillHeight) { }

protected:
    // The cards sit in no layout, so their geometry is set here. A box of 360 by 400 in a stack of
    // 500 by 400 lands at x 70, y 0.
    void resizeEvent(QResizeEvent *) override
    {
        QSize box = m_box;
        if (m_fillHeight)
            box.setHeight(height());
        // A box larger than the stack is cut to fit, which also keeps the offsets below from going
        // negative.
        box = box.boundedTo(size());
        const QRect r(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
        // Direct children are the cards; going deeper would force the card's box on the widgets
        // inside the cards too.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(r);
    }

private:
    QSize m_box;
    bool m_fillHeight;
};

// The progress bar: 8 high, filled in the primary colour.
class FlashcardProgressBar : public QWidget {
public:
    explicit FlashcardProgressBar(double value) : m_value(value) { setFixedHeight(8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The track is the primary colour at 12% opacity, drawn first so that the filled part
        // covers it.
        p.setBrush(withOpacity(DesignTokens::primary(), 0.12));
        p.drawRoundedRect(rect(), 4, 4);
        p.setBrush(DesignTokens::primary());
        // The clamp keeps the fill inside the track when the value is out of range. A value of
        // 0.25 on a bar 400 wide fills 100.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), 4, 4);
    }

private:
    double m_value;
};

// Equal stretches on both sides keep the icon and text together in the middle of the line.
QWidget *flashcardHintLine(IconName icon, const QString &text)
{
    const bool dark = DesignTokens::isDark();
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(new GlyphIcon(icon, 16, DesignTokens::secondaryText(dark)));
    QLabel *l = FlashcardUi::label(text, 13, QFont::Normal, DesignTokens::secondaryText(dark));
    l->setObjectName(QStringLiteral("gestureHint"));
    h->addWidget(l);
    h->addStretch(1);
    return w;
}

} // namespace

// The layout must exist before the first _rebuild, which adds the view to it, and m_wide must be
// known because it is part of the key. Without a controller the body stays empty.
FlashcardLearningBody::FlashcardLearningBody(
    FlashcardController *controller, std::function<void()> onBrainwashSettings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onBrainwashSettings(std::move(onBrainwashSettings))
{
    setObjectName(QStringLiteral("FlashcardLearningBody"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_controller) {
        FlashcardController &c = *m_controller;
        // These are the values that kindFor and the deck part of the key depend on. A value that
        // should change the view has to be both watched here and reflected in the key, or _rebuild
        // returns early.
        m_watch = fw::bindView(this,
            { c.isLoading.notifier(), c.emptyReason.notifier(), c.words.notifier(), c.flashcards.notifier(),
                c.currentIndex.notifier(), c.isCompleted.notifier(), c.brainwashService().isBrainwashMode.notifier() },
            [this] { _rebuild(); });
        // A turn only turns the front card; it does not make a new one.
        m_flipWatch = c.flipTrigger.subscribe(this, [this](int trigger) {
            // The front card exists in the deck view alone, so a trigger that arrives in another
            // view is dropped.
            if (m_front)
                m_front->setFlipTrigger(trigger);
        });
    }
    m_wide = isWideLayout(_windowSize());
    _rebuild();
}

// While the body has no parent, window() returns the body itself, so its own size stands in. Once
// it is embedded, the size of the whole window decides the layout, not the part left to the body.
QSize FlashcardLearningBody::_windowSize() const
{
    const QWidget *w = window();
    return w && w != this ? w->size() : size();
}

// The order is the priority. Loading hides what the lists hold at that moment, a given reason wins
// over the plain empty word list, and words without cards mean that the deck is still being made.
// Completion is tested after the lists, so a finished run with an empty deck shows the preparing
// view.
FlashcardLearningBody::ViewKind FlashcardLearningBody::kindFor(const FlashcardController &c)
{
    if (c.isLoading())
        return ViewKind::loading;
    if (c.emptyReason())
        return ViewKind::emptyReason;
    if (c.words.isEmpty())
        return ViewKind::emptyWords;
    if (c.flashcards.isEmpty())
        return ViewKind::preparing;
    if (c.isCompleted())
        return ViewKind::completion;
    return ViewKind::deck;
}

// Only crossing the border between the layouts builds a new view; other resizes leave the cards
// and their turned state alone. A window going from 800 by 600 to 600 by 800 changes from wide to
// compact.
void FlashcardLearningBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWideLayout(_windowSize());
    if (wide != m_wide) {
        m_wide = wide;
        m_key.clear();
        _rebuild();
    }
}

// Brings the view in line with the controller. One action may change several watched values and
// call this several times, and the key makes the repeats cheap.
void FlashcardLearningBody::_rebuild()
{
    if (!m_controller)
        return;
    const FlashcardController &c = *m_controller;
    m_kind = kindFor(c);
    // The key lists what a view depends on when it is built. The third of 20 cards in the wide
    // layout, with loop playback off, gives "5w:2:20:0", where 5 is the deck kind and 2 the index
    // counted from zero.
    QString key = QString::number(int(m_kind)) + (m_wide ? QStringLiteral("w") : QStringLiteral("c"));
    if (m_kind == ViewKind::emptyReason)
        key += QString::number(int(*c.emptyReason()));
    if (m_kind == ViewKind::deck)
        key += QStringLiteral(":%1:%2:%3").arg(c.currentIndex()).arg(c.flashcards.size()).arg(c.isBrainwashMode());
    // The same key means the view on screen is still right. Rebuilding it anyway would throw away
    // the front card in the middle of a turn.
    if (key == m_key && m_view)
        return;
    m_key = key;
    // Both refer to cards inside the outgoing view. They are reset before the build because
    // _buildStack fills them again, and a view without a deck leaves them empty.
    m_front = nullptr;
    m_previews.clear();
    QWidget *next = _buildView();
    if (m_view) {
        // The new view takes over the old one's place in the layout. The old one is hidden at once
        // but deleted later, since this call may come from a click on a button inside it, and that
        // button must live until its signal has been handled.
        m_layout->replaceWidget(m_view, next);
        m_view->hide();
        m_view->deleteLater();
    } else {
        m_layout->addWidget(next, 1);
    }
    m_view = next;
}

// Reads m_kind, which _rebuild has set just before. The builders use m_controller without a check
// of their own and rely on the one at the top of _rebuild.
QWidget *FlashcardLearningBody::_buildView()
{
    switch (m_kind) {
    case ViewKind::loading:
        return new PageLoading(QStringLiteral("正在加载学习内容..."));
    case ViewKind::emptyReason:
        return _buildEmptyReason();
    case ViewKind::emptyWords:
        return _buildEmptyWords();
    case ViewKind::preparing:
        return new PageLoading(QStringLiteral("正在准备闪卡..."));
    case ViewKind::completion:
        return new FlashcardCompletionView(m_controller);
    case ViewKind::deck:
        return _buildDeck();
    }
    return new PageLoading(QStringLiteral("正在准备闪卡..."));
}

QWidget *FlashcardLearningBody::_buildEmptyReason()
{
    static const LearningEmptyState::ReasonTexts texts{
        { QStringLiteral("今日学习目标已完成"),
            QStringLiteral("您已经完成今日的学习计划\n休息一下或先去复习巩固。🌸\n可前往学习设置调整每日学习目标💗") },
        { QStringLiteral("暂无需要复习的闪卡"), QStringLiteral("所有卡片都记得很牢固，等待下一次复习提醒吧～") },
        { QStringLiteral("暂无可学习的闪卡内容"),
            QStringLiteral("该词书暂时没有新的卡片，试着切换其他词书或稍后再来。") },
        { QStringLiteral("闪卡加载失败"), QStringLiteral("可能是网络波动导致，可返回重试或稍后再试。") },
    };
    // The callback takes a guarded copy of the pointer and not this, so it depends on neither the
    // body nor a living controller.
    QPointer<FlashcardController> c = m_controller;
    // The kind was chosen because a reason was set; unknown is the fallback that keeps the
    // optional from being read while empty.
    LearningEmptyState::Params params
        = LearningEmptyState::forReason(c->emptyReason().value_or(LearningEmptyReason::unknown), texts);
    params.onBack = [c] {
        if (c)
            c->backAndSaveRecords();
    };
    params.colors = { DesignTokens::primary(), DesignTokens::secondary() };
    return new LearningEmptyState(params);
}

// Covers an empty word list for which the controller gives no reason. The mode then picks the
// message: nothing to review, or learning completed.
QWidget *FlashcardLearningBody::_buildEmptyWords()
{
    QPointer<FlashcardController> c = m_controller;
    LearningEmptyState::Params params;
    params.type = c->isReviewMode ? EmptyStateType::noReview : EmptyStateType::completed;
    params.isReview = c->isReviewMode;
    params.onBack = [c] {
        if (c)
            c->backAndSaveRecords();
    };
    return new LearningEmptyState(params);
}

QWidget *FlashcardLearningBody::_buildDeck()
{
    return m_wide ? _buildWide() : _buildCompact();
}

// The index counts from zero and the text from one, so index 4 in a deck of 20 reads "5/20". The
// bar takes its share from the controller's progress(). Both are fixed when built; the index and
// deck size in the key bring a new line for the next card.
QWidget *FlashcardLearningBody::_buildProgress()
{
    const FlashcardController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    QLabel *text = FlashcardUi::label(QStringLiteral("%1/%2").arg(c.currentIndex() + 1).arg(c.flashcards.size()), 14,
        QFont::DemiBold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("progressText"));
    v->addWidget(text);
    auto *bar = new FlashcardProgressBar(c.progress());
    bar->setObjectName(QStringLiteral("progressBar"));
    v->addWidget(bar);
    return w;
}

// Builds the front card and up to two previews behind it. A box height of 0 asks for the full
// height of the stack, as the compact layout does; the wide one passes a fixed 360 by 400. The
// front card is kept in m_front for later flip triggers.
QWidget *FlashcardLearningBody::_buildStack(QSize box)
{
    FlashcardController &c = *m_controller;
    auto *stack = new FlashcardStack(box, box.height() <= 0);
    stack->setObjectName(QStringLiteral("cardStack"));
    const int index = c.currentIndex();
    const int n = int(c.flashcards.size());
    struct Preview {
        int offset;
        qreal scale;
        qreal opacity;
        qreal dy;
    };
    // Painted bottom first: the card after next, then the next one.
    for (const Preview &p : { Preview{ 2, 0.84, 0.2, 16 }, Preview{ 1, 0.92, 0.4, 8 } }) {
        // Near the end of the deck there is less to preview: at index 18 of 20 the card after next
        // is left out, and at index 19 both are.
        if (index + p.offset >= n)
            continue;
        FlashcardWidget::Config config;
        config.flashcard = c.flashcards.value().at(index + p.offset);
        // Previews are there to be looked at. Their swipe callbacks do nothing and they are not
        // interactive, so a card behind the front one cannot be marked.
        config.onSwipeLeft = [] {};
        config.onSwipeRight = [] {};
        config.isInteractive = false;
        config.isSentenceMode = c.isSentenceMode;
        // A preview does not follow the controller's flip trigger; the subscription in the
        // constructor passes turns to m_front alone.
        config.flipTrigger = 0;
        auto *preview = new FlashcardWidget(config, stack);
        preview->setPreview(p.scale, p.opacity, p.dy);
        m_previews.append(preview);
    }
    // Without a current card the stack holds at most previews, and m_front stays null.
    if (const std::optional<FlashcardData> card = c.currentFlashcard()) {
        QPointer<FlashcardController> ctl = m_controller;
        // Wraps a plain controller method in a callback that checks the guarded pointer first. The
        // captures are copies, so the callback stays usable after this function returns.
        const auto run = [ctl](void (FlashcardController::*fn)()) {
            return [ctl, fn] {
                if (ctl)
                    (ctl->*fn)();
            };
        };
        // The same for methods that return a task: the task is started and not awaited, with the
        // given name passed along to fireAndForget.
        const auto start = [ctl](QCoro::Task<> (FlashcardController::*fn)(), const char *where) {
            return [ctl, fn, where] {
                if (ctl)
                    fw::fireAndForget((ctl->*fn)(), QString::fromLatin1(where));
            };
        };
        FlashcardWidget::Config config;
        config.flashcard = *card;
        config.onSwipeLeft = run(&FlashcardController::handleSwipeLeft);
        config.onSwipeRight = run(&FlashcardController::handleSwipeRight);
        config.onPlayWordAudio = start(&FlashcardController::playWordAudio, "FlashcardController.playWordAudio");
        config.onPlayExampleAudio
            = start(&FlashcardController::playExampleAudio, "FlashcardController.playExampleAudio");
        config.onFlippedToBack
            = start(&FlashcardController::autoPlayOnBackSideIfNeeded, "FlashcardController.autoPlayOnBackSideIfNeeded");
        // While loop playback runs, the card does not take input. The mode is part of the key, so
        // switching it builds the card anew with the other setting.
        config.isInteractive = !c.isBrainwashMode();
        config.isSentenceMode = c.isSentenceMode;
        // The card is created with the trigger's present value; later values arrive through
        // setFlipTrigger.
        config.flipTrigger = c.flipTrigger();
        m_front = new FlashcardWidget(config, stack);
        m_front->setObjectName(QStringLiteral("frontCard"));
        m_front->raise();
    }
    return stack;
}

// The main column and the floating buttons share one grid cell, so the buttons lie over the column
// without taking space from it. The bottom bar stands below that area and keeps its own height, as
// the area has the stretch.
QWidget *FlashcardLearningBody::_buildCompact()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *area = new QWidget;
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *main = new QWidget;
    auto *mv = new QVBoxLayout(main);
    // The bottom margin of 60 leaves the strip under the hint line that the floating buttons need.
    mv->setContentsMargins(24, 16, 24, 60);
    mv->setSpacing(0);
    mv->addWidget(_buildProgress());
    mv->addSpacing(24);
    // A window 390 wide gives a card of 310, and one below 280 gives the minimum of 200. If the
    // stack turns out narrower, it cuts the box to its own width.
    const int cardWidth = std::max(200, _windowSize().width() - 80);
    mv->addWidget(_buildStack(QSize(cardWidth, 0)), 1);
    mv->addSpacing(16);
    mv->addWidget(flashcardHintLine(Icons::touch_app, QStringLiteral("点击翻转 • 左滑未掌握 • 右滑已掌握")));
    grid->addWidget(main, 0, 0);
    QWidget *floating = _buildFloatingColumn();
    // In the gap under the hint line: stacked over the main area the two buttons covered the
    // card's lower right corner.
    floating->setContentsMargins(0, 0, 24, 6);
    grid->addWidget(floating, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    v->addWidget(area, 1);
    v->addWidget(_buildBottomBar());
    return page;
}

// The three buttons get equal widths. Their callbacks use the same controller methods as the
// gestures: not known is a swipe to the left, known a swipe to the right.
QWidget *FlashcardLearningBody::_buildBottomBar()
{
    const FlashcardController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the rule to the bar; without it the buttons inside would take on the
    // border and rounded corners too. HexArgb keeps the alpha of the theme colours.
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: %1; border-top-left-radius: 32px; "
                                      "border-top-right-radius: 32px; border-top: 1px solid %2; }")
                           .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb),
                               DesignTokens::cardBorder(dark).name(QColor::HexArgb)));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(24, 16, 24, 20);
    h->setSpacing(12);
    const bool enabled = !c.isCompleted();
    QPointer<FlashcardController> ctl = m_controller;
    QPushButton *flip = FlashcardUi::actionButton(
        Icons::flip, QStringLiteral("翻转"), FlashcardPalette::blue(), false,
        [ctl] {
            if (ctl)
                ctl->toggleCard();
        },
        enabled);
    QPushButton *no = FlashcardUi::actionButton(
        Icons::close, QStringLiteral("不认识"), FlashcardPalette::red(), false,
        [ctl] {
            if (ctl)
                ctl->handleSwipeLeft();
        },
        enabled);
    QPushButton *yes = FlashcardUi::actionButton(
        Icons::check, QStringLiteral("认识"), DesignTokens::primary(), true,
        [ctl] {
            if (ctl)
                ctl->handleSwipeRight();
        },
        enabled);
    flip->setObjectName(QStringLiteral("flipButton"));
    no->setObjectName(QStringLiteral("unknownButton"));
    yes->setObjectName(QStringLiteral("knownButton"));
    for (QPushButton *b : { flip, no, yes })
        h->addWidget(b, 1);
    return bar;
}

// The enabled states are read once here. That is enough for stepping through the deck, because a
// new index changes the key and builds the buttons again.
QWidget *FlashcardLearningBody::_buildFloatingColumn()
{
    const FlashcardController &c = *m_controller;
    QPointer<FlashcardController> ctl = m_controller;
    auto *column = new QWidget;
    auto *v = new QHBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    QPushButton *slash = FlashcardUi::circleButton(
        Icons::bolt, QStringLiteral("斩词"), FlashcardPalette::darkOrange(),
        [ctl] {
            if (ctl)
                fw::fireAndForget(ctl->slashCurrentWord(), QStringLiteral("FlashcardController.slashCurrentWord"));
        },
        !c.isCompleted() && !c.flashcards.isEmpty());
    slash->setObjectName(QStringLiteral("slashButton"));
    QPushButton *back = FlashcardUi::circleButton(
        Icons::undo, QStringLiteral("上一张"), FlashcardPalette::orange(),
        [ctl] {
            if (ctl)
                ctl->goToPreviousCard();
        },
        c.canGoBack());
    back->setObjectName(QStringLiteral("previousButton"));
    v->addWidget(slash);
    v->addWidget(back);
    return column;
}

// Three columns in a frame at most 1400 wide: 280 for the sidebar, 240 for the actions, and the
// rest for the card. In a window 1000 wide the margins leave 952, and the two gaps of 32 leave 368
// for the centre.
QWidget *FlashcardLearningBody::_buildWide()
{
    auto *outer = new QWidget;
    auto *oh = new QHBoxLayout(outer);
    oh->setContentsMargins(24, 24, 24, 24);
    auto *frame = new QWidget;
    frame->setMaximumWidth(1400);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);
    // The settings callback is used in this layout alone; the compact one has no button for it.
    auto *sidebar = new FlashcardSidebar(m_controller, m_onBrainwashSettings);
    QScrollArea *sideScroll = makeTransparentScrollArea(sidebar);
    sideScroll->setFixedWidth(280);
    row->addWidget(sideScroll);
    auto *centre = new QWidget;
    auto *cv = new QVBoxLayout(centre);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    cv->addStretch(1);
    cv->addWidget(_buildProgress());
    cv->addSpacing(32);
    // The stack has no layout and so no size hint. Without the fixed height the stretches above
    // and below could squeeze it to nothing.
    QWidget *stack = _buildStack(QSize(360, 400));
    stack->setFixedHeight(400);
    cv->addWidget(stack);
    cv->addSpacing(24);
    cv->addWidget(flashcardHintLine(Icons::touch_app, QStringLiteral("点击翻转 • 左滑不认识 • 右滑认识")));
    cv->addStretch(1);
    row->addWidget(makeTransparentScrollArea(centre), 1);
    QScrollArea *panel = makeTransparentScrollArea(_buildActionPanel());
    panel->setFixedWidth(240);
    row->addWidget(panel);
    oh->addWidget(frame, 1);
    return outer;
}

// Offers the moves of the compact layout's buttons with a line of explanation each, except
// turning, which the tips below leave to a click on the card. Marking is possible while the run is
// open, and going back depends on canGoBack().
QWidget *FlashcardLearningBody::_buildActionPanel()
{
    const FlashcardController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    QPointer<FlashcardController> ctl = m_controller;
    auto *panel = new QWidget;
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    auto *header = FlashcardUi::heading(Icons::touch_app, QStringLiteral("快速操作"), DesignTokens::primary());
    v->addWidget(header);
    v->addSpacing(4);
    const bool open = !c.isCompleted();
    QPushButton *slash = FlashcardUi::panelButton(
        Icons::bolt, QStringLiteral("斩词"), QStringLiteral("标记为已掌握"), FlashcardPalette::darkOrange(),
        [ctl] {
            // Slashing returns a task, so it is started without waiting; the other three actions
            // are plain calls.
            if (ctl)
                fw::fireAndForget(ctl->slashCurrentWord(), QStringLiteral("FlashcardController.slashCurrentWord"));
        },
        open && !c.flashcards.isEmpty());
    QPushButton *yes = FlashcardUi::panelButton(
        Icons::check_circle, QStringLiteral("认识"), QStringLiteral("已掌握此单词"), FlashcardPalette::green(),
        [ctl] {
            if (ctl)
                ctl->handleSwipeRight();
        },
        open);
    QPushButton *no = FlashcardUi::panelButton(
        Icons::cancel, QStringLiteral("不认识"), QStringLiteral("需继续学习"), FlashcardPalette::red(),
        [ctl] {
            if (ctl)
                ctl->handleSwipeLeft();
        },
        open);
    QPushButton *back = FlashcardUi::panelButton(
        Icons::undo, QStringLiteral("上一张"), QStringLiteral("返回上一张"), FlashcardPalette::orange(),
        [ctl] {
            if (ctl)
                ctl->goToPreviousCard();
        },
        c.canGoBack());
    slash->setObjectName(QStringLiteral("panelSlash"));
    yes->setObjectName(QStringLiteral("panelKnown"));
    no->setObjectName(QStringLiteral("panelUnknown"));
    back->setObjectName(QStringLiteral("panelPrevious"));
    for (QPushButton *b : { slash, yes, no, back })
        v->addWidget(b);
    v->addSpacing(8);
    QWidget *tips = FlashcardUi::card(14, DesignTokens::primary());
    auto *tv = new QVBoxLayout(tips);
    tv->setContentsMargins(14, 12, 14, 12);
    tv->addWidget(FlashcardUi::heading(Icons::info, QStringLiteral("操作提示"), DesignTokens::primary()));
    QLabel *lines = FlashcardUi::label(QStringLiteral("• 点击卡片翻转\n• 左右滑动标记\n• 使用按钮快速操作"), 13,
        QFont::Normal, DesignTokens::secondaryText(dark));
    lines->setWordWrap(true);
    tv->addWidget(lines);
    v->addWidget(tips);
    v->addStretch(1);
    return panel;
}
