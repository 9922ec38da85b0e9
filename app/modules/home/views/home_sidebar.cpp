/*
 * Paints the home's vertical tab list on a rounded panel and reports clicks by index through a
 * callback. A click does not move the selection itself; the owner does that with setCurrentIndex.
 * Painting, hit testing, tooltips and partial repaints all take their geometry from itemRect, so
 * they agree on where an item is. The panel and logo come from a cached layer with the items
 * painted over it, and a change of selection or hover repaints just the items concerned.
 */
#include "modules/home/views/home_sidebar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_logo.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/home/views/home_tab_items.h"
#include "widgets/cached_layer.h"
#include "widgets/outside_text.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int kLogoSide = 56;
constexpr int kItemHeight = 56;
constexpr int kItemGap = 16;
constexpr int kExpandedItemWidth = 200;
constexpr int kHomeSidebarTop = 24;
constexpr int kItemRadius = 16;

// Used both to paint the shadow and to work out how far a repaint must reach, so a larger blur or
// offset here widens the repainted area with it.
QList<BoxShadow> selectedItemShadow(const QColor &primary)
{
    return { BoxShadow{ withOpacity(primary, 0.25), 12, QPointF(0, 4), 0 } };
}
} // namespace

HomeSidebar::HomeSidebar(std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("HomeSidebar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events would arrive only while a button is held and hovering would
    // not highlight anything.
    setMouseTracking(true);
    // The fixed width includes a margin on both sides of the panel, the same one panelRect takes
    // off again.
    setFixedWidth(compactWidth + 2 * edgeMargin);
    m_panel = new CachedLayer(this, [this](QPainter &p) { paintPanel(p); });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void HomeSidebar::setExpanded(bool expanded)
{
    // HomePage calls this on every resize, so an unchanged state returns before touching the width
    // or repainting.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    setFixedWidth((expanded ? expandedWidth : compactWidth) + 2 * edgeMargin);
    update();
}

void HomeSidebar::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    // Both items need a repaint: the old one to lose its highlight and shadow, the new one to gain
    // them.
    updateItem(m_current);
    m_current = index;
    updateItem(m_current);
}

// An index of -1, meaning no hovered item, is accepted and does nothing, so callers need not check
// it.
void HomeSidebar::updateItem(int index)
{
    // Only the item and its shadow: the panel under the rest, and the page behind it, stay as drawn.
    if (index < 0 || index >= homeTabItems().size())
        return;
    // The extra pixel leaves room for the item's border, whose pen straddles the edge. paintEvent
    // tests items with the same reach; if the two differed, parts of a shadow could be left behind
    // or cut off.
    const qreal reach = BoxShadowPainter::reach(selectedItemShadow(DesignTokens::primary())) + 1;
    update(QRectF(itemRect(index)).adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

QSize HomeSidebar::sizeHint() const
{
    return { (m_expanded ? expandedWidth : compactWidth) + 2 * edgeMargin, 600 };
}

QRectF HomeSidebar::logoRect() const
{
    const QRectF panel = panelRect();
    return QRectF(panel.center().x() - kLogoSide / 2.0, panel.top() + kHomeSidebarTop, kLogoSide, kLogoSide);
}

QRectF HomeSidebar::panelRect() const
{
    return QRectF(rect()).adjusted(edgeMargin, edgeMargin, -edgeMargin, -edgeMargin);
}

QRect HomeSidebar::itemRect(int index) const
{
    const QRectF panel = panelRect();
    const int w = m_expanded ? kExpandedItemWidth : kItemHeight;
    const int x = int(panel.center().x() - w / 2.0);
    // Item 0 starts 24 + 56 + 32 = 112 px below the panel's top and each further one 56 + 16 = 72
    // px lower, so item 2 starts at 256.
    const int y = int(panel.top()) + kHomeSidebarTop + kLogoSide + 32 + index * (kItemHeight + kItemGap);
    return QRect(x, y, w, kItemHeight);
}

int HomeSidebar::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < homeTabItems().size(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    // The gaps between items belong to none of them, so a point there gives -1 as well.
    return -1;
}

// Runs as the cached layer's painter, so it may draw only what does not depend on the selected or
// hovered item; such a state would stay frozen in the cached picture.
void HomeSidebar::paintPanel(QPainter &p) const
{
    const bool dark = DesignTokens::isDark();
    const QRectF panel = panelRect();
    BoxShadowPainter::paint(p, panel, 24, DesignTokens::getDynamicShadow(dark, BoxShadowType::light));
    QPainterPath shape;
    shape.addRoundedRect(panel, 24, 24);
    p.fillPath(shape, dark ? Palette::withAlpha(Palette::slate800, 215) : Palette::withAlpha(Qt::white, 210));
    p.setPen(QPen(dark ? Palette::withAlpha(Qt::white, 25) : Palette::withAlpha(Palette::slate900, 18), 1));
    p.drawPath(shape);
    AppLogo::paint(p, logoRect(), 14);
}

void HomeSidebar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The panel under the items is the same for every switch and hover: drawn once, then copied
    // where the items changed.
    m_panel->draw(p, event->region());
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();

    const QColor primary = DesignTokens::primary();
    const auto &items = homeTabItems();
    const qreal reach = BoxShadowPainter::reach(selectedItemShadow(primary)) + 1;
    for (int i = 0; i < items.size(); ++i) {
        const QRectF box = itemRect(i);
        // The test uses the bounding rectangle of the changed region. When the selection jumps
        // from item 0 to item 3, items 1 and 2 pass it too, but painting stays clipped to the
        // region itself.
        if (!event->rect().intersects(box.adjusted(-reach, -reach, reach, reach).toAlignedRect()))
            continue;
        const bool selected = i == m_current;
        QPainterPath itemShape;
        itemShape.addRoundedRect(box, kItemRadius, kItemRadius);
        if (selected) {
            BoxShadowPainter::paint(p, box, kItemRadius, selectedItemShadow(primary));
            p.fillPath(itemShape, dark ? withOpacity(primary, 0.35) : withOpacity(primary, 0.12));
            p.setPen(QPen(withOpacity(primary, 0.4), 1));
            p.drawPath(itemShape);
        } else if (i == m_hover) {
            p.fillPath(itemShape, dark ? Palette::withAlpha(Qt::white, 18) : withOpacity(primary, 0.06));
        }
        const QColor colour = selected ? (dark ? QColor(Qt::white) : primary) : DesignTokens::secondaryText(dark);
        // The saved state keeps the 0.7 opacity of an unselected icon and label from carrying over
        // to the next item's background.
        p.save();
        p.setOpacity(selected ? 1.0 : 0.7);
        if (m_expanded) {
            const QRectF icon(box.left() + 20, box.center().y() - 12, 24, 24);
            AppIcon::paint(p, items[i].glyph, icon, colour);
            QFont font = AppFont::font(AppFont::basePixelSize);
            font.setPixelSize(AppFont::scaledPixels(15));
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
            p.setFont(font);
            p.setPen(colour);
            // The label starts 20 + 24 + 16 = 60 px into the item, hence the width less 60: 140 of
            // the 200 px, ending at the item's right edge.
            TextPaint::draw(p, QRectF(icon.right() + 16, box.top(), box.width() - 60, box.height()),
                Qt::AlignVCenter | Qt::AlignLeft, items[i].label);
        } else {
            AppIcon::paint(p, items[i].glyph, QRectF(box.center().x() - 14, box.center().y() - 14, 28, 28), colour);
        }
        p.restore();
    }
}

void HomeSidebar::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = itemAt(event->position().toPoint());
    if (hover != m_hover) {
        // The old item is repainted as well as the new one; moving into a gap makes the new index
        // -1, which clears the highlight and restores the arrow cursor.
        updateItem(m_hover);
        m_hover = hover;
        updateItem(m_hover);
        setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void HomeSidebar::leaveEvent(QEvent *)
{
    // The repaint is requested before the index is reset, since updateItem ignores -1 and the old
    // highlight would remain.
    updateItem(m_hover);
    m_hover = -1;
}

void HomeSidebar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The item under the pointer at release counts, wherever the button was pressed.
    const int index = itemAt(event->position().toPoint());
    if (index >= 0 && m_onSelect)
        m_onSelect(index);
}

bool HomeSidebar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = itemAt(help->pos());
        if (index >= 0)
            QToolTip::showText(
                help->globalPos(), OutsideText::toolTip(homeTabItems().at(index).label), this, itemRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
