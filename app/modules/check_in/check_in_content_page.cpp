/*
 * Lays out the daily check-in page and its loading skeleton: an app bar, a scrolling column with a
 * status card and the calendar, and a fixed bar with the check-in button. The controller owns the
 * state; the page binds to its notifiers and answers a change by rebuilding the top card,
 * refreshing the button or switching the confetti. Taps and pull-to-refresh go the other way, into
 * coroutines of the controller, whose results return through those notifiers. The controller may
 * be null or vanish while a refresh is pending, so it is checked before use.
 */
#include "modules/check_in/check_in_content_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_messages.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/widgets/check_in_calendar_widget.h"
#include "modules/check_in/widgets/check_in_cards.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/app_card_background.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/effects/full_screen_confetti_widget.h"
#include "widgets/plain_ui.h"
#include "widgets/progress_spinner.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

// Loads the activity info and then the current month, one after the other. The guarded pointer is
// tested again after the first await, because the controller can be destroyed while the coroutine
// is suspended.
QCoro::Task<> refreshCheckIn(QPointer<CheckInController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> info = controller->cargarActivityInfo();
    co_await std::move(info);
    if (!controller)
        co_return;
    // Read after the first await, so a refresh that runs past midnight at a month's end asks for
    // the new month.
    const QDate today = fw::Clock::instance().now().date();
    QCoro::Task<> calendar = controller->cargarCalendar(today.year(), today.month());
    co_await std::move(calendar);
}

/// The bottom bar's fill and shadow for a brightness.
void styleBottomBar(RoundedPanel *bar, bool dark)
{
    // Starts from the panel's current style and replaces only fill and shadow, so its other
    // settings survive a theme change.
    RoundedPanel::Style style = bar->panelStyle();
    style.fill
        = dark ? CheckInPalette::rgba(CheckInPalette::bottomBarDark) : CheckInPalette::rgba(CheckInPalette::white);
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    bar->setPanelStyle(style);
}

/// The bar across the bottom holding the check-in button (or its placeholder).
RoundedPanel *bottomBar(QWidget *content, bool dark)
{
    auto *bar = PlainUi::panel(QBrush(), 0, QBoxLayout::TopToBottom, QMargins(16, 12, 16, 20));
    bar->setObjectName(QStringLiteral("checkInBottomBar"));
    styleBottomBar(bar, dark);
    PlainUi::boxOf(bar)->addWidget(content);
    return bar;
}

/// A rounded block that takes the room it is given (the shimmer paints over it).
class FillBlock : public QWidget {
public:
    // The number of arguments picks the constructor: (50, 25) is a stretching block of height 50
    // with radius 25, while (24, 24, 12) is a fixed 24 by 24 circle.
    FillBlock(int height, qreal radius) : m_radius(radius)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    FillBlock(int width, int height, qreal radius) : m_radius(radius)
    {
        setFixedSize(width, height);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, CheckInPalette::rgba(CheckInPalette::cellFill));
    }

private:
    qreal m_radius;
};

QWidget *shimmer(QWidget *block, bool dark)
{
    return new CustomShimmerWidget(
        block, CustomShimmerWidget::skeletonBase(dark), CustomShimmerWidget::skeletonHighlight(dark));
}

} // namespace

// The spinner is a child placed by hand, not by a layout. refresh() comes last because it shows,
// hides and moves that spinner.
CheckInButton::CheckInButton(CheckInController *controller, QWidget *parent)
    : QAbstractButton(parent), m_controller(controller),
      m_spinner(new ProgressSpinner(24, 2.5, CheckInPalette::rgba(CheckInPalette::white), this))
{
    setObjectName(QStringLiteral("CheckInButton"));
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { tapped(); });
    refresh();
}

void CheckInButton::refresh()
{
    if (!m_controller)
        return;
    // The order sets the priority: a running request hides the other states, and a day already
    // checked in wins over a completed task, so the button cannot offer a second check-in.
    if (m_controller->isCheckingIn())
        m_state = State::checkingIn;
    else if (m_controller->isTodayCheckedIn())
        m_state = State::checkedIn;
    else if (m_controller->isTodayTaskCompleted())
        m_state = State::ready;
    else
        m_state = State::locked;
    // The locked button still takes taps: they say what is missing.
    setEnabled(m_state == State::ready || m_state == State::locked);
    // paintEvent measures and draws text(), so the label has to be stored here whenever the state
    // changes.
    setText(label());
    m_spinner->setVisible(m_state == State::checkingIn);
    placeSpinner();
    update();
}

void CheckInButton::placeSpinner()
{
    // Centres the spinner: in a button of 300 by 50, a spinner of 24 by 24 lands at (138, 13).
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void CheckInButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // No layout moves the spinner, so it has to be centred again at each new size.
    placeSpinner();
}

QString CheckInButton::label() const
{
    switch (m_state) {
    case State::checkingIn:
        // Empty while the request runs, as the spinner takes the place of the text.
        return {};
    case State::checkedIn:
        return QStringLiteral("今日已打卡");
    case State::ready:
        return QStringLiteral("立即打卡");
    case State::locked:
        return QStringLiteral("今日任务未完成，不可打卡");
    }
    return {};
}

