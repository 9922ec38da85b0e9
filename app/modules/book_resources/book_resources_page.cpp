/*
 * Builds the catalogue screen and redraws its parts when the controller's observables change. The
 * constructor creates the search field, category holder and result stack once; arranging puts
 * those same widgets into either a narrow column or a wide two-pane frame. User input goes to the
 * controller as search, filter and refresh calls, and what comes back through the bindings
 * rebuilds the category items, the results or the footer. Replaced widgets are hidden at once and
 * deleted later, because a rebuild can start inside a signal of the widget it replaces. Without a
 * controller the page still builds and shows its empty state.
 */
#include "modules/book_resources/book_resources_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/book_resources/book_resources_controller.h"
#include "modules/book_resources/widgets/book_resource_card.h"
#include "modules/book_resources/widgets/book_resources_icons.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "modules/book_resources/widgets/book_resources_text.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/scroll_controller.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace P = BookResourcesPalette;

namespace {

/// One category filter: a chip in the narrow row, a list item in the wide panel.
class CategoryItem : public QAbstractButton {
public:
    // `listForm` fixes the item's shape for its lifetime, so a switch between narrow and wide
    // needs new items.
    CategoryItem(const QString &label, bool selected, bool listForm, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_listForm(listForm)
    {
        setText(label);
        // Must come before setChecked, which a button that is not checkable ignores.
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("bookCategoryItem"));
        const QFontMetrics metrics(AppFont::font(14, QFont::DemiBold));
        if (listForm) {
            setFixedHeight(44);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            // The 52 covers the icon and the margins used in paintEvent. A label 100 wide gives a
            // chip 152 wide, whose text box comes to 106; the spare 6 leaves some room for the
            // bolder font of a checked chip.
            setFixedSize(metrics.horizontalAdvance(label) + 52, 36);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        const QColor primary = DesignTokens::primary();
        // One pixel in on each side, so that the outline, which is drawn centred on the path, is
        // not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        // Half the height makes the chip's ends round: 36 high gives a box of 34 and a radius of
        // 17.
        const qreal radius = m_listForm ? 12 : box.height() / 2;
        shape.addRoundedRect(box, radius, radius);
        QColor ink = DesignTokens::mainText(dark);
        if (isChecked() && !m_listForm) {
            p.fillPath(shape, primary);
            ink = P::white();
        } else if (isChecked()) {
            p.fillPath(shape, P::withAlpha(primary, 0.12));
            p.setPen(QPen(P::withAlpha(primary, 0.5), 1));
            p.drawPath(shape);
            ink = primary;
        } else {
            p.fillPath(
                shape, m_listForm ? P::withAlpha(DesignTokens::cardColor(dark), 0.6) : DesignTokens::cardColor(dark));
            p.setPen(QPen(DesignTokens::divider(dark), 1));
            p.drawPath(shape);
        }
        // The button's text is both the caption and the key for the icon, so changing the text
        // changes the icon too.
        const IconName icon = BookResourcesController::getCategoryIcon(text());
        const qreal left = box.left() + (m_listForm ? 14 : 12);
        AppIcon::paint(p, icon, QRectF(left, box.center().y() - 9, 18, 18), ink);
        p.setFont(AppFont::font(14, isChecked() ? QFont::Bold : QFont::DemiBold));
        p.setPen(ink);
        // Text starts 24 after the icon's left edge, that is 18 for the icon and a gap of 6. A
        // list item gives up 34 on the right whether checked or not, so its text is elided at the
        // same width in both states and ends 4 before the check mark.
        const QRectF textBox(left + 24, box.top(), box.right() - left - 24 - (m_listForm ? 34 : 8), box.height());
        TextPaint::draw(p, textBox, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
        if (isChecked() && m_listForm)
            AppIcon::paint(p, Icons::check_circle, QRectF(box.right() - 30, box.center().y() - 9, 18, 18), primary);
    }

private:
    bool m_listForm;
};

} // namespace

BookResourceGrid::BookResourceGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookResourceGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes over the given cards by becoming their parent and disposes of the ones held before. The
// list must therefore hold new cards: one already in the grid would be scheduled for deletion and
// then shown again.
void BookResourceGrid::setCards(const QList<BookResourceCard *> &cards)
{
    for (BookResourceCard *card : m_cards) {
        card->hide();
        card->deleteLater();
    }
    m_cards = cards;
    for (BookResourceCard *card : m_cards) {
        card->setParent(this);
        // Needed after setParent, which leaves a widget hidden.
        card->show();
    }
    // The parent layout has to ask for the height again, as the number of rows may differ. The
    // cards are also placed directly, since no resize event comes when the grid's own size stays
    // the same.
    updateGeometry();
    place();
}

void BookResourceGrid::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    // At least one column, because both the height and the placing divide by this number.
    m_columns = std::max(1, columns);
    updateGeometry();
    place();
}

// Has to use the same card size and spacing as place(), or the last row would be cut off or
// followed by a gap.
int BookResourceGrid::heightForWidth(int width) const
{
    if (m_cards.isEmpty())
        return 0;
    // Division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows, with two gaps of 14
    // between them.
    const int rows = int((m_cards.size() + m_columns - 1) / m_columns);
    const qreal cardWidth = qreal(width - spacing * (m_columns - 1)) / m_columns;
    const int cardHeight = int(cardWidth / BookResourceCard::aspectRatio);
    return rows * cardHeight + (rows - 1) * spacing;
}

QSize BookResourceGrid::sizeHint() const
{
    // 600 is only a nominal width; the layout gets the height for the real width from
    // heightForWidth.
    return { 600, heightForWidth(600) };
}

void BookResourceGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void BookResourceGrid::place()
{
    // The width stays fractional until each position is rounded, so the error does not add up
    // across a row. At width 600 with 3 columns a card is 190.67 wide and the columns start at 0,
    // 204 and 409.
    const qreal cardWidth = qreal(width() - spacing * (m_columns - 1)) / m_columns;
    const int cardHeight = int(cardWidth / BookResourceCard::aspectRatio);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_cards[i]->setGeometry(
            int(column * (cardWidth + spacing)), row * (cardHeight + spacing), int(cardWidth), cardHeight);
    }
}

