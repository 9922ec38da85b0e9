/*
 * Draws small single-colour icons from vector shapes and can also bake one into a QIcon. Each
 * glyph has its own free function, written in coordinates of a 24 by 24 grid. The painter class
 * picks the function by enum value inside the callback it hands to IconCanvas::paint24, together
 * with the target box. The glyph functions set the pen and brush they need before drawing and do
 * not put the old ones back. The icon builder runs the same paint path into pixmaps, so both
 * routes share one set of shapes.
 */
#include "widgets/shell_glyph.h"

#include "utils/icon_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

// Round caps reach half the pen width past each end point: a width 2 line from x 3 to 21 covers 2
// to 22, so end points must stay clear of the grid edge.
QPen strokePen(const QColor &colour, qreal width = 2)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paintBook(QPainter &p, const QColor &c)
{
    // An open book: two pages meeting at the spine.
    QPainterPath left;
    left.moveTo(12, 6.5);
    left.cubicTo(10, 5, 6.5, 4.5, 3, 5);
    left.lineTo(3, 18.5);
    left.cubicTo(6.5, 18, 10, 18.5, 12, 20);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(12, 6.5);
    // The right page mirrors the left about x = 12, each x becoming 24 - x (10 to 14, 6.5 to
    // 17.5). Change both pages together.
    right.cubicTo(14, 5, 17.5, 4.5, 21, 5);
    right.lineTo(21, 18.5);
    right.cubicTo(17.5, 18, 14, 18.5, 12, 20);
    right.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(left);
    QColor lighter = c;
    // Scales the caller's own alpha, so an opaque colour gives 0.75 here and a half-transparent
    // one 0.375.
    lighter.setAlphaF(c.alphaF() * 0.75);
    p.setBrush(lighter);
    p.drawPath(right);
}

void paintTune(QPainter &p, const QColor &c)
{
    p.setPen(strokePen(c));
    p.drawLine(QPointF(3, 6), QPointF(21, 6));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.drawLine(QPointF(3, 18), QPointF(21, 18));
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, 6), 2.6, 2.6);
    p.drawEllipse(QPointF(16, 12), 2.6, 2.6);
    p.drawEllipse(QPointF(10, 18), 2.6, 2.6);
}

void paintVoice(QPainter &p, const QColor &c)
{
    // A head in profile with sound waves.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(9, 8.5), 3.8, 3.8);
    QPainterPath body;
    body.moveTo(2, 21);
    body.cubicTo(2, 16.5, 5.5, 14.5, 9, 14.5);
    body.cubicTo(12.5, 14.5, 16, 16.5, 16, 21);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 1.8));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 and spanning 120 gives a wave bulging to the right.
    p.drawArc(QRectF(13, 5, 5, 7), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 2.5, 8, 12), -60 * 16, 120 * 16);
}

void paintInfo(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath circle;
    circle.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath mark;
    mark.addRoundedRect(QRectF(10.9, 10.5, 2.2, 7), 1, 1);
    mark.addEllipse(QPointF(12, 7.6), 1.4, 1.4);
    // The letter is cut out of the disc, not painted over it, so whatever lies behind the icon
    // shows through.
    p.drawPath(circle.subtracted(mark));
}

void paintWifi(QPainter &p, const QColor &c)
{
    p.setPen(strokePen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    // All three arcs share the centre (12, 15), with radii 10, 6.5 and 3, and span 45 to 135
    // degrees, the top quarter.
    p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
    p.drawArc(QRectF(5.5, 8.5, 13, 13), 45 * 16, 90 * 16);
    p.drawArc(QRectF(9, 12, 6, 6), 45 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 19), 1.6, 1.6);
}

void paintVolume(QPainter &p, const QColor &c)
{
    QPainterPath speaker;
    speaker.moveTo(3, 9);
    speaker.lineTo(7, 9);
    speaker.lineTo(12, 4.5);
    speaker.lineTo(12, 19.5);
    speaker.lineTo(7, 15);
    speaker.lineTo(3, 15);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 2));
    p.drawArc(QRectF(10, 8, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(10, 4, 10, 16), -60 * 16, 120 * 16);
}

void paintMicrophone(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 2));
    // The lower half of the ellipse, whose lowest point is y = 5 + 12 = 17, exactly where the stem
    // begins.
    p.drawArc(QRectF(5.5, 5, 13, 12), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 17), QPointF(12, 21));
    p.drawLine(QPointF(9, 21), QPointF(15, 21));
}

