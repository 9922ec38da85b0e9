/*
 * Supplies the pieces the store page is made of: search bar, category choices as chips or sidebar
 * rows, loading skeleton and empty state. The filter itself lives in the controller. A tap on a
 * choice goes to vocabularyStoreSelect, which queues the change; the controller's notifiers then
 * make the chip strip or the sidebar list rebuild itself from the new values. Across such a
 * rebuild a list carries over the name it last marked, so that the new widgets can blend from the
 * old selection to the new one.
 */
#include "modules/wordbook_store/vocabulary_store_views.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/theme_service.h"
#include "modules/wordbook_store/vocabulary_store_controller.h"
#include "modules/wordbook_store/vocabulary_store_palette.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_search_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <QVBoxLayout>
#include <utility>

namespace {
namespace StorePal = VocabularyStorePalette;
// Serves as visible text and as key: the selection label returns it, both lists put it first, and
// vocabularyStoreSelect compares against it. All of them must go on using this one constant.
const QString kStoreViewsAll = QStringLiteral("全部");

QLabel *storeViewLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    return vocabularyLabel(text, size, colour, weight);
}

QPushButton *storeFilledButton(const QString &text, std::optional<IconName> icon, std::function<void()> onClick)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("storeFilledButton"));
    button->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(button, AppFont::font(15, QFont::DemiBold), 15);
    if (icon)
        button->setIcon(AppIcon::icon(*icon, StorePal::onFill()));
    button->setMinimumHeight(44);
    // The rule is tied to the object name, which keeps it off other widgets. A radius of 22 is
    // half the minimum height of 44 and gives round ends, and the HexArgb form carries the alpha
    // into the style sheet.
    button->setStyleSheet(
        QStringLiteral("#storeFilledButton { background: %1; color: %2; border: none; "
                       "border-radius: 22px; padding: 0 28px; }")
            .arg(DesignTokens::primary().name(QColor::HexArgb), StorePal::onFill().name(QColor::HexArgb)));
    // The callback moves into the connection and lives as long as the button. An empty one is
    // allowed and makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [fn = std::move(onClick)] {
        if (fn)
            fn();
    });
    return button;
}

bool storeViewsSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

// Null when no ThemeService is registered; callers place the result in their notifier list as it
// is.
const fw::ObservableNotifier *storeThemeNotifier()
{
    auto *theme = fw::Container::instance().tryFind<ThemeService>();
    return theme ? theme->isDarkMode.notifier() : nullptr;
}

// Builds one chip for its final state. Text weight, text colour and the check mark follow selected
// at once, while wasSelected affects just the painted background, which starts from the earlier
// look.
QWidget *storeChip(const QString &name, bool selected, bool wasSelected, bool dark, std::function<void()> onTap)
{
    // A radius of 17 is half the fixed height of 34, so the ends are semicircles. Selected fill
    // and border share one colour, which makes the outline merge into the chip.
    const VocabularyStoreChoice::Look look{ 17, StorePal::chipFill(dark), StorePal::chipBorder(dark),
        DesignTokens::primary(), DesignTokens::primary() };
    auto *chip = new VocabularyStoreChoice(look, selected, wasSelected);
    chip->setObjectName(selected ? QStringLiteral("storeChipSelected") : QStringLiteral("storeChip"));
    chip->setFixedHeight(34);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 0, 14, 0);
    row->setSpacing(6);
    if (selected) {
        auto *disc = new QLabel;
        disc->setObjectName(QStringLiteral("storeChipCheck"));
        disc->setFixedSize(16, 16);
        disc->setAlignment(Qt::AlignCenter);
        disc->setPixmap(AppIcon::pixmap(Icons::check, 12, DesignTokens::primary()));
        disc->setStyleSheet(QStringLiteral("#storeChipCheck { background: %1; border-radius: 8px; }")
                                .arg(StorePal::onFill().name(QColor::HexArgb)));
        row->addWidget(disc);
    }
    row->addWidget(storeViewLabel(name, 13, selected ? QFont::DemiBold : QFont::Normal,
        selected ? StorePal::onFill() : DesignTokens::mainText(dark)));
    chip->onTap = std::move(onTap);
    return chip;
}
} // namespace

// The blend is created with the old state and then told the new one, so a freshly built widget can
// show the change between them. With equal values there is nothing to blend. Its callback requests
// a repaint.
VocabularyStoreChoice::VocabularyStoreChoice(Look look, bool selected, bool wasSelected, QWidget *parent)
    : QWidget(parent), m_look(std::move(look)), m_blend(new SelectionBlend(wasSelected, this, [this] { update(); }))
{
    setCursor(Qt::PointingHandCursor);
    m_blend->setSelected(selected);
}

