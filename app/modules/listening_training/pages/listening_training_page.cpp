/*
 * Shows the running dictation and turns the controller's state into widgets. A change of loading,
 * session, question or input mode discards the body and builds it again as a loading, ended, phone
 * or tablet view. A change of isAnswered does not rebuild; it scrolls to the action buttons and,
 * after a wrong answer, opens the error sheet a little later. The m_errorSheet flag links that
 * sheet with the Enter key, so that only one of them moves to the next question. Delayed callbacks
 * hold QPointers, as page and controller can disappear before they run.
 */
#include "modules/listening_training/pages/listening_training_page.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/views/error_answer_bottom_sheet.h"
#include "modules/listening_training/views/letter_selection_input.h"
#include "modules/listening_training/views/listening_cards.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using ViewRebuild::clearLayout;

// A free coroutine instead of a member, so its frame holds guarded pointers and not a bare `this`.
// `closed` runs however the sheet ended, provided the page still exists.
QCoro::Task<> showSheet(QPointer<ListeningTrainingPage> page, QPointer<ListeningTrainingController> controller,
    std::function<void()> onNext, std::function<void()> closed)
{
    if (!controller)
        co_return;
    QCoro::Task<> sheet = ErrorAnswerBottomSheet::show(controller, std::move(onNext));
    co_await std::move(sheet);
    if (page)
        closed();
}

} // namespace

ListeningTrainingPage::ListeningTrainingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListeningTrainingPage"));
    setFocusPolicy(Qt::StrongFocus);
    // May be null. The app bar is still built then, but nothing is bound and the body stays empty.
    m_controller = fw::Container::instance().tryFind<ListeningTrainingController>();
    const bool dark = DesignTokens::isDark();
    auto *settings = new UnifiedAppBarButton(
        Icons::settings,
        [] {
            fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::studySettings),
                QStringLiteral("ListeningTrainingPage.settings"));
        },
        QStringLiteral("学习设置"));
    m_modeHolder = new QWidget;
    auto *mh = new QHBoxLayout(m_modeHolder);
    mh->setContentsMargins(0, 0, 0, 0);
    m_body = framePage(this,
        AppBarFactory::standard(
            QStringLiteral("听力训练"), { settings, m_modeHolder }, new CompactProgressBar(m_controller, dark)));
    if (m_controller) {
        ListeningTrainingController &c = *m_controller;
        // userAnswer and isAnswered are deliberately not in this list: a rebuild replaces the
        // input widget, so typing would destroy the field being typed in, and an answer would
        // reset the scroll position.
        fw::bindView(this,
            { c.isLoading.notifier(), c.loadingText.notifier(), c.currentSession.notifier(),
                c.currentQuestion.notifier(), c.inputMode.notifier() },
            [this] { _rebuild(); });
        fw::bindView(this, { c.inputMode.notifier() }, [this] { _rebuildModeButton(); });
        c.isAnswered.subscribe(this, [this](const bool &answered) {
            if (answered)
                _onAnswered();
        });
    }
    _rebuildModeButton();
    _rebuild();
    // Lets resizeEvent rebuild from here on; before this the body is not ready for it.
    m_built = true;
}

// Speech belongs to the controller and would go on after the page is gone. The controller is
// looked up again because it may already have been removed.
ListeningTrainingPage::~ListeningTrainingPage()
{
    if (auto *c = fw::Container::instance().tryFind<ListeningTrainingController>())
        fw::fireAndForget(c->stopAudio(), QStringLiteral("ListeningTrainingPage.leave"));
}

void ListeningTrainingPage::setBottomInset(int inset)
{
    m_bottomInset = inset;
    _rebuild();
}

void ListeningTrainingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QWidget *w = window();
    // The same test as in _rebuild, and the two must agree: if they differed, m_wide would never
    // match and each resize would rebuild the body. A wide page in an upright window still counts
    // as narrow.
    const bool wide = width() > wideBodyWidth && w && w->width() > w->height();
    if (m_built && wide != m_wide)
        _rebuild();
}

