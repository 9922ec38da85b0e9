/*
 * Draws the bookshelf and keeps it in step with its controller. A stacked layout holds three
 * bodies, and rebuild picks one from the loading flag and the book list: once at the end of
 * construction, then when either observable or the theme changes. Placing the cards is a separate
 * step, layoutGrid, which works from the viewport width and also runs on every resize. Tap and
 * menu callbacks hold their own copy of the book and a QPointer to the controller, so they stay
 * usable after the list is replaced or the controller goes.
 */
#include "modules/epub_reader/epub_reader_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_controller.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/widgets/epub_book_card.h"
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_help_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_sheet_frame.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds a centred, wrapping label. The colour comes as a function of dark mode, not as a fixed
// value, so the style can be worked out again for the other theme.
QLabel *plain(const QString &text, qreal px, int weight, ThemeWatch::TokenColour colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    AppFont::setScaledFont(l, AppFont::font(px, weight), px);
    ThemeWatch::styled(l, [l, colour = std::move(colour)] {
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(colour(DesignTokens::isDark()).name(QColor::HexArgb)));
    });
    return l;
}

/// A large books icon in a tinted circle.
class TintedCircle : public QWidget {
public:
    TintedCircle() { setFixedSize(112, 112); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(DesignTokens::primary(), 0.12));
        p.drawEllipse(rect());
        // 28 pixels on each side of the 56 pixel icon fill the 112 pixel circle, which centres it.
        AppIcon::paint(p, Icons::library_books, QRectF(28, 28, 56, 56), DesignTokens::primary());
    }
};

/// One row of the book menu.
QWidget *menuRow(IconName icon, const QString &text, std::function<void()> onTap, bool dark)
{
    // Created without a parent: the row gets one when the caller adds it to the sheet's layout.
    auto *row = new TapArea;
    row->setCursor(Qt::PointingHandCursor);
    row->setFixedHeight(52);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(12);
    layout->addWidget(new GlyphIcon(icon, 22, DesignTokens::mainText(dark)));
    auto *label = plain(text, 15, QFont::Medium, &DesignTokens::mainText);
    // Replaces the centring that plain() sets.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label, 1);
    row->onTap = std::move(onTap);
    row->setObjectName(text);
    return row;
}

} // namespace

EpubReaderPage::EpubReaderPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EpubReaderPage"));
    // May be null. The page then stays on its loading view, and the import buttons do nothing.
    m_controller = fw::Container::instance().tryFind<EpubReaderController>();
    QPointer<EpubReaderController> controller = m_controller;
    // Shared by the app bar button and the floating one, so both start the same import.
    const auto import = [controller] {
        if (controller)
            fw::fireAndForget(controller->importEpubFile(), QStringLiteral("EpubReaderPage.import"));
    };
    auto *help = new UnifiedAppBarButton(
        Icons::help_outline, [] { EpubReaderHelpBottomSheet::show(); }, QStringLiteral("常见说明"));
    help->setObjectName(QStringLiteral("helpButton"));
    auto *add = new UnifiedAppBarButton(Icons::add, import, QStringLiteral("导入书籍"));
    add->setObjectName(QStringLiteral("importButton"));
    m_appBar = AppBarFactory::standard(QStringLiteral("我的书架"), { help, add });
    m_appBar->setTitleIcon(Icons::library_books);
    QVBoxLayout *body = framePage(this, m_appBar);

    auto *holder = new QWidget;
    m_stack = new QStackedLayout(holder);

    m_loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(plain(QStringLiteral("正在加载书架..."), 14, QFont::Normal, &DesignTokens::secondaryText));
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);

    m_empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new TintedCircle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(plain(QStringLiteral("还没有导入书籍"), 18, QFont::Bold, &DesignTokens::mainText));
    emptyColumn->addWidget(plain(
        QStringLiteral("点击右上角\"+\"按钮导入 EPUB 格式电子书"), 14, QFont::Normal, &DesignTokens::secondaryText));
    // Together with the stretch of 1 at the top this splits the spare height 1:2, which lifts the
    // block above the middle: of 300 spare pixels, 100 go above and 200 below.
    emptyColumn->addStretch(2);
    m_stack->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    makeSeeThrough(m_scroll);
    m_grid = new QWidget;
    m_scroll->setWidget(m_grid);
    // QScrollArea::setWidget turns this property on, so it must be cleared after that call, or the
    // grid would fill its own background.
    m_grid->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    body->addWidget(holder, 1);

    // A direct child of the page outside any layout, so it can float over the grid; resizeEvent
    // gives it its position.
    m_fab = new QPushButton(this);
    m_fab->setObjectName(QStringLiteral("floatingImportButton"));
    m_fab->setFixedSize(56, 56);
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setIcon(AppIcon::icon(Icons::add, QColor::fromRgba(EpubReaderStyle::white)));
    m_fab->setIconSize(QSize(28, 28));
    ThemeWatch::styled(m_fab, [fab = m_fab] {
        fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }")
                               .arg(DesignTokens::primary().name()));
    });
    connect(m_fab, &QPushButton::clicked, this, import);

    if (m_controller)
        fw::bindView(
            this, { m_controller->isLoading.notifier(), m_controller->books.notifier() }, [this] { rebuild(); });
    // The shelf's labels take their colours when built.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    // Needs the stack and its three bodies in place, since it switches between them at once.
    rebuild();
}

