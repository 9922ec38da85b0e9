#include "modules/dev/views/scroll_fab.h"

#include "design/design_tokens.h"
#include "design/palette.h"

#include <QPainter>
#include <QPainterPath>

ScrollFab::ScrollFab(Direction direction, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_direction(direction)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ScrollFab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 1, side, side);
    // Elevation 2: a faint halo a little below the disc.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::withAlpha(Qt::black, 12 * (4 - i)));
        p.drawEllipse(disc.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5));
    }
    // Painted from the tokens at each paint, so the disc follows the theme without a restyle.
    const bool dark = DesignTokens::isDark();
    p.setBrush(isDown() ? DesignTokens::divider(dark) : DesignTokens::cardColor(dark));
    p.drawEllipse(disc);

    const QPointF c = disc.center();
    const qreal u = 20.0 / 24.0;
    const qreal dir = m_direction == Direction::up ? -1 : 1;
    QPen pen(DesignTokens::primary(), 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(c.x(), c.y() - dir * 7 * u), QPointF(c.x(), c.y() + dir * 7 * u));
    QPainterPath head;
    head.moveTo(c.x() - 6 * u, c.y() + dir * 1 * u);
    head.lineTo(c.x(), c.y() + dir * 7 * u);
    head.lineTo(c.x() + 6 * u, c.y() + dir * 1 * u);
    p.drawPath(head);
}