BookResourcesPage::BookResourcesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BookResourcesPage"));
    m_controller = fw::Container::instance().tryFind<BookResourcesController>();
    // The callbacks below hold this guarded pointer and test it on each call, so one that runs
    // after the controller is gone does nothing.
    QPointer<BookResourcesController> controller = m_controller;

    auto *refreshButton = new UnifiedAppBarButton(
        Icons::refresh,
        [controller] {
            if (controller)
                fw::fireAndForget(controller->refreshResources(), QStringLiteral("BookResourcesPage.refresh"));
        },
        QStringLiteral("刷新"));
    auto *leading = new GlyphIcon(BookResourcesIcons::local_library, 22, BookResourcesPalette::white());
    QVBoxLayout *body
        = framePage(this, AppBarFactory::standard(QStringLiteral("图书资源"), { refreshButton }, nullptr, leading));
    m_body = new QWidget;
    body->addWidget(m_body, 1);
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);

    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral("搜索书名、作者、描述...");
    options.onChanged = [controller](const QString &text) {
        if (controller)
            controller->onSearchChanged(text);
    };
    options.onClear = [controller] {
        if (controller)
            fw::fireAndForget(controller->clearFilter(), QStringLiteral("BookResourcesPage.clear"));
    };
    m_search = new UnifiedSearchBar(controller ? controller->searchKeyword() : QString(), options);

    m_categoryHolder = new QWidget;
    new QVBoxLayout(m_categoryHolder);
    m_categoryHolder->layout()->setContentsMargins(0, 0, 0, 0);

    m_results = new QWidget;
    m_resultStack = new QStackedLayout(m_results);
    m_loading = new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在加载精彩内容..."));
    m_loading->setObjectName(QStringLiteral("bookResourcesLoading"));
    m_resultStack->addWidget(m_loading);
    m_empty = buildEmptyState();
    m_resultStack->addWidget(m_empty);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 4, 16, 16);
    contentLayout->setSpacing(12);
    m_refresh = new UnifiedSliverRefreshControl([controller]() -> QCoro::Task<> {
        if (controller)
            return controller->refreshResources();
        // The refresh control needs a task in either case, so this one finishes without doing
        // anything. The inner lambda captures nothing, which matters because the lambda object
        // itself is gone once the call returns.
        return []() -> QCoro::Task<> { co_return; }();
    });
    contentLayout->addWidget(m_refresh);
    m_grid = new BookResourceGrid;
    contentLayout->addWidget(m_grid);
    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("bookResourcesFooter"));
    m_footer->setFixedHeight(56);
    new QVBoxLayout(m_footer);
    contentLayout->addWidget(m_footer);
    contentLayout->addStretch(1);
    m_scroll = makeTransparentScrollArea(content);
    // Always scrollable, so a short grid can still be pulled.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_refresh->attach(m_scroll);
    m_resultStack->addWidget(m_scroll);

    if (m_controller) {
        // The controller follows the grid through this scroll area; its near-end paging depends on
        // it.
        m_controller->scrollController()->attach(m_scroll);
        fw::bindView(this, { m_controller->searchKeyword.notifier() },
            [this] { m_search->setInitialValue(m_controller->searchKeyword()); });
        fw::bindView(this, { m_controller->categories.notifier(), m_controller->selectedCategory.notifier() },
            [this] { rebuildCategories(); });
        // Both values are watched because the choice between loading, empty and grid reads both.
        // The paging flags are bound separately below, so a change in them redraws only the footer
        // and leaves the cards alone.
        fw::bindView(this, { m_controller->resources.notifier(), m_controller->isLoading.notifier() },
            [this] { rebuildResults(); });
        fw::bindView(this, { m_controller->isLoadingMore.notifier(), m_controller->hasMore.notifier() },
            [this] { rebuildFooter(); });
    }
    // Label and icon colours are handed over when the widgets are built, so a repaint alone would
    // keep the old theme's colours in the filter header and the empty state.
    ThemeWatch::onThemeChanged(this, [this] {
        rebuildCategories();
        rebuildResults();
        update();
    });
    // Comes before the rebuilds because it sets `m_wide`, which decides the form and margins of
    // the category panel.
    arrange();
    rebuildCategories();
    rebuildResults();
    rebuildFooter();
}

