#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

/// One box shadow as a card carries it: colour, blur radius, offset and spread, all in logical
/// pixels. The blur follows the CSS meaning (the blurred edge is `blur` wide).
struct BoxShadow {
    QColor colour;
    qreal blur = 0;
    QPointF offset;
    qreal spread = 0;

    bool operator==(const BoxShadow &other) const = default;
};

/// Paints box shadows under rounded rectangles. Blurred masks are cached by size, radius and
/// blur, so repainting a list of cards costs one image draw per shadow.
class BoxShadowPainter {
public:
    /// Paints `shadows` (in list order) for a rounded rectangle `rect` with corner `radius`. Paint
    /// the card itself afterwards; the shadow spreads outside `rect` by blur + spread + offset.
    static void paint(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows);
    /// How far shadows reach beyond the rectangle on each side: the margin a widget must leave
    /// around its card so the shadow is not clipped.
    static qreal reach(const QList<BoxShadow> &shadows);
};
