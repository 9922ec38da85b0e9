/*
 * Builds the announcement list screen and keeps it in step with the controller's observables. The
 * constructor lays out the bar and a stack of three pages: loader, empty state and scroll area.
 * After that, sync() picks the stack page from the controller's state and m_columns, and
 * rebuildItems() discards the cards and creates them again. Changes of the controller's values and
 * of the column count go through sync(), while a change of unread ids or of the theme just
 * rebuilds the cards. m_controller may be null, and the page then stays on the empty state.
 */
#include "modules/announcement/announcement_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/announcement_service.h"
#include "modules/announcement/announcement_controller.h"
#include "modules/announcement/views/announcement_card.h"
#include "utils/log_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 16;
// Compared with the width of the top-level window, not of this page: 1200 counts as a desktop
// window, 1199 does not.
constexpr int kDesktopWindowWidth = 1200;

QFont announcementPageUiFont(int px, QFont::Weight weight = QFont::Normal)
{
    return AppFont::font(px, weight);
}

// Gives false when no AnnouncementService is registered, so the cards then count as read.
bool isUnread(const QString &id)
{
    auto *service = fw::Container::instance().tryFind<AnnouncementService>();
    return service && service->isUnread(id);
}

/// "点击加载更多 ↓", or the medium loader while a page loads.
class LoadMoreRow : public QAbstractButton {
public:
    explicit LoadMoreRow(bool loading) : m_loading(loading)
    {
        setObjectName(QStringLiteral("loadMoreRow"));
        // The button base class paints nothing itself; paintEvent() fetches this string back
        // through text().
        setText(QStringLiteral("点击加载更多"));
        setFixedHeight(56);
        setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // The loader is a real child widget, so paintEvent() returns early in this state and no
        // label is drawn beneath it.
        if (loading) {
            auto *layout = new QVBoxLayout(this);
            layout->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_loading)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = DesignTokens::secondaryText(DesignTokens::isDark());
        p.setFont(announcementPageUiFont(14, QFont::Medium));
        p.setPen(colour);
        // The label is right-aligned in a box that ends 40 px past the middle, and the arrow
        // follows 6 px later. In a row 400 wide the box ends at 240 and the arrow spans 246 to
        // 262.
        const QRectF textBox(0, 0, width() / 2.0 + 40, height());
        TextPaint::draw(p, textBox, Qt::AlignVCenter | Qt::AlignRight, text());
        AppIcon::paint(p, Icons::keyboard_arrow_down, QRectF(textBox.right() + 6, height() / 2.0 - 8, 16, 16), colour);
    }

private:
    bool m_loading;
};
} // namespace

// Both comparisons are strict: 800x600 gives a grid, 700x500 and 800x900 do not. The desktop flag
// overrides the size altogether.
bool AnnouncementPage::usesGrid(int width, int height, bool desktopWindow)
{
    return (width > 700 && width > height) || desktopWindow;
}

