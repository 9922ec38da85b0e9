/*
 * Builds the reading tab's screen: app bar, pull-to-refresh, search box, category tabs and the
 * article list in one scroll area. User actions go into the controller's load calls; the results
 * come back through its observables, whose changes sync the tabs and search box or rebuild the
 * list from scratch. The list shows one of four states, picked by rebuildList(). The search box,
 * tabs and list layout must exist before the bindings and the first margins pass, which touch
 * them. Without a controller the page stays on placeholders.
 */
#include "modules/reading/reading_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/reading/reading_controller.h"
#include "modules/reading/widgets/optimized_article_card.h"
#include "widgets/app_bar_factory.h"
#include "widgets/custom_btn_widget.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/selection_blend.h"
#include "widgets/tablet_adaptive_container.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

struct ReadingTab {
    const char *label;
    ArticleCategory category;
};
// m_tabButtons is filled in this order and syncTabs() pairs the two by index, so the orders must
// match. categoryTab() finds a button by its label, so the labels must differ.
constexpr ReadingTab kReadingTabs[] = {
    { "全部", ArticleCategory::all },
    { "文化", ArticleCategory::culture },
    { "故事", ArticleCategory::story },
    { "生活", ArticleCategory::life },
};

/// One category tab: primary fill when selected, card colour with a thin border otherwise; the
/// change blends over 200 ms.
class ReadingCategoryTab : public QAbstractButton {
public:
    explicit ReadingCategoryTab(const QString &label, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_blend(new SelectionBlend(false, this, [this] { update(); }))
    {
        setText(label);
        setCheckable(true);
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_blend->setSelected(on, isVisible()); });
    }
    qreal selection() const { return m_blend->value(); }

protected:
    // Draws from the blend value t, 0 for unselected and 1 for selected. The box is inset by 3 px
    // at the bottom to leave room for the glow: in the 40 px tab it spans 1 to 37, and the glow,
    // moved down by 2, ends at 39.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        const qreal t = m_blend->value();
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        if (t > 0) {
            QPainterPath glow;
            glow.addRoundedRect(box.translated(0, 2), 12, 12);
            p.fillPath(glow, withOpacity(DesignTokens::primary(), 0.25 * t));
        }
        p.fillPath(shape, SelectionBlend::mix(DesignTokens::cardColor(dark), DesignTokens::primary(), t));
        // The border fades as the fill comes in: at t = 0.25 it keeps three quarters of its own
        // alpha, and at 1 it is not drawn.
        if (t < 1) {
            QColor border = DesignTokens::divider(dark);
            border.setAlphaF(border.alphaF() * float(1 - t));
            p.setPen(QPen(border, 1));
            p.drawPath(shape);
        }
        p.setPen(SelectionBlend::mix(DesignTokens::secondaryText(dark), DesignTokens::cardColor(false), t));
        // The weight has no steps in between here, so the text turns bold at the halfway point.
        p.setFont(AppFont::font(14, t >= 0.5 ? QFont::Bold : QFont::Medium));
        TextPaint::draw(p, box, Qt::AlignCenter, text());
    }

private:
    SelectionBlend *m_blend;
};

// Returns a label without a parent; the layout it is added to gives it one. The ARGB form of the
// colour keeps its alpha in the style sheet, which a plain RGB name would lose.
QLabel *readingLabel(const QString &text, qreal px, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, AppFont::font(px, weight), px);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

} // namespace

