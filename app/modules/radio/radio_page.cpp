/*
 * Shows the radio station browser: an app bar, a scrolling column of search filter and content,
 * and a mini player floating above them. The shared controller holds the state; when one of the
 * notifiers bound by the page fires, `_rebuild` filters the stations afresh, picks one kind of
 * content and replaces the widgets of the content area. Station cards come in steps through
 * `_revealMore`, first from the rebuild and then as scrolling nears the end. The mini player
 * paints itself from the same controller and has its own bindings. Without a controller the page
 * falls back to its empty state.
 */
#include "modules/radio/radio_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/views/radio_legal_disclaimer_dialog.h"
#include "modules/radio/views/radio_search_filter.h"
#include "modules/radio/views/radio_state_views.h"
#include "modules/radio/views/radio_station_card.h"
#include "modules/radio/views/radio_style.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_button.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/progress_spinner.h"
#include "widgets/tap_area.h"
#include "widgets/toasts/app_snackbar.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Shared by the player's fixed height and by `_placeMini`, which must agree. With the 52 px cover
// it leaves (76 - 52) / 2 = 12 px above and below, the same as the margin at its left.
constexpr int kMiniHeight = 76;

// The favourites pill of the heading row.
class FavoritesPill : public TapArea {
public:
    // `any` tells whether a favourite exists and stays fixed for the pill's life; a change of the
    // favourites reaches the heading through `_rebuild`, which makes a new pill.
    explicit FavoritesPill(bool any) : m_any(any)
    {
        setObjectName(QStringLiteral("radioFavoritesPill"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // 104 × 32 at the normal text step; the label's needs at a larger one.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AppFont::font(13, QFont::DemiBold));
        // The text starts at x = 32 and its box is 36 narrower than the pill, so 36 + label + 8
        // leaves 8 px of slack in that box. A label 52 px wide needs 96 and gets the minimum of
        // 104; one of 80 px gets 124.
        return { std::max(104, 36 + metrics.horizontalAdvance(QStringLiteral("我的收藏")) + 8),
            std::max(32, metrics.height() + 6) };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_any ? RadioStyle::favoriteRed() : DesignTokens::primary();
        p.setPen(Qt::NoPen);
        p.setBrush(RadioStyle::withAlpha(colour, 0.12));
        // The radius is half the normal height of 32, which gives fully round ends; a taller pill
        // has a straight piece between its corners.
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        AppIcon::paint(
            p, m_any ? Icons::favorite : Icons::favorite_border, QRectF(12, (height() - 16) / 2.0, 16, 16), colour);
        p.setPen(colour);
        p.setFont(AppFont::font(13, QFont::DemiBold));
        TextPaint::draw(
            p, QRectF(32, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("我的收藏"));
    }

    void changeEvent(QEvent *event) override
    {
        // `sizeHint` measures the font afresh on each call, but the layout keeps its old answer
        // until `updateGeometry` makes it ask again.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        TapArea::changeEvent(event);
    }

private:
    bool m_any;
};

// The favourites sheet: a header and the cards of the favourites at the moment it opened.
class FavoritesSheet : public QWidget {
public:
    // `height` comes from the caller as a share of the window. The cards are built once here with
    // no binding to the controller, so a favourite removed while the sheet is open does not take
    // its card away.
    FavoritesSheet(const QList<RadioStation> &stations, int height)
    {
        setObjectName(QStringLiteral("RadioFavoritesSheet"));
        setFixedHeight(height);
        const bool dark = DesignTokens::isDark();
        auto *column = new QVBoxLayout(this);
        // No bottom margin: the cards scroll right down to the sheet's lower edge.
        column->setContentsMargins(20, 16, 20, 0);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("我的收藏"));
        title->setFont(AppFont::font(20, QFont::Bold));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, RadioStyle::mainText(dark));
        title->setPalette(pal);
        head->addWidget(title, 1);
        auto *close = new GlyphButton(Icons::close, 22, RadioStyle::subText(dark), 36);
        close->setObjectName(QStringLiteral("radioFavoritesClose"));
        // The window is looked up at the click, not when the sheet is built, and without one the
        // click does nothing. `this` as context ends the connection with the sheet.
        connect(close, &GlyphButton::clicked, this, [this] {
            if (fw::AppWindow *window = fw::AppWindow::current())
                window->modalLayer()->close(this);
        });
        head->addWidget(close);
        column->addLayout(head);
        auto *list = new QWidget;
        auto *cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 8, 0, 8);
        cards->setSpacing(0);
        for (int i = 0; i < stations.size(); ++i)
            cards->addWidget(new RadioStationCard(stations.at(i), i));
        // The scroll area stretches the list to its viewport; this takes up the spare height so
        // that a few cards stay at the top.
        cards->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        makeSeeThrough(scroll);
        column->addWidget(scroll, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The path reaches 24 px below the widget, as much as the corner radius, so the lower
        // curves are clipped away. A sheet 560 px high gets a path of 584 whose lower corners
        // begin at y = 560: round on top, square below.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
        p.fillPath(path, RadioStyle::sheetSurface(DesignTokens::isDark()));
    }
};

} // namespace

