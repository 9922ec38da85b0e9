/*
 * Builds each icon as one filled outline on a 24-unit grid and paints it in a single colour. The
 * small helpers return open lines or closed shapes; `stroked` turns lines into areas, and
 * `pathFor` joins or cuts those areas into the finished glyph. `cachedPath` keeps the result per
 * glyph, so the path arithmetic runs on the first paint only. Colour and size are applied while
 * painting and are no part of the cached path.
 */
#include "widgets/kit_glyph.h"

#include "utils/icon_canvas.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace {

// Turns a line into the area a round pen would cover, because `united` and `subtracted` combine
// areas and an open line has none. Half the width falls on each side, and the round caps reach
// half the width past the ends.
QPainterPath stroked(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Leaves the line open, so a stroke around it gets two end caps; an empty list gives an empty
// path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

// Angles are in degrees as Qt counts them: 0 at three o'clock, positive counterclockwise. A start
// of 50 with a span of 80 runs to 130 and is therefore centred on the top.
QPainterPath arc(QPointF centre, qreal radius, qreal startDeg, qreal spanDeg)
{
    QPainterPath path;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Without this move `arcTo` would first draw a line from the path's current position to the
    // start of the arc.
    path.arcMoveTo(box, startDeg);
    path.arcTo(box, startDeg, spanDeg);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath folderShape()
{
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(10, 4);
    path.lineTo(12, 6);
    path.lineTo(20, 6);
    path.quadTo(22, 6, 22, 8);
    path.lineTo(22, 18);
    path.quadTo(22, 20, 20, 20);
    path.lineTo(4, 20);
    path.quadTo(2, 20, 2, 18);
    path.lineTo(2, 6);
    path.quadTo(2, 4, 4, 4);
    path.closeSubpath();
    return path;
}

QPainterPath star(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath brainShape()
{
    // Two rounded lobes seen from above, with the fold between them and a few creases.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(3, 4, 18, 16), 7, 7);
    QPainterPath lobes;
    // The ellipses overlap, and the default odd-even rule would leave holes where two of them
    // cover the same spot.
    lobes.setFillRule(Qt::WindingFill);
    lobes.addEllipse(QRectF(3, 5, 10, 9));
    lobes.addEllipse(QRectF(11, 5, 10, 9));
    lobes.addEllipse(QRectF(4, 10, 9, 10));
    lobes.addEllipse(QRectF(11, 10, 9, 10));
    const QPainterPath body = outline.united(lobes);
    QPainterPath creases = polyline({{12, 5}, {12, 20}});
    creases.addPath(arc({8, 10}, 2.5, 200, 140));
    creases.addPath(arc({16, 10}, 2.5, 200, 140));
    creases.addPath(arc({8, 15.5}, 2.2, 20, 140));
    creases.addPath(arc({16, 15.5}, 2.2, 20, 140));
    return body.subtracted(stroked(creases, 1.4));
}

QPainterPath pathFor(KitGlyph glyph)
{
    switch (glyph) {
    case KitGlyph::volumeUp: {
        QPainterPath path;
        path.moveTo(3, 9);
        path.lineTo(7, 9);
        path.lineTo(12, 4);
        path.lineTo(12, 20);
        path.lineTo(7, 15);
        path.lineTo(3, 15);
        path.closeSubpath();
        // Both arcs are centred on the cone's right edge and open to the right: -50 to 50 degrees
        // at radius 4, -55 to 55 at radius 8.
        return path.united(stroked(arc({12, 12}, 4, -50, 100), 2)).united(stroked(arc({12, 12}, 8, -55, 110), 2));
    }
    case KitGlyph::stop: {
        QPainterPath path;
        path.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
        return path;
    }
    case KitGlyph::wifiOff: {
        const QPainterPath waves = stroked(arc({12, 20}, 15, 50, 80), 2.2)
                                       .united(stroked(arc({12, 20}, 10.5, 50, 80), 2.2))
                                       .united(stroked(arc({12, 20}, 6, 50, 80), 2.2))
                                       .united(circle({12, 19.2}, 1.8));
        // A gap around the slash keeps it readable against the waves.
        const QPainterPath slash = polyline({{3.5, 2.5}, {20.5, 21.5}});
        // The cut is 4.6 wide and the slash drawn into it 2.2, which leaves 1.2 units clear on
        // each side. The cut has to come first, or it would remove the slash too.
        QPainterPath path = waves.subtracted(stroked(slash, 4.6));
        return path.united(stroked(slash, 2.2));
    }
    case KitGlyph::brokenImage: {
        QPainterPath upper;
        // A picture frame torn in two along a zigzag, the halves a little apart.
        upper.moveTo(4, 3);
        upper.lineTo(20, 3);
        upper.quadTo(21, 3, 21, 4);
        upper.lineTo(21, 9);
        upper.lineTo(18, 12);
        upper.lineTo(14, 8);
        upper.lineTo(10, 12);
        upper.lineTo(6, 8);
        upper.lineTo(3, 11);
        upper.lineTo(3, 4);
        upper.quadTo(3, 3, 4, 3);
        upper.closeSubpath();
        QPainterPath lower;
        // The torn edge repeats the upper zigzag 5 units lower, for example (6, 8) becomes (6,
        // 13). Moving one edge means moving the other to keep the gap even.
        lower.moveTo(3, 16);
        lower.lineTo(6, 13);
        lower.lineTo(10, 17);
        lower.lineTo(14, 13);
        lower.lineTo(18, 17);
        lower.lineTo(21, 14);
        lower.lineTo(21, 20);
        lower.quadTo(21, 21, 20, 21);
        lower.lineTo(4, 21);
        lower.quadTo(3, 21, 3, 20);
        lower.closeSubpath();
        return stroked(upper, 1.8).united(stroked(lower, 1.8));
    }
    case KitGlyph::arrowBack: {
        // The shaft stops at 4.5, half a unit short of the tip at 4, so its round cap stays inside
        // the arrow head.
        QPainterPath path = polyline({{20, 12}, {4.5, 12}});
        path.addPath(polyline({{11, 5}, {4, 12}, {11, 19}}));
        return stroked(path, 2.2);
    }
    case KitGlyph::folder:
        return folderShape();
    case KitGlyph::folderSpecial:
        // The star is a hole, so whatever lies behind the icon shows through it; the same holds
        // for the marks in `info` and `checkCircle`.
        return folderShape().subtracted(star({14, 13.5}, 4.6, 2.0));
    case KitGlyph::info: {
        QPainterPath mark;
        mark.addRoundedRect(QRectF(11, 10.5, 2, 6.5), 0.6, 0.6);
        mark.addEllipse(QPointF(12, 7.8), 1.2, 1.2);
        return circle({12, 12}, 10).subtracted(mark);
    }
    case KitGlyph::checkCircle:
        return circle({12, 12}, 10).subtracted(stroked(polyline({{7, 12.5}, {10.5, 16}, {17, 9}}), 2.2));
    case KitGlyph::radioUnchecked:
        return stroked(circle({12, 12}, 9), 2);
    case KitGlyph::psychology:
        return brainShape();
    case KitGlyph::trendingUp: {
        QPainterPath path = polyline({{2.5, 17.5}, {9, 11}, {13, 15}, {20.5, 7.5}});
        path.addPath(polyline({{15, 7}, {21, 7}, {21, 13}}));
        return stroked(path, 2);
    }
    case KitGlyph::trendingDown: {
        QPainterPath path = polyline({{2.5, 6.5}, {9, 13}, {13, 9}, {20.5, 16.5}});
        path.addPath(polyline({{15, 17}, {21, 17}, {21, 11}}));
        return stroked(path, 2);
    }
    case KitGlyph::schedule: {
        return stroked(circle({12, 12}, 9), 2).united(stroked(polyline({{12, 7}, {12, 12}, {15.5, 14}}), 2));
    }
    }
    // Reached only by a value outside the enum; the empty path then paints nothing.
    return {};
}

// Each glyph is built once, simplified into non-crossing contours.
const QPainterPath &cachedPath(KitGlyph glyph)
{
    // The returned reference points into this hash, and a later insert may move its entries, so
    // callers use it at once, as `paint` does.
    static QHash<int, QPainterPath> cache;
    auto it = cache.find(int(glyph));
    if (it == cache.end()) {
        it = cache.insert(int(glyph), pathFor(glyph).simplified());
    }
    return *it;
}

} // namespace

void KitGlyphPainter::paint(QPainter &painter, KitGlyph glyph, const QRectF &box, const QColor &colour)
{
    IconCanvas::paint24(painter, box, [&](QPainter &p) {
        // The path already contains the thickness of its lines; a pen would make them fatter.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(cachedPath(glyph));
    });
}