QColor CheckInButton::fill() const
{
    // The theme is read at paint time, so a repaint is enough to pick up new colours. The running
    // state shares the ready colour, so the button keeps its fill when a tap starts the request.
    const bool dark = DesignTokens::isDark();
    switch (m_state) {
    case State::checkingIn:
    case State::ready:
        return DesignTokens::primary();
    case State::checkedIn:
        return CheckInPalette::rgba(dark ? CheckInPalette::checkedDark : CheckInPalette::disabledLight);
    case State::locked:
        return CheckInPalette::rgba(dark ? CheckInPalette::lockedDark : CheckInPalette::disabledLight);
    }
    return DesignTokens::primary();
}

// Acts on the state last stored by refresh(). The other two states need no branch, because
// refresh() disables the button in them.
void CheckInButton::tapped()
{
    if (!m_controller)
        return;
    if (m_state == State::ready) {
        // Nothing waits for the task here; the button follows its progress through the notifiers
        // the page has bound to refresh().
        fw::fireAndForget(m_controller->realizeCheckIn(), QStringLiteral("CheckInButton.realizeCheckIn"));
    } else if (m_state == State::locked) {
        CheckInMessages::show(QStringLiteral("提示"), QStringLiteral("请先完成今日学习任务（单词和时长）后再打卡"),
            CheckInMessages::Look{ CheckInPalette::neutralFill(), false, 2000 });
    }
}

void CheckInButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of 25 is half the fixed height of 50, which gives fully round ends. Change both
    // together.
    path.addRoundedRect(QRectF(rect()), 25, 25);
    painter.fillPath(path, fill());
    if (m_state == State::checkingIn)
        return; // the spinner child draws itself
    const QColor white = CheckInPalette::rgba(CheckInPalette::white);
    const IconName icon = m_state == State::checkedIn ? Icons::check_circle
        : m_state == State::ready                     ? Icons::touch_app
                                                      : Icons::lock;
    QFont font = AppFont::font(18, QFont::Bold);
    // Set before the metrics are taken, so that the measured width includes the extra spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    // Centres icon, gap and text as one group. With a width of 300 and a text of 100, the icon
    // starts at 84 and the text 32 further on, at 116.
    int x = (width() - 24 - 8 - textWidth) / 2;
    AppIcon::paint(painter, icon, QRectF(x, (height() - 24) / 2.0, 24, 24), white);
    x += 32;
    painter.setFont(font);
    painter.setPen(white);
    // The 4 extra pixels only widen the rectangle; the text is left-aligned, so its position does
    // not change.
    TextPaint::draw(painter, QRect(x, 0, textWidth + 4, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

CheckInContentPage::CheckInContentPage(CheckInController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("CheckInContentPage"));
    const bool dark = DesignTokens::isDark();
    auto *frame = new QWidget;
    auto *column = PlainUi::vbox(frame);
    // The callbacks below hold this guarded pointer instead of the raw one, so they see null once
    // the controller is destroyed.
    QPointer<CheckInController> guard(controller);
    auto *rules = new UnifiedAppBarButton(
        Icons::help_outline, [guard] { CheckInRulesOpeners::showActivityRules(guard.data()); },
        QStringLiteral("活动规则"));
    rules->setObjectName(QStringLiteral("rulesButton"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("每日打卡"), { rules }));

    auto *content = new QWidget;
    m_column = PlainUi::vbox(content, 8);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_refresh = new UnifiedSliverRefreshControl([guard] { return refreshCheckIn(guard); });
    m_column->addWidget(m_refresh);
    m_topCard = new QWidget;
    m_column->addWidget(m_topCard);

    auto *calendarContent = new QWidget;
    auto *calendarColumn = PlainUi::vbox(calendarContent, 14);
    auto *title = PlainUi::hbox(nullptr, 8);
    auto *bar = PlainUi::panel(DesignTokens::primary(), 2, QBoxLayout::LeftToRight);
    bar->setFixedSize(4, 18);
    title->addWidget(bar);
    title->addWidget(CheckInPalette::headingInk(
        PlainUi::label(QStringLiteral("打卡日历"), 16, QFont::Bold, CheckInPalette::heading(dark))));
    title->addStretch(1);
    calendarColumn->addLayout(title);
    m_calendar = new CheckInCalendarWidget(controller);
    calendarColumn->addWidget(m_calendar);
    m_column->addWidget(
        new AppCardBackground(calendarContent, dark, true, QMargins(4, 4, 4, 8), QMargins(16, 16, 16, 16)));
    m_column->addSpacing(24);
    // Takes up spare height, so that short content stays at the top of the scroll area.
    m_column->addStretch(1);
    m_scroll = makeBouncingScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("checkInScroll"));
    // Has to wait until the scroll area exists, although the control itself already sits in the
    // column above.
    m_refresh->attach(m_scroll);
    column->addWidget(m_scroll, 1);

    m_button = new CheckInButton(controller);
    RoundedPanel *buttonBar = bottomBar(m_button, dark);
    column->addWidget(buttonBar);

    auto *outer = PlainUi::vbox(this);
    outer->addWidget(new AppBackground(frame));

    rebuildTopCard();
    if (controller) {
        fw::bindView(this,
            { controller->challengeDetail.notifier(), controller->activityInfo.notifier(),
                controller->todayCheckInRecord.notifier(), controller->todayMonthDays.notifier() },
            [this] { rebuildTopCard(); });
        // Kept apart from the card's binding because isCheckingIn concerns only the button; a
        // check-in in progress does not rebuild the card.
        fw::bindView(this,
            { controller->isCheckingIn.notifier(), controller->todayCheckInRecord.notifier(),
                controller->todayMonthDays.notifier(), controller->activityInfo.notifier() },
            [this] { m_button->refresh(); });
        fw::bindView(this, { controller->showConfetti.notifier() }, [this] { syncConfetti(); });
    }
    // The bar's dark fill is no theme token: laid again here.
    ThemeWatch::onThemeChanged(this, [this, buttonBar] {
        styleBottomBar(buttonBar, DesignTokens::isDark());
        rebuildTopCard();
    });
}

