/*
 * Shows the player screen and swaps its body as the controller's word list, its loading flag and
 * the window's size change. _wantedBody picks one of four bodies, and _rebuild builds it afresh
 * only if that choice, the size class or the theme has changed. Buttons, taps and vertical flings
 * end in calls to the controller, which may be absent, so each of these paths checks it first. The
 * transport bar lies outside the layouts: _buildPlayer records it in m_bars, and the event filter
 * moves it whenever its area is resized or shown.
 */
#include "modules/walkman/walkman_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/walkman/views/record_player.h"
#include "modules/walkman/views/walkman_cards.h"
#include "modules/walkman/views/walkman_settings_bottom_sheet.h"
#include "modules/walkman/views/walkman_style.h"
#include "modules/walkman/views/walkman_text.h"
#include "modules/walkman/views/walkman_word_picker_bottom_sheet.h"
#include "modules/walkman/walkman_controller.h"
#include "utils/log_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/page_loading.h"
#include "widgets/rounded_panel.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A transport button: a rounded square with a glyph, or the gradient circle in the centre.
class TransportButton : public QAbstractButton {
public:
    // The widget is larger than its glyph to leave room for the background: a 40 px centre glyph
    // gives a 72 px circle with its glow, a 36 px side glyph a 56 px square.
    TransportButton(IconName icon, int iconPx, bool centre, bool mirrored, bool dark)
        : m_icon(icon), m_iconPx(iconPx), m_centre(centre), m_mirrored(mirrored), m_dark(dark)
    {
        setCursor(Qt::PointingHandCursor);
        const int side = centre ? iconPx + 32 : iconPx + 20;
        setFixedSize(side, side);
    }
    void setIcon(IconName icon)
    {
        m_icon = icon;
        update();
    }
    IconName glyph() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2 px inset keeps antialiased edges inside the widget, where they would otherwise be
        // cut off.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor glyphColour = DesignTokens::primary();
        if (m_centre) {
            // The glow reaches exactly to the widget's edge. On a 72 px button the box is 68 wide,
            // so the radius is 34 + 2 = 36; the fill drawn over it has a radius of 31, which
            // leaves a fading ring about 5 px wide.
            QRadialGradient glow(box.center(), box.width() / 2 + 2);
            glow.setColorAt(0.7, WalkmanStyle::withAlpha(DesignTokens::primary(), 0.35));
            glow.setColorAt(1, WalkmanStyle::withAlpha(DesignTokens::primary(), 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QRectF(rect()));
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, DesignTokens::primary());
            fill.setColorAt(1, DesignTokens::secondary());
            p.setBrush(fill);
            p.drawEllipse(box.adjusted(3, 3, -3, -3));
            glyphColour = Qt::white;
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(WalkmanStyle::withAlpha(DesignTokens::primary(), m_dark ? 0.16 : 0.10));
            p.drawRoundedRect(box, 20, 20);
        }
        // Centred on the box, so the mirroring below flips the glyph in place without moving it.
        const QRectF iconBox(box.center().x() - m_iconPx / 2.0, box.center().y() - m_iconPx / 2.0, m_iconPx, m_iconPx);
        if (m_mirrored) {
            // There is one skip glyph; previous is its mirror image.
            p.translate(box.center().x() * 2, 0);
            // Together with the translation this maps x to 2 * centre - x: on a 52 px button,
            // whose centre is 26, x = 10 lands on 42. The background is already painted by now, so
            // only the glyph is flipped.
            p.scale(-1, 1);
        }
        AppIcon::paint(p, m_icon, iconBox, glyphColour);
    }

private:
    IconName m_icon;
    int m_iconPx;
    bool m_centre;
    bool m_mirrored;
    bool m_dark;
};

} // namespace

