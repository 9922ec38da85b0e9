/*
 * Draws each settings icon from QPainter lines, arcs and polygons in a 24 by 24 coordinate space.
 * SettingsGlyphPainter::paint() maps that space onto the target box and sets a round pen and an
 * empty brush; settingsGlyphDraw() then picks the shapes by enum value, with small helpers for
 * lines, point lists and arrowheads. The cases rely on that prepared state, and some switch on a
 * fill brush part way through. The save and restore around the call keep these changes from
 * reaching the caller's painter.
 */
#include "modules/mine/widgets/settings_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using SettingsGlyphG = SettingsGlyph;

void settingsGlyphLine(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// A closed list is joined back to its first point and filled with the current brush; an open one
// is only stroked, whatever the brush.
void poly(QPainter &p, std::initializer_list<QPointF> points, bool closed = false)
{
    QPolygonF polygon(points);
    if (closed)
        p.drawPolygon(polygon);
    else
        p.drawPolyline(polygon);
}

// Shared by the two volume icons. The outline ends at x = 12, leaving the right half for the waves
// or the cross.
void speaker(QPainter &p)
{
    poly(p, {{3, 9}, {7, 9}, {12, 5}, {12, 19}, {7, 15}, {3, 15}}, true);
}

// (dx, dy) is the direction the arrow points in, and its length scales the head. Each arm runs 3
// units back and 3 sideways: tip (21, 7) with direction (1, 0) gives arms to (18, 10) and (18, 4).
void arrowHead(QPainter &p, QPointF tip, qreal dx, qreal dy)
{
    poly(p, {tip + QPointF(-dy * 3 - dx * 3, dx * 3 - dy * 3), tip, tip + QPointF(dy * 3 - dx * 3, -dx * 3 - dy * 3)});
}

// Coordinates grow to the right and down. drawArc() takes sixteenths of a degree, hence the * 16,
// and counts counter-clockwise from three o'clock. A fill brush stays on for the rest of its case,
// so shapes that should stay hollow must be drawn before it.
void settingsGlyphDraw(QPainter &p, SettingsGlyphG glyph, const QColor &colour)
{
    const QBrush fill(colour);
    switch (glyph) {
    case SettingsGlyphG::tune:
        settingsGlyphLine(p, 4, 6, 20, 6), settingsGlyphLine(p, 4, 12, 20, 12), settingsGlyphLine(p, 4, 18, 20, 18);
        p.setBrush(fill);
        p.drawEllipse(QPointF(9, 6), 2, 2), p.drawEllipse(QPointF(15, 12), 2, 2), p.drawEllipse(QPointF(7, 18), 2, 2);
        break;
    case SettingsGlyphG::school:
        poly(p, {{2, 9}, {12, 4}, {22, 9}, {12, 14}}, true);
        poly(p, {{6, 11}, {6, 16}, {12, 19}, {18, 16}, {18, 11}});
        settingsGlyphLine(p, 22, 9, 22, 15);
        break;
    case SettingsGlyphG::shield:
        poly(p, {{12, 3}, {20, 6}, {20, 12}, {12, 21}, {4, 12}, {4, 6}}, true);
        poly(p, {{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        break;
    case SettingsGlyphG::shuffle:
        poly(p, {{3, 7}, {8, 7}, {16, 17}, {21, 17}}), poly(p, {{3, 17}, {8, 17}, {16, 7}, {21, 7}});
        arrowHead(p, {21, 7}, 1, 0), arrowHead(p, {21, 17}, 1, 0);
        break;
    case SettingsGlyphG::preview:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2), settingsGlyphLine(p, 3, 8, 21, 8);
        p.drawEllipse(QPointF(12, 14), 3, 2);
        break;
    case SettingsGlyphG::volumeOff:
        speaker(p), settingsGlyphLine(p, 15, 9, 21, 15), settingsGlyphLine(p, 21, 9, 15, 15);
        break;
    case SettingsGlyphG::volumeUp:
        speaker(p);
        // From -60 degrees over 120 degrees, each arc covers only the right-hand side of its
        // ellipse, which makes a sound wave.
        p.drawArc(QRectF(10, 8, 6, 8), -60 * 16, 120 * 16), p.drawArc(QRectF(9, 5, 11, 14), -60 * 16, 120 * 16);
        break;
    case SettingsGlyphG::flip:
        // Each arc spans 160 of 180 degrees, leaving a 20 degree gap for a head. The first starts
        // at 20 degrees, about (19.5, 9.6) on the ellipse, which is where its arrow tip sits; the
        // second is the same half a turn on.
        p.drawArc(QRectF(4, 5, 16, 14), 20 * 16, 160 * 16), arrowHead(p, {19.5, 9.5}, 0.3, 1);
        p.drawArc(QRectF(4, 5, 16, 14), 200 * 16, 160 * 16), arrowHead(p, {4.5, 14.5}, -0.3, -1);
        break;
    case SettingsGlyphG::spellcheck:
        poly(p, { { 3, 15 }, { 7, 4 }, { 11, 15 } }), settingsGlyphLine(p, 4.5, 11, 9.5, 11);
        poly(p, {{12, 15}, {15, 19}, {22, 10}});
        break;
    case SettingsGlyphG::refresh:
    case SettingsGlyphG::restore:
        // The circle runs from 60 degrees over 300, so the gap lies at the upper right and the
        // small head sits at its 60 degree end. The restore icon adds clock hands to the same
        // shape.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        poly(p, {{15, 3}, {16.2, 5.2}, {13.5, 6.5}});
        if (glyph == SettingsGlyphG::restore)
            poly(p, {{12, 8}, {12, 12}, {15, 14}});
        break;
    case SettingsGlyphG::translate:
        settingsGlyphLine(p, 3, 6, 13, 6), settingsGlyphLine(p, 8, 4, 8, 6);
        p.drawArc(QRectF(4, 6, 8, 9), 180 * 16, 180 * 16);
        poly(p, { { 12, 20 }, { 16.5, 9 }, { 21, 20 } }), settingsGlyphLine(p, 13.5, 16.5, 19.5, 16.5);
        break;
    case SettingsGlyphG::skip:
        poly(p, { { 5, 6 }, { 13, 12 }, { 5, 18 } }, true), settingsGlyphLine(p, 18, 6, 18, 18);
        break;
    case SettingsGlyphG::keyboard:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            settingsGlyphLine(p, x, 10, x + 0.01, 10);
        settingsGlyphLine(p, 8, 14, 16, 14);
        break;
    case SettingsGlyphG::analytics:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        settingsGlyphLine(p, 8, 16, 8, 12), settingsGlyphLine(p, 12, 16, 12, 8), settingsGlyphLine(p, 16, 16, 16, 13);
        break;
    // Both names share one drawing: a head with a half-ellipse for shoulders, and a second,
    // smaller figure beside it.
    case SettingsGlyphG::people:
    case SettingsGlyphG::groups:
        p.drawEllipse(QPointF(9, 8), 3, 3), p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5), p.drawArc(QRectF(13, 14, 9, 8), 0, 180 * 16);
        break;
    case SettingsGlyphG::tree:
        p.drawRect(QRectF(9, 3, 6, 5)), p.drawRect(QRectF(3, 16, 6, 5)), p.drawRect(QRectF(15, 16, 6, 5));
        poly(p, {{12, 8}, {12, 12}}), poly(p, {{6, 16}, {6, 12}, {18, 12}, {18, 16}});
        break;
    case SettingsGlyphG::note:
        poly(p, {{5, 3}, {15, 3}, {19, 7}, {19, 21}, {5, 21}}, true);
        settingsGlyphLine(p, 8, 11, 16, 11), settingsGlyphLine(p, 8, 15, 16, 15);
        break;
    case SettingsGlyphG::globe:
    case SettingsGlyphG::language:
        // The narrow second ellipse, 4 wide by 9 high in radius, reads as a meridian inside the
        // outer circle.
        p.drawEllipse(QPointF(12, 12), 9, 9), p.drawEllipse(QPointF(12, 12), 4, 9);
        settingsGlyphLine(p, 3, 12, 21, 12);
        break;
    case SettingsGlyphG::book:
        poly(p, { { 12, 6 }, { 4, 4 }, { 4, 18 }, { 12, 20 }, { 20, 18 }, { 20, 4 }, { 12, 6 } }),
            settingsGlyphLine(p, 12, 6, 12, 20);
        break;
    case SettingsGlyphG::mic:
    case SettingsGlyphG::voice:
        p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3), p.drawArc(QRectF(6, 7, 12, 10), 180 * 16, 180 * 16);
        settingsGlyphLine(p, 12, 17, 12, 21);
        break;
    case SettingsGlyphG::alarm:
    case SettingsGlyphG::clock:
        p.drawEllipse(QPointF(12, 13), 8, 8), poly(p, {{12, 9}, {12, 13}, {15, 15}});
        if (glyph == SettingsGlyphG::alarm)
            settingsGlyphLine(p, 3, 6, 6, 3), settingsGlyphLine(p, 21, 6, 18, 3);
        break;
    case SettingsGlyphG::bell:
        // The top arc has its centre at (12, 11) and radius 6, so it meets the two side lines at
        // (6, 11) and (18, 11). The fill comes last so that only the dot is solid.
        poly(p, {{6, 17}, {6, 11}}), p.drawArc(QRectF(6, 5, 12, 12), 0, 180 * 16), poly(p, {{18, 11}, {18, 17}});
        settingsGlyphLine(p, 4, 17, 20, 17), p.drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
        p.setBrush(fill), p.drawEllipse(QPointF(19, 5), 2, 2);
        break;
    case SettingsGlyphG::restart:
        // The arc covers 270 degrees starting at the top, (12, 5), which is also the tip of the
        // head.
        p.drawArc(QRectF(5, 5, 14, 14), 90 * 16, 270 * 16), poly(p, {{9, 2}, {12, 5}, {9, 8}});
        break;
    case SettingsGlyphG::chat:
        poly(p, {{4, 5}, {20, 5}, {20, 16}, {10, 16}, {6, 20}, {6, 16}, {4, 16}}, true);
        break;
    case SettingsGlyphG::campaign:
        poly(p, { { 4, 9 }, { 8, 9 }, { 17, 4 }, { 17, 20 }, { 8, 15 }, { 4, 15 } }, true),
            settingsGlyphLine(p, 8, 15, 10, 20);
        settingsGlyphLine(p, 20, 12, 22, 12);
        break;
    // The braces limit the scope of the two paths; without them the later case labels would jump
    // past their initialisation, which C++ rejects. Cutting a disc of radius 7, moved 4 right and
    // 4 up, out of one of radius 8 leaves a crescent at the lower left.
    case SettingsGlyphG::moon: {
        QPainterPath path;
        path.addEllipse(QPointF(12, 12), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(16, 8), 7, 7);
        p.setBrush(fill);
        p.drawPath(path.subtracted(bite));
        break;
    }
    case SettingsGlyphG::sun:
    case SettingsGlyphG::brightness:
        p.drawEllipse(QPointF(12, 12), 4, 4);
        // Eight rays, 45 degrees apart, each from 7 to 9 units off the centre. Saving and
        // restoring per ray keeps the translation and rotation from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(45 * i);
            settingsGlyphLine(p, 0, 7, 0, 9);
            p.restore();
        }
        break;
    case SettingsGlyphG::palette:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The brush is set after the outer circle, so the disc stays hollow and only the four dabs
        // are filled.
        p.setBrush(fill);
        p.drawEllipse(QPointF(8, 10), 1.5, 1.5), p.drawEllipse(QPointF(12, 7), 1.5, 1.5);
        p.drawEllipse(QPointF(16, 10), 1.5, 1.5), p.drawEllipse(QPointF(10, 15.5), 1.5, 1.5);
        break;
    case SettingsGlyphG::image:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2), poly(p, {{3, 17}, {9, 11}, {13, 15}, {16, 12}, {21, 17}});
        p.drawEllipse(QPointF(16, 8.5), 1.5, 1.5);
        break;
    case SettingsGlyphG::textSize:
        poly(p, { { 3, 19 }, { 9, 5 }, { 15, 19 } }), settingsGlyphLine(p, 5.5, 14, 12.5, 14);
        poly(p, {{15, 19}, {18.5, 11}, {22, 19}});
        break;
    case SettingsGlyphG::vibration:
        p.drawRoundedRect(QRectF(8, 3, 8, 18), 2, 2), settingsGlyphLine(p, 4, 8, 4, 16),
            settingsGlyphLine(p, 20, 8, 20, 16);
        break;
    case SettingsGlyphG::warning:
        // The dot of the exclamation mark is again a 0.01 line with round caps.
        poly(p, { { 12, 3 }, { 22, 20 }, { 2, 20 } }, true), settingsGlyphLine(p, 12, 9, 12, 14),
            settingsGlyphLine(p, 12, 17, 12, 17.01);
        break;
    case SettingsGlyphG::brush:
        settingsGlyphLine(p, 20, 4, 11, 13), p.drawEllipse(QPointF(8, 16), 3.5, 3.5);
        break;
    case SettingsGlyphG::flag:
        settingsGlyphLine(p, 5, 3, 5, 21), poly(p, { { 5, 4 }, { 18, 4 }, { 15, 8.5 }, { 18, 13 }, { 5, 13 } });
        break;
    case SettingsGlyphG::leaf:
        // Both arcs are quarters of circles of radius 12 that reach beyond the grid; only the
        // quarters inside it are drawn. One joins (16, 4) to (4, 16), the other (8, 20) to (20,
        // 8).
        p.drawArc(QRectF(4, 4, 24, 24), 90 * 16, 90 * 16), p.drawArc(QRectF(-4, -4, 24, 24), 270 * 16, 90 * 16);
        settingsGlyphLine(p, 4, 20, 14, 10);
        break;
    case SettingsGlyphG::cloud: {
        QPainterPath path;
        path.moveTo(7, 18);
        // arcTo() takes whole degrees, unlike drawArc(), and a negative sweep runs clockwise. It
        // also draws a line from the current point to the start of the arc, which links the three
        // bumps; closing the path adds the flat base from (18, 18) to (7, 18).
        path.arcTo(QRectF(2, 10, 8, 8), 270, -180);
        path.arcTo(QRectF(6, 5, 11, 11), 160, -140);
        path.arcTo(QRectF(14, 10, 8, 8), 90, -180);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case SettingsGlyphG::bolt:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(fill), poly(p, {{13, 5}, {8, 13}, {12, 13}, {11, 19}, {16, 11}, {12, 11}}, true);
        break;
    case SettingsGlyphG::equalizer:
        for (int i = 0; i < 5; ++i) {
            // The bar heights come out as 5, 11, 7, 9, 9. As a qreal, h / 2 keeps its half, so the
            // first bar runs from 9.5 to 14.5, centred on y = 12.
            const qreal h = (i % 2 == 0) ? 5 + i : 12 - i;
            settingsGlyphLine(p, 4 + i * 4, 12 - h / 2, 4 + i * 4, 12 + h / 2);
        }
        break;
    case SettingsGlyphG::wrench:
        // The arc runs from -45 over 270 degrees, leaving the jaw open at the bottom.
        settingsGlyphLine(p, 5, 19, 13, 11), p.drawArc(QRectF(11, 3, 10, 10), -45 * 16, 270 * 16);
        break;
    case SettingsGlyphG::play:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(fill), poly(p, {{10, 8}, {16, 12}, {10, 16}}, true);
        break;
    case SettingsGlyphG::download:
        settingsGlyphLine(p, 12, 4, 12, 15), poly(p, { { 7, 10 }, { 12, 15 }, { 17, 10 } }),
            settingsGlyphLine(p, 5, 20, 19, 20);
        break;
    case SettingsGlyphG::send:
        poly(p, { { 3, 4 }, { 21, 12 }, { 3, 20 }, { 6, 12 } }, true), settingsGlyphLine(p, 6, 12, 12, 12);
        break;
    case SettingsGlyphG::eyedropper:
        settingsGlyphLine(p, 5, 19, 14, 10), poly(p, { { 13, 6 }, { 18, 11 } }), p.drawEllipse(QPointF(17, 7), 3, 3);
        break;
    case SettingsGlyphG::close:
        settingsGlyphLine(p, 6, 6, 18, 18), settingsGlyphLine(p, 18, 6, 6, 18);
        break;
    case SettingsGlyphG::check:
        poly(p, {{5, 12.5}, {10, 17}, {19, 7}});
        break;
    case SettingsGlyphG::chevron:
        poly(p, {{9, 5}, {16, 12}, {9, 19}});
        break;
    case SettingsGlyphG::info:
        // The circle is followed by the stem and, above it, a dot made from a 0.01 line.
        p.drawEllipse(QPointF(12, 12), 9, 9), settingsGlyphLine(p, 12, 11, 12, 17),
            settingsGlyphLine(p, 12, 7.5, 12, 7.51);
        break;
    case SettingsGlyphG::person:
        p.drawEllipse(QPointF(12, 8), 4, 4), p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    }
}

} // namespace

void SettingsGlyphPainter::paint(QPainter &painter, SettingsGlyph glyph, const QRectF &box, const QColor &colour)
{
    // The icon is a centred square: in a 40 by 24 box the side is 24 and drawing starts 8 to the
    // right of the box's left edge.
    const qreal side = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scale because the offset is in the caller's units; after scaling
    // it would be multiplied too.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The width is in grid units and scales with the icon: 2 at a side of 24, 4 at 48.
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Clears any brush the caller had set, which would otherwise fill the closed outlines.
    painter.setBrush(Qt::NoBrush);
    settingsGlyphDraw(painter, glyph, colour);
    painter.restore();
}
