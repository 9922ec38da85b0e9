/*
 * Puts the store page together and swaps its body when the width crosses a layout threshold, while
 * the app bar stays in place. _build makes the phone or the sidebar body, leaves m_scroll and
 * m_bookArea pointing into it, attaches the controller to the new scroll area and calls
 * _rebuildBooks. After that the bound notifiers call _rebuildBooks again, which empties m_bookArea
 * and fills it from the controller's present state. Grid cells are sized in a separate step,
 * _sizeGridCells, which runs after a grid is rebuilt and when its viewport is resized.
 */
#include "modules/wordbook_store/vocabulary_store_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/wordbook_store/vocabulary_store_card.h"
#include "modules/wordbook_store/vocabulary_store_controller.h"
#include "modules/wordbook_store/vocabulary_store_palette.h"
#include "modules/wordbook_store/vocabulary_store_views.h"
#include "utils/dialog_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/feedback/wordbook_feedback_bottom_sheet.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/scroll_controller.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The layouts and the width sum in _sizeGridCells both read these two values, which keeps spacing
// and arithmetic in step.
constexpr int kStoreGridGap = 20;
constexpr int kStoreGridMargin = 20;

bool storePageSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    // An unregistered AuthService counts as signed out, so the guarded actions lead to the login
    // prompt.
    return auth && auth->isLoggedInValue();
}

} // namespace

VocabularyStorePage::VocabularyStorePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VocabularyStorePage"));
    m_controller = fw::Container::instance().tryFind<VocabularyStoreController>();
    auto *frame = new QWidget;
    m_frameColumn = new QVBoxLayout(frame);
    m_frameColumn->setContentsMargins(0, 0, 0, 0);
    m_frameColumn->setSpacing(0);
    m_frameColumn->addWidget(_buildAppBar());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppBackground(frame));
    // Without a controller the page still shows its frame, but nothing is bound and the book area
    // stays empty.
    if (m_controller) {
        VocabularyStoreController &c = *m_controller;
        auto *theme = fw::Container::instance().tryFind<ThemeService>();
        auto *auth = fw::Container::instance().tryFind<AuthService>();
        // Sign-in and theme are watched too, because the empty state depends on sign-in and takes
        // its colours when it is built. Those two entries are null when their service is not
        // registered.
        fw::bindView(this,
            { c.vocabularyBooks.notifier(), c.isLoading.notifier(), c.hasMoreData.notifier(),
                c.isLoadingMore.notifier(), c.addingBookIds.notifier(), auth ? auth->isLoggedIn.notifier() : nullptr,
                theme ? theme->isDarkMode.notifier() : nullptr },
            [this] { _rebuildBooks(); });
    }
    // Unconditional, since m_layout already reads mobile before anything is built and a comparison
    // like the one in resizeEvent would skip a first phone layout.
    _build(layoutFor(width()));
}

// Each threshold belongs to the wider layout: 599 gives mobile, 600 and 1199 give tablet, 1200
// gives desktop.
VocabularyStorePage::Layout VocabularyStorePage::layoutFor(int width)
{
    if (width >= 1200)
        return Layout::desktop;
    if (width >= 600)
        return Layout::tablet;
    return Layout::mobile;
}

void VocabularyStorePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Layout wanted = layoutFor(event->size().width());
    // The grid's cells follow its viewport (see eventFilter), not the page.
    if (wanted != m_layout)
        _build(wanted);
}

QWidget *VocabularyStorePage::_buildAppBar()
{
    auto *feedback = new UnifiedAppBarButton(
        Icons::lightbulb, [] { WordbookFeedbackBottomSheet::show(); }, QStringLiteral("建议反馈"), false,
        DesignTokens::primary());
    auto *mine = new UnifiedAppBarButton(
        Icons::bookmark, [this] { _goToMyVocabularyPage(); }, QStringLiteral("我的词书"), false,
        VocabularyStorePalette::bookmarkOrange());
    return AppBarFactory::standard(QStringLiteral("词书商店"), { feedback, mine });
}