// Everything but the spinner is painted by hand, so a change of station, playback state or
// favourites needs just a repaint. Whether the player shows at all is decided by
// `RadioPage::_rebuild`.
RadioMiniPlayer::RadioMiniPlayer(QWidget *parent) : QWidget(parent), m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("RadioMiniPlayer"));
    setFixedHeight(kMiniHeight);
    setCursor(Qt::PointingHandCursor);
    m_spinner = new ProgressSpinner(48, 3, DesignTokens::primary(), this);
    // The spinner lies over the action area; letting the mouse through leaves `mouseReleaseEvent`
    // to judge clicks there by their position.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_controller)
        fw::bindView(this,
            { m_controller->currentStation.notifier(), m_controller->playbackState.notifier(),
                m_controller->favoriteStationIds.notifier() },
            [this] { update(); });
}

// The order of the tests is the priority: connecting hides both playing and a failure, and playing
// hides a failure. "Paused" is what remains when none of them holds.
QString RadioMiniPlayer::statusText() const
{
    if (!m_controller)
        return {};
    if (m_controller->isRadioLoading())
        return QStringLiteral("正在连接服务器...");
    if (m_controller->isPlaying())
        return QStringLiteral("正在收听");
    // A failed connection is no pause: the learner sees why nothing plays.
    if (const QString failure = m_controller->playbackFailure(); !failure.isEmpty())
        return failure;
    return QStringLiteral("已暂停");
}

// Used for both painting and hit testing, so what is seen and what reacts cannot drift apart. At a
// width of 400 it starts at x = 336, y = 12 and ends 12 px before the right edge.
QRect RadioMiniPlayer::actionRect() const
{
    return QRect(width() - 12 - 52, (height() - 52) / 2, 52, 52);
}

// Placed from the action area: 40 px of its own width plus a gap of 4. At a width of 400 it starts
// at x = 292 and ends where the gap before 336 begins.
QRect RadioMiniPlayer::heartRect() const
{
    return QRect(actionRect().left() - 44, (height() - 40) / 2, 40, 40);
}