// The controller is looked up once and may be missing; the page then stays on the empty view and
// its buttons do nothing that needs it. The bindings are set before the closing _rebuild, which
// always builds because m_built is still false.
WalkmanPage::WalkmanPage(QWidget *parent)
    : QWidget(parent), m_controller(fw::Container::instance().tryFind<WalkmanController>())
{
    setObjectName(QStringLiteral("WalkmanPage"));
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *tune = new UnifiedAppBarButton(
        Icons::tune, [this] { _showSettingsDialog(); }, QStringLiteral("随身听设置"));
    tune->setObjectName(QStringLiteral("walkmanSettingsButton"));
    auto *study = new UnifiedAppBarButton(
        Icons::settings,
        [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::studySettings), QStringLiteral("WalkmanPage.studySettings"));
        },
        QStringLiteral("学习设置"));
    study->setObjectName(QStringLiteral("studySettingsButton"));
    auto *list = new UnifiedAppBarButton(
        Icons::menu, [this] { chooseWords(); }, QStringLiteral("选择单词"));
    list->setObjectName(QStringLiteral("chooseWordsButton"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("随身听"), { tune, study, list }));
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    // Colours are fixed into the widgets when they are built, so a theme change must replace the
    // body even though its kind stays the same. Clearing m_built gets past the early return in
    // _rebuild.
    ThemeWatch::onThemeChanged(this, [this] {
        m_built = false;
        _rebuild();
    });
    // The word list changes with each page of words loaded, but _rebuild returns early while the
    // body stays the same, so a growing list doesn't recreate the player.
    if (m_controller)
        fw::bindView(
            this, { m_controller->words.notifier(), m_controller->isLoadingWords.notifier() }, [this] { _rebuild(); });
    _rebuild();
}

WalkmanPage::~WalkmanPage()
{
    // Leaving the page ends playback; popping is never held up.
    if (m_controller)
        m_controller->stopPlayback();
}

// Judges the window's size, not the page's own, and sets *tablet before any return so that callers
// can compare it for each body. An 800 x 600 window gives large with tablet sizes, 600 x 900 gives
// small with tablet sizes, and 1280 x 720 gives large with *tablet false. A window 1200 or wider
// that is taller than it is broad gets the small body with phone sizes.
WalkmanPage::Body WalkmanPage::_wantedBody(bool *tablet) const
{
    const QWidget *w = window();
    const QSize size = w ? w->size() : QSize(1280, 720);
    const bool tabletClass = size.width() >= 600 && size.width() < 1200;
    const bool wide = size.width() >= 600;
    *tablet = tabletClass;
    if (!m_controller)
        return Body::empty;
    // Loading is tested before emptiness, since the list is usually still empty during the first
    // load and the empty view would show instead of the loader.
    if (m_controller->isLoadingWords.value())
        return Body::loading;
    if (m_controller->words.isEmpty())
        return Body::empty;
    return wide && size.width() > size.height() ? Body::large : Body::small;
}

void WalkmanPage::resizeEvent(QResizeEvent *event)
{
    // Called for every step of a window drag, so nothing is rebuilt until the size crosses one of
    // the limits in _wantedBody.
    QWidget::resizeEvent(event);
    bool tablet = false;
    if (_wantedBody(&tablet) != m_body || tablet != m_tablet)
        _rebuild();
}

void WalkmanPage::_rebuild()
{
    bool tablet = false;
    const Body wanted = _wantedBody(&tablet);
    // The player's parts follow the controller themselves; only a change of body rebuilds.
    if (m_built && wanted == m_body && tablet == m_tablet)
        return;
    // These fields are set before the builders run, because _buildControlBar reads m_tablet for
    // its button sizes.
    m_body = wanted;
    m_tablet = tablet;
    m_built = true;
    // The old bars go with the old body. The list has to be emptied before _buildPlayer, which
    // appends the new bar to it.
    m_bars.clear();
    if (m_bodyWidget) {
        m_bodyWidget->hide();
        // Deletion waits for the event loop, so a handler of the old body that led here can still
        // finish. Hiding it at once frees its place in the layout for the new body.
        m_bodyWidget->deleteLater();
    }
    switch (wanted) {
    case Body::loading:
        m_bodyWidget = new PageLoading(QStringLiteral("正在加载今日新学词..."));
        break;
    case Body::empty:
        m_bodyWidget = _buildEmptyState(tablet);
        break;
    case Body::small:
        m_bodyWidget = _buildPlayer(false, tablet);
        break;
    case Body::large:
        // The wide player always uses the larger sizes, even from 1200 px up, where m_tablet is
        // false.
        m_bodyWidget = _buildPlayer(true, true);
        break;
    }
    m_bodyLayout->addWidget(m_bodyWidget);
}

