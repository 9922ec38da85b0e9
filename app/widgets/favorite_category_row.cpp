/*
 * Paints one selectable row by hand and turns a left click on it into a tapped signal. The mouse
 * and hover handlers keep flags and ask for a repaint; paintEvent works out geometry and colours
 * from those flags, the category and the current size. The row does not select itself: a listener
 * of tapped has to call setSelected. Space is taken from both ends first, and the name and
 * description share what is left between them.
 */
#include "widgets/favorite_category_row.h"

#include "design/app_icon.h"
#include "design/text_paint.h"
#include "widgets/favorite_category_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kFavoriteCategoryRowPadding = 12;
constexpr int kTile = 40;
constexpr qreal kTileRadius = 8;
constexpr qreal kTileIcon = 20;
constexpr qreal kBorder = 2;
constexpr int kTrailingIcon = 20;
constexpr int kFavoriteCategoryRowGap = 12;

// Works on a copy, so the family of the widget's font carries over while the size is fixed in
// pixels.
QFont sizedFont(const QFont &base, int pixelSize, int weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}
} // namespace

// The row keeps its own category and has no setter for it, so changed data needs a new row.
FavoriteCategoryRow::FavoriteCategoryRow(FavoriteCategoryResponse category, QWidget *parent)
    : QWidget(parent), m_category(std::move(category))
{
    // The corners outside the rounded frame are not painted and must show what lies behind the
    // row.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FavoriteCategoryRow::sizeHint() const
{
    return {360, rowHeight};
}

QSize FavoriteCategoryRow::minimumSizeHint() const
{
    return {200, rowHeight};
}

// Setting the present state again costs no repaint, and no signal is emitted, so a tapped handler
// can call this on every row without looping.
void FavoriteCategoryRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void FavoriteCategoryRow::paintEvent(QPaintEvent *)
{
    const FavoriteCategoryPalette p = FavoriteCategoryPalette::forMode(DesignTokens::isDark());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A stroke is centred on its path, so the frame is inset by half the 2 px border; without that
    // its outer half would be clipped at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.setBrush(m_selected ? withOpacity(p.primary, 0.1) : p.rowFill);
    painter.setPen(m_selected ? QPen(p.primary, kBorder) : Qt::NoPen);
    painter.drawRoundedRect(frame, rowRadius, rowRadius);
    if (m_pressed || m_hovered) {
        // The ink response: a light wash of the text colour over the row.
        painter.setPen(Qt::NoPen);
        // Pressed wins over hovered: 10% against 4%.
        painter.setBrush(withOpacity(p.name, m_pressed ? 0.10 : 0.04));
        painter.drawRoundedRect(frame, rowRadius, rowRadius);
    }

    // Leading tile.
    const QRectF tile(kFavoriteCategoryRowPadding, (height() - kTile) / 2.0, kTile, kTile);
    // A selected row that is neither hovered nor pressed still has the border pen set here, and it
    // would outline the tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? p.primary : p.tileFill);
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius);
    const QRectF tileIcon(tile.center().x() - kTileIcon / 2, tile.center().y() - kTileIcon / 2, kTileIcon, kTileIcon);
    AppIcon::paint(painter, m_category.isDefault ? Icons::folder_special : Icons::folder, tileIcon,
                           m_selected ? p.onPrimary : p.tileIcon);

    // Trailing mark and badge, right to left.
    const QRectF mark(width() - kFavoriteCategoryRowPadding - kTrailingIcon, (height() - kTrailingIcon) / 2.0, kTrailingIcon, kTrailingIcon);
    AppIcon::paint(painter, m_selected ? Icons::check_circle : Icons::radio_button_unchecked, mark,
                           m_selected ? p.primary : p.radio);

    const QFont badgeFont = sizedFont(this->font(), 12, QFont::DemiBold);
    const QString count = QString::number(FavoriteCategoryResponse::shownCount(m_category.wordCount));
    const QFontMetricsF badgeMetrics(badgeFont);
    // A count 20 px wide gives a 36 px badge; one 5 px wide gives 21 and is raised to 24, which
    // with the height of 24 and the radius of 12 makes a circle.
    const qreal badgeW = std::max<qreal>(24, badgeMetrics.horizontalAdvance(count) + 16);
    const qreal badgeH = 24;
    const QRectF badge(mark.left() - 8 - badgeW, (height() - badgeH) / 2.0, badgeW, badgeH);
    painter.setBrush(m_selected ? withOpacity(p.primary, 0.2) : p.badgeFill);
    painter.drawRoundedRect(badge, 12, 12);
    painter.setFont(badgeFont);
    painter.setPen(m_selected ? p.primary : p.badgeText);
    TextPaint::draw(painter, badge, Qt::AlignCenter, count);

    // Name, tag and description between the tile and the badge.
    const qreal textLeft = tile.right() + kFavoriteCategoryRowGap;
    // On a 360 px row with a 36 px badge, the mark starts at 328 and the badge at 328 - 8 - 36 =
    // 284, so the text runs from 64 to 272.
    const qreal textRight = badge.left() - kFavoriteCategoryRowGap;
    const QFont nameFont = sizedFont(this->font(), 14, QFont::DemiBold);
    const QFont tagFont = sizedFont(this->font(), 10, QFont::Medium);
    const QFont descFont = sizedFont(this->font(), 12, QFont::Normal);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF descMetrics(descFont);
    const bool hasDescription = !m_category.description.isEmpty();
    const qreal nameH = nameMetrics.height();
    const qreal descH = hasDescription ? descMetrics.height() + 2 : 0;
    // Name and description are centred as one block: with heights 17 and 15, descH is 17 and top
    // is (64 - 17 - 17) / 2 = 15. Without a description the name is centred alone.
    const qreal top = (height() - nameH - descH) / 2.0;

    const QString tagText = QStringLiteral("默认");
    const QFontMetricsF tagMetrics(tagFont);
    const qreal tagW = m_category.isDefault ? tagMetrics.horizontalAdvance(tagText) + 12 : 0;
    // The tag and its 8 px gap are set aside before eliding, so a long name is cut instead of
    // pushing the tag into the badge. The clamp keeps the width from going negative on a very
    // narrow row.
    const qreal nameRoom = std::max<qreal>(0, textRight - textLeft - (tagW > 0 ? tagW + 8 : 0));
    const QString name = nameMetrics.elidedText(m_category.categoryName, Qt::ElideRight, nameRoom);
    // Measured after eliding, because the tag is placed right behind the text as drawn.
    const qreal nameW = nameMetrics.horizontalAdvance(name);
    painter.setFont(nameFont);
    painter.setPen(m_selected ? p.primary : p.name);
    TextPaint::draw(painter, QRectF(textLeft, top, nameW + 1, nameH), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (m_category.isDefault) {
        const qreal tagH = tagMetrics.height() + 4;
        const QRectF tag(textLeft + nameW + 8, top + (nameH - tagH) / 2, tagW, tagH);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(p.secondary, 0.2));
        painter.drawRoundedRect(tag, 4, 4);
        painter.setFont(tagFont);
        painter.setPen(p.secondary);
        TextPaint::draw(painter, tag, Qt::AlignCenter, tagText);
    }
    if (hasDescription) {
        const QString description =
            descMetrics.elidedText(m_category.description, Qt::ElideRight, std::max<qreal>(0, textRight - textLeft));
        painter.setFont(descFont);
        painter.setPen(p.description);
        TextPaint::draw(painter, QRectF(textLeft, top + nameH + 2, textRight - textLeft, descMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, description);
    }
}

void FavoriteCategoryRow::mousePressEvent(QMouseEvent *event)
{
    // Other buttons never set the pressed state, so they cannot lead to a tap.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
    event->accept();
}

// A tap needs a left press that began on this row and a release within its bounds; a release
// outside drops the pressed look and emits nothing.
void FavoriteCategoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    // The signal comes after all changes of state, so no member is touched once the listeners have
    // run.
    event->accept();
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_category.id);
}

void FavoriteCategoryRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void FavoriteCategoryRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