void VocabularyStorePage::_build(Layout layout)
{
    // Set before any cell is placed: tablet and desktop share one builder and differ through
    // columns(), which reads this field.
    m_layout = layout;
    if (m_body) {
        // Out of the tree at once: the old layout's views must not be found while they wait for deletion.
        m_frameColumn->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        // Deferred because a switch starts inside resizeEvent, where the old views may still have
        // events under way.
        m_body->deleteLater();
    }
    // Both point into the old body. m_scroll needs no reset, since either builder overwrites it.
    m_grid = nullptr;
    m_bookArea = nullptr;
    m_body = layout == Layout::mobile ? _buildMobileLayout() : _buildTabletLayout();
    m_frameColumn->addWidget(m_body, 1);
    // Every build makes a new scroll area, so the controller has to be attached again.
    if (m_controller)
        m_controller->scrollController()->attach(m_scroll);
    // The new viewport has not been laid out yet, so grid cells sized by this call are provisional
    // until eventFilter sees the resize.
    _rebuildBooks();
}

QWidget *VocabularyStorePage::_buildMobileLayout()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(4);
    column->addWidget(VocabularySearchBarWidget::forStore(m_controller, QStringLiteral("VocabularyStorePage.refresh")));
    column->addWidget(new DynamicFilterChipsWidget(m_controller));
    auto *books = new QWidget;
    m_bookArea = new QVBoxLayout(books);
    m_bookArea->setContentsMargins(16, 8, 16, 0);
    m_bookArea->setSpacing(12);
    column->addWidget(books);
    column->addStretch(1);
    m_scroll = makeTransparentScrollArea(content);
    return m_scroll;
}

QWidget *VocabularyStorePage::_buildTabletLayout()
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new VocabularyStoreSidebar(m_controller));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kStoreGridMargin, 16, kStoreGridMargin, 16);
    column->setSpacing(16);
    auto *heading = new QLabel(QStringLiteral("词书广场"));
    AppFont::setScaledFont(heading, AppFont::font(20, QFont::Bold), 20);
    QPalette p = heading->palette();
    p.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    heading->setPalette(p);
    column->addWidget(heading);
    auto *books = new QWidget;
    m_bookArea = new QVBoxLayout(books);
    m_bookArea->setContentsMargins(0, 0, 0, 0);
    column->addWidget(books);
    column->addStretch(1);
    m_scroll = makeTransparentScrollArea(content);
    // The cells follow the viewport, which settles only after the sidebar has taken its width.
    m_scroll->viewport()->installEventFilter(this);
    row->addWidget(m_scroll, 1);
    return body;
}

bool VocabularyStorePage::eventFilter(QObject *watched, QEvent *event)
{
    // The comparison with the current viewport matters because a replaced one keeps this filter
    // until its deferred deletion.
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        _sizeGridCells();
    // The scroll area filters its viewport as well, and returning true here would keep the resize
    // from it.
    return QWidget::eventFilter(watched, event);
}

int VocabularyStorePage::columns() const
{
    switch (m_layout) {
    case Layout::desktop:
        return 3;
    case Layout::tablet:
        return 2;
    case Layout::mobile:
        return 1;
    }
    return 1;
}

// Shows one of three states, tested in this order: loading hides books already held, an empty list
// gives the empty state, and otherwise the cards appear. Cells are built anew on each call, so
// they must not hold state that has to outlive a notification.
void VocabularyStorePage::_rebuildBooks()
{
    if (!m_bookArea)
        return;
    clearVocabularyLayout(m_bookArea);
    m_grid = nullptr;
    m_loadingMore = nullptr;
    if (!m_controller)
        return;
    VocabularyStoreController &c = *m_controller;
    const bool grid = m_layout != Layout::mobile;
    if (c.isLoading()) {
        m_bookArea->addWidget(new VocabularyStoreSkeleton(grid));
        return;
    }
    if (c.vocabularyBooks.isEmpty()) {
        m_bookArea->addWidget(new VocabularyStoreEmptyState(m_controller));
        return;
    }
    QList<QWidget *> cells;
    for (const Wordbook &book : c.vocabularyBooks()) {
        const QString id = book.wordbookId.value_or(QString());
        // The callbacks hold their own copy of the book, since the controller's list can change
        // while the card is on screen.
        cells << new VocabularyStoreCard(
            book, book.isAdded, c.isBookAdding(id), [this, book] { _handleBookAction(book); },
            [this, book] { _onBookTap(book); }, grid);
    }
    // This cell exists as long as more data remains, but it has content only while a further page
    // loads; at rest its height is zero.
    if (c.hasMoreData()) {
        m_loadingMore = new QWidget;
        m_loadingMore->setObjectName(QStringLiteral("storeLoadingMore"));
        auto *l = new QVBoxLayout(m_loadingMore);
        l->setContentsMargins(16, 16, 16, 16);
        if (c.isLoadingMore())
            l->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small), 0, Qt::AlignCenter);
        else
            m_loadingMore->setFixedHeight(0);
        cells << m_loadingMore;
    }
    if (!grid) {
        for (QWidget *cell : std::as_const(cells))
            m_bookArea->addWidget(cell);
        return;
    }
    m_grid = new QGridLayout;
    m_grid->setSpacing(kStoreGridGap);
    const int cols = columns();
    // Fills row by row: with 2 columns, cell 3 goes to row 1, column 1. The loading cell was
    // appended last and so follows the last card.
    for (int i = 0; i < cells.size(); ++i)
        m_grid->addWidget(cells[i], i / cols, i % cols);
    // The cells were made without a parent; joining the layout of a widget gives them one.
    m_bookArea->addLayout(m_grid);
    _sizeGridCells();
}