// Wide when the body is wider than 700 and also wider than it is high, or when the window reaches
// the desktop width. A body of 900 by 600 is wide; one of 900 by 1200 is wide only through the
// window's width.
bool BookResourcesPage::wantsWide() const
{
    const QSize size = m_body->size();
    const QWidget *w = window();
    const qreal windowWidth = w && w != this ? w->width() : width();
    return (size.width() > wideMinWidth && size.width() > size.height()) || windowWidth >= ScreenUtils::desktopMinWidth;
}

// Goes by the width of the window, not of the grid, so the side panel of the wide form does not
// lower the number of columns.
int BookResourcesPage::columnCount() const
{
    const QWidget *w = window();
    const qreal width = w && w != this ? w->width() : this->width();
    if (width >= ScreenUtils::desktopMinWidth)
        return 6;
    if (width >= ScreenUtils::tabletMinWidth)
        return 5;
    return 3;
}

// Builds a new frame for the current form and moves the search field, category holder and results
// into it. Adding them to the new layouts re-parents them, so the typed text, the cards and the
// scroll area carry over.
void BookResourcesPage::arrange()
{
    m_wide = wantsWide();
    m_arranged = true;
    QWidget *old = m_frame;
    m_frame = new QWidget;
    if (m_wide) {
        auto *row = new QHBoxLayout(m_frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        left->setFixedWidth(widePanelWidth);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->addWidget(m_search);
        leftColumn->addWidget(m_categoryHolder, 1);
        row->addWidget(left);
        auto *line = new QWidget;
        line->setFixedWidth(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(DesignTokens::isDark())));
        row->addWidget(line);
        row->addWidget(m_results, 1);
    } else {
        auto *column = new QVBoxLayout(m_frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_search);
        column->addWidget(m_categoryHolder);
        column->addWidget(m_results, 1);
    }
    m_body->layout()->addWidget(m_frame);
    // Only now may the old frame go: the shared widgets have left it and are not deleted along
    // with it.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    syncColumns();
    // The items are chips or list entries depending on `m_wide`, so the panel has to be made again
    // for the new form.
    rebuildCategories();
}