void paintNotifications(QPainter &p, const QColor &c)
{
    QPainterPath bell;
    bell.moveTo(5, 17.5);
    bell.lineTo(6.5, 15.5);
    bell.lineTo(6.5, 10.5);
    bell.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
    bell.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
    bell.lineTo(17.5, 15.5);
    bell.lineTo(19, 17.5);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(bell);
    p.drawEllipse(QPointF(12, 3.6), 1.4, 1.4);
    // The clapper is a filled lower half-disc from y = 19 to 21.5, leaving a gap under the bell's
    // edge at 17.5.
    p.drawChord(QRectF(9.5, 16.5, 5, 5), 180 * 16, 180 * 16);
}

void paintPhotoLibrary(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 1.8));
    p.drawRoundedRect(QRectF(7, 3, 14, 14), 2, 2);
    QPainterPath back;
    back.moveTo(3, 7);
    back.lineTo(3, 21);
    back.lineTo(17, 21);
    // The path is open, but drawPath would fill it as if closed, so the brush must still be off
    // here or the corner becomes a solid triangle.
    p.drawPath(back);
    QPainterPath hills;
    hills.moveTo(9, 15);
    hills.lineTo(12.5, 10.5);
    hills.lineTo(15, 13.5);
    hills.lineTo(16.5, 12);
    hills.lineTo(19, 15);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(hills);
}

void paintStorage(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Slabs are 5 high at a step of 6.5, which leaves gaps of 1.5 and ends the last one at 21.5.
    for (qreal y : {3.5, 10.0, 16.5}) {
        QPainterPath slab;
        slab.addRoundedRect(QRectF(3, y, 18, 5), 1.5, 1.5);
        QPainterPath dot;
        dot.addEllipse(QPointF(6.5, y + 2.5), 1.1, 1.1);
        p.drawPath(slab.subtracted(dot));
    }
}

void paintCheck(QPainter &p, const QColor &c)
{
    p.setPen(strokePen(c, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(5, 12.5);
    tick.lineTo(10, 17.5);
    tick.lineTo(19.5, 7);
    // One path instead of two lines, so the pen's round join shapes the corner.
    p.drawPath(tick);
}

void paintOpenInBrowser(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 2));
    QPainterPath frame;
    frame.moveTo(11, 4);
    frame.lineTo(6, 4);
    frame.quadTo(4, 4, 4, 6);
    frame.lineTo(4, 18);
    frame.quadTo(4, 20, 6, 20);
    frame.lineTo(18, 20);
    frame.quadTo(20, 20, 20, 18);
    frame.lineTo(20, 13);
    // The frame stops at (11, 4) and (20, 13), leaving the top right corner open for the arrow.
    p.drawPath(frame);
    p.drawLine(QPointF(11, 13), QPointF(20, 4));
    p.drawLine(QPointF(14, 4), QPointF(20, 4));
    p.drawLine(QPointF(20, 4), QPointF(20, 10));
}

void paintLanguage(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(c, 1.8));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // Same top and bottom as the circle, y 3 and 21, so the meridian touches it at both poles.
    p.drawEllipse(QRectF(8, 3, 8, 18));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
}

} // namespace

void ShellGlyphPainter::paint(QPainter &painter, ShellGlyph glyph, const QRectF &box, const QColor &colour)
{
    IconCanvas::paint24(painter, box, [&](QPainter &p) {
        // There is no default branch: a glyph value without a case draws nothing, so a new one
        // needs both a function and a case here.
        switch (glyph) {
        case ShellGlyph::book: paintBook(p, colour); break;
        case ShellGlyph::tune: paintTune(p, colour); break;
        case ShellGlyph::voice: paintVoice(p, colour); break;
        case ShellGlyph::info: paintInfo(p, colour); break;
        case ShellGlyph::wifi: paintWifi(p, colour); break;
        case ShellGlyph::volume: paintVolume(p, colour); break;
        case ShellGlyph::microphone: paintMicrophone(p, colour); break;
        case ShellGlyph::notifications: paintNotifications(p, colour); break;
        case ShellGlyph::photoLibrary: paintPhotoLibrary(p, colour); break;
        case ShellGlyph::storage: paintStorage(p, colour); break;
        case ShellGlyph::check: paintCheck(p, colour); break;
        case ShellGlyph::openInBrowser: paintOpenInBrowser(p, colour); break;
        case ShellGlyph::language: paintLanguage(p, colour); break;
        }
    });
}

QIcon ShellGlyphPainter::icon(ShellGlyph glyph)
{
    QIcon icon;
    for (int side : {24, 48, 72}) {
        QPixmap pixmap(side, side);
        // A new pixmap's contents are undefined, so it must be cleared before the glyph is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p, glyph, QRectF(0, 0, side, side), Qt::black);
        // Painting has to finish before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
