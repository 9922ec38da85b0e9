/*
 * Builds a page of favourite words from the observable state of one controller found in the
 * container; taps, pulls and scrolling go back to that controller as coroutine calls. Two watches
 * split the redrawing: one rebuilds the category chips, the other the word list, so paging leaves
 * the chips alone. Both rebuilds empty a long-lived layout and fill it again, carrying over what
 * must not be lost: the blend value of each chip by key and the live cards by record id. Removed
 * widgets are deleted only later by the event loop, so pointers to them have to be dropped or
 * replaced during the same rebuild.
 */
#include "modules/favorites/pages/favorite_words_page.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/theme_service.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/widgets/favorite_settings_drawer.h"
#include "modules/favorites/widgets/favorite_word_card.h"
#include "modules/favorites/widgets/favorite_words_brainwash_dialog.h"
#include "widgets/app_bar_factory.h"
#include "widgets/favorite_words_skeleton.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/selection_blend.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using FavoritesUi::ButtonKind;

/// A category chip: filled with the primary colour and a check mark while selected, a light fill
/// and a thin border otherwise; a change of selection blends over 200 ms.
class FavoriteChip : public TapArea {
public:
    // The blend is created before the labels exist, and _restyle() uses m_check and m_name without
    // a null test. The first explicit restyle therefore comes last in the body, once the row is
    // complete.
    FavoriteChip(const QString &key, const QString &name, int count, bool selected, bool dark)
        : m_key(key), m_dark(dark), m_blend(new SelectionBlend(selected, this, [this] { _restyle(); }))
    {
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(6);
        m_check = new GlyphIcon(Icons::check, 14, FavoritesPalette::onFill());
        row->addWidget(m_check);
        m_name = FavoritesUi::label(name, 14, QFont::Normal, DesignTokens::mainText(dark));
        row->addWidget(m_name);
        // A count of zero or less gives no badge at all, so m_badge stays null and has to be
        // tested before use.
        if (count > 0) {
            m_badge = FavoritesUi::label(QString::number(count), 11, QFont::DemiBold, DesignTokens::secondaryText(dark));
            m_badge->setContentsMargins(6, 0, 6, 0);
            row->addWidget(m_badge, 0, Qt::AlignVCenter);
        }
        _restyle();
    }
    SelectionBlend *blend() const { return m_blend; }
    /// "all" or the category id.
    const QString &key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The blend value is read at each paint, so border and fill move together from the plain
        // colours at 0 to the primary colour at 1.
        const qreal t = m_blend->value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(SelectionBlend::mix(FavoritesPalette::cardBorder(m_dark), DesignTokens::primary(), t), 1));
        p.setBrush(SelectionBlend::mix(FavoritesPalette::chipFill(m_dark), DesignTokens::primary(), t));
        // The half-pixel inset puts the 1 px border on pixel centres. It leaves a height of 36 - 1
        // = 35, and the radius 17.5 is half of that, giving fully round ends.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
    }

private:
    // Applies the current blend value to the child widgets and then requests a repaint for the
    // background. It is the blend's callback, so it must stay cheap and repeatable.
    void _restyle()
    {
        const qreal t = m_blend->value();
        // The object name follows isSelected(), while everything below follows the blend value t.
        setObjectName(m_blend->isSelected() ? QStringLiteral("chipSelected") : QStringLiteral("chip"));
        // The check mark holds its place only on the selected side of the blend.
        m_check->setVisible(t >= 0.5);
        QColor check = FavoritesPalette::onFill();
        // Alpha covers the second half of the blend only: t = 0.5 gives 0, 0.75 gives 0.5 and 1
        // gives 1. The clamp turns the negative results below 0.5 into 0.
        check.setAlphaF(float(std::clamp((t - 0.5) * 2, 0.0, 1.0)));
        m_check->setColour(check);
        QFont f = m_name->font();
        // The weight can't blend, so it switches at the same midpoint at which the check mark
        // appears.
        f.setWeight(t >= 0.5 ? QFont::DemiBold : QFont::Normal);
        m_name->setFont(f);
        QPalette palette = m_name->palette();
        palette.setColor(
            QPalette::WindowText, SelectionBlend::mix(DesignTokens::mainText(m_dark), FavoritesPalette::onFill(), t));
        m_name->setPalette(palette);
        if (m_badge) {
            const QColor badgeText
                = SelectionBlend::mix(DesignTokens::secondaryText(m_dark), DesignTokens::primary(), t);
            // The badge inverts against its chip: when selected, primary text stands on the light
            // fill that the chip's name uses as its text colour.
            const QColor badgeFill = SelectionBlend::mix(
                FavoritesPalette::tint(FavoritesPalette::grey(), 0.15), FavoritesPalette::onFill(), t);
            // HexArgb keeps the alpha of the tinted fill; the default colour name would drop it.
            m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px;")
                                       .arg(badgeText.name(QColor::HexArgb), badgeFill.name(QColor::HexArgb)));
        }
        update();
    }

    QString m_key;
    bool m_dark;
    SelectionBlend *m_blend;
    GlyphIcon *m_check = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_badge = nullptr;
};