// Both bounds are inclusive: 1200 gives 6, 1199 and 600 give 5, 599 gives 3.
int EpubReaderPage::columnsFor(int width)
{
    if (width >= 1200)
        return 6;
    if (width >= 600)
        return 5;
    return 3;
}

// Goes by the width of the whole window, while layoutGrid sizes the cards by the viewport: a page
// narrower than its window gets smaller cards, not fewer columns.
int EpubReaderPage::columns() const
{
    const QWidget *w = window();
    return columnsFor(w ? w->width() : width());
}

// The pointers hold only until the next rebuild that shows the grid, which deletes these cards and
// makes new ones.
QList<EpubBookCard *> EpubReaderPage::cards() const
{
    return m_cards;
}

// Loading wins over whatever the list holds. The loading and empty branches return before the
// cards are touched, so earlier cards live on in the hidden grid until a later rebuild replaces
// them.
void EpubReaderPage::rebuild()
{
    if (!m_controller || m_controller->isLoading()) {
        m_state = BodyState::loading;
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (m_controller->books.isEmpty()) {
        m_state = BodyState::empty;
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_state = BodyState::grid;
    qDeleteAll(m_cards);
    m_cards.clear();
    QPointer<EpubReaderController> controller = m_controller;
    for (const EpubBookModel &book : m_controller->books()) {
        auto *card = new EpubBookCard(
            book,
            [controller, book] {
                if (controller)
                    controller->openBook(book);
            },
            [this, book] { showBookMenu(book); }, m_grid);
        // A child created under an already visible parent stays hidden until it is shown
        // explicitly.
        card->show();
        m_cards.append(card);
    }
    m_stack->setCurrentWidget(m_scroll);
    layoutGrid();
}

// Places the cards by hand, row by row, and then sizes the grid around them. It changes no card's
// content, so it may run as often as the size changes.
void EpubReaderPage::layoutGrid()
{
    if (!m_grid || m_cards.isEmpty())
        return;
    const int n = columns();
    const bool narrow = n == 3;
    const int hGap = narrow ? 10 : 12;
    const int vGap = narrow ? 26 : 12;
    const int margin = 16;
    const int available = m_scroll->viewport()->width();
    // Takes the two margins and the gaps between columns off the width and shares out the rest. A
    // viewport of 400 with 3 columns gives (400 - 32 - 20) / 3 = 116, with cards at x = 16, 142
    // and 268; the last ends at 384, one margin from the edge.
    const double cardW = (available - 2 * margin - (n - 1) * hGap) / double(n);
    const double cardH = cardW / EpubBookCard::aspectRatio;
    for (int i = 0; i < m_cards.size(); ++i) {
        // Card 4 in 3 columns lands in column 1 of row 1, both counted from zero.
        const int col = i % n;
        const int row = i / n;
        m_cards[i]->setGeometry(
            int(margin + col * (cardW + hGap)), int(margin + row * (cardH + vGap)), int(cardW), int(cardH));
    }
    // Rounds up so that a part-filled row counts: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = int((m_cards.size() + n - 1) / n);
    // Always a little taller than the view, so the grid always scrolls.
    m_grid->setFixedSize(
        available, qMax(int(2 * margin + rows * cardH + (rows - 1) * vGap) + 88, m_scroll->viewport()->height() + 1));
}

void EpubReaderPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button reaches 80 pixels up from the page's bottom edge (56 high, 24 above it). The 88
    // pixels layoutGrid adds below the rows let the last cards scroll clear of it, so change these
    // numbers together.
    m_fab->move(width() - m_fab->width() - 20, height() - m_fab->height() - 24);
    m_fab->raise();
    // The scroll area's viewport may not have its new width during this event, so the cards are
    // placed again once the event loop runs. With the page as context, the call is dropped if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this] { layoutGrid(); });
    layoutGrid();
}

void EpubReaderPage::showBookMenu(const EpubBookModel &book)
{
    auto *sheet = new EpubSheetFrame(0.0, QString());
    sheet->setObjectName(QStringLiteral("EpubBookMenu"));
    QPointer<EpubReaderController> controller = m_controller;
    // The row callbacks reach the sheet through this guard, as it may already be gone when one of
    // them runs.
    QPointer<EpubSheetFrame> guard = sheet;
    sheet->body()->addWidget(menuRow(
        Icons::info_outline, QStringLiteral("书籍信息"),
        [guard, book] {
            if (guard)
                guard->closeSheet();
            EpubBookInfoBottomSheet::show(book);
        },
        sheet->dark()));
    sheet->body()->addWidget(menuRow(
        Icons::delete_outline, QStringLiteral("删除书籍"),
        [guard, controller, book] {
            // The menu closes first, so that the confirmation deleteBook asks for does not open on
            // top of it.
            if (guard)
                guard->closeSheet();
            if (controller)
                fw::fireAndForget(controller->deleteBook(book), QStringLiteral("EpubReaderPage.deleteBook"));
        },
        sheet->dark()));
    // The two rows take 104 of these pixels; a third row of 52 would need a greater height.
    sheet->setFixedHeight(170);
    EpubSheetFrame::present(sheet, QStringLiteral("EpubReaderPage.bookMenu"));
}