AnnouncementPage::AnnouncementPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AnnouncementPage"));
    m_controller = fw::Container::instance().tryFind<AnnouncementController>();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The button and refresh callbacks hold this guarded pointer, so they do nothing once the
    // controller has been destroyed.
    QPointer<AnnouncementController> controller = m_controller;
    auto *history = new UnifiedAppBarButton(
        Icons::history,
        [] {
            fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::pastActivityRecords),
                              QStringLiteral("AnnouncementPage.history"));
        },
        QStringLiteral("挑战记录"));
    auto *refresh = new UnifiedAppBarButton(
        Icons::refresh,
        [controller] {
            if (controller)
                fw::fireAndForget(controller->refreshAnnouncements(), QStringLiteral("AnnouncementPage.refresh"));
        },
        QStringLiteral("刷新公告"));
    column->addWidget(AppBarFactory::standard(QStringLiteral("公告"), {history, refresh}));

    m_stack = new QStackedWidget;
    m_loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("加载中...")), 0,
                             Qt::AlignCenter);
    m_empty = buildEmptyState();
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(m_scroll);
    auto *scrollContent = new QWidget;
    auto *scrollColumn = new QVBoxLayout(scrollContent);
    scrollColumn->setContentsMargins(0, 0, 0, 0);
    scrollColumn->setSpacing(0);
    // The refresh control expects a task in every case, so without a controller it gets one that
    // finishes at once.
    m_refresh = new UnifiedSliverRefreshControl([controller]() -> QCoro::Task<> {
        if (controller)
            return controller->refreshAnnouncements();
        return []() -> QCoro::Task<> { co_return; }();
    });
    scrollColumn->addWidget(m_refresh);
    // A lasting holder for the cards: rebuildItems() replaces just its layout and children, so the
    // refresh control above it survives.
    m_items = new QWidget;
    scrollColumn->addWidget(m_items);
    scrollColumn->addStretch(1);
    m_scroll->setWidget(scrollContent);
    // QScrollArea::setWidget() turns background filling on for its widget, so it has to be
    // switched off after that call; otherwise the content would cover the app background.
    scrollContent->setAutoFillBackground(false);
    m_refresh->attach(m_scroll);
    for (QWidget *w : {m_loading, m_empty, static_cast<QWidget *>(m_scroll)})
        m_stack->addWidget(w);
    column->addWidget(m_stack, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(content));

    if (m_controller) {
        // All five values feed what sync() and the rebuild after it show. isLoading matters even
        // with cards on screen, because the load-more row takes its loading state when it is
        // created.
        fw::bindView(this,
                     {m_controller->announcements.notifier(), m_controller->isLoading.notifier(),
                      m_controller->hasMore.notifier(), m_controller->showAnnualReport.notifier(),
                      m_controller->annualReportYear.notifier()},
                     [this] { sync(); });
        // Unread ids play no part in choosing the stack page, so rebuilding the cards is enough.
        if (auto *service = fw::Container::instance().tryFind<AnnouncementService>())
            fw::bindView(this, {service->unreadIds.notifier()}, [this] { rebuildItems(); });
    }
    // The cards are created anew for the new theme; the labels of the empty state follow it by
    // themselves through their style sheet callbacks.
    ThemeWatch::onThemeChanged(this, [this] { rebuildItems(); });
    // Sets the first state without waiting for a notification. m_columns is still 1 here;
    // resizeEvent() corrects it once the page has a size.
    sync();
}

QWidget *AnnouncementPage::buildEmptyState()
{
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    // One part of the spare height goes above the group and two parts below, so it sits higher
    // than the middle: of 300 spare pixels, 100 are above and 200 below.
    column->addStretch(1);
    auto *tile = new QWidget;
    tile->setFixedSize(96, 96);
    // A radius of half the 96 px side makes the tile a circle. HexArgb keeps the 10% opacity in
    // the colour string, which the default name() would drop.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;")
                            .arg(withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->addWidget(new GlyphIcon(Icons::notifications_off, 44, DesignTokens::primary()), 0, Qt::AlignCenter);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = new QLabel(QStringLiteral("暂无公告"));
    AppFont::setScaledFont(title, announcementPageUiFont(18, QFont::Bold), 18);
    ThemeWatch::followStyleSheet(
        title, [](bool dark) { return QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark).name()); });
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *hint = new QLabel(QStringLiteral("最新的消息会显示在这里"));
    AppFont::setScaledFont(hint, announcementPageUiFont(14), 14);
    ThemeWatch::followStyleSheet(
        hint, [](bool dark) { return QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(dark).name()); });
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return empty;
}

// Only a changed column count leads to a sync, so dragging the window edge does not recreate the
// cards at each step. The grid rule measures the stack, which is the area below the app bar.
void AnnouncementPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = window() && window()->width() >= kDesktopWindowWidth;
    const bool grid = usesGrid(m_stack->width(), m_stack->height(), desktop);
    // A window 1300 wide gets 3 columns even if the body is higher than wide; in a narrower window
    // a 900x600 body gets 2, and a 600x900 body gets 1.
    const int columns = grid ? (desktop ? 3 : 2) : 1;
    if (columns != m_columns) {
        m_columns = columns;
        sync();
    }
}

// Chooses the stack page, then rebuilds the cards. The loader appears only while there is nothing
// to show, so a reload with cards present leaves them on screen.
void AnnouncementPage::sync()
{
    if (!m_controller) {
        m_body = Body::empty;
    } else if (m_controller->announcements.isEmpty() && !m_controller->showAnnualReport.value()) {
        m_body = m_controller->isLoadingData() ? Body::loading : Body::empty;
    } else {
        // The annual report's card shows whether or not there are announcements.
        m_body = m_columns > 1 ? Body::grid : Body::list;
    }
    m_stack->setCurrentWidget(m_body == Body::loading ? m_loading
                              : m_body == Body::empty ? m_empty
                                                      : static_cast<QWidget *>(m_scroll));
    rebuildItems();
}