/// `shown`: how far the chip this one replaces showed the selected look (negative: no such chip);
/// it blends on from there.
FavoriteChip *favoriteChip(const QString &key, const QString &name, int count, qreal shown, bool selected,
    bool dark, std::function<void()> onTap)
{
    auto *chip = new FavoriteChip(key, name, count, selected, dark);
    // A chip without a predecessor skips this and starts directly in the state given to its
    // constructor.
    if (shown >= 0)
        chip->blend()->resumeFrom(shown);
    chip->onTap = std::move(onTap);
    return chip;
}

/// The selection each chip of `root` shows now, by key.
QHash<QString, qreal> shownChipSelections(const QWidget *root)
{
    QHash<QString, qreal> shown;
    for (TapArea *area : root->findChildren<TapArea *>()) {
        // FavoriteChip has no Q_OBJECT macro, so qobject_cast can't pick it out; the search goes
        // by TapArea and the dynamic_cast filters the chips.
        if (auto *chip = dynamic_cast<FavoriteChip *>(area))
            shown.insert(chip->key(), chip->blend()->value());
    }
    return shown;
}

// Empties a layout whose entries are widgets or spacers. Widgets in `keep` only leave the layout
// and remain children of their parent, so the caller must add them again. A nested layout's
// widgets would not be deleted here.
void favoritesClear(QLayout *layout, const QSet<QWidget *> &keep = {})
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !keep.contains(w))
            w->deleteLater();
        // Frees the layout entry or spacer; deleting a widget's entry does not delete the widget.
        delete item;
    }
}

// The QPointer is taken by value, so it lives in the coroutine itself. With no controller the task
// completes at once.
QCoro::Task<> favoritesRefresh(QPointer<FavoriteWordsController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> refreshing = controller->refreshWords();
    co_await std::move(refreshing);
}

} // namespace

FavoriteWordsPage::FavoriteWordsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FavoriteWordsPage"));
    // The lookup may give null. The frame is still built then, and the button callbacks hold their
    // own QPointer copy and do nothing once the controller is gone.
    m_controller = fw::Container::instance().tryFind<FavoriteWordsController>();
    QPointer<FavoriteWordsController> controller = m_controller;
    auto *brainwash = new UnifiedAppBarButton(
        Icons::psychology,
        [controller] {
            if (controller)
                fw::fireAndForget(
                    FavoriteWordsBrainwashDialog::present(controller), QStringLiteral("FavoriteWordsPage.brainwash"));
        },
        QStringLiteral("单词洗脑"));
    auto *settings = new UnifiedAppBarButton(
        Icons::tune,
        [controller] {
            if (controller)
                fw::fireAndForget(
                    FavoriteSettingsDrawer::show(controller), QStringLiteral("FavoriteWordsPage.settings"));
        },
        QStringLiteral("预览设置"));
    auto *manage = new UnifiedAppBarButton(
        Icons::folder_open,
        [controller] {
            if (controller)
                controller->openCategoryManagement();
        },
        QStringLiteral("分类管理"));
    QVBoxLayout *body
        = framePage(this, AppBarFactory::standard(QStringLiteral("我的收藏"), { brainwash, settings, manage }));
    body->setSpacing(0);

    m_filter = new QWidget;
    auto *filterColumn = new QVBoxLayout(m_filter);
    filterColumn->setContentsMargins(16, 8, 16, 4);
    filterColumn->setSpacing(8);
    // Stacks the header above the strip of chips; both are replaced on every chip rebuild, while
    // this layout stays.
    m_chipsRow = new QVBoxLayout;
    filterColumn->addLayout(m_chipsRow);
    body->addWidget(m_filter);

    auto *listBox = new QWidget;
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(16, 8, 16, 16);
    listColumn->setSpacing(12);
    auto *refresh = new UnifiedSliverRefreshControl([controller] { return favoritesRefresh(controller); });
    listColumn->addWidget(refresh);
    m_words = new QVBoxLayout;
    m_words->setSpacing(12);
    listColumn->addLayout(m_words, 1);
    m_scroll = makeTransparentScrollArea(listBox);
    // The refresh control sits inside the scrolled content above the words, so it can be attached
    // only after the scroll area has been made around that content.
    refresh->attach(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
    body->addWidget(m_scroll, 1);
    if (m_controller) {
        FavoriteWordsController &c = *m_controller;
        auto *theme = fw::Container::instance().tryFind<ThemeService>();
        // The theme service is optional; without it the last entry is nullptr.
        m_chipsWatch = fw::bindView(this,
            { c.categories.notifier(), c.selectedCategoryId.notifier(), c.totalCount.notifier(),
                c.overallTotal.notifier(), theme ? theme->isDarkMode.notifier() : nullptr },
            [this] { _rebuildChips(); });
        m_wordsWatch = fw::bindView(this,
            { c.favoriteWords.notifier(), c.isLoading.notifier(), c.isLoadingMore.notifier(), c.hasMore.notifier() },
            [this] { _rebuildWords(); });
    }
    // Explicit first build. Without a controller it hides the filter area and leaves the word list
    // empty.
    _rebuildChips();
    _rebuildWords();
}