void RadioMiniPlayer::paintEvent(QPaintEvent *)
{
    if (!m_controller || !m_controller->currentStation.value())
        return;
    const RadioStation station = *m_controller->currentStation.value();
    const bool dark = DesignTokens::isDark();
    const QColor colour = RadioCategoryHelper::getColor(station.category, dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DesignTokens::getThemeBorderColor(dark), 1));
    // Nearly opaque: the station list scrolls beneath and its text must not show through.
    p.setBrush(RadioStyle::withAlpha(
        dark ? RadioStyle::sheetSurface(true) : QColor(Qt::white), DesignTokens::floatingSurfaceOpacity));
    // The half-pixel inset keeps the 1 px border inside the widget, where it would otherwise be
    // cut in half; a radius of half the height makes the ends round.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);

    const QRectF cover(12, (height() - 52) / 2.0, 52, 52);
    // The halo is drawn before the cover, which then hides all but a ring 3 px wide.
    if (m_controller->isPlaying()) {
        p.setPen(Qt::NoPen);
        p.setBrush(RadioStyle::withAlpha(colour, 0.3));
        p.drawRoundedRect(cover.adjusted(-3, -3, 3, 3), 16, 16);
    }
    QLinearGradient fill(cover.topLeft(), cover.bottomRight());
    fill.setColorAt(0, colour);
    fill.setColorAt(1, RadioStyle::withAlpha(colour, 0.7));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(cover, 14, 14);
    AppIcon::paint(p, RadioStyle::categoryIcon(station.category), cover.adjusted(13, 13, -13, -13), Qt::white);

    // The texts get what lies between cover and heart. At a width of 400 that is from 76 (12 + 52
    // + 12) to 284 (292 - 8), so 208 px; longer names are elided.
    const qreal left = cover.right() + 12;
    const qreal right = heartRect().left() - 8;
    const QFont nameFont = AppFont::font(15, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(RadioStyle::mainText(dark));
    TextPaint::draw(p, QRectF(left, height() / 2.0 - 24, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(station.displayName(), Qt::ElideRight, int(right - left)));
    qreal statusLeft = left;
    // Loading is tested as well, because `statusText` lets it win over playing and the dot must
    // not stand beside the connecting text. The dot is 6 px wide and moves the text by 12, leaving
    // a gap of 6.
    if (!m_controller->isRadioLoading() && m_controller->isPlaying()) {
        p.setBrush(colour);
        p.drawEllipse(QRectF(left, height() / 2.0 + 9, 6, 6));
        statusLeft += 12;
    }
    const QFont statusFont = AppFont::font(12);
    p.setFont(statusFont);
    p.setPen(m_controller->playbackFailure().isEmpty() ? RadioStyle::subText(dark) : DesignTokens::error());
    TextPaint::draw(p, QRectF(statusLeft, height() / 2.0 + 2, right - statusLeft, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(statusFont).elidedText(statusText(), Qt::ElideRight, int(right - statusLeft)));

    const bool favourite = m_controller->isFavorite(station);
    AppIcon::paint(p, favourite ? Icons::favorite : Icons::favorite_border, QRectF(heartRect()).adjusted(9, 9, -9, -9),
        favourite ? RadioStyle::favoriteRed() : RadioStyle::grey());
    const bool loading = m_controller->isRadioLoading();
    // Spinner and round button share one place: the child widget shows while loading, and the
    // button is painted only otherwise. The offset of 24 is half the spinner's size of 48. It is
    // placed on each paint because the action area moves with the width.
    m_spinner->setVisible(loading);
    m_spinner->move(actionRect().center() - QPoint(24, 24));
    if (!loading) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(actionRect()).adjusted(4, 4, -4, -4));
        AppIcon::paint(p, m_controller->isPlaying() ? Icons::pause : Icons::play_arrow,
            QRectF(actionRect()).adjusted(12, 12, -12, -12), Qt::white);
    }
}

// The heart is tested first, then the action area, and what is left of the player opens the detail
// page. Both areas return, so a click on them never navigates too.
void RadioMiniPlayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_controller || !m_controller->currentStation.value())
        return;
    const QPoint at = event->position().toPoint();
    if (heartRect().contains(at)) {
        m_controller->toggleFavorite(*m_controller->currentStation.value());
        return;
    }
    if (actionRect().contains(at)) {
        // While the station is connecting a click here starts nothing, yet it is still used up by
        // the return below and does not open the detail page.
        if (!m_controller->isRadioLoading())
            fw::fireAndForget(m_controller->togglePlayPause(), QStringLiteral("RadioMiniPlayer.toggle"));
        return;
    }
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::radioDetail), QStringLiteral("RadioMiniPlayer.detail"));
}

