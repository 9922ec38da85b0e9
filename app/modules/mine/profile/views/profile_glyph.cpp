/*
 * Draws line icons as strokes on a 24 by 24 grid. ProfileGlyphPainter::paint() maps the target box
 * onto that grid, sets one round pen and no fill, then hands over to a switch that strokes the
 * chosen glyph. ProfileIcon wraps this in a widget that stores a glyph and a colour and repaints
 * when either changes. forGender() translates gender option icons into glyphs, some of which share
 * a drawing.
 */
#include "modules/mine/profile/views/profile_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using G = ProfileGlyph;

// Head circle and an open shoulder curve from (4.5, 20) over (12, 13.5) to (19.5, 20). The person,
// contact and personAdd glyphs share it, so a change here alters all three.
void person(QPainter &p)
{
    p.drawEllipse(QPointF(12, 8), 3.6, 3.6);
    QPainterPath body;
    body.moveTo(4.5, 20);
    body.cubicTo(4.5, 15, 8, 13.5, 12, 13.5);
    body.cubicTo(16, 13.5, 19.5, 15, 19.5, 20);
    p.drawPath(body);
}

// The radius of 5 fixes where the gender stems start: for a centre of (12, 9) the female stem
// begins at (12, 14), right on the circle's edge.
void genderCircle(QPainter &p, QPointF centre)
{
    p.drawEllipse(centre, 5, 5);
}

