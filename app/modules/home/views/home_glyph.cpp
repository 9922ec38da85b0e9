/*
 * Draws the shell's symbols by hand with QPainter, from a switch over the glyph, on a grid of 24
 * units whose y axis grows downward. Requests come in through HomeGlyphPainter::paint, which has
 * IconCanvas::paint24 call back into draw with the painter to use. HomeGlyphPainter::icon runs the
 * same path on an off-screen pixmap, and HomeGlyphIcon runs it from its paint event with the glyph
 * and colour it stores. The drawing keeps no state between calls, so a new symbol needs just an
 * enum value and a case in draw.
 */
#include "modules/home/views/home_glyph.h"

#include "utils/icon_canvas.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Shortens the many straight strokes below; the pen must already be set on the painter.
void line(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Traces both pages as one outline that starts and ends at the top of the spine, (12, 6.5), then
// runs straight down to (12, 19.8). Keeping the spine in the same path lets its upper joint take
// the pen's round join.
void openBook(QPainter &p)
{
    QPainterPath path;
    path.moveTo(12, 6.5);
    path.cubicTo(9.5, 4.8, 6, 4.5, 3, 5.2);
    path.lineTo(3, 18.5);
    path.cubicTo(6, 17.8, 9.5, 18.1, 12, 19.8);
    path.cubicTo(14.5, 18.1, 18, 17.8, 21, 18.5);
    path.lineTo(21, 5.2);
    path.cubicTo(18, 4.5, 14.5, 4.8, 12, 6.5);
    path.lineTo(12, 19.8);
    p.drawPath(path);
}

// Sets its own pen and starts without a brush, so a case does not depend on what the painter held
// before. It leaves pen, brush and font changed, and there is no default case: a value without a
// case draws nothing.
void draw(QPainter &p, HomeGlyph glyph, const QColor &c)
{
    // The pen is not cosmetic, so its 1.9 units scale with the painter's transform as the
    // coordinates do. Round caps reach half the width, 0.95, beyond a stroke's end points, which
    // matters when placing one near the grid's edge.
    QPen pen(c, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QBrush fill(c);
    switch (glyph) {
    case HomeGlyph::home: {
        // The eaves end at y 11, one unit below the wall's top at 10, so roof and wall overlap.
        // The door spans 14 to 20 and shares the wall's bottom edge.
        QPainterPath path;
        path.moveTo(3.5, 11);
        path.lineTo(12, 3.8);
        path.lineTo(20.5, 11);
        p.drawPath(path);
        p.drawRoundedRect(QRectF(6, 10, 12, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(10, 14, 4, 6), 1, 1);
        break;
    }
    case HomeGlyph::reading:
    case HomeGlyph::book:
        openBook(p);
        break;
    case HomeGlyph::vocabulary:
        p.drawRoundedRect(QRectF(6.5, 3.5, 13, 17), 2, 2);
        line(p, 4.5, 6.5, 4.5, 20.5);
        line(p, 10, 9, 16, 9);
        line(p, 10, 13, 16, 13);
        break;
    case HomeGlyph::dictionary:
        p.drawRoundedRect(QRectF(4.5, 3, 15, 18), 2, 2);
        // The slanted strokes meet at (12, 7). At the crossbar's y of 12.3 the left one has x 9 +
        // 3 × 2.7 / 8, about 10, so the bar's ends touch the strokes.
        line(p, 9, 15, 12, 7);
        line(p, 12, 7, 15, 15);
        line(p, 10.1, 12.3, 13.9, 12.3);
        break;
    case HomeGlyph::mine:
        p.drawEllipse(QPointF(12, 8.5), 4, 4);
        // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise for
        // positive spans, hence the factor 16 in these calls. This one takes the upper half of an
        // ellipse centred on (12, 20), so the shoulders rise from y 20 to 14.
        p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
        break;
    case HomeGlyph::gamepad: {
        p.drawRoundedRect(QRectF(2.5, 7, 19, 11), 5.5, 5.5);
        line(p, 7.5, 10.5, 7.5, 14.5);
        line(p, 5.5, 12.5, 9.5, 12.5);
        // The brush is set only after the body is drawn; set earlier, it would fill the body with
        // the same colour and hide the cross.
        p.setBrush(fill);
        p.drawEllipse(QPointF(15.5, 11.2), 1, 1);
        p.drawEllipse(QPointF(17.8, 13.6), 1, 1);
        break;
    }
    case HomeGlyph::abc: {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A pixel size is measured in the painter's units, so the text takes 10 of the 24 and
        // scales with the drawing.
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 4, 24, 16), Qt::AlignCenter, QStringLiteral("abc"));
        break;
    }
    case HomeGlyph::translate: {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        // The two text boxes overlap in the middle of the grid, but each character is centred in
        // its own: at (7, 8) and (17, 16).
        p.drawText(QRectF(1, 2, 12, 12), Qt::AlignCenter, QStringLiteral("文"));
        p.drawText(QRectF(11, 10, 12, 12), Qt::AlignCenter, QStringLiteral("A"));
        QPainterPath arrow;
        arrow.moveTo(15, 4);
        arrow.cubicTo(19, 4, 20, 6, 20, 9);
        p.drawPath(arrow);
        line(p, 20, 9, 18.4, 7.4);
        break;
    }
    case HomeGlyph::soundWave:
        for (int i = 0; i < 5; ++i) {
            static const qreal heights[] = {4, 10, 16, 10, 4};
            // Bars stand 4 units apart and extend half their height to either side of y 12. The
            // middle one, i = 2, has x 12 and runs from 4 to 20.
            const qreal x = 4 + i * 4;
            line(p, x, 12 - heights[i] / 2, x, 12 + heights[i] / 2);
        }
        break;
    case HomeGlyph::quiz:
        p.drawRoundedRect(QRectF(4, 3.5, 16, 17), 2.5, 2.5);
        // Starts at -30 degrees, lower right, and sweeps 210 over the top to end at 180, the left
        // side, which leaves the hook open at the lower left. The stem begins at y 11.5, the
        // bottom of the same circle.
        p.drawArc(QRectF(9.5, 6.5, 5, 5), -30 * 16, 210 * 16);
        line(p, 12, 11.5, 12, 13.5);
        p.setBrush(fill);
        p.drawEllipse(QPointF(12, 16.6), 0.9, 0.9);
        break;
    case HomeGlyph::flash: {
        QPainterPath path;
        path.moveTo(13.5, 2.5);
        path.lineTo(5.5, 13.5);
        path.lineTo(11.5, 13.5);
        path.lineTo(10.5, 21.5);
        path.lineTo(18.5, 10.5);
        path.lineTo(12.5, 10.5);
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
        break;
    }
    case HomeGlyph::quote: {
        p.setBrush(fill);
        p.drawEllipse(QPointF(7.5, 10), 3, 3);
        p.drawEllipse(QPointF(16, 10), 3, 3);
        p.setBrush(Qt::NoBrush);
        // Each tail starts at the bottom of its ellipse and turns 100 degrees counter-clockwise,
        // ending beside the dot's right edge. The first runs from (6, 18) to about (10.4, 11).
        p.drawArc(QRectF(1.5, 6, 9, 12), -90 * 16, 100 * 16);
        p.drawArc(QRectF(10, 6, 9, 12), -90 * 16, 100 * 16);
        break;
    }
    case HomeGlyph::trendingUp: {
        QPainterPath path;
        path.moveTo(3, 17);
        path.lineTo(9, 11);
        path.lineTo(13, 15);
        path.lineTo(21, 7);
        p.drawPath(path);
        line(p, 15.5, 7, 21, 7);
        line(p, 21, 7, 21, 12.5);
        break;
    }
    case HomeGlyph::store:
        p.drawRoundedRect(QRectF(4, 10, 16, 10.5), 1.5, 1.5);
        // This box ends at y 4.5 + 5.5 = 10, where the lower one begins, so the two share that
        // edge.
        p.drawRoundedRect(QRectF(3, 4.5, 18, 5.5), 1.5, 1.5);
        p.drawRect(QRectF(9.5, 14, 5, 6.5));
        break;
    case HomeGlyph::chevronRight:
        line(p, 9, 5.5, 15.5, 12);
        line(p, 15.5, 12, 9, 18.5);
        break;
    case HomeGlyph::arrowDown:
        line(p, 12, 4.5, 12, 19);
        line(p, 6, 13, 12, 19);
        line(p, 18, 13, 12, 19);
        break;
    case HomeGlyph::headphones:
        // The half circle ends at (4, 12) and (20, 12), the height at which the two ear pads
        // begin.
        p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
        p.drawRoundedRect(QRectF(3.5, 12, 4.5, 8), 1.5, 1.5);
        p.drawRoundedRect(QRectF(16, 12, 4.5, 8), 1.5, 1.5);
        break;
    case HomeGlyph::article:
        p.drawRoundedRect(QRectF(4, 3.5, 16, 17), 2, 2);
        line(p, 8, 8.5, 16, 8.5);
        line(p, 8, 12, 16, 12);
        line(p, 8, 15.5, 13, 15.5);
        break;
    case HomeGlyph::radio:
        p.drawRoundedRect(QRectF(3, 8.5, 18, 12), 2, 2);
        line(p, 6, 8.5, 17, 3.5);
        p.drawEllipse(QPointF(15.5, 14.5), 2.6, 2.6);
        line(p, 6, 12.5, 10, 12.5);
        line(p, 6, 16, 10, 16);
        break;
    case HomeGlyph::books:
        p.drawRect(QRectF(4, 5, 4, 15));
        p.drawRect(QRectF(9, 3.5, 4, 16.5));
        // Moving the origin to the third book's centre before turning makes it tilt about itself;
        // in the other order it would also swing away from its place. The negative angle turns it
        // counter-clockwise, so its top leans towards the other two.
        p.save();
        p.translate(17, 12);
        p.rotate(-14);
        p.drawRect(QRectF(-2, -7.5, 4, 15));
        p.restore();
        break;
    case HomeGlyph::spellCheck: {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(2, 2, 14, 11), Qt::AlignCenter, QStringLiteral("ABC"));
        QPainterPath tick;
        tick.moveTo(9, 16.5);
        tick.lineTo(12.5, 20);
        tick.lineTo(20.5, 12);
        p.drawPath(tick);
        break;
    }
    case HomeGlyph::speaker: {
        QPainterPath body;
        body.moveTo(3.5, 9.5);
        body.lineTo(7.5, 9.5);
        body.lineTo(12, 5.5);
        body.lineTo(12, 18.5);
        body.lineTo(7.5, 14.5);
        body.lineTo(3.5, 14.5);
        body.closeSubpath();
        p.drawPath(body);
        // Both arcs run from -60 to 60 degrees, equally far to either side of three o'clock, so
        // they curve around the mouth of the speaker.
        p.drawArc(QRectF(11, 8.5, 7, 7), -60 * 16, 120 * 16);
        p.drawArc(QRectF(10, 5, 11, 14), -60 * 16, 120 * 16);
        break;
    }
    case HomeGlyph::analytics:
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        line(p, 8, 16.5, 8, 12);
        line(p, 12, 16.5, 12, 8);
        line(p, 16, 16.5, 16, 13.5);
        break;
    case HomeGlyph::textFields:
        line(p, 3.5, 5.5, 13.5, 5.5);
        line(p, 8.5, 5.5, 8.5, 19);
        line(p, 13, 11, 20.5, 11);
        line(p, 16.75, 11, 16.75, 19);
        break;
    case HomeGlyph::pen: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15.5);
        path.lineTo(15.5, 5);
        path.lineTo(19, 8.5);
        path.lineTo(8.5, 19);
        path.closeSubpath();
        p.drawPath(path);
        line(p, 13.5, 7, 17, 10.5);
        break;
    }
    case HomeGlyph::map: {
        QPainterPath path;
        path.moveTo(3.5, 6);
        path.lineTo(9, 4);
        path.lineTo(15, 6);
        path.lineTo(20.5, 4);
        path.lineTo(20.5, 18);
        path.lineTo(15, 20);
        path.lineTo(9, 18);
        path.lineTo(3.5, 20);
        path.closeSubpath();
        p.drawPath(path);
        // The folds join corners of the outline, so moving one of those corners means moving its
        // fold too.
        line(p, 9, 4, 9, 18);
        line(p, 15, 6, 15, 20);
        break;
    }
    case HomeGlyph::disc:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        p.drawArc(QRectF(6, 6, 12, 12), 100 * 16, 70 * 16);
        break;
    case HomeGlyph::megaphone: {
        QPainterPath path;
        path.moveTo(4, 9.5);
        path.lineTo(9, 9.5);
        path.lineTo(18, 4.5);
        path.lineTo(18, 19.5);
        path.lineTo(9, 14.5);
        path.lineTo(4, 14.5);
        path.closeSubpath();
        p.drawPath(path);
        line(p, 7, 14.5, 8.5, 20);
        line(p, 20.5, 10, 20.5, 14);
        break;
    }
    case HomeGlyph::clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        line(p, 12, 7, 12, 12);
        line(p, 12, 12, 15.5, 14);
        break;
    case HomeGlyph::bellOff: {
        QPainterPath bell;
        bell.moveTo(5.5, 17);
        bell.lineTo(18.5, 17);
        bell.cubicTo(17, 15.5, 17, 14, 17, 10.5);
        bell.cubicTo(17, 7.5, 15, 5, 12, 5);
        bell.cubicTo(9, 5, 7, 7.5, 7, 10.5);
        bell.cubicTo(7, 14, 7, 15.5, 5.5, 17);
        p.drawPath(bell);
        line(p, 10.3, 19.5, 13.7, 19.5);
        line(p, 4, 4, 20, 20);
        break;
    }
    case HomeGlyph::calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        line(p, 3.5, 9.5, 20.5, 9.5);
        line(p, 8, 3, 8, 6.5);
        line(p, 16, 3, 16, 6.5);
        p.setBrush(fill);
        p.drawEllipse(QPointF(8.5, 14), 1, 1);
        p.drawEllipse(QPointF(12, 14), 1, 1);
        p.drawEllipse(QPointF(15.5, 14), 1, 1);
        break;
    case HomeGlyph::history:
        // The negative span runs clockwise, from 200 degrees over the top to 200 - 290 = -90, the
        // bottom. The gap is the remaining 70 degrees at the lower left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -290 * 16);
        line(p, 4.4, 9.5, 3.5, 13);
        line(p, 4.4, 9.5, 7.5, 11);
        line(p, 12, 8, 12, 12.5);
        line(p, 12, 12.5, 15, 14.5);
        break;
    case HomeGlyph::refresh:
        // Starts at 60 degrees, the point (12 + 7.5 × 0.5, 12 - 7.5 × 0.87), about (15.75, 5.5),
        // where the two arrowhead strokes meet. It sweeps on to 350 and leaves 70 degrees open;
        // another start angle needs other arrowhead coordinates.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
        line(p, 15.75, 5.5, 16.5, 2.5);
        line(p, 15.75, 5.5, 19, 6.5);
        break;
    case HomeGlyph::supportAgent:
        p.drawArc(QRectF(4.5, 3.5, 15, 15), 20 * 16, 140 * 16);
        p.drawEllipse(QPointF(12, 11.5), 4.5, 5);
        p.drawRoundedRect(QRectF(3.5, 10, 3, 5), 1, 1);
        p.drawRoundedRect(QRectF(17.5, 10, 3, 5), 1, 1);
        p.drawArc(QRectF(5, 16, 14, 10), 20 * 16, 140 * 16);
        break;
    case HomeGlyph::sun:
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            // Rays are 45 degrees apart and run from radius 6.5 to 8.8, clear of the disc's 4. As
            // y grows downward, i = 2 gives the ray pointing down, from (12, 18.5) to (12, 20.8).
            const qreal a = i * M_PI / 4;
            line(p, 12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a), 12 + 8.8 * std::cos(a), 12 + 8.8 * std::sin(a));
        }
        break;
    case HomeGlyph::star: {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            // Even steps are the tips at radius 9, odd ones the notches at 4, each 36 degrees on.
            // Starting at -90 degrees puts the first tip at (12, 3.5).
            const qreal r = i % 2 ? 4 : 9;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            // The first point must open the path; a lineTo on an empty path would draw from the
            // origin.
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
        break;
    }
    case HomeGlyph::brokenImage:
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        line(p, 3.5, 14, 8, 10);
        line(p, 8, 10, 11, 13);
        line(p, 14, 10, 20.5, 16);
        line(p, 4, 20, 20, 4);
        break;
    }
}

} // namespace

void HomeGlyphPainter::paint(QPainter &painter, HomeGlyph glyph, const QRectF &box, const QColor &colour)
{
    // The lambda holds references to this call's arguments, so it may run only before paint
    // returns.
    IconCanvas::paint24(painter, box, [&](QPainter &p) { draw(p, glyph, colour); });
}

// Renders at 48 by 48 pixels, two per grid unit. The icon holds this one pixmap and has no sharper
// rendering for larger sizes.
QIcon HomeGlyphPainter::icon(HomeGlyph glyph)
{
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined contents, so without this the background could show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, glyph, QRectF(0, 0, 48, 48), Qt::black);
    // The painter must let go of the pixmap before the icon takes it over.
    painter.end();
    return QIcon(pixmap);
}

HomeGlyphIcon::HomeGlyphIcon(HomeGlyph glyph, int size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    setFixedSize(size, size);
    // Clicks and hovers pass to the widget beneath, so the icon can lie on a clickable parent
    // without blocking it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Stores the colour and schedules a repaint; no rendering is cached, so the next paint event picks
// it up.
void HomeGlyphIcon::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void HomeGlyphIcon::setGlyph(HomeGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void HomeGlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    HomeGlyphPainter::paint(painter, m_glyph, rect(), m_colour);
}