RadioPage::RadioPage(QWidget *parent) : QWidget(parent), m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("RadioPage"));
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A click during a running directory load is dropped, so the button does not start a second
    // one beside it.
    m_refresh = new UnifiedAppBarButton(Icons::refresh, [this] {
        if (m_controller && !m_controller->isLoadingFromApi.value())
            fw::fireAndForget(m_controller->refreshApiStations(), QStringLiteral("RadioPage.refresh"));
    });
    m_refresh->setObjectName(QStringLiteral("radioRefreshButton"));
    // Two buttons stand for one: this outlined heart and the red one below open the same sheet,
    // and `_refreshBar` shows one of them at a time. They share an object name, so a lookup by
    // name may find the hidden one; `favoritesButton` returns the right one.
    m_favorites = new UnifiedAppBarButton(
        Icons::favorite_border, [this] { showFavoritesOnly(); }, QStringLiteral("我的收藏"));
    m_favorites->setObjectName(QStringLiteral("radioFavoritesButton"));
    m_favoritesOn = new UnifiedAppBarButton(
        Icons::favorite, [this] { showFavoritesOnly(); }, QStringLiteral("我的收藏"), false, RadioStyle::favoriteRed());
    m_favoritesOn->setObjectName(QStringLiteral("radioFavoritesButton"));
    auto *info = new UnifiedAppBarButton(Icons::info_outline, [] { RadioLegalDisclaimerDialog::show(); });
    info->setObjectName(QStringLiteral("radioInfoButton"));
    column->addWidget(
        AppBarFactory::standard(QStringLiteral("全球俄语电台"), { m_refresh, m_favorites, m_favoritesOn, info }));

    auto *scrolled = new QWidget;
    auto *inner = new QVBoxLayout(scrolled);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // Built with the narrow margins first; `resizeEvent` learns the window's width and corrects
    // this flag, the filter's margins and the content together.
    m_tablet = false;
    m_filter = new RadioSearchFilter(false);
    inner->addWidget(m_filter);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("radioContentArea"));
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    m_areaLayout->setSpacing(0);
    inner->addWidget(m_area, 1);
    // Room for the floating player, which takes 76 + 30 = 106 px at the bottom; the last card can
    // scroll clear of it. The same 120 is subtracted wherever the minimum height of the content
    // area is worked out.
    inner->addSpacing(120);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("radioScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(scrolled);
    makeSeeThrough(m_scroll);
    // Near the end of the built cards, the next ones are built.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        // Begins two viewport heights before the end: with a maximum of 5000 and a viewport of
        // 700, from 3600 on. Added cards raise the maximum, which moves the threshold further
        // down.
        if (m_built < m_shown.size() && value >= bar->maximum() - 2 * m_scroll->viewport()->height())
            _revealMore();
    });
    column->addWidget(m_scroll, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));
    // A child of the page but in no layout, so it floats over the content; `_placeMini` must set
    // its geometry.
    m_mini = new RadioMiniPlayer(this);
    m_mini->raise();

    if (m_controller) {
        // `playbackState` is left out on purpose of cost: play and pause repaint the mini player
        // through its own binding and do not rebuild the cards here.
        fw::bindView(this,
            { m_controller->stations.notifier(), m_controller->searchQuery.notifier(),
                m_controller->selectedCategory.notifier(), m_controller->favoriteStationIds.notifier(),
                m_controller->isLoadingFromApi.notifier(), m_controller->apiStationsLoaded.notifier(),
                m_controller->isCheckingLocation.notifier(), m_controller->isRegionRestricted.notifier(),
                m_controller->currentStation.notifier() },
            [this] { _rebuild(); });
    }
    // Colours such as the heading's are put into palettes when the widgets are built, so a new
    // theme needs new widgets.
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    // Must come last: it uses the bar buttons, filter, scroll area and mini player created above.
    _rebuild();
}

RadioPage::~RadioPage()
{
    // Leaving the radio ends playback; opening the detail page on top does not get here.
    if (m_controller)
        fw::fireAndForget(m_controller->stop(), QStringLiteral("RadioPage.leave"));
}

UnifiedAppBarButton *RadioPage::favoritesButton() const
{
    // `isVisibleTo` asks whether the button would show if the page did, so the answer also holds
    // before the page is on screen.
    return m_favoritesOn->isVisibleTo(this) ? m_favoritesOn : m_favorites;
}