// Expects the painter to be scaled to the 24-unit grid already, with the pen set and the brush
// off. Related glyphs share a case and differ by an extra stroke or not at all. There is no
// default branch, so a glyph without a case draws nothing.
void profileGlyphDraw(QPainter &p, G glyph)
{
    switch (glyph) {
    case G::person:
    case G::contact:
        person(p);
        if (glyph == G::contact)
            p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
        return;
    case G::personAdd:
        // The shift applies to the figure only and is undone before the plus is drawn. It moves
        // the head's right edge from 15.6 to 13.6, clear of the plus, which starts at 16.
        p.save();
        p.translate(-2, 0);
        person(p);
        p.restore();
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
        return;
    case G::phone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        return;
    case G::mail:
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QList<QPointF>{{3.5, 7}, {12, 12.5}, {20.5, 7}});
        return;
    case G::fingerprint:
        // Three concentric arcs of radius 3, 6 and 9 around (12, 12). QPainter takes angles in
        // sixteenths of a degree, counter-clockwise from three o'clock, so each arc runs from 20
        // to 270 degrees and stays open at the lower right.
        for (int r = 3; r <= 9; r += 3)
            p.drawArc(QRectF(12 - r, 12 - r, 2.0 * r, 2.0 * r), 20 * 16, 250 * 16);
        p.drawLine(QPointF(12, 11), QPointF(12, 16));
        return;
    case G::qrCode:
        // Three large corner squares, with two small ones in the remaining corner.
        p.drawRect(QRectF(3.5, 3.5, 6.5, 6.5));
        p.drawRect(QRectF(14, 3.5, 6.5, 6.5));
        p.drawRect(QRectF(3.5, 14, 6.5, 6.5));
        p.drawRect(QRectF(14, 14, 2.5, 2.5));
        p.drawRect(QRectF(18, 18, 2.5, 2.5));
        return;
    case G::flame:
    case G::psychology: {
        QPainterPath flame;
        // The outline ends at its starting point (12, 2.5), so it needs no closeSubpath(). Both
        // glyphs of this case look the same.
        flame.moveTo(12, 2.5);
        flame.cubicTo(15, 7, 19, 10, 19, 14.5);
        flame.cubicTo(19, 18.5, 15.8, 21.5, 12, 21.5);
        flame.cubicTo(8.2, 21.5, 5, 18.5, 5, 14.5);
        flame.cubicTo(5, 11, 8, 9.5, 9, 6.5);
        flame.cubicTo(10.5, 8.5, 10.5, 10, 10.5, 11);
        flame.cubicTo(11.5, 8.5, 12.5, 6, 12, 2.5);
        p.drawPath(flame);
        return;
    }
    case G::lockReset:
        // The arc covers 300 degrees from 60 degrees on, leaving a gap at the upper right. Its
        // start lies near (16.25, 4.6), where the arrowhead's tip at (16.5, 4.5) sits.
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 60 * 16, 300 * 16);
        p.drawPolyline(QList<QPointF>{{14.5, 2}, {16.5, 4.5}, {14, 6.5}});
        p.drawRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
        // The upper half of this ellipse ends at y = 11, the top edge of the padlock body.
        p.drawArc(QRectF(10, 8.5, 4, 5), 0, 180 * 16);
        return;
    case G::deleteForever:
        p.drawRoundedRect(QRectF(6, 7, 12, 14), 1.5, 1.5);
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(9.5, 4), QPointF(14.5, 4));
        p.drawLine(QPointF(9.5, 11), QPointF(14.5, 17));
        p.drawLine(QPointF(14.5, 11), QPointF(9.5, 17));
        return;
    case G::camera:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
        p.drawPolyline(QList<QPointF>{{8, 7}, {9.5, 4.5}, {14.5, 4.5}, {16, 7}});
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        return;
    case G::chevronRight:
        p.drawPolyline(QList<QPointF>{{9, 5}, {16, 12}, {9, 19}});
        return;
    case G::copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        // Strokes only the visible part of the rear sheet. With no fill, a complete rectangle
        // would show through the front one, so the line stops at (16, 5) and (6, 17), outside the
        // front sheet.
        p.drawPolyline(QList<QPointF>{{16, 5}, {16, 3.5}, {4, 3.5}, {4, 17}, {6, 17}});
        return;
    case G::search:
    case G::searchOff:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        if (glyph == G::searchOff)
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        return;
    case G::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        return;
    case G::edit:
        p.drawPolygon(QList<QPointF>{{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}});
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        return;
    case G::inbox:
        p.drawRoundedRect(QRectF(3.5, 4, 17, 16), 2, 2);
        p.drawPolyline(QList<QPointF>{{3.5, 13.5}, {8.5, 13.5}, {10, 16}, {14, 16}, {15.5, 13.5}, {20.5, 13.5}});
        return;
    case G::chart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        // Each bar's top plus its height is 20, which stands it on the base line: 12 + 8, 6 + 14
        // and 9.5 + 10.5.
        p.drawRect(QRectF(6, 12, 3, 8));
        p.drawRect(QRectF(10.5, 6, 3, 14));
        p.drawRect(QRectF(15, 9.5, 3, 10.5));
        return;
    case G::admin:
    case G::security:
    case G::shield: {
        QPainterPath s;
        s.moveTo(12, 2.5);
        s.lineTo(19.5, 5.5);
        s.cubicTo(19.5, 13, 17, 18.5, 12, 21.5);
        s.cubicTo(7, 18.5, 4.5, 13, 4.5, 5.5);
        // Closing the path draws the left shoulder from (4.5, 5.5) back to the tip; without it
        // that edge would be missing. Only the admin glyph adds a tick inside.
        s.closeSubpath();
        p.drawPath(s);
        if (glyph == G::admin)
            p.drawPolyline(QList<QPointF>{{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        return;
    }
    case G::send:
        p.drawPolygon(QList<QPointF>{{3, 20}, {21, 12}, {3, 4}, {5.5, 12}});
        p.drawLine(QPointF(5.5, 12), QPointF(13, 12));
        return;
    case G::group:
        p.drawEllipse(QPointF(9, 8.5), 3, 3);
        p.drawEllipse(QPointF(16.5, 9.5), 2.5, 2.5);
        // Half ellipses from 0 to 180 degrees are the upper halves, so the shoulders end at the
        // middle of each box: y = 18.5 for the front figure and 18 for the one behind.
        p.drawArc(QRectF(3, 13.5, 12, 10), 0, 180 * 16);
        p.drawArc(QRectF(13, 14, 8, 8), 0, 180 * 16);
        return;
    case G::globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The narrow ellipse shares the outer circle's height of 9 and touches it at both poles,
        // which reads as a meridian.
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        return;
    case G::supportAgent:
        p.drawEllipse(QPointF(12, 12), 5, 5.5);
        // The headband spans 20 to 160 degrees over the head, with an ear pad on each side. The
        // last polyline starts at the bottom of the right pad and forms the microphone arm.
        p.drawArc(QRectF(4, 3, 16, 16), 20 * 16, 140 * 16);
        p.drawRoundedRect(QRectF(3, 10, 3, 5), 1, 1);
        p.drawRoundedRect(QRectF(18, 10, 3, 5), 1, 1);
        p.drawPolyline(QList<QPointF>{{19.5, 15}, {19.5, 19}, {14, 19.5}});
        return;
    case G::briefcase:
    case G::school:
        p.drawRoundedRect(QRectF(3, 7.5, 18, 12.5), 2, 2);
        p.drawRoundedRect(QRectF(9, 4, 6, 3.5), 1, 1);
        p.drawLine(QPointF(3, 13), QPointF(21, 13));
        return;
    case G::heart: {
        QPainterPath h;
        // Both halves start or end at (12, 20.5) and meet in the notch at (12, 7.5), so the
        // outline is closed by its own curves.
        h.moveTo(12, 20.5);
        h.cubicTo(4, 15, 2.5, 11, 3.5, 8);
        h.cubicTo(4.5, 4.5, 9.5, 3.5, 12, 7.5);
        h.cubicTo(14.5, 3.5, 19.5, 4.5, 20.5, 8);
        h.cubicTo(21.5, 11, 20, 15, 12, 20.5);
        p.drawPath(h);
        return;
    }
    case G::musicNote:
        p.drawEllipse(QPointF(8.5, 17.5), 3, 2.5);
        p.drawLine(QPointF(11.5, 17.5), QPointF(11.5, 4));
        p.drawLine(QPointF(11.5, 4), QPointF(18, 6.5));
        return;
    case G::info:
    case G::helpOutline:
    case G::error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        if (glyph == G::helpOutline) {
            // The hook runs counter-clockwise from -60 to 180 degrees around (12, 9.5) with radius
            // 3. Its lower end is near (13.5, 12.1), where the next line picks it up and leads it
            // to the middle.
            p.drawArc(QRectF(9, 6.5, 6, 6), -60 * 16, 240 * 16);
            p.drawLine(QPointF(13.5, 12), QPointF(12, 14));
            // A point takes its size from the pen: the round cap turns it into a dot 1.9 units
            // wide. The eyes, paint spots and gamepad buttons rely on the same effect.
            p.drawPoint(QPointF(12, 17));
        } else if (glyph == G::error) {
            p.drawLine(QPointF(12, 7), QPointF(12, 13.5));
            p.drawPoint(QPointF(12, 16.5));
        } else {
            // The info sign has its dot above the stem, the error sign has it below.
            p.drawLine(QPointF(12, 11), QPointF(12, 17));
            p.drawPoint(QPointF(12, 7.5));
        }
        return;
    case G::female:
        genderCircle(p, {12, 9});
        p.drawLine(QPointF(12, 14), QPointF(12, 21.5));
        p.drawLine(QPointF(9, 18), QPointF(15, 18));
        return;
    case G::male:
        genderCircle(p, {10, 14});
        // Offsets of 3.5 on both axes put the start about 4.95 from the centre, practically on the
        // circle of radius 5.
        p.drawLine(QPointF(13.5, 10.5), QPointF(20, 4));
        p.drawPolyline(QList<QPointF>{{15, 4}, {20, 4}, {20, 9}});
        return;
    case G::transgender:
        genderCircle(p, {12, 12});
        p.drawLine(QPointF(15.5, 8.5), QPointF(20, 4));
        p.drawPolyline(QList<QPointF>{{16, 4}, {20, 4}, {20, 8}});
        p.drawLine(QPointF(8.5, 8.5), QPointF(4, 4));
        p.drawPolyline(QList<QPointF>{{8, 4}, {4, 4}, {4, 8}});
        p.drawLine(QPointF(12, 17), QPointF(12, 22));
        return;
    case G::face:
    case G::childCare:
    case G::elderly:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPoint(QPointF(9, 10.5));
        p.drawPoint(QPointF(15, 10.5));
        // From 200 to 340 degrees the arc passes through the bottom at 270, which gives a smile.
        // The three glyphs of this case are drawn alike.
        p.drawArc(QRectF(8.5, 11, 7, 5), 200 * 16, 140 * 16);
        return;
    case G::rocket: {
        QPainterPath r;
        r.moveTo(12, 2.5);
        r.cubicTo(16, 6, 16, 12, 14.5, 16.5);
        r.lineTo(9.5, 16.5);
        r.cubicTo(8, 12, 8, 6, 12, 2.5);
        p.drawPath(r);
        p.drawEllipse(QPointF(12, 9), 1.5, 1.5);
        // Each fin is an open line that starts and ends at the hull's side, so the hull edge
        // closes it visually.
        p.drawPolyline(QList<QPointF>{{9.5, 13}, {6.5, 16.5}, {9.5, 16.5}});
        p.drawPolyline(QList<QPointF>{{14.5, 13}, {17.5, 16.5}, {14.5, 16.5}});
        p.drawLine(QPointF(12, 18.5), QPointF(12, 21.5));
        return;
    }
    case G::pets:
        p.drawEllipse(QPointF(12, 16), 4.5, 3.5);
        p.drawEllipse(QPointF(6, 10), 1.8, 2.2);
        p.drawEllipse(QPointF(18, 10), 1.8, 2.2);
        p.drawEllipse(QPointF(9.5, 6), 1.8, 2.2);
        p.drawEllipse(QPointF(14.5, 6), 1.8, 2.2);
        return;
    case G::forest:
        p.drawPolygon(QList<QPointF>{{12, 3}, {18.5, 14}, {5.5, 14}});
        p.drawLine(QPointF(12, 14), QPointF(12, 21));
        return;
    case G::star:
        // Outer tips and inner corners alternate, ten points in all; their order matters, and
        // drawPolygon() joins the last to the first.
        p.drawPolygon(QList<QPointF>{{12, 3},    {14.4, 9},  {20.5, 9.3}, {15.7, 13.3}, {17.3, 19.5},
                                      {12, 16},   {6.7, 19.5}, {8.3, 13.3}, {3.5, 9.3},   {9.6, 9}});
        return;
    case G::palette:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPoint(QPointF(8, 10));
        p.drawPoint(QPointF(12, 7));
        p.drawPoint(QPointF(16, 10));
        p.drawEllipse(QPointF(14, 16), 1.5, 1.5);
        return;
    case G::gamepad:
        p.drawRoundedRect(QRectF(2.5, 7, 19, 11), 5, 5);
        p.drawLine(QPointF(7.5, 10.5), QPointF(7.5, 14.5));
        p.drawLine(QPointF(5.5, 12.5), QPointF(9.5, 12.5));
        p.drawPoint(QPointF(15.5, 11));
        p.drawPoint(QPointF(17.5, 14));
        return;
    case G::key:
        p.drawEllipse(QPointF(7.5, 12), 4, 4);
        p.drawLine(QPointF(11.5, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 12), QPointF(18, 15.5));
        p.drawLine(QPointF(15, 12), QPointF(15, 14.5));
        return;
    case G::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
        // The shackle's half ellipse ends at y = 9.5 and the body starts at 10.5, so two short
        // lines bridge the gap.
        p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
        return;
    case G::eye:
    case G::eyeOff: {
        QPainterPath e;
        // Two mirrored curves meet in the corners at (2.5, 12) and (21.5, 12). The eyeOff glyph
        // adds a slash over the same eye.
        e.moveTo(2.5, 12);
        e.cubicTo(6, 5.5, 18, 5.5, 21.5, 12);
        e.cubicTo(18, 18.5, 6, 18.5, 2.5, 12);
        p.drawPath(e);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == G::eyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        return;
    }
    }
}

} // namespace