void VocabularyStoreChoice::paintEvent(QPaintEvent *)
{
    const qreal t = m_blend->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of half a pixel keeps the 1 pixel outline inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and the pen covers 0 to 100. Without it the outer half would be
    // clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius, m_look.radius);
    p.fillPath(path, SelectionBlend::mix(m_look.fill, m_look.selectedFill, t));
    p.setPen(QPen(SelectionBlend::mix(m_look.border, m_look.selectedBorder, t), 1));
    p.drawPath(path);
}

void VocabularyStoreChoice::mouseReleaseEvent(QMouseEvent *event)
{
    // A release still arrives here after the pointer was dragged off the widget, so the position
    // test lets the user cancel a tap by moving away.
    if (event->button() == Qt::LeftButton && onTap && rect().contains(event->position().toPoint()))
        onTap();
}

// Gives the text for the current filter: the fixed entry for all, otherwise the stored category
// name, and the category's own text when no name is stored. Both lists mark the entry equal to
// this string, so a label that is not among their names leaves them with no marked entry.
QString vocabularyStoreSelectionLabel(const VocabularyStoreController &c)
{
    if (c.selectedCategory() == VocabularyCategory::all)
        return kStoreViewsAll;
    if (!c.selectedCategoryName().isEmpty())
        return c.selectedCategoryName();
    return VocabularyStoreController::categoryText(c.selectedCategory());
}

void vocabularyStoreSelect(VocabularyStoreController *controller, const QString &name)
{
    QPointer<VocabularyStoreController> c(controller);
    // From here on c is also the timer's context object, so a queued selection is dropped if the
    // controller is destroyed before the event loop reaches it.
    if (!c)
        return;
    // The chips rebuild on the change: leave the tap handler of the old chip first.
    QTimer::singleShot(0, c, [c, name] {
        if (!c)
            return;
        // The fixed entry goes through selectCategory with its default arguments instead of being
        // looked up by name.
        if (name == kStoreViewsAll)
            c->selectCategory();
        else
            c->selectCategoryByName(name);
    });
}

// Connects a search bar to the controller. The field starts with the controller's searchQuery, so
// a bar made anew for another layout opens with the query held there. The callbacks watch the
// controller through a QPointer and do nothing once it is gone; with no controller at all the bar
// still appears, starting empty.
VocabularySearchBarWidget *VocabularySearchBarWidget::forStore(
    VocabularyStoreController *controller, const QString &taskTag, std::optional<QString> hintText)
{
    QPointer<VocabularyStoreController> c = controller;
    return new VocabularySearchBarWidget(
        c ? c->searchQuery() : QString(),
        [c](const QString &text) {
            if (c)
                c->updateSearchQuery(text);
        },
        [c, taskTag] {
            if (c)
                fw::fireAndForget(c->refreshData(), taskTag);
        },
        std::move(hintText));
}

