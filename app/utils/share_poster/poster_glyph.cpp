/*
 * Draws a dozen small symbols as vector shapes from one given colour, each laid out by hand on a
 * 24-by-24 grid. PosterGlyphs::paint hands IconCanvas::paint24 the target box and a callback, and
 * the callback runs drawGlyph, which picks the shapes by enum value. Solid parts are filled
 * straight with the colour, while outlined parts first set a pen and clear the brush. The
 * coordinates are grid units throughout; the box is passed on and never read here.
 */
#include "utils/share_poster/poster_glyph.h"

#include "utils/icon_canvas.h"

#include <QPainterPath>

#include <cmath>

namespace {

// Walks ten points, 36 degrees apart, alternating between the two radii. The start angle of -90
// degrees points up because y grows downwards: with centre (12, 12.5) and radii 10 and 4.2, point
// 0 is (12, 2.5) and point 5, an inner one, is (12, 16.7).
QPainterPath starPath(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// The caller must set the pen and clear the brush first: the outline uses the current pen, the
// centre takes that pen's colour, and a brush would fill the gap between them. The 3-unit centre
// is inset by 2, since 2 + 3 + 2 = 7.
void finderSquare(QPainter &p, qreal x, qreal y)
{
    p.drawRect(QRectF(x, y, 7, 7));
    p.fillRect(QRectF(x + 2, y + 2, 3, 3), p.pen().color());
}

// Cases that stroke leave their pen and brush set on `p`. Only the books case saves and restores,
// because it changes the transform.
void drawGlyph(QPainter &p, PosterGlyph glyph, const QColor &c)
{
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case PosterGlyph::trophy: {
        QPainterPath cup;
        cup.moveTo(7, 3);
        cup.lineTo(17, 3);
        cup.lineTo(17, 9);
        cup.cubicTo(17, 13, 14.5, 15, 12, 15);
        cup.cubicTo(9.5, 15, 7, 13, 7, 9);
        cup.closeSubpath();
        p.fillPath(cup, c);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 and sweeping 180 runs over the left side; starting at 270 runs over the
        // right.
        p.drawArc(QRectF(3, 4, 6, 7), 90 * 16, 180 * 16);
        p.drawArc(QRectF(15, 4, 6, 7), 270 * 16, 180 * 16);
        p.fillRect(QRectF(11, 15, 2, 4), c);
        p.fillRect(QRectF(7, 19, 10, 2.5), c);
        break;
    }
    case PosterGlyph::chart:
        // The bars share the bottom edge y = 20 (13 + 7, 8 + 12, 4 + 16), half a unit above the
        // base line. Changing a bar's top means changing its height too.
        p.fillRect(QRectF(4, 13, 3.5, 7), c);
        p.fillRect(QRectF(10.25, 8, 3.5, 12), c);
        p.fillRect(QRectF(16.5, 4, 3.5, 16), c);
        p.fillRect(QRectF(3, 20.5, 18, 1.5), c);
        break;
    case PosterGlyph::flame: {
        QPainterPath flame;
        flame.moveTo(12, 2);
        flame.cubicTo(13, 6, 19, 9, 19, 15);
        flame.cubicTo(19, 19, 16, 22, 12, 22);
        flame.cubicTo(8, 22, 5, 19, 5, 15);
        flame.cubicTo(5, 11, 8, 10, 9, 7);
        flame.cubicTo(10, 9, 10.5, 10, 11.5, 10.5);
        flame.cubicTo(12.5, 8, 12.5, 5, 12, 2);
        flame.closeSubpath();
        p.fillPath(flame, c);
        break;
    }
    case PosterGlyph::books:
        p.fillRect(QRectF(3, 4, 4, 16), c);
        p.fillRect(QRectF(8.5, 6, 4, 14), c);
        p.save();
        // Moving the origin first makes the book turn about its own top left corner. The turn of
        // -15 degrees swings its foot to the right, and the lower left corner lands at about
        // (19.8, 20), on the shelf.
        p.translate(16, 6);
        p.rotate(-15);
        p.fillRect(QRectF(0, 0, 4, 14.5), c);
        p.restore();
        p.fillRect(QRectF(2, 20, 20, 1.5), c);
        break;
    case PosterGlyph::star:
        p.fillPath(starPath(QPointF(12, 12.5), 10, 4.2), c);
        break;
    case PosterGlyph::globe:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        // These lines stop just inside the circle, which at this height runs from about x = 4.2 to
        // 19.8.
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    case PosterGlyph::school: {
        QPainterPath cap;
        cap.moveTo(12, 3);
        cap.lineTo(23, 9);
        cap.lineTo(12, 15);
        cap.lineTo(1, 9);
        cap.closeSubpath();
        p.fillPath(cap, c);
        QPainterPath band;
        band.moveTo(5, 12);
        band.lineTo(5, 17);
        band.cubicTo(8, 20, 16, 20, 19, 17);
        band.lineTo(19, 12);
        band.lineTo(12, 16);
        band.closeSubpath();
        p.fillPath(band, c);
        p.fillRect(QRectF(21, 9, 1.5, 7), c);
        break;
    }
    case PosterGlyph::gift:
        p.fillRect(QRectF(3, 8, 18, 4), c);
        p.fillRect(QRectF(4.5, 13, 15, 8), c);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 3.5, 5, 4.5));
        p.drawEllipse(QRectF(12, 3.5, 5, 4.5));
        break;
    case PosterGlyph::qrCode:
        // Must be set before finderSquare, which reads it. Half of the 1.6 stroke falls inside the
        // square, leaving a gap of 2 - 0.8 = 1.2 units around the centre.
        p.setPen(QPen(c, 1.6));
        p.setBrush(Qt::NoBrush);
        finderSquare(p, 3, 3);
        finderSquare(p, 14, 3);
        finderSquare(p, 3, 14);
        p.fillRect(QRectF(14, 14, 3, 3), c);
        p.fillRect(QRectF(18, 18, 3, 3), c);
        p.fillRect(QRectF(18, 14, 3, 2), c);
        p.fillRect(QRectF(14, 19, 2, 2), c);
        break;
    case PosterGlyph::qrScanner:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
        p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 21), QPointF(8, 21)}));
        p.drawPolyline(QPolygonF({QPointF(16, 21), QPointF(21, 21), QPointF(21, 16)}));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case PosterGlyph::book: {
        QPainterPath left;
        left.moveTo(12, 6);
        left.cubicTo(9, 4, 5, 4, 2, 5);
        left.lineTo(2, 19);
        left.cubicTo(5, 18, 9, 18, 12, 20);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(12, 6);
        right.cubicTo(15, 4, 19, 4, 22, 5);
        right.lineTo(22, 19);
        right.cubicTo(19, 18, 15, 18, 12, 20);
        right.closeSubpath();
        p.fillPath(left, c);
        // A factor of 115 divides the brightness by 1.15, so 230 becomes 200. Black stays black,
        // and the two pages then look alike.
        p.fillPath(right, c.darker(115));
        break;
    }
    case PosterGlyph::timer:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 5, 16, 16));
        p.drawLine(QPointF(12, 13), QPointF(12, 8.5));
        p.drawLine(QPointF(12, 13), QPointF(15, 15));
        p.drawLine(QPointF(9.5, 2), QPointF(14.5, 2));
        break;
    }
}

} // namespace

// The callback captures its arguments by reference, so it has to run before this call returns.
void PosterGlyphs::paint(QPainter &painter, PosterGlyph glyph, const QRectF &box, const QColor &colour)
{
    IconCanvas::paint24(painter, box, [&](QPainter &p) { drawGlyph(p, glyph, colour); });
}