QWidget *WalkmanPage::_buildEmptyState(bool tablet)
{
    const bool dark = DesignTokens::isDark();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("walkmanEmpty"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *glyph = new QLabel;
    // The pixmap is scaled into a label of the same fixed size, so the glyph keeps its size on
    // screen whatever resolution the pixmap has.
    const int px = tablet ? 120 : 100;
    glyph->setPixmap(AppIcon::pixmap(Icons::volume_off, px, DesignTokens::getThemeBorderColor(dark), 2.0));
    glyph->setFixedSize(px, px);
    glyph->setScaledContents(true);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(walkmanText(QStringLiteral("暂无选择词书"), tablet ? 24 : 20, QFont::Bold,
        DesignTokens::mainText(dark), Qt::AlignCenter, true));
    column->addWidget(walkmanText(QStringLiteral("请选择一本词书"), tablet ? 16 : 14, QFont::Normal,
        DesignTokens::secondaryText(dark), Qt::AlignCenter, true));
    column->addSpacing(20);
    auto *button = new QPushButton(QStringLiteral("选择词书"));
    button->setObjectName(QStringLiteral("chooseBookButton"));
    button->setIcon(AppIcon::icon(Icons::book, Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::font(15, QFont::DemiBold));
    // A radius above half the height is dropped by the style engine: the height is fixed to match.
    button->setFixedHeight(44);
    button->setIconSize(QSize(18, 18));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                                         " padding: 0 28px; }")
                              .arg(DesignTokens::primary().name(), QColor(Qt::white).name()));
    connect(button, &QPushButton::clicked, this, [this] { chooseWords(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Makes a bar without a parent; the caller's overlayBar gives it one and places it. The large
// argument and m_tablet each select the larger buttons: glyphs of 36 and 40 px, against 32 px for
// all three on a phone.
QWidget *WalkmanPage::_buildControlBar(bool large)
{
    const bool dark = DesignTokens::isDark();
    auto *bar = new RoundedPanel;
    bar->setObjectName(QStringLiteral("walkmanControlBar"));
    RoundedPanel::Style style;
    // Opaque: the cards scrolling under the bar must not show through its controls.
    style.fill = DesignTokens::cardColor(dark);
    style.border = DesignTokens::getThemeBorderColor(dark);
    style.borderWidth = 1;
    style.radius = 32;
    style.shadows = DesignTokens::getDynamicShadow(dark);
    bar->setPanelStyle(style);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 10, 24, 10);
    const int side = large || m_tablet ? 36 : 32;
    const int centre = large || m_tablet ? 40 : 32;
    auto *previous = new TransportButton(Icons::skip_next, side, false, true, dark);
    previous->setObjectName(QStringLiteral("previousButton"));
    auto *play = new TransportButton(Icons::play_arrow, centre, true, false, dark);
    play->setObjectName(QStringLiteral("centreButton"));
    auto *next = new TransportButton(Icons::skip_next, side, false, false, dark);
    next->setObjectName(QStringLiteral("nextButton"));
    row->addWidget(previous);
    row->addStretch(1);
    row->addWidget(play);
    row->addStretch(1);
    row->addWidget(next);
    connect(previous, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->previousWord();
    });
    connect(next, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->nextWord();
    });
    connect(play, &QAbstractButton::clicked, this, [this] { centreAction(); });
    if (m_controller) {
        // A bar can be built in the middle of playback, after a resize or a theme change, so the
        // glyph is first set from the current state and then follows each change.
        auto apply = [play](PlaybackState s) {
            play->setIcon(s == PlaybackState::playing ? Icons::pause : Icons::play_arrow);
        };
        apply(m_controller->playbackState.value());
        fw::ever(m_controller->playbackState, play, apply);
    }
    return bar;
}

// Builds either the wide player, with the record on the left and the cards on the right, or a
// single scrolling column. Both let the bar float over the scrolling part, so the content's bottom
// margin has to leave room for it.
QWidget *WalkmanPage::_buildPlayer(bool large, bool tablet)
{
    auto *view = new QWidget;
    view->setObjectName(large ? QStringLiteral("walkmanLarge") : QStringLiteral("walkmanSmall"));
    // The filter sees presses and moves that the child widgets let through, which is how a fling
    // over the record or the cards reaches eventFilter.
    view->installEventFilter(this);
    // The word is read at the moment of the tap, so the card needs no new callback when playback
    // moves on. With no current word the tap does nothing.
    auto onTap = [this] {
        if (!m_controller)
            return;
        if (const std::optional<WalkmanWord> w = m_controller->currentWord())
            fw::fireAndForget(_handleWordTap(w->word), QStringLiteral("WalkmanPage.wordTap"));
    };
    auto overlayBar = [this](QWidget *area, QWidget *bar, int inset) {
        // The bar floats over the scrolling column, 20 above the bottom.
        bar->setParent(area);
        // No layout manages the bar, so the Resize and Show events of its area are what keep it in
        // place. The inset matches the content's side margin, which lines the bar up with the
        // cards.
        m_bars.append({ area, bar, inset });
        area->installEventFilter(this);
        _placeBars();
    };
    if (large) {
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->addStretch(1);
        leftColumn->addWidget(new RecordPlayer(true), 0, Qt::AlignHCenter);
        leftColumn->addStretch(1);
        // The stretch factors 2 and 3 share the width: of 1000 px, about 400 go to the record and
        // 600 to the cards.
        row->addWidget(left, 2);
        auto *divider = new QFrame;
        divider->setFixedWidth(1);
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, DesignTokens::getThemeBorderColor(DesignTokens::isDark()));
        divider->setPalette(palette);
        row->addWidget(divider);
        auto *right = new QWidget;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // The bar takes 72 px of button, 20 px of margins and a 20 px gap, 112 px in all; a bottom
        // margin of 120 lets the last card scroll clear of it.
        column->setContentsMargins(32, 24, 32, 120);
        column->setSpacing(32);
        column->addWidget(new WordInfo(true, onTap));
        column->addWidget(new WalkmanProgress(true));
        column->addStretch(1);
        auto *scroll = makeTransparentScrollArea(content);
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(0, 0, 0, 0);
        rightColumn->addWidget(scroll);
        row->addWidget(right, 3);
        overlayBar(right, _buildControlBar(true), 32);
        return view;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int side = tablet ? 40 : 24;
    column->setContentsMargins(side, 24, side, 100);
    column->setSpacing(0);
    column->addWidget(new RecordPlayer(tablet), 0, Qt::AlignHCenter);
    column->addSpacing(tablet ? 48 : 36);
    column->addWidget(new WordInfo(tablet, onTap));
    column->addSpacing(tablet ? 32 : 24);
    column->addWidget(new WalkmanProgress(tablet));
    column->addStretch(1);
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makeTransparentScrollArea(content));
    overlayBar(view, _buildControlBar(false), side);
    return view;
}