VocabularySearchBarWidget::VocabularySearchBarWidget(const QString &searchQuery,
    std::function<void(const QString &)> onSearchChanged, std::function<void()> onRefresh,
    std::optional<QString> hintText, QWidget *parent)
    : QWidget(parent)
{
    UnifiedSearchBarOptions options;
    // The phone layout passes no hint and gets this text; the sidebar supplies a shorter one.
    options.hintText = hintText.value_or(QStringLiteral("搜索您想要的词书..."));
    options.onChanged = std::move(onSearchChanged);
    options.onRefresh = std::move(onRefresh);
    options.showRefreshButton = true;
    options.showSearchButton = false;
    options.margin = QMargins(16, 8, 16, 8);
    m_bar = new UnifiedSearchBar(searchQuery, options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
}

DynamicFilterChipsWidget::DynamicFilterChipsWidget(VocabularyStoreController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("DynamicFilterChipsWidget"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 4);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("storeChipsBar"));
    bar->setFixedSize(4, 16);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#storeChipsBar { background: %1; border-radius: 2px; }")
                           .arg(DesignTokens::primary().name(QColor::HexArgb)));
    header->addWidget(bar);
    header->addWidget(storeViewLabel(QStringLiteral("分类筛选"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    // Has to exist before the first _rebuild, which writes its text. It belongs to the header, so
    // it is kept while m_body is emptied and refilled.
    m_badge = storeViewLabel(QString(), 12, QFont::DemiBold, DesignTokens::primary());
    m_badge->setObjectName(QStringLiteral("storeSelectionBadge"));
    m_badge->setContentsMargins(10, 3, 10, 3);
    m_badge->setStyleSheet(QStringLiteral("#storeSelectionBadge { background: %1; border-radius: 10px; }")
                               .arg(StorePal::tint(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
    header->addWidget(m_badge);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    column->addLayout(m_body);
    if (m_controller) {
        VocabularyStoreController &c = *m_controller;
        fw::bindView(this,
            { c.categories.notifier(), c.selectedCategory.notifier(), c.selectedCategoryName.notifier(),
                storeThemeNotifier() },
            [this] { _rebuild(); });
    }
    // Fills the strip from the state the controller already has, without waiting for a first
    // notification.
    _rebuild();
}

QString DynamicFilterChipsWidget::badgeText() const
{
    return m_badge->text();
}

// Empties m_body and builds a new chip strip from the controller. With no controller the strip is
// left out and the badge stays blank; with a controller but no categories yet, placeholders stand
// in and m_names stays empty.
void DynamicFilterChipsWidget::_rebuild()
{
    clearVocabularyLayout(m_body);
    m_names.clear();
    // Takes the last marked name and clears the field in one step, so m_selected stays empty
    // unless a chip is marked below. A pass that shows placeholders thereby also forgets the
    // earlier selection.
    const QString previous = std::exchange(m_selected, QString());
    const bool dark = DesignTokens::isDark();
    if (!m_controller)
        return;
    const VocabularyStoreController &c = *m_controller;
    m_badge->setText(vocabularyStoreSelectionLabel(c));
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    if (c.categories.isEmpty()) {
        for (int i = 0; i < 6; ++i)
            row->addWidget(CustomShimmerWidget::skeletonBlock(dark, 64, 32, ShimmerShape::rounded(16)));
    } else {
        // The same function feeds the badge, so the marked chip and the badge text agree.
        const QString label = vocabularyStoreSelectionLabel(c);
        QStringList names{ kStoreViewsAll };
        names << c.categories();
        for (const QString &name : std::as_const(names)) {
            const bool selected = name == label;
            if (selected)
                m_selected = name;
            // Going from A to B, chip A is built as unselected but previously selected and fades
            // out, chip B the reverse, and the others have equal states. With no previous name the
            // old state is set equal to the new one, so a first fill shows no blend.
            row->addWidget(storeChip(name, selected, previous.isEmpty() ? selected : name == previous, dark,
                [controller = m_controller, name] { vocabularyStoreSelect(controller, name); }));
        }
        m_names = names;
    }
    row->addStretch(1);
    QScrollArea *scroller = makeTransparentScrollArea(strip, true);
    scroller->setFixedHeight(42);
    m_body->addWidget(scroller);
}

VocabularyStoreSidebar::VocabularyStoreSidebar(VocabularyStoreController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("VocabularyStoreSidebar"));
    // The name width refers here to the class's own value, which hides QWidget::width(); the
    // placeholder rows are measured from it as well.
    setFixedWidth(width);
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *back = new TapArea;
    back->setFixedSize(36, 36);
    back->setCursor(Qt::PointingHandCursor);
    (new QVBoxLayout(back))
        ->addWidget(new GlyphIcon(Icons::arrow_back, 20, DesignTokens::mainText(dark)), 0, Qt::AlignCenter);
    // The sidebar carries its own back control, which pops through the navigator and needs no
    // controller.
    back->onTap = [] { fw::Navigator::instance().back(); };
    header->addWidget(back);
    header->addWidget(storeViewLabel(QStringLiteral("词书商店"), 18, QFont::Bold, DesignTokens::mainText(dark)), 1);
    auto *refresh = new TapArea;
    refresh->setObjectName(QStringLiteral("storeSidebarRefresh"));
    refresh->setFixedSize(36, 36);
    refresh->setCursor(Qt::PointingHandCursor);
    (new QVBoxLayout(refresh))
        ->addWidget(new GlyphIcon(Icons::refresh, 20, DesignTokens::primary()), 0, Qt::AlignCenter);
    // Tests the controller at the time of the tap, so without one the control stays visible but
    // does nothing.
    refresh->onTap = [c = m_controller] {
        if (c)
            fw::fireAndForget(c->refreshData(), QStringLiteral("VocabularyStoreSidebar.refresh"));
    };
    header->addWidget(refresh);
    column->addLayout(header);
    column->addWidget(VocabularySearchBarWidget::forStore(
        m_controller, QStringLiteral("VocabularyStoreSidebar.search.refresh"), QStringLiteral("搜索词书...")));
    QLabel *label = storeViewLabel(QStringLiteral("分类浏览"), 13, QFont::DemiBold, DesignTokens::secondaryText(dark));
    label->setContentsMargins(8, 4, 0, 0);
    column->addWidget(label);
    auto *listBox = new QWidget;
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(4);
    // Only the category list scrolls. The stretch gives it the height that is left, which keeps
    // the header and search field above it and the glyph below it in view.
    column->addWidget(makeTransparentScrollArea(listBox), 1);
    column->addWidget(new GlyphIcon(Icons::menu_book, 28, StorePal::tint(DesignTokens::secondaryText(dark), 0.3)), 0,
        Qt::AlignHCenter);
    if (m_controller) {
        VocabularyStoreController &ctl = *m_controller;
        fw::bindView(this,
            { ctl.categories.notifier(), ctl.selectedCategory.notifier(), ctl.selectedCategoryName.notifier(),
                storeThemeNotifier() },
            [this] { _buildCategoryList(); });
    }
    _buildCategoryList();
}

// Rebuilds the rows from the controller and, like the chip strip, compares the last marked name
// with the new label to choose where each row's blend starts.
void VocabularyStoreSidebar::_buildCategoryList()
{
    clearVocabularyLayout(m_list);
    m_names.clear();
    const QString previous = std::exchange(m_selected, QString());
    const bool dark = DesignTokens::isDark();
    // A missing controller and a list not yet filled look the same here: eight placeholders, with
    // m_names and m_selected left empty.
    if (!m_controller || m_controller->categories.isEmpty()) {
        // The 24 taken off the width are the column's left and right margins of 12 each.
        for (int i = 0; i < 8; ++i)
            m_list->addWidget(CustomShimmerWidget::skeletonBlock(dark, width - 24, 40, ShimmerShape::rounded(10)));
        m_list->addStretch(1);
        return;
    }
    const VocabularyStoreController &c = *m_controller;
    const QString label = vocabularyStoreSelectionLabel(c);
    QStringList names{ kStoreViewsAll };
    names << c.categories();
    for (const QString &name : std::as_const(names)) {
        const bool selected = name == label;
        // The unselected look is the primary colour at zero alpha, not plain transparent, which in
        // Qt is black. Both ends of the blend thus share a hue and only the opacity changes,
        // without a dark tinge halfway.
        const VocabularyStoreChoice::Look look{ 12, StorePal::tint(DesignTokens::primary(), 0),
            StorePal::tint(DesignTokens::primary(), 0), StorePal::tint(DesignTokens::primary(), 0.12),
            StorePal::tint(DesignTokens::primary(), 0.35) };
        auto *item = new VocabularyStoreChoice(look, selected, previous.isEmpty() ? selected : name == previous);
        item->setObjectName(selected ? QStringLiteral("storeRowSelected") : QStringLiteral("storeRow"));
        item->setFixedHeight(44);
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(12, 0, 10, 0);
        row->setSpacing(10);
        const QColor colour = selected ? DesignTokens::primary() : DesignTokens::secondaryText(dark);
        row->addWidget(new GlyphIcon(name == kStoreViewsAll ? Icons::grid_view : Icons::label, 18, colour));
        row->addWidget(storeViewLabel(name, 14, selected ? QFont::DemiBold : QFont::Normal,
                           selected ? DesignTokens::primary() : DesignTokens::mainText(dark)),
            1);
        if (selected) {
            row->addWidget(new GlyphIcon(Icons::chevron_right, 18, colour));
            // Remembered for the next rebuild, where it becomes the previous name.
            m_selected = name;
        }
        // The name is captured by value because the local list it comes from ends with this
        // method.
        item->onTap = [controller = m_controller, name] { vocabularyStoreSelect(controller, name); };
        m_list->addWidget(item);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading its
    // rows.
    m_list->addStretch(1);
    m_names = names;
}

// Paints the panel behind the child widgets. The line lies on the last pixel column inside the
// widget and divides the sidebar from the content beside it.
void VocabularyStoreSidebar::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    QPainter p(this);
    p.fillRect(rect(), StorePal::sidebarFill(dark));
    p.setPen(QPen(StorePal::cardBorder(dark), 1));
    p.drawLine(rect().topRight(), rect().bottomRight());
}

VocabularyStoreSkeleton::VocabularyStoreSkeleton(bool isGrid, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VocabularyStoreSkeleton"));
    const bool dark = DesignTokens::isDark();
    // Takes the theme flag by value; the skeleton fixes its colours when built and is replaced,
    // not updated, when the page rebuilds.
    auto block = [dark](qreal w, qreal h, qreal r) {
        return CustomShimmerWidget::skeletonBlock(dark, w, h, ShimmerShape::rounded(r));
    };
    // Captures by reference, which holds because it is called only within this constructor. The
    // two forms differ in where the button placeholder sits: in the bottom row of a grid card, or
    // at the right edge of a list card.
    auto cardSkeleton = [&](bool grid) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("storeSkeletonCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#storeSkeletonCard { background: %1; border-radius: 16px; }")
                                .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(block(60, 80, 8));
        auto *col = new QVBoxLayout;
        col->setSpacing(8);
        col->addWidget(block(140, 16, 8));
        col->addWidget(block(90, 12, 6));
        auto *bottom = new QHBoxLayout;
        if (grid) {
            bottom->addWidget(block(50, 12, 6));
            bottom->addStretch(1);
            bottom->addWidget(block(56, 28, 14));
        } else {
            bottom->addWidget(block(50, 20, 10));
            bottom->addWidget(block(40, 20, 10));
            bottom->addStretch(1);
        }
        col->addLayout(bottom);
        col->addStretch(1);
        row->addLayout(col, 1);
        if (!grid)
            row->addWidget(block(64, 32, 16), 0, Qt::AlignVCenter);
        return card;
    };
    if (isGrid) {
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        // Equal to the page's kStoreGridGap, as the 12 in the list branch equals the spacing of
        // its phone list; change them together so that the placeholders keep the rhythm of the
        // cards.
        grid->setSpacing(20);
        // Two to a row: placeholder 5 goes to row 2, column 1.
        for (int i = 0; i < 8; ++i)
            grid->addWidget(cardSkeleton(true), i / 2, i % 2);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (int i = 0; i < 6; ++i)
            column->addWidget(cardSkeleton(false));
    }
}

// Reads the sign-in state once and builds one of two messages, told apart by object name. It does
// not follow later changes itself; the page watches the sign-in notifier and makes a new instance.
VocabularyStoreEmptyState::VocabularyStoreEmptyState(VocabularyStoreController *controller, QWidget *parent)
    : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    // The layout flag centres the widget as a whole, while the label's own alignment centres the
    // lines within it. The login text with its line break needs both.
    auto centred = [column](QWidget *w) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setAlignment(Qt::AlignCenter);
        column->addWidget(w, 0, Qt::AlignHCenter);
    };
    if (storeViewsSignedIn()) {
        setObjectName(QStringLiteral("storeNoResults"));
        centred(new GlyphIcon(Icons::store, 72, StorePal::tint(DesignTokens::primary(), 0.5)));
        centred(storeViewLabel(QStringLiteral("未找到相关词书"), 17, QFont::DemiBold, DesignTokens::mainText(dark)));
        centred(storeViewLabel(QStringLiteral("请尝试调整筛选条件或搜索其他关键词"), 14, QFont::Normal,
            DesignTokens::secondaryText(dark)));
        // The button can outlive the controller, so the click goes through a QPointer and is
        // ignored once the controller is gone.
        QPointer<VocabularyStoreController> c(controller);
        centred(storeFilledButton(QStringLiteral("刷新数据"), Icons::refresh, [c] {
            if (c)
                fw::fireAndForget(c->refreshData(), QStringLiteral("VocabularyStoreEmptyState.refresh"));
        }));
    } else {
        setObjectName(QStringLiteral("storeLoginPrompt"));
        auto *disc = new QLabel;
        disc->setObjectName(QStringLiteral("storeLoginDisc"));
        // The radius of 44 in the style sheet is half this size and makes the label a circle;
        // change both together.
        disc->setFixedSize(88, 88);
        disc->setAlignment(Qt::AlignCenter);
        disc->setPixmap(AppIcon::pixmap(Icons::person, 44, DesignTokens::primary()));
        disc->setStyleSheet(QStringLiteral("#storeLoginDisc { background: %1; border-radius: 44px; }")
                                .arg(StorePal::tint(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
        centred(disc);
        centred(storeViewLabel(QStringLiteral("请先登录"), 18, QFont::DemiBold, DesignTokens::mainText(dark)));
        centred(storeViewLabel(QStringLiteral("登录后即可浏览词书商店\n发现更多精彩的学习内容"), 14, QFont::Normal,
            DesignTokens::secondaryText(dark)));
        // Needs no controller, so the way to login also works when none is registered.
        centred(storeFilledButton(QStringLiteral("去登录"), Icons::login, [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::login), QStringLiteral("VocabularyStore.login"));
        }));
    }
}