ReadingPage::ReadingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReadingPage"));
    m_controller = fw::Container::instance().tryFind<ReadingController>();
    // The callbacks below hold this guarded copy, so they do nothing to the controller once it is
    // gone.
    QPointer<ReadingController> controller = m_controller;

    auto *refreshButton = new UnifiedAppBarButton(
        Icons::refresh,
        [controller] {
            if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
                haptics->lightImpact();
            if (controller)
                fw::fireAndForget(controller->refreshArticles(), QStringLiteral("ReadingPage.refresh"));
        },
        QStringLiteral("刷新文章"));
    QVBoxLayout *body = framePage(this,
        AppBarFactory::standard(QStringLiteral("俄语阅读"), { refreshButton }, nullptr,
            new GlyphIcon(Icons::menu, 22, DesignTokens::mainText(DesignTokens::isDark()))));

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(m_scroll);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // The control expects a task, so without a controller it gets one that finishes at once.
    m_refresh = new UnifiedSliverRefreshControl([controller]() -> QCoro::Task<> {
        if (controller)
            return controller->refreshArticles();
        return []() -> QCoro::Task<> { co_return; }();
    });
    m_contentLayout->addWidget(m_refresh);

    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral("搜索文章...");
    // An emptied box goes to clearSearch(), which loads without a refresh and so can use a cached
    // page; other text goes to searchArticles(), which refreshes.
    options.onChanged = [controller](const QString &text) {
        if (!controller)
            return;
        if (text.isEmpty())
            fw::fireAndForget(controller->clearSearch(), QStringLiteral("ReadingPage.clearSearch"));
        else
            fw::fireAndForget(controller->searchArticles(text), QStringLiteral("ReadingPage.search"));
    };
    options.onClear = [controller] {
        if (controller)
            fw::fireAndForget(controller->clearSearch(), QStringLiteral("ReadingPage.clear"));
    };
    // The controller can outlive the page, so a search kept from before is put back into the new
    // box.
    m_search = new UnifiedSearchBar(controller ? controller->searchQuery() : QString(), options);
    m_contentLayout->addWidget(m_search);
    m_tabs = buildCategoryTabs();
    m_contentLayout->addWidget(m_tabs);
    m_contentLayout->addSpacing(16);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setSpacing(0);
    m_contentLayout->addWidget(m_list, 1);
    m_contentLayout->addSpacing(32);
    m_scroll->setWidget(m_content);
    // setWidget turns the background on; the page background shows through.
    m_content->setAutoFillBackground(false);
    m_refresh->attach(m_scroll);
    body->addWidget(new TabletAdaptiveContainer(m_scroll, 1000), 1);

    if (m_controller) {
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (m_controller)
                m_controller->_onScroll(value, m_scroll->verticalScrollBar()->maximum());
        });
        fw::bindView(this, { m_controller->searchQuery.notifier() },
            [this] { m_search->setInitialValue(m_controller->searchQuery()); });
        fw::bindView(this, { m_controller->selectedCategory.notifier() }, [this] { syncTabs(); });
        // isLoading is watched so that a load swaps the list for placeholders, hasMore so that the
        // footer changes at the last page. An appended page also rebuilds all the cards.
        fw::bindView(this,
            { m_controller->isLoading.notifier(), m_controller->articles.notifier(), m_controller->hasMore.notifier(),
                m_controller->loadError.notifier() },
            [this] { rebuildList(); });
    }
    // Labels and state icons get their colours when built, so a new theme needs a new list.
    ThemeWatch::onThemeChanged(this, [this] {
        rebuildList();
        update();
    });
    applyMargins();
    syncTabs();
    rebuildList();
}

// Measures the window rather than the page, except when the page is itself the window, as during
// construction without a parent.
bool ReadingPage::isLargeScreen() const
{
    const QWidget *w = window();
    return (w && w != this ? w->width() : width()) >= largeScreenWidth;
}

// Returns -1 for an unknown label, outside the 0 to 1 of a blend. ReadingCategoryTab declares no
// Q_OBJECT, so qobject_cast is not an option here.
qreal ReadingPage::categoryTabSelection(const QString &label) const
{
    if (auto *tab = dynamic_cast<ReadingCategoryTab *>(categoryTab(label)))
        return tab->selection();
    return -1;
}

QAbstractButton *ReadingPage::categoryTab(const QString &label) const
{
    for (QAbstractButton *b : m_tabButtons)
        if (b->text() == label)
            return b;
    return nullptr;
}

QWidget *ReadingPage::buildCategoryTabs()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(12);
    for (const ReadingTab &tab : kReadingTabs) {
        auto *button = new ReadingCategoryTab(QString::fromUtf8(tab.label));
        const ArticleCategory category = tab.category;
        // Connected to clicked, which setChecked() does not emit, so syncTabs() can move the
        // selection without starting a load.
        connect(button, &QAbstractButton::clicked, this, [this, category] {
            syncTabs(); // the click toggled it; the controller decides
            if (m_controller)
                fw::fireAndForget(m_controller->changeCategory(category), QStringLiteral("ReadingPage.changeCategory"));
        });
        layout->addWidget(button, 1);
        m_tabButtons << button;
    }
    return row;
}

// setChecked() emits toggled only on a change, so repeated calls leave the blends alone. Without a
// controller the tab for all categories is selected.
void ReadingPage::syncTabs()
{
    const ArticleCategory selected = m_controller ? m_controller->selectedCategory() : ArticleCategory::all;
    for (int i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons[i]->setChecked(kReadingTabs[i].category == selected);
}

void ReadingPage::applyMargins()
{
    const int margin = isLargeScreen() ? 32 : 16;
    m_search->setContentsMargins(0, 0, 0, 0);
    m_tabs->layout()->setContentsMargins(margin, 0, margin, 0);
    m_listLayout->setContentsMargins(margin, 0, margin, 0);
}

void ReadingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_builtLarge holds the size class of the last rebuild, so dragging a window edge rebuilds
    // the list only when the width crosses largeScreenWidth, not at each step.
    if (isLargeScreen() != m_builtLarge) {
        applyMargins();
        rebuildList();
    }
}