// Reads `m_shown`, so `_rebuild` has to filter first. The location check comes before the
// restriction, and both come before the stations, even when there are some to show.
RadioPage::Content RadioPage::_wantedContent() const
{
    if (!m_controller)
        return Content::empty;
    if (m_controller->isCheckingLocation.value())
        return Content::locating;
    if (m_controller->isRegionRestricted.value())
        return Content::restricted;
    // The built-in stations show at once; the directory's join them when it answers.
    if (m_controller->isLoadingFromApi.value() && !m_controller->apiStationsLoaded.value()
        && m_controller->stations.isEmpty())
        return Content::loading;
    // `m_shown` is the filtered list, so a search without a match also ends in the empty state
    // although stations exist.
    return m_shown.isEmpty() ? Content::empty : Content::stations;
}

// Continues at `m_built`, which equals the number of cards in the list and the index of the next
// station. The end is capped at the list's size: if the step were 20, 45 stations would come as
// 20, 20 and 5.
void RadioPage::_revealMore()
{
    // There is no card layout in the states without a list, while `m_shown` may still hold
    // stations; a scroll signal arriving then must add nothing.
    if (!m_cards)
        return;
    const qsizetype end = std::min(m_shown.size(), m_built + revealStep);
    for (; m_built < end; ++m_built)
        m_cards->addWidget(new RadioStationCard(m_shown.at(m_built), int(m_built)));
}

// Without a controller this gives an idle refresh button and the outlined heart.
void RadioPage::_refreshBar()
{
    const bool loading = m_controller && m_controller->isLoadingFromApi.value();
    m_refresh->setLoading(loading);
    const bool any = m_controller && !m_controller->favoriteStationIds.isEmpty();
    // The heart is red and filled while any favourite exists.
    m_favorites->setVisible(!any);
    m_favoritesOn->setVisible(any);
}

// The order matters: filter, choose the content from the result, clear the old widgets, build the
// new ones, then set scrolling and the mini player. It starts from scratch, so the cards begin
// again with the first step.
void RadioPage::_rebuild()
{
    _refreshBar();
    // One filtering per rebuild: the list may hold tens of thousands of stations.
    m_shown = m_controller ? m_controller->getFilteredStations() : QList<RadioStation>();
    m_built = 0;
    // The old card layout goes with its list widget below; the pointer is dropped first so that
    // `_revealMore` cannot add to a list about to be deleted.
    m_cards = nullptr;
    m_content = _wantedContent();
    // `takeAt` hands the item over, so it is deleted here. A layout item does not own its widget,
    // which therefore goes separately; stretches have no widget.
    while (QLayoutItem *item = m_areaLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once: the old state must not show until it is deleted.
            w->hide();
            // Deferred, because a click inside one of these widgets, such as retry, can change the
            // controller and lead here while the widget's own handler is still running.
            w->deleteLater();
        }
        delete item;
    }
    const int side = m_tablet ? 24 : 20;
    // The locating, restricted and loading views fill the viewport by themselves; the other two
    // kinds have the heading row and take their natural height.
    const bool fills = m_content != Content::stations && m_content != Content::empty;
    switch (m_content) {
    case Content::locating:
        m_areaLayout->addWidget(new RadioLocationCheckingState);
        break;
    case Content::restricted: {
        // Captured as a `QPointer` so that the callback does nothing once the controller is gone.
        QPointer<RadioController> controller = m_controller;
        m_areaLayout->addWidget(new RadioChinaMainlandRestrictionState([controller] {
            if (controller)
                controller->enableAdvancedMode();
        }));
        break;
    }
    case Content::loading:
        m_areaLayout->addWidget(new RadioLoadingState);
        break;
    case Content::stations:
    case Content::empty: {
        auto *heading = new QWidget;
        heading->setObjectName(QStringLiteral("radioHeadingRow"));
        auto *row = new QHBoxLayout(heading);
        row->setContentsMargins(side, 8, side, 12);
        auto *title = new QLabel(QStringLiteral("发现频道"));
        AppFont::setScaledFont(title, 18, QFont::Bold);
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, RadioStyle::mainText(DesignTokens::isDark()));
        title->setPalette(pal);
        row->addWidget(title, 1);
        auto *pill = new FavoritesPill(m_controller && !m_controller->favoriteStationIds.isEmpty());
        pill->onTap = [this] { showFavoritesOnly(); };
        row->addWidget(pill);
        m_areaLayout->addWidget(heading);
        if (m_content == Content::empty) {
            QPointer<RadioController> controller = m_controller;
            m_areaLayout->addWidget(new RadioEmptyState([controller] {
                if (controller)
                    fw::fireAndForget(controller->refreshApiStations(), QStringLiteral("RadioEmptyState.retry"));
            }));
            // Leaves `m_cards` null, so scrolling in the empty state builds no cards.
            break;
        }
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("radioStationList"));
        m_cards = new QVBoxLayout(list);
        m_cards->setContentsMargins(side, 0, side, 0);
        m_cards->setSpacing(0);
        // Needs `m_cards`, set just above; it builds the first step, and the scroll handler asks
        // for the rest.
        _revealMore();
        m_areaLayout->addWidget(list);
        // Spare height goes below the cards, not between the heading and them.
        m_areaLayout->addStretch(1);
        break;
    }
    }
    if (fills)
        m_areaLayout->addStretch(0);
    m_scroll->setVerticalScrollBarPolicy(fills ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Filter, content and the 120 px spacer together fill the viewport. With a viewport of 700 and
    // a filter of 60 the area gets 520; with 400 it would get 220 and is held at 320.
    if (fills)
        m_area->setMinimumHeight(std::max(320, m_scroll->viewport()->height() - m_filter->sizeHint().height() - 120));
    else
        m_area->setMinimumHeight(0);
    m_mini->setVisible(m_controller && m_controller->currentStation.value());
    _placeMini();
}