// Empties the holder and fills it from the controller's current state. It stays empty under the
// same conditions that make sync() choose the loader or the empty state.
void AnnouncementPage::rebuildItems()
{
    // A widget accepts no second layout, so the old one must go before the new column is created.
    // Deleting a layout does not delete the widgets it arranged; the loop below removes those.
    delete m_items->layout();
    for (QWidget *child : m_items->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Unparenting takes the old card out of the holder at once, while deleteLater() delays its
        // destruction, since a rebuild may run while that card is still delivering its click.
        child->setParent(nullptr);
        child->deleteLater();
    }
    if (!m_controller || (m_controller->announcements.isEmpty() && !m_controller->showAnnualReport.value()))
        return;
    auto *column = new QVBoxLayout(m_items);
    column->setContentsMargins(20, 12, 20, 40);
    column->setSpacing(kGap);
    QPointer<AnnouncementController> controller = m_controller;
    // The report card goes into the column rather than the grid, so it stands first and takes the
    // full width in both layouts.
    if (m_controller->showAnnualReport.value()) {
        auto *report = new AnnualReportCard(m_controller->getAnnualReportYear());
        connect(report, &QAbstractButton::clicked, this, [controller] {
            if (controller)
                fw::fireAndForget(controller->openAnnualReport(), QStringLiteral("AnnouncementPage.report"));
        });
        column->addWidget(report);
    }
    // Creates one card and wires its click. The unread mark is read once here, which is why a
    // change of the unread ids has to rebuild. The click handler copies the id, because the item
    // it came from may be gone by the time of the click.
    auto cardFor = [this, controller](const Announcement &item) {
        auto *card = new AnnouncementCard(item, isUnread(item.modelId));
        const QString id = item.modelId;
        connect(card, &QAbstractButton::clicked, this, [controller, id] {
            if (controller)
                controller->navigateToDetail(id);
        });
        return card;
    };
    const QList<Announcement> &items = m_controller->announcements.value();
    if (m_columns == 1) {
        LogUtils::printLog(QStringLiteral("AnnouncementPage"),
                           QStringLiteral("构建列表视图: showAnnualReport=%1, annualReportYear=%2")
                               .arg(m_controller->showAnnualReport.value() ? QStringLiteral("true") : QStringLiteral("false"))
                               .arg(m_controller->getAnnualReportYear()),
                           QStringLiteral("list"));
        for (const Announcement &item : items)
            column->addWidget(cardFor(item));
    } else {
        auto *grid = new QGridLayout;
        grid->setSpacing(kGap);
        // The 40 are the left and right margins of the column. A stack 1240 wide with 3 columns
        // leaves 1200, less two gaps of 16 is 1168, so a cell is 389 wide and 277 high. The floor
        // of 300 keeps the sizes positive while the stack is still narrow or has no width.
        const int available = std::max(300, m_stack->width() - 40);
        const int cellWidth = (available - (m_columns - 1) * kGap) / m_columns;
        const int cellHeight = int(cellWidth / 1.4);
        for (int i = 0; i < items.size(); ++i) {
            QWidget *card = cardFor(items[i]);
            card->setFixedHeight(cellHeight);
            // Fills row by row: with 3 columns, item 4 lands in row 1, column 1.
            grid->addWidget(card, i / m_columns, i % m_columns);
        }
        // Equal stretch also reserves room for columns without a card, so a single card does not
        // spread over the whole row.
        for (int c = 0; c < m_columns; ++c)
            grid->setColumnStretch(c, 1);
        column->addLayout(grid);
    }
    if (m_controller->hasMore.value()) {
        auto *more = new LoadMoreRow(m_controller->isLoadingData());
        connect(more, &QAbstractButton::clicked, this, [controller] {
            if (controller)
                fw::fireAndForget(controller->loadMoreAnnouncements(), QStringLiteral("AnnouncementPage.loadMore"));
        });
        column->addWidget(more);
    }
}