void BookResourcesPage::syncColumns()
{
    m_grid->setColumns(columnCount());
}

void BookResourcesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncColumns();
    // Queued, so that widgets are not re-parented while a resize is still being delivered. If
    // several resizes have queued a check, the first one to run makes the switch and the later
    // ones find `m_wide` already right. With the page as context, a pending call is dropped when
    // the page is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (wantsWide() != m_wide)
                arrange();
        },
        Qt::QueuedConnection);
}

QList<QAbstractButton *> BookResourcesPage::categoryItems() const
{
    return m_categoryItems;
}

// Replaces the whole panel instead of updating items, so each call reflects the controller's
// current labels, selection and theme. With no labels known, the holder is hidden and takes no
// space in the layout.
void BookResourcesPage::rebuildCategories()
{
    if (m_categoryPanel) {
        m_categoryPanel->hide();
        m_categoryPanel->deleteLater();
    }
    // Cleared before the early return, so that categoryItems() never hands out buttons that are
    // waiting for deletion.
    m_categoryItems.clear();
    if (!m_controller || m_controller->categories.isEmpty()) {
        m_categoryHolder->setVisible(false);
        return;
    }
    m_categoryHolder->setVisible(true);
    const bool dark = DesignTokens::isDark();
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(m_wide ? 16 : 20, 0, m_wide ? 16 : 20, m_wide ? 16 : 8);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new GlyphIcon(BookResourcesIcons::filter_list, 18, DesignTokens::primary()));
    header->addWidget(
        BookResourcesText::label(QStringLiteral("分类筛选"), 15, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(header);

    // The first entry stands for no filter and is told apart by its index, not its text. With
    // labels A and B and B selected, item 2 is checked; with an empty selection, item 0 is checked
    // and a click on it sends an empty label.
    QStringList labels = { QStringLiteral("全部") };
    labels += m_controller->categories();
    const QString selected = m_controller->selectedCategory();
    auto *items = new QWidget;
    // The casts give both branches one type, since the conditional operator finds no common type
    // for the two layout classes by itself.
    QBoxLayout *itemLayout = m_wide ? static_cast<QBoxLayout *>(new QVBoxLayout(items))
                                    : static_cast<QBoxLayout *>(new QHBoxLayout(items));
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->setSpacing(8);
    QPointer<BookResourcesController> controller = m_controller;
    for (int i = 0; i < labels.size(); ++i) {
        const QString label = labels[i];
        const bool isSelected = i == 0 ? selected.isEmpty() : label == selected;
        auto *item = new CategoryItem(label, isSelected, m_wide);
        const QString sent = i == 0 ? QString() : label;
        connect(item, &QAbstractButton::clicked, this, [item, isSelected, controller, sent] {
            // A click has already flipped the checkable button, so its state is put back before
            // the controller is called. That call can change the selection and rebuild this panel,
            // after which the item is on its way out.
            item->setChecked(isSelected); // the controller decides
            if (controller)
                fw::fireAndForget(controller->filterByCategory(sent), QStringLiteral("BookResourcesPage.filter"));
        });
        itemLayout->addWidget(item);
        m_categoryItems << item;
    }
    itemLayout->addStretch(1);
    auto *scroll = makeTransparentScrollArea(items, !m_wide);
    if (!m_wide)
        scroll->setFixedHeight(40);
    // The wide list takes the remaining height of the panel, while the chip row keeps its fixed
    // 40, enough for chips 36 high.
    column->addWidget(scroll, m_wide ? 1 : 0);
    m_categoryPanel = panel;
    m_categoryHolder->layout()->addWidget(panel);
}

// Returns a widget without a parent; the result stack becomes its owner when it is added. The
// colours are fixed here, so a new theme needs a new widget.
QWidget *BookResourcesPage::buildEmptyState()
{
    const bool dark = DesignTokens::isDark();
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("bookResourcesEmpty"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(
        new GlyphIcon(Icons::library_books, 72, P::withAlpha(DesignTokens::primary(), 0.6)), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(
        BookResourcesText::label(QStringLiteral("暂无图书资源"), 18, QFont::Bold, DesignTokens::mainText(dark)), 0,
        Qt::AlignHCenter);
    column->addSpacing(6);
    // Centred by its own alignment: a wrapped label given a place in the column gets one line's height.
    QLabel *hint = BookResourcesText::label(
        QStringLiteral("请登录后再试或调整筛选条件"), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    column->addStretch(2);
    return empty;
}

// Picks one of three screens from the controller's state and keeps `m_state` in step with the
// widget shown. The grid is emptied in the loading and empty states, so no cards of an earlier
// result remain behind them.
void BookResourcesPage::rebuildResults()
{
    if (!m_controller) {
        m_state = ListState::empty;
        m_resultStack->setCurrentWidget(m_empty);
        return;
    }
    // The loading screen appears only while there is nothing to show; a refresh that starts with
    // entries still in the list leaves the cards visible.
    if (m_controller->isLoading() && m_controller->resources.isEmpty()) {
        m_state = ListState::loading;
        m_resultStack->setCurrentWidget(m_loading);
        m_grid->setCards({});
        return;
    }
    if (m_controller->resources.isEmpty()) {
        m_state = ListState::empty;
        m_grid->setCards({});
        // Rebuilt for the theme.
        m_resultStack->removeWidget(m_empty);
        // Removed from the stack first, because the deletion is deferred and the stack would
        // otherwise hold the old and the new empty screen together.
        m_empty->deleteLater();
        m_empty = buildEmptyState();
        m_resultStack->addWidget(m_empty);
        m_resultStack->setCurrentWidget(m_empty);
        return;
    }
    m_state = ListState::grid;
    QPointer<BookResourcesController> controller = m_controller;
    QList<BookResourceCard *> cards;
    // Every change of the list makes all cards anew: 20 entries followed by 20 more give 40 new
    // cards, not 20 added ones. Each card's callback keeps its own copy of the entry, so a click
    // does not depend on the list staying unchanged.
    for (const BookResourceResponse &entry : m_controller->resources()) {
        cards << new BookResourceCard(entry, [controller, entry] {
            if (controller)
                controller->openResourceDetail(entry);
        });
    }
    m_grid->setCards(cards);
    m_resultStack->setCurrentWidget(m_scroll);
}

void BookResourcesPage::rebuildFooter()
{
    QLayout *layout = m_footer->layout();
    // takeAt passes the layout item to the caller, and deleting the item does not delete its
    // widget, so the two are released separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool loadingMore = m_controller && m_controller->isLoadingMore();
    const bool more = m_controller && m_controller->hasMore();
    // The strip stays visible, though empty, while more pages exist, so the content keeps its
    // height when loading starts. It goes away only when nothing is loading and no page is left.
    m_footer->setVisible(loadingMore || more);
    if (loadingMore) {
        auto *loader = new LoadingAnimation(LoadingType::gif, LoadingSize::small, QStringLiteral("加载更多..."));
        loader->setObjectName(QStringLiteral("bookResourcesLoadingMore"));
        layout->addWidget(loader);
        layout->setAlignment(loader, Qt::AlignCenter);
    }
}

bool BookResourcesPage::showsFooter() const
{
    // Asks whether the footer itself was hidden. isVisible would also be false whenever the page
    // or the scroll area is not on screen.
    return !m_footer->isHidden();
}

bool BookResourcesPage::footerShowsLoading() const
{
    const QWidget *loader = m_footer->findChild<QWidget *>(QStringLiteral("bookResourcesLoadingMore"));
    // A removed loader remains a child until its deferred deletion, so finding one is not enough;
    // it must not be hidden either.
    return loader && !loader->isHidden();
}