void ProfileGlyphPainter::paint(QPainter &painter, ProfileGlyph glyph, const QRectF &box, const QColor &colour)
{
    const qreal side = std::min(box.width(), box.height());
    // Keeps the caller's transform, pen, brush and render hints unchanged. The returns inside the
    // switch come back here, so restore() is still reached.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The translation has to precede the scaling, because its offsets are in the caller's units.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(colour, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    profileGlyphDraw(painter, glyph);
    painter.restore();
}

// Several results look alike once drawn: childCare and elderly like face, psychology like flame,
// and school like briefcase.
ProfileGlyph ProfileGlyphPainter::forGender(GenderIcon icon)
{
    switch (icon) {
    case GenderIcon::female: return G::female;
    case GenderIcon::male: return G::male;
    case GenderIcon::transgender: return G::transgender;
    case GenderIcon::person: return G::person;
    case GenderIcon::face: return G::face;
    case GenderIcon::childCare: return G::childCare;
    case GenderIcon::elderly: return G::elderly;
    case GenderIcon::helpOutline: return G::helpOutline;
    case GenderIcon::rocketLaunch: return G::rocket;
    case GenderIcon::psychology: return G::psychology;
    case GenderIcon::localFireDepartment: return G::flame;
    case GenderIcon::pets: return G::pets;
    case GenderIcon::musicNote: return G::musicNote;
    case GenderIcon::forest: return G::forest;
    case GenderIcon::security: return G::security;
    case GenderIcon::favorite: return G::heart;
    case GenderIcon::star: return G::star;
    case GenderIcon::work: return G::briefcase;
    case GenderIcon::school: return G::school;
    case GenderIcon::palette: return G::palette;
    case GenderIcon::sportsEsports: return G::gamepad;
    }
    // Reached only for a value outside the listed enumerators.
    return G::person;
}

ProfileIcon::ProfileIcon(ProfileGlyph glyph, int size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    setFixedSize(size, size);
    // Clicks pass through to the widget below, so an icon placed inside a button does not swallow
    // its taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfileIcon::setGlyph(ProfileGlyph glyph)
{
    // The stored glyph is read at paint time, so a repaint has to be requested for the change to
    // show.
    m_glyph = glyph;
    update();
}

void ProfileIcon::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ProfileIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ProfileGlyphPainter::paint(p, m_glyph, QRectF(rect()), m_colour);
}