QList<qreal> FavoriteWordsPage::chipSelections() const
{
    QList<qreal> values;
    if (!m_chipStrip)
        return values;
    for (TapArea *area : m_chipStrip->findChildren<TapArea *>()) {
        if (auto *chip = dynamic_cast<FavoriteChip *>(area))
            values << chip->blend()->value();
    }
    return values;
}

// Reads the layout because the card hash has no order. Spacers have a null widget and the skeleton
// or tail is another type, so the cast skips them.
QList<FavoriteWordCard *> FavoriteWordsPage::cards() const
{
    QList<FavoriteWordCard *> out;
    for (int i = 0; i < m_words->count(); ++i)
        if (auto *card = qobject_cast<FavoriteWordCard *>(m_words->itemAt(i)->widget()))
            out << card;
    return out;
}

void FavoriteWordsPage::_rebuildChips()
{
    // Chips are drawn again on every change; each takes up the look its old one showed.
    const QHash<QString, qreal> shown = m_chipStrip ? shownChipSelections(m_chipStrip) : QHash<QString, qreal>();
    // The blend values above have to be read before this call, which queues the old chips for
    // deletion.
    favoritesClear(m_chipsRow);
    m_chipLabels.clear();
    if (!m_controller || m_controller->categories.isEmpty()) {
        // The old strip still exists until the event loop deletes it. Clearing the pointer now
        // keeps chipSelections() and the next rebuild from reading it.
        m_chipStrip = nullptr;
        m_filter->hide();
        return;
    }
    m_filter->show();
    const bool dark = DesignTokens::isDark();
    FavoriteWordsController &c = *m_controller;
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    QWidget *bar = FavoritesUi::panel(2, DesignTokens::primary(), Qt::transparent, 0);
    bar->setFixedSize(4, 16);
    headerRow->addWidget(bar);
    headerRow->addWidget(FavoritesUi::label(QStringLiteral("分类"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    headerRow->addStretch(1);
    // The header shows totalCount(), whereas the badge of the "all" chip shows
    // overallTotalCount().
    QLabel *total = FavoritesUi::label(
        QStringLiteral("共 %1 个单词").arg(c.totalCount()), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    total->setObjectName(QStringLiteral("favoriteTotal"));
    headerRow->addWidget(total);
    m_chipsRow->addWidget(header);
    auto *strip = new QWidget;
    m_chipStrip = strip;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    QPointer<FavoriteWordsController> controller = m_controller;
    // Makes a tap handler for one id, nullopt meaning no category filter. The zero timer starts
    // the selection after the tap handler has returned, so the resulting rebuild doesn't run
    // inside the tapped chip's own call.
    const auto select = [controller](std::optional<qint64> id) {
        return [controller, id] {
            if (controller)
                QTimer::singleShot(0, controller, [controller, id] {
                    if (controller)
                        fw::fireAndForget(
                            controller->selectCategory(id), QStringLiteral("FavoriteWordsPage.selectCategory"));
                });
        };
    };
    // Captures by reference, so it may be used only within this function; the tap handlers outlive
    // it and hold copies. A key missing from `shown` gives -1, the value for a chip with no
    // predecessor.
    const auto add = [&](const QString &key, const QString &name, int count, bool selected, std::function<void()> tap) {
        row->addWidget(favoriteChip(key, name, count, shown.value(key, -1), selected, dark, std::move(tap)));
        m_chipLabels << name;
    };
    add(QStringLiteral("all"), QStringLiteral("全部"), c.overallTotalCount(), !c.selectedCategoryId(),
        select(std::nullopt));
    for (const FavoriteCategoryResponse &category : c.categories.value()) {
        // With category 7 selected, tapping 7 passes nullopt and tapping 9 passes 9.
        const bool selected = c.selectedCategoryId() == category.id;
        // A second tap on the shown category clears the filter.
        add(QString::number(category.id), category.categoryName,
            FavoriteCategoryResponse::shownCount(category.wordCount), selected,
            select(selected ? std::nullopt : std::optional<qint64>(category.id)));
    }
    row->addStretch(1);
    QScrollArea *chips = makeTransparentScrollArea(strip, true);
    // Fits the 36 px chips plus the strip's 4 px bottom margin, with 4 px to spare.
    chips->setFixedHeight(44);
    m_chipsRow->addWidget(chips);
}

void FavoriteWordsPage::_rebuildWords()
{
    if (!m_controller)
        return;
    FavoriteWordsController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Cards of records still listed are kept, so their revealed state stays.
    QSet<QWidget *> keep;
    QHash<qint64, QPointer<FavoriteWordCard>> kept;
    // During a full load nothing is kept, so all cards and their revealed state go. isLoadingMore
    // is not tested here, so cards survive paging.
    if (!c.isLoading()) {
        for (const FavoriteWordResponse &w : c.favoriteWords.value())
            if (FavoriteWordCard *card = m_cards.value(w.id)) {
                keep.insert(card);
                kept.insert(w.id, card);
            }
    }
    favoritesClear(m_words, keep);
    // Must replace the old hash at once: a card queued for deletion still has a non-null QPointer,
    // and a later rebuild could otherwise put it back in the list.
    m_cards = kept;
    if (c.isLoading()) {
        m_words->addWidget(new FavoriteWordsSkeleton);
        m_words->addStretch(1);
        return;
    }
    // Reached only when not loading, so the empty notice never shows in place of the skeleton.
    if (c.favoriteWords.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("favoritesEmpty"));
        auto *col = new QVBoxLayout(empty);
        col->setContentsMargins(24, 48, 24, 24);
        col->setSpacing(12);
        col->addWidget(new GlyphIcon(Icons::favorite_border, 64, FavoritesPalette::tint(DesignTokens::primary(), 0.5)),
            0, Qt::AlignHCenter);
        QLabel *title
            = FavoritesUi::label(QStringLiteral("暂无收藏单词"), 17, QFont::DemiBold, DesignTokens::mainText(dark));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *hint = FavoritesUi::label(QStringLiteral("在学习或词典中点击收藏按钮\n将喜欢的单词添加到这里"), 14,
            QFont::Normal, DesignTokens::secondaryText(dark));
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        QPushButton *go = FavoritesUi::button(QStringLiteral("去词典查词"), ButtonKind::outlined, [] {
            fw::fireAndForget(
                fw::Navigator::instance().toNamed(Routes::dictionary), QStringLiteral("FavoriteWordsPage.dictionary"));
        });
        col->addWidget(go);
        m_words->addWidget(empty);
        m_words->addStretch(1);
        return;
    }
    for (const FavoriteWordResponse &w : c.favoriteWords.value()) {
        // Gives null for an unknown id and also for a card that has since been destroyed; both
        // lead to a new card.
        FavoriteWordCard *card = m_cards.value(w.id);
        if (!card) {
            card = new FavoriteWordCard(w, m_controller);
            m_cards.insert(w.id, card);
        }
        // Kept and new cards are added in list order, so a kept card moves to its record's new
        // position.
        m_words->addWidget(card);
    }
    // The tail takes 48 px whether or not a page is loading, so the list's height doesn't jump
    // when the animation appears.
    if (c.hasMore()) {
        auto *tail = new QWidget;
        tail->setObjectName(QStringLiteral("favoritesLoadMore"));
        tail->setFixedHeight(48);
        if (c.isLoadingMore()) {
            auto *l = new QVBoxLayout(tail);
            l->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small), 0, Qt::AlignCenter);
        }
        m_words->addWidget(tail);
    }
    // Takes up the spare height, so a short list stays at the top with its cards unstretched.
    m_words->addStretch(1);
}

void FavoriteWordsPage::onScrolled()
{
    if (!m_controller)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // With a maximum of 1000 the request starts from value 800. Scrolling reports many values in
    // that zone, and the isLoadingMore test holds back further requests while a page is marked as
    // loading.
    if (bar->value() >= bar->maximum() - loadMoreDistance && m_controller->hasMore() && !m_controller->isLoadingMore())
        fw::fireAndForget(m_controller->loadMoreFavoriteWords(), QStringLiteral("FavoriteWordsPage.loadMore"));
}