// Replaces the button, as its icon, action and tooltip are passed in when it is built. It shows
// the mode a press leads to, so selection mode shows the keyboard icon.
void ListeningTrainingPage::_rebuildModeButton()
{
    clearLayout(m_modeHolder->layout());
    const bool selection = m_controller && m_controller->isSelectionMode();
    QPointer<ListeningTrainingController> guard = m_controller;
    m_modeHolder->layout()->addWidget(new UnifiedAppBarButton(
        selection ? Icons::keyboard : Icons::grid_view,
        [guard] {
            if (guard)
                guard->toggleInputMode();
        },
        selection ? QStringLiteral("切换到键盘输入") : QStringLiteral("切换到选择模式")));
}

// Dereferences m_controller, so it may be called only after _rebuild has ruled out null.
QWidget *ListeningTrainingPage::_answerArea()
{
    const bool dark = DesignTokens::isDark();
    if (m_controller->isSelectionMode())
        return new LetterSelectionInput(m_controller, dark);
    return new AnswerInputCard(m_controller, dark);
}

void ListeningTrainingPage::_rebuild()
{
    clearLayout(m_body);
    // Both point into the body just cleared. Reset here, they stay null in the loading and ended
    // views, and the delayed scroll in _onAnswered then does nothing.
    m_scroll = nullptr;
    m_actions = nullptr;
    if (!m_controller)
        return;
    ListeningTrainingController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Tested before isTraining: while questions load there may be no session yet, and the ended
    // view would appear instead of the animation.
    if (c.isLoading()) {
        m_state = QStringLiteral("loading");
        m_body->addWidget(
            new LoadingAnimation(LoadingType::gif, LoadingSize::large,
                c.loadingText().isEmpty() ? QStringLiteral("加载中...") : c.loadingText(), std::nullopt, true, true),
            1);
        return;
    }
    if (!c.isTraining()) {
        m_state = QStringLiteral("ended");
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("endedState"));
        auto *col = new QVBoxLayout(box);
        col->addStretch(1);
        col->addWidget(new GlyphIcon(Icons::info, 64, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
        for (const QString &line : { QStringLiteral("训练会话已结束"), QStringLiteral("请返回重新开始训练") }) {
            QLabel *l = FavoritesUi::label(line, 15, QFont::Medium, DesignTokens::mainText(dark));
            l->setAlignment(Qt::AlignCenter);
            col->addWidget(l);
        }
        // Back to the selection page, where a new run starts.
        col->addWidget(FavoritesUi::button(QStringLiteral("返回"), FavoritesUi::ButtonKind::filled,
                           [] { fw::Navigator::instance().back(); }),
            0, Qt::AlignHCenter);
        col->addStretch(2);
        m_body->addWidget(box, 1);
        return;
    }
    QWidget *w = window();
    m_wide = width() > wideBodyWidth && w && w->width() > w->height();
    auto *holder = new QHBoxLayout;
    if (!m_wide) {
        m_state = QStringLiteral("phone");
        auto *content = new QWidget;
        // Limits the column on a broad but upright window; the scroll area centres it in the
        // remaining width.
        content->setMaximumWidth(phoneMaxWidth);
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(16, 8, 16, 8);
        col->setSpacing(16);
        col->addWidget(new QuestionCard(m_controller, dark));
        col->addWidget(_answerArea());
        m_actions = new ActionButtons(m_controller, dark);
        col->addWidget(m_actions);
        col->addSpacing(bottomGap());
        col->addStretch(1);
        m_scroll = makeTransparentScrollArea(content);
        m_scroll->setAlignment(Qt::AlignHCenter);
        holder->addWidget(m_scroll);
    } else {
        m_state = QStringLiteral("tablet");
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(32);
        auto *left = new QWidget;
        auto *lc = new QVBoxLayout(left);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(new QuestionCard(m_controller, dark));
        lc->addStretch(1);
        // Question and answer scroll separately and share the width 4 to 5: a row of 980 pixels
        // less 48 for margins and 32 for spacing leaves 900, so 400 and 500 if the contents allow
        // it.
        row->addWidget(makeTransparentScrollArea(left), 4);
        auto *right = new QWidget;
        auto *rc = new QVBoxLayout(right);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(32);
        rc->addWidget(_answerArea());
        m_actions = new ActionButtons(m_controller, dark);
        rc->addWidget(m_actions);
        rc->addStretch(1);
        // m_scroll must be the area that contains m_actions, because _onAnswered maps the buttons'
        // position into its widget.
        m_scroll = makeTransparentScrollArea(right);
        row->addWidget(m_scroll, 5);
        holder->addLayout(row);
    }
    m_body->addLayout(holder, 1);
}

void ListeningTrainingPage::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter goes on only once the question is answered. While the error sheet is open it is left
    // alone, since the sheet has its own way to the next question and two steps would skip one.
    if (enter && m_controller && m_controller->isAnswered() && !m_errorSheet) {
        m_controller->nextQuestion();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListeningTrainingPage::_onAnswered()
{
    // The answer field is closed now: the keys come to the page, so Enter can go on.
    if (!focusWidget() || !focusWidget()->isEnabled())
        setFocus();
    QPointer<ListeningTrainingPage> self(this);
    fw::Clock::instance().singleShot(scrollDelayMs, this, [self] {
        // The question may have changed during the delay, so the members are read now and not
        // captured earlier; a rebuilt view is scrolled by its own widgets.
        if (!self || !self->m_scroll || !self->m_actions)
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        // Places the buttons a tenth of the viewport below its top edge: at y 700 in a viewport
        // 600 high the target is 700 - 60 = 640, or the bar's maximum if that is smaller.
        const int target = std::clamp(self->m_actions->mapTo(self->m_scroll->widget(), QPoint(0, 0)).y()
                - int(self->m_scroll->viewport()->height() * 0.1),
            bar->minimum(), bar->maximum());
        auto *anim = new QPropertyAnimation(bar, "value", self);
        anim->setDuration(300);
        anim->setEasingCurve(QEasingCurve::InOutCubic);
        anim->setEndValue(target);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
    if (!m_controller || m_controller->answerStatus() != ListeningAnswerStatus::incorrect || m_errorSheet)
        return;
    // Remembered so that the delayed callback can tell whether the user has moved on in the
    // meantime.
    const std::optional<QString> questionId
        = m_controller->currentQuestion() ? std::optional<QString>(m_controller->currentQuestion()->id) : std::nullopt;
    fw::Clock::instance().singleShot(sheetDelayMs, this, [self, questionId] {
        if (!self || !self->m_controller)
            return;
        ListeningTrainingController &c = *self->m_controller;
        // Only for the question that was answered wrong, and only while it still is.
        if (!c.currentQuestion() || c.currentQuestion()->id != questionId || !c.isAnswered()
            || c.answerStatus() != ListeningAnswerStatus::incorrect || self->m_errorSheet)
            return;
        // Set before the sheet is shown, so Enter and any other waiting timer are blocked from the
        // moment it opens.
        self->m_errorSheet = true;
        QPointer<ListeningTrainingController> guard = self->m_controller;
        fw::fireAndForget(showSheet(
                              self, guard,
                              [self, guard] {
                                  // Cleared before moving on, so that a wrong answer to the next
                                  // question can open its own sheet.
                                  if (self)
                                      self->m_errorSheet = false;
                                  // Checked apart from the page, since either of the two can be
                                  // destroyed without the other.
                                  if (guard)
                                      guard->nextQuestion();
                              },
                              [self] {
                                  // Also covers a sheet closed without going on; otherwise Enter
                                  // and later sheets would stay blocked.
                                  if (self)
                                      self->m_errorSheet = false;
                              }),
            QStringLiteral("ListeningTrainingPage.errorSheet"));
    });
}
