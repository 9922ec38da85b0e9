/*
 * Stacks a title, a hint, a scrolling list of categories and two buttons, and reports the user's
 * choice by signal. The chosen id is held in selectedId: a tap on a row sets it, its notifier
 * makes the rows show it, and the confirm button sends the value it has at that moment. Colours
 * are set apart from the building, in restyle(), which runs at the end of the constructor and
 * again on a theme change. Neither button closes the dialog; that is left to whoever receives the
 * signals.
 */
#include "widgets/favorite_category_dialog.h"

#include "design/app_icon.h"
#include "design/theme_watch.h"
#include "widgets/favorite_category_palette.h"
#include "widgets/favorite_category_row.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kFavoriteCategoryDialogPadding = 24;
constexpr int kRowGap = 8;

QString rgba(const QColor &c)
{
    // Writes the alpha as a fraction with three decimals, so a tenth becomes 0.100.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QFont favoriteCategoryDialogSized(QFont font, int pixelSize, int weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}
} // namespace

// The first category is chosen from the start. With an empty list the id is 0, and confirming
// sends that 0.
FavoriteCategoryDialog::FavoriteCategoryDialog(QList<FavoriteCategoryResponse> categories, QWidget *parent)
    : QWidget(parent), selectedId(categories.isEmpty() ? 0 : categories.first().id)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFavoriteCategoryDialogPadding, kFavoriteCategoryDialogPadding,
        kFavoriteCategoryDialogPadding, kFavoriteCategoryDialogPadding);
    layout->setSpacing(0);
    layout->addWidget(buildTitle());
    layout->addSpacing(20);
    layout->addWidget(buildHint());
    layout->addSpacing(16);
    layout->addWidget(buildList(categories));
    layout->addSpacing(24);
    layout->addWidget(buildActions());

    // Must follow the four build calls, because it uses the icons, labels and buttons they store
    // in members.
    restyle();
    // Marks the first category now; the binding below takes care of later changes.
    showSelection();
    fw::bindView(this, {selectedId.notifier()}, [this] { showSelection(); });
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

QWidget *FavoriteCategoryDialog::buildTitle()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_titleIcon = new GlyphIcon(Icons::folder_special, 24, DesignTokens::primary(), row);
    m_title = new QLabel(QStringLiteral("选择收藏分类"), row);
    m_title->setObjectName(QStringLiteral("favoriteCategoryTitle"));
    m_title->setFont(favoriteCategoryDialogSized(font(), 18, QFont::DemiBold));
    layout->addWidget(m_titleIcon);
    // The stretch gives the label all the width the icon leaves.
    layout->addWidget(m_title, 1);
    return row;
}

QWidget *FavoriteCategoryDialog::buildHint()
{
    m_hint = new QWidget(this);
    // restyle() selects by this name, so the hint's background and rounded corners do not spread
    // to the icon and label inside it.
    m_hint->setObjectName(QStringLiteral("favoriteCategoryHint"));
    m_hint->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(m_hint);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    m_hintIcon = new GlyphIcon(Icons::info, 16, DesignTokens::primary(), m_hint);
    m_hintText = new QLabel(QStringLiteral("请选择要保存到的收藏分类"), m_hint);
    m_hintText->setFont(favoriteCategoryDialogSized(font(), 12, QFont::Normal));
    layout->addWidget(m_hintIcon);
    layout->addWidget(m_hintText, 1);
    return m_hint;
}

QWidget *FavoriteCategoryDialog::buildList(const QList<FavoriteCategoryResponse> &categories)
{
    // Made without a parent, as the scroll area takes ownership in setWidget().
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowGap);
    for (const FavoriteCategoryResponse &category : categories) {
        auto *row = new FavoriteCategoryRow(category, column);
        // The row only reports its id. Its marked look comes back through selectedId, which keeps
        // all rows in step.
        connect(row, &FavoriteCategoryRow::tapped, this, [this](qint64 id) { selectedId.set(id); });
        layout->addWidget(row);
        m_rows.append(row);
    }
    // Counts a gap between rows but none after the last: three rows need three row heights plus 16
    // px. The max() keeps an empty list at 0 instead of -8.
    const int contentHeight = int(categories.size()) * FavoriteCategoryRow::rowHeight +
                              std::max<int>(0, int(categories.size()) - 1) * kRowGap;

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("favoriteCategoryList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    scroll->setWidget(column);
    // Needed again here, because setWidget() turns the automatic background fill on and the column
    // would cover the dialog's frame colour.
    column->setAutoFillBackground(false);
    // A short list gets just its own height; a longer one stops at maxListHeight and scrolls.
    scroll->setFixedHeight(std::min(contentHeight, maxListHeight));
    return scroll;
}

QWidget *FavoriteCategoryDialog::buildActions()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_cancel = new QPushButton(QStringLiteral("取消"), row);
    m_confirm = new QPushButton(QStringLiteral("确定"), row);
    for (QPushButton *button : {m_cancel, m_confirm}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(favoriteCategoryDialogSized(font(), 14, QFont::Medium));
        button->setMinimumHeight(40);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    // The id is read at the click, not when the button is built, so the latest choice is sent.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(selectedId.value()); });
    layout->addStretch(1);
    layout->addWidget(m_cancel);
    layout->addWidget(m_confirm);
    return row;
}

void FavoriteCategoryDialog::restyle()
{
    const FavoriteCategoryPalette p = FavoriteCategoryPalette::forMode(DesignTokens::isDark());
    m_titleIcon->setColour(p.primary);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(p.title)));
    // The tint is the primary colour at a tenth of full opacity, under text in the same colour at
    // its normal strength.
    m_hint->setStyleSheet(QStringLiteral("#favoriteCategoryHint { background: %1; border-radius: 8px; }")
                              .arg(rgba(withOpacity(p.primary, 0.1))));
    m_hintIcon->setColour(p.primary);
    m_hintText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(p.primary)));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " border-radius: 8px; padding: 8px 16px; }"
                                           "QPushButton:hover { background: %2; }")
                                .arg(rgba(p.cancelText), rgba(withOpacity(p.cancelText, 0.1))));
    // The hover colour is the primary one with its brightness divided by 1.1, so 220 becomes 200.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                            " border-radius: 8px; padding: 8px 24px; }"
                                            "QPushButton:hover { background: %3; }")
                                 .arg(rgba(p.onPrimary), rgba(p.primary), rgba(p.primary.darker(110))));
    // The rows get no style sheet from here, only a request to repaint.
    for (FavoriteCategoryRow *row : m_rows)
        row->update();
    update();
}

void FavoriteCategoryDialog::showSelection()
{
    // Goes through every row, so the mark leaves the old row in the same pass that sets the new
    // one. An id that matches no row leaves them all unmarked.
    for (FavoriteCategoryRow *row : m_rows)
        row->setSelected(row->category().id == selectedId.value());
}

QSize FavoriteCategoryDialog::sizeHint() const
{
    // The width is fixed and the height follows the content; 400 stands in only when there is no
    // layout.
    return {dialogWidth, layout() ? layout()->sizeHint().height() : 400};
}

void FavoriteCategoryDialog::paintEvent(QPaintEvent *)
{
    // The palette is looked up in each paint, so the update() in restyle() is enough to bring in
    // the new frame colour.
    const FavoriteCategoryPalette p = FavoriteCategoryPalette::forMode(DesignTokens::isDark());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.frame);
    // Only the rounded frame is filled; the translucent background set in the constructor leaves
    // the corners see-through.
    painter.drawRoundedRect(rect(), frameRadius, frameRadius);
}