void RadioPage::_placeMini()
{
    // 16 px from the sides and 30 from the bottom: a page of 400 × 800 gives x = 16, y = 694,
    // width 368. The lower bound of 0 keeps the width from going negative on a page narrower than
    // 32.
    m_mini->setGeometry(16, height() - 30 - kMiniHeight, std::max(0, width() - 32), kMiniHeight);
    m_mini->raise();
}

void RadioPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *w = window();
    const int width = w ? w->width() : this->width();
    // The width class follows the window, not the page: 600 to 1199 counts as tablet, while 1200
    // and more gets the narrow margins again.
    const bool tablet = width >= 600 && width < 1200;
    if (tablet != m_tablet) {
        m_tablet = tablet;
        // The filter's side margins follow the width class.
        m_filter->layout()->setContentsMargins(tablet ? 24 : 20, 12, tablet ? 24 : 20, 8);
        // The side margins of the heading and the list are fixed when they are built, so a new
        // width class needs a rebuild; other resizes are spared it.
        _rebuild();
    }
    _placeMini();
    // The viewport may have changed without a rebuild. This is the same sum as in `_rebuild`, and
    // the two must stay alike.
    if (m_content != Content::stations && m_content != Content::empty)
        m_area->setMinimumHeight(std::max(320, m_scroll->viewport()->height() - m_filter->sizeHint().height() - 120));
}

// Leaves the page's own list and filter as they are: the favourites open in a sheet above it, or a
// short notice appears when there are none.
void RadioPage::showFavoritesOnly()
{
    if (!m_controller)
        return;
    const QList<RadioStation> favourites = m_controller->getFavoriteStations();
    if (favourites.isEmpty()) {
        SnackbarOptions options;
        options.title = QStringLiteral("提示");
        options.message = QStringLiteral("暂无收藏的电台");
        options.colour = DesignTokens::primary();
        AppSnackbar::show(options);
        return;
    }
    fw::AppWindow *window = fw::AppWindow::current();
    // Tested before the sheet is made, since it is created without a parent and would have nowhere
    // to go.
    if (!window)
        return;
    // The factor matches `maxHeightRatio` below, so the fixed height stays within the limit: 560
    // px in a window of 800.
    auto *sheet = new FavoritesSheet(favourites, int(window->height() * 0.7));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.barrierColor = RadioStyle::sheetBarrier();
    options.maxHeightRatio = 0.7;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("RadioPage.favorites"));
}
