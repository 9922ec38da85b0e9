/*
 * Paints a floating, rounded tab bar by hand and turns mouse releases into tab changes. Painting
 * and hit testing take their geometry from the same item rectangles, so what is drawn is what can
 * be tapped. Colours and font size are read afresh on each paint, which is why theme and text
 * scale changes need only a repaint. The selected index changes through one setter, and the signal
 * is sent only for taps.
 */
#include "routes/home_tab_bar.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "global/services/font_size_service.h"
#include "widgets/kit_glyph.h"
#include "widgets/kit_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal iconSide = 22;
constexpr int sideMargin = 16;
constexpr int bottomMargin = 12;

void paintCompass(QPainter &p, const QRectF &box, const QColor &c)
{
    // Coordinates are on a 24-unit grid scaled to the box; a 22 px icon makes one unit about 0.92
    // px.
    const qreal u = box.width() / 24.0;
    const QPointF o = box.topLeft();
    p.save();
    p.setPen(QPen(c, 2 * u));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(o.x() + 12 * u, o.y() + 12 * u), 9 * u, 9 * u);
    QPainterPath needle;
    // The four points mirror each other through the centre (12, 12): 15.5 pairs with 8.5 and 13.4
    // with 10.6. Moving one means moving its opposite.
    needle.moveTo(o + QPointF(15.5 * u, 8.5 * u));
    needle.lineTo(o + QPointF(13.4 * u, 13.4 * u));
    needle.lineTo(o + QPointF(8.5 * u, 15.5 * u));
    needle.lineTo(o + QPointF(10.6 * u, 10.6 * u));
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(needle);
    p.restore();
}

void paintBook(QPainter &p, const QRectF &box, const QColor &c)
{
    const qreal u = box.width() / 24.0;
    const QPointF o = box.topLeft();
    p.save();
    p.setPen(QPen(c, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // One unbroken stroke: along the left page, across the bottom to the right page, back to the
    // top centre, then down the spine.
    QPainterPath left;
    left.moveTo(o + QPointF(12 * u, 6.5 * u));
    left.cubicTo(o + QPointF(9.5 * u, 4.8 * u), o + QPointF(6 * u, 4.5 * u), o + QPointF(3 * u, 5.5 * u));
    left.lineTo(o + QPointF(3 * u, 18.5 * u));
    left.cubicTo(o + QPointF(6 * u, 17.5 * u), o + QPointF(9.5 * u, 17.8 * u), o + QPointF(12 * u, 19.5 * u));
    left.cubicTo(o + QPointF(14.5 * u, 17.8 * u), o + QPointF(18 * u, 17.5 * u), o + QPointF(21 * u, 18.5 * u));
    left.lineTo(o + QPointF(21 * u, 5.5 * u));
    left.cubicTo(o + QPointF(18 * u, 4.5 * u), o + QPointF(14.5 * u, 4.8 * u), o + QPointF(12 * u, 6.5 * u));
    left.lineTo(o + QPointF(12 * u, 19.5 * u));
    p.drawPath(left);
    p.restore();
}

void paintTabIcon(QPainter &p, int index, const QRectF &box, const QColor &c)
{
    // Icons are tied to position, not to label text, so they must be kept in the order of the
    // labels passed in; an index past 3 gets the person icon.
    switch (index) {
    case 0:
        paintCompass(p, box, c);
        break;
    case 1:
        paintBook(p, box, c);
        break;
    case 2:
        KitGlyphPainter::paint(p, KitGlyph::folderSpecial, box, c);
        break;
    case 3:
        KitIcons::paint(p, KitSymbol::search, box, c);
        break;
    default:
        KitIcons::paint(p, KitSymbol::person, box, c);
        break;
    }
}

} // namespace

HomeTabBar::HomeTabBar(QStringList labels, QWidget *parent) : QWidget(parent), m_labels(std::move(labels))
{
    setObjectName(QStringLiteral("HomeTabBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar is drawn from the top, so the extra 12 px stay empty beneath it and make it float.
    setFixedHeight(barHeight + bottomMargin);
    setCursor(Qt::PointingHandCursor);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    ThemeWatch::onTextScaleChanged(this, [this] { update(); });
}

void HomeTabBar::setCurrentIndex(int index)
{
    // Rejects an index out of range and skips the repaint when nothing changes.
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    update();
}

QRectF HomeTabBar::barRect() const
{
    // Keeps 16 px at each side until the bar reaches 640. A 360 px widget gets a 328 px bar at x =
    // 16, an 800 px one a 640 px bar at x = 80.
    const qreal w = std::min<qreal>(width() - 2 * sideMargin, 640);
    return QRectF((width() - w) / 2.0, 0, w, barHeight);
}

QRect HomeTabBar::itemRect(int index) const
{
    // With no labels the division below would be by zero.
    if (m_labels.isEmpty())
        return {};
    const QRectF bar = barRect();
    const qreal itemW = bar.width() / m_labels.size();
    return QRectF(bar.left() + index * itemW, bar.top(), itemW, bar.height()).toRect();
}

void HomeTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The half-pixel inset keeps the 1 px border inside the bar's rectangle instead of straddling
    // its edge.
    const QRectF bar = barRect().adjusted(0.5, 0.5, -0.5, -0.5);

    // A floating rounded bar with a soft shadow under it.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(DesignTokens::getThemeShadowColor(dark), 0.05 * i));
        // Each layer grows by i and sits 2 px lower: for i = 3 it reaches 3 px out at the sides, 1
        // px above and 5 px below. The bar is painted afterwards and covers the middle.
        p.drawRoundedRect(bar.adjusted(-i, -i + 2, i, i + 2), 24 + i, 24 + i);
    }
    p.setBrush(withOpacity(DesignTokens::cardColor(dark), dark ? 0.94 : 0.97));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawRoundedRect(bar, 24, 24);

    const QColor primary = DesignTokens::primary();
    const QColor idle = DesignTokens::secondaryText(dark);
    QFont f = font();
    f.setPixelSize(qRound(FontSizeService::scaled(11.5)));
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF item = itemRect(i);
        const bool selected = i == m_current;
        const QColor c = selected ? (dark ? primary.lighter(135) : primary) : idle;
        if (selected) {
            // The pill spans 7 to 37 px from the top and the icon 11 to 33, so both centre on 22;
            // the label starts below them at 40.
            const QRectF pill(item.center().x() - 28, item.top() + 7, 56, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(primary, dark ? 0.24 : 0.12));
            p.drawRoundedRect(pill, 15, 15);
        }
        const QRectF icon(item.center().x() - iconSide / 2, item.top() + 11, iconSide, iconSide);
        paintTabIcon(p, i, icon, c);
        f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(item.left(), item.top() + 40, item.width(), item.height() - 42),
                   Qt::AlignHCenter | Qt::AlignTop, m_labels.at(i));
    }
}

void HomeTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        if (itemRect(i).contains(event->position().toPoint())) {
            // The index is updated before the signal, so a receiver reads the new value. Tapping
            // the selected tab changes nothing but still emits.
            setCurrentIndex(i);
            Q_EMIT tabSelected(i);
            return;
        }
    }
    // Releases beside the items or in the gap under the bar get the default handling.
    QWidget::mouseReleaseEvent(event);
}