void VocabularyStorePage::_sizeGridCells()
{
    if (!m_grid || !m_scroll)
        return;
    const int cols = columns();
    const int available = m_scroll->viewport()->width() - 2 * kStoreGridMargin;
    // With a viewport of 1000 and 3 columns, 960 is available, the two gaps take 40, and each cell
    // becomes 920 / 3 = 306 wide and 408 tall. In a very narrow viewport the floor of 120 wins,
    // even if the row then exceeds the viewport.
    const int cellWidth = qMax(120, (available - kStoreGridGap * (cols - 1)) / cols);
    int cellHeight = int(cellWidth / 0.75);
    // Two passes, because one card's minimum height can raise the height of all. The loading cell
    // shares the width but is left out of the height, so it stays flat at rest.
    for (int i = 0; i < m_grid->count(); ++i)
        if (QWidget *w = m_grid->itemAt(i)->widget()) {
            w->setFixedWidth(cellWidth);
            // Narrow cells grow taller, all alike, rather than cut off their button.
            if (w != m_loadingMore)
                cellHeight = qMax(cellHeight, w->minimumSizeHint().height());
        }
    for (int i = 0; i < m_grid->count(); ++i)
        if (QWidget *w = m_grid->itemAt(i)->widget(); w && w != m_loadingMore)
            w->setFixedHeight(cellHeight);
}

QList<VocabularyStoreCard *> VocabularyStorePage::cards() const
{
    return m_body ? m_body->findChildren<VocabularyStoreCard *>() : QList<VocabularyStoreCard *>{};
}

bool VocabularyStorePage::showsLoadingMore() const
{
    // The placeholder is present even at rest, so the animation inside it is what reveals a
    // running load.
    return m_loadingMore && m_loadingMore->findChild<LoadingAnimation *>();
}

void VocabularyStorePage::_onBookTap(const Wordbook &book)
{
    if (!book.wordbookId || book.wordbookId->isEmpty())
        return;
    QVariantMap arguments{ { QStringLiteral("wordbookId"), *book.wordbookId } };
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::wordbookWords, arguments),
        QStringLiteral("VocabularyStorePage.openBook"));
}

void VocabularyStorePage::_handleBookAction(const Wordbook &book)
{
    // Sign-in is tested first, so a signed-out user gets the prompt even on a book marked as
    // added.
    if (!storePageSignedIn()) {
        fw::fireAndForget(_showLoginPrompt(), QStringLiteral("VocabularyStorePage.loginPrompt"));
        return;
    }
    if (book.isAdded || !m_controller)
        return;
    fw::fireAndForget(m_controller->addVocabularyBook(book.wordbookId.value_or(QString())),
        QStringLiteral("VocabularyStorePage.add"));
}

void VocabularyStorePage::_goToMyVocabularyPage()
{
    if (!storePageSignedIn()) {
        fw::fireAndForget(_showLoginPrompt(), QStringLiteral("VocabularyStorePage.loginPrompt"));
        return;
    }
    MyVocabularyPage::push();
}

// Uses no page state, so the coroutine can stay suspended on the dialog after the page has gone.
// The route to login runs in the callback given to the dialog, not after the await.
QCoro::Task<> VocabularyStorePage::_showLoginPrompt()
{
    auto asking = DialogUtils::showConfirmDialog(
        QStringLiteral("去登录"), QStringLiteral("登录后即可添加词书到您的学习计划中"),
        [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::login), QStringLiteral("VocabularyStore.login"));
        },
        QStringLiteral("请先登录"));
    co_await std::move(asking);
}