void ReadingPage::rebuildList()
{
    // takeAt() hands the item over, so it is deleted here; spacers have no widget. A rebuild can
    // start inside a click on one of these widgets, as when the retry button sets isLoading, so
    // they are hidden and detached now but deleted later from the event loop.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const bool large = isLargeScreen();
    m_builtLarge = large;
    const bool dark = DesignTokens::isDark();
    // The order matters: loading wins over articles, so a refresh shows placeholders even with a
    // full list, and an error text counts only while the list is empty.
    if (!m_controller || m_controller->isLoading()) {
        m_state = ListState::skeleton;
        for (int i = 0; i < skeletonCount; ++i) {
            m_listLayout->addWidget(buildSkeleton(large, dark));
            m_listLayout->addSpacing(16);
        }
    } else if (!m_controller->articles.isEmpty()) {
        m_state = ListState::articles;
        QPointer<ReadingController> controller = m_controller;
        // The callback keeps its own copy of the article, so a tap does not depend on the
        // controller's list, which a load can replace.
        for (const Article &article : m_controller->articles()) {
            m_listLayout->addWidget(new OptimizedArticleCard(
                article,
                [controller, article] {
                    if (controller)
                        controller->selectArticle(article);
                },
                large));
        }
        m_listLayout->addWidget(buildFooter(dark));
    } else if (!m_controller->loadError().isEmpty()) {
        m_state = ListState::error;
        m_listLayout->addWidget(buildErrorState(dark));
    } else {
        m_state = ListState::empty;
        m_listLayout->addWidget(buildEmptyState(dark));
    }
    // Takes up spare height so that a short list stays at the top.
    m_listLayout->addStretch(1);
}

// Takes its cover size and row height from the card class, so the placeholders follow a change
// made there.
QWidget *ReadingPage::buildSkeleton(bool large, bool dark)
{
    const QSize cover = OptimizedArticleCard::coverSize(large);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("readingSkeleton"));
    card->setFixedHeight(cover.height());
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(CustomShimmerWidget::skeletonBlock(dark, cover.width(), cover.height(), ShimmerShape::rounded(12)));
    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 12, 0, 12);
    text->setSpacing(10);
    text->addWidget(CustomShimmerWidget::skeletonBlock(dark, 150, 18, ShimmerShape::rounded(4)));
    auto *full = CustomShimmerWidget::skeletonBlock(dark, 200, 14, ShimmerShape::rounded(4));
    // These lines lift the block's width limits so that this bar fills the row, while the others
    // keep their 150, 100 and 80 px.
    full->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    full->setMinimumWidth(0);
    full->setMaximumWidth(QWIDGETSIZE_MAX);
    text->addWidget(full);
    text->addWidget(CustomShimmerWidget::skeletonBlock(dark, 100, 14, ShimmerShape::rounded(4)));
    text->addStretch(1);
    text->addWidget(CustomShimmerWidget::skeletonBlock(dark, 80, 16, ShimmerShape::rounded(6)));
    row->addLayout(text, 1);
    return card;
}

namespace {

/// The centred column of a list state that stands in for the articles.
QVBoxLayout *listStateColumn(QWidget *state, const QString &name)
{
    state->setObjectName(name);
    state->setMinimumHeight(360);
    auto *column = new QVBoxLayout(state);
    // Callers close the column with a stretch of 2, which puts the content above the middle: with
    // 360 px of height and 150 px of content, 70 px go above it and 140 px below.
    column->addStretch(1);
    return column;
}

} // namespace

QWidget *ReadingPage::buildEmptyState(bool dark)
{
    auto *empty = new QWidget;
    QVBoxLayout *column = listStateColumn(empty, QStringLiteral("readingEmpty"));
    auto *badge = new QWidget;
    badge->setFixedSize(96, 96);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;")
                             .arg(withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    auto *badgeLayout = new QVBoxLayout(badge);
    badgeLayout->addWidget(new GlyphIcon(Icons::menu_book, 44, DesignTokens::primary()), 0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(
        readingLabel(emptyText, 16, QFont::Medium, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
    column->addStretch(2);
    return empty;
}

// Reads m_controller without a test, so it may be called only when there is one, as in
// rebuildList(), which handles the null case first.
QWidget *ReadingPage::buildErrorState(bool dark)
{
    auto *error = new QWidget;
    QVBoxLayout *column = listStateColumn(error, QStringLiteral("readingError"));
    column->addWidget(new GlyphIcon(Icons::wifi_off, 56, DesignTokens::secondaryText(dark)), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel *message = readingLabel(m_controller->loadError(), 16, QFont::Medium, DesignTokens::secondaryText(dark));
    message->setObjectName(QStringLiteral("readingErrorMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    column->addSpacing(20);
    QPointer<ReadingController> controller = m_controller;
    // A retry is a refresh, so it skips the cache and resets the page.
    auto *retry = new CustomBtnWidget(retryText, [controller] {
        if (controller)
            fw::fireAndForget(controller->refreshArticles(), QStringLiteral("ReadingPage.retry"));
    });
    retry->setObjectName(QStringLiteral("readingRetry"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return error;
}

// Chooses between the animation and the closing line by hasMore alone. It starts no load itself;
// that is left to the scroll position.
QWidget *ReadingPage::buildFooter(bool dark)
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("readingFooter"));
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 8, 0, 8);
    if (m_controller && m_controller->hasMore())
        layout->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small), 0, Qt::AlignCenter);
    else
        layout->addWidget(
            readingLabel(endLine, 12, QFont::Normal, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
    return footer;
}