// Recomputes every bar from its area's present size. With an area of 600 x 800, an inset of 32 and
// a bar 92 high, the bar lands at x = 32, y = 688 and is 536 wide.
void WalkmanPage::_placeBars()
{
    for (const FloatingBar &b : m_bars) {
        // Both are guarded pointers, so a widget that has been deleted meanwhile is skipped.
        if (!b.area || !b.bar)
            continue;
        const int h = b.bar->sizeHint().height();
        b.bar->setGeometry(b.inset, b.area->height() - 20 - h, b.area->width() - 2 * b.inset, h);
        // The bar and the scroll area are siblings, so the bar must be on top to be seen and
        // clicked.
        b.bar->raise();
    }
}

// Serves two purposes: it keeps the bars in place and it recognises flings. It consumes nothing,
// so the watched widgets still get their events.
bool WalkmanPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        _placeBars();
    // The fling: a vertical drag ending faster than 500 px/s switches the word.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only the left button starts a drag; pressing another button during one cancels it. Both
        // samples start at the press, so a click without movement has a time step of zero and
        // switches nothing.
        m_dragging = e->button() == Qt::LeftButton;
        m_dragY = m_prevY = e->globalPosition().y();
        m_dragTime = m_prevTime = e->timestamp();
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        auto *e = static_cast<QMouseEvent *>(event);
        // The last sample moves to the previous one before it is overwritten, so two are always at
        // hand for the velocity.
        m_prevY = m_dragY;
        m_prevTime = m_dragTime;
        m_dragY = e->globalPosition().y();
        m_dragTime = e->timestamp();
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
        auto *e = static_cast<QMouseEvent *>(event);
        // Cleared before anything else: in the wide layout both the view and its right half carry
        // this filter, so one release can pass here twice and must not switch two words.
        m_dragging = false;
        const qreal y = e->globalPosition().y();
        const quint64 t = e->timestamp();
        // The velocity over the drag's last step (the release, or the last move before it).
        const qreal dy = y != m_dragY ? y - m_dragY : m_dragY - m_prevY;
        const quint64 dt = y != m_dragY ? t - m_dragTime : m_dragTime - m_prevTime;
        // Timestamps are in milliseconds, and a zero step would divide by zero. Ending 12 px
        // higher after 16 ms gives -12 * 1000 / 16 = -750, an upward fling, so the next word
        // plays; 8 px in 16 ms is exactly -500 and does not count.
        if (dt > 0 && m_controller) {
            const qreal velocity = dy * 1000.0 / qreal(dt);
            if (velocity < -flingVelocity)
                m_controller->nextWord();
            else if (velocity > flingVelocity)
                m_controller->previousWord();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WalkmanPage::centreAction()
{
    if (!m_controller)
        return;
    switch (m_controller->playbackState.value()) {
    case PlaybackState::playing:
        m_controller->pausePlayback();
        break;
    case PlaybackState::paused:
        m_controller->resumePlayback();
        break;
    case PlaybackState::idle:
        // Starting is a coroutine, so it is launched without waiting, while pausing and resuming
        // are plain calls.
        fw::fireAndForget(m_controller->startPlayback(), QStringLiteral("WalkmanPage.start"));
        break;
    }
}

void WalkmanPage::chooseWords()
{
    // The empty view's button also leads here, and that view is what the page shows when there is
    // no controller.
    if (!m_controller)
        return;
    if (m_controller->words.isEmpty())
        fw::fireAndForget(m_controller->openWordbookSelector(), QStringLiteral("WalkmanPage.selector"));
    else
        walkmanWordPickerBottomSheetManager().open();
}

void WalkmanPage::_showSettingsDialog()
{
    WalkmanSettingsBottomSheet::open();
}

// The word is taken by value because the caller's copy is gone once this coroutine suspends.
// Nothing of the page is used after the wait, so the page may close while the sheet is open.
QCoro::Task<> WalkmanPage::_handleWordTap(QString word)
{
    LogUtils::printLog(QStringLiteral("WalkmanPage"), QStringLiteral("点击查询单词: ") + word);
    QCoro::Task<> shown = WordQueryBottomSheetManager::instance().showWordQueryBottomSheet(word);
    co_await std::move(shown);
}