// Makes a new card each time instead of updating the old one: the challenge card when a challenge
// detail is present, the daily target card otherwise. Cards get the brightness in their
// constructor, which is why a theme change comes through here as well.
void CheckInContentPage::rebuildTopCard()
{
    if (!m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    const std::optional<ChallengeDetail> &detail = m_controller->challengeDetail();
    // The cast gives both branches a common type; two unrelated widget pointers would not compile
    // in one conditional expression.
    QWidget *card = detail ? static_cast<QWidget *>(new ChallengeStatusCard(*detail, m_controller, dark))
                           : new TodayTargetCard(m_controller, dark);
    m_column->replaceWidget(m_topCard, card);
    delete m_topCard;
    m_topCard = card;
}

// Safe to call repeatedly: it acts only when the flag and the existence of the overlay disagree,
// so a second true does not stack another overlay.
void CheckInContentPage::syncConfetti()
{
    const bool show = m_controller && m_controller->showConfetti();
    if (show && !m_confetti) {
        m_confetti = new FullScreenConfettiWidget(this);
        m_confetti->setObjectName(QStringLiteral("checkInConfetti"));
        // The overlay is a child outside the layout, so it gets its size here and in resizeEvent,
        // and is raised above the page's content.
        m_confetti->setGeometry(rect());
        m_confetti->show();
        m_confetti->raise();
    } else if (!show && m_confetti) {
        // Read through a guarded pointer that turns null on deletion, so the next true creates a
        // new overlay.
        delete m_confetti.data();
    }
}

void CheckInContentPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_confetti)
        m_confetti->setGeometry(rect());
}

// Mirrors the structure of the real page without needing a controller. The brightness is read
// once, at construction, and passed to all the parts.
CheckInSkeletonPage::CheckInSkeletonPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckInSkeletonPage"));
    const bool dark = DesignTokens::isDark();
    auto *frame = new QWidget;
    auto *column = PlainUi::vbox(frame);
    column->addWidget(
        AppBarFactory::standard(QStringLiteral("每日打卡"), { shimmer(new FillBlock(24, 24, 12), dark) }));
    auto *body = new QWidget;
    auto *cards = PlainUi::vbox(body, 16);
    cards->setContentsMargins(12, 12, 12, 12);
    cards->addWidget(_buildCardSkeleton(dark, 140));
    cards->addWidget(_buildCardSkeleton(dark, 300));
    cards->addStretch(1);
    column->addWidget(body, 1);
    // Same height and radius as CheckInButton, in the same bar, so the bottom edge does not jump
    // when the real page takes over.
    column->addWidget(bottomBar(shimmer(new FillBlock(50, 25), dark), dark));
    auto *outer = PlainUi::vbox(this);
    outer->addWidget(new AppBackground(frame));
}

// Draws a card outline with two short bars as its title row and one large block for the content
// below.
QWidget *CheckInSkeletonPage::_buildCardSkeleton(bool dark, int height)
{
    auto *card = PlainUi::panel(
        dark ? CheckInPalette::alpha(CheckInPalette::white, 0.05) : CheckInPalette::alpha(CheckInPalette::white, 0.7),
        20, QBoxLayout::TopToBottom, QMargins(16, 16, 16, 16), 20, DesignTokens::getThemeBorderColor(dark), 1);
    card->setObjectName(QStringLiteral("cardSkeleton"));
    card->setFixedHeight(height);
    auto *titleRow = PlainUi::hbox();
    titleRow->addWidget(shimmer(new FillBlock(80, 18, 4), dark));
    titleRow->addStretch(1);
    titleRow->addWidget(shimmer(new FillBlock(40, 14, 4), dark));
    PlainUi::boxOf(card)->addLayout(titleRow);
    // Fills what is left after the two margins of 16, the title row of 18 and a gap of 20: a card
    // of 140 leaves 70, one of 300 leaves 230. `height` therefore has to be greater than 70.
    auto *rest = new FillBlock(height - 16 - 16 - 18 - 20, 10);
    PlainUi::boxOf(card)->addWidget(shimmer(rest, dark));
    return card;
}
