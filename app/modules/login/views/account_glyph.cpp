/*
 * Draws one icon with painter primitives on a 24 by 24 grid, scaled to the largest square that
 * fits in the middle of the box. A single round-capped pen is set up before the switch, and each
 * case adds its own lines, arcs and paths in grid units. The painter is saved first and restored
 * last, so the caller gets its transform, pen and brush back; a new case must therefore not return
 * early.
 */
#include "modules/login/views/account_glyph.h"

#include <QPainter>
#include <QPainterPath>

void AccountGlyphPainter::paint(QPainter &p, AccountGlyph glyph, const QRectF &box, const QColor &colour)
{
    const qreal side = std::min(box.width(), box.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The translation comes before the scaling, so the offset is in the caller's units. A box of
    // 40 by 20 at the origin gives side 20 and puts the grid's corner at (10, 0).
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    // The width is in grid units and scales with the icon: 2 pixels at size 24, 4 at size 48.
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case AccountGlyph::mail:
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
        break;
    case AccountGlyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse. It ends at y = 9, where the two short lines carry
        // it down to the body at 10.5.
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
        // The fill is switched on after the outlines, so only the dot is filled.
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 15.5), 1, 1);
        break;
    case AccountGlyph::lockReset:
        // Starts at 40 degrees and sweeps 280 to 320, which leaves a gap of 80 degrees on the
        // right.
        p.drawArc(QRectF(3, 3, 18, 18), 40 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(19.5, 2.5), QPointF(19.5, 7), QPointF(15, 7)}));
        p.drawRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
        p.drawArc(QRectF(10, 8.5, 4, 5), 0, 180 * 16);
        break;
    case AccountGlyph::shield: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(19.5, 6);
        path.cubicTo(19.5, 13, 16.5, 18.5, 12, 21);
        path.cubicTo(7.5, 18.5, 4.5, 13, 4.5, 6);
        // Draws the last edge, from (4.5, 6) back to the tip at (12, 3).
        path.closeSubpath();
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
        break;
    }
    case AccountGlyph::eye:
    case AccountGlyph::eyeOff: {
        QPainterPath path;
        path.moveTo(2, 12);
        path.cubicTo(5, 6, 19, 6, 22, 12);
        path.cubicTo(19, 18, 5, 18, 2, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == AccountGlyph::eyeOff)
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        break;
    }
    case AccountGlyph::camera:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(9.5, 4.5), QPointF(14.5, 4.5), QPointF(16, 7)}));
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        break;
    case AccountGlyph::photo:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(4, 18), QPointF(9.5, 12), QPointF(13, 15.5), QPointF(15.5, 13), QPointF(20, 17.5)}));
        p.drawEllipse(QPointF(15.5, 8.5), 1.5, 1.5);
        break;
    case AccountGlyph::trash:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case AccountGlyph::plusCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case AccountGlyph::gift:
        p.drawRect(QRectF(4, 9, 16, 4));
        p.drawRect(QRectF(5.5, 13, 13, 7.5));
        p.drawLine(QPointF(12, 9), QPointF(12, 20.5));
        p.drawArc(QRectF(7, 4.5, 5, 5), 0, 270 * 16);
        // Mirrors the arc before it; the two loops meet at (12, 7), on the line of the ribbon.
        p.drawArc(QRectF(12, 4.5, 5, 5), -90 * 16, 270 * 16);
        break;
    case AccountGlyph::arrowBack:
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
        break;
    case AccountGlyph::globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    case AccountGlyph::person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Only the upper half is drawn, so the shoulders end at y = 21, inside the grid, although
        // the ellipse's box reaches down to 28.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    }
    p.restore();
}
