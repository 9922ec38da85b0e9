/*
 * Draws a decorative pattern in two passes, soft circles first and sharp details over them. The
 * passes are separate so that a caller can render the smooth one at a lower scale; paint() simply
 * runs both in order. The dark flag picks lower opacities throughout and leaves the geometry
 * alone. Each pass saves and restores the painter, so its pen, brush and render hints do not leak
 * to the caller.
 */
#include "widgets/modern_background_painter.h"

#include "design/design_tokens.h"
#include "design/image_paint.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Spreads the opacities evenly from centre to rim: three land at 0, 0.5 and 1, two at 0 and 1. It
// needs at least two, as the position is divided by their count less one. Pen and brush stay
// changed, so callers restore the painter.
void softCircle(QPainter &p, QPointF centre, qreal radius, const QColor &colour, std::initializer_list<qreal> opacities)
{
    QRadialGradient g(centre, radius);
    const qreal last = qreal(opacities.size() - 1);
    qreal i = 0;
    for (qreal a : opacities)
        g.setColorAt(i++ / last, withOpacity(colour, a));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

} // namespace

QColor ModernThemeColors::tertiary()
{
    return withOpacity(DesignTokens::secondary(), 0.8);
}

void ModernBackgroundPainter::paint(QPainter &painter, const QSizeF &size) const
{
    paint(painter, size, DesignTokens::primary(), DesignTokens::secondary());
}

void ModernBackgroundPainter::paint(QPainter &p, const QSizeF &size, const QColor &primary,
                                    const QColor &secondary) const
{
    paintSoftCircles(p, size, primary, secondary);
    paintDetails(p, size, primary, secondary);
}

void ModernBackgroundPainter::paintSoftCircles(QPainter &p, const QSizeF &size, const QColor &primary,
                                               const QColor &secondary) const
{
    const qreal w = size.width(), h = size.height();
    const bool d = m_isDark;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Each circle's centre lies one radius from two edges, so it just touches them. Sizes follow
    // the width alone: at w = 400 the first has centre (80, 80) and radius 80, while the height
    // only moves the third.
    if (d) {
        softCircle(p, {0.2 * w, 0.2 * w}, 0.2 * w, primary, {0.12, 0.06, 0.02});
        softCircle(p, {w - 0.25 * w, 0.25 * w}, 0.25 * w, secondary, {0.1, 0.05, 0.02});
        softCircle(p, {w - 0.18 * w, h - 0.18 * w}, 0.18 * w, secondary, {0.08, 0.04, 0.01});
    } else {
        softCircle(p, {0.2 * w, 0.2 * w}, 0.2 * w, primary, {0.2, 0.1, 0.04});
        softCircle(p, {w - 0.25 * w, 0.25 * w}, 0.25 * w, secondary, {0.18, 0.08, 0.03});
        softCircle(p, {w - 0.18 * w, h - 0.18 * w}, 0.18 * w, secondary, {0.15, 0.07, 0.02});
    }
    p.restore();
}

void ModernBackgroundPainter::paintDetails(QPainter &p, const QSizeF &size, const QColor &primary,
                                           const QColor &secondary) const
{
    const qreal w = size.width(), h = size.height();
    const bool d = m_isDark;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The diamond and the small circle.
    QPainterPath diamond;
    // A square on its tip, 40 from centre to corner, tied to the bottom left: at h = 800 the
    // centre is (100, 700) and the corners run from x 60 to 140 and y 660 to 740.
    diamond.moveTo(100, h - 140);
    diamond.lineTo(140, h - 100);
    diamond.lineTo(100, h - 60);
    diamond.lineTo(60, h - 100);
    diamond.closeSubpath();
    // The gradient spans the bounding box from corner to corner, but the diamond covers only its
    // stretch from 0.25 to 0.75, so in light mode the opacity seen runs from 0.175 to 0.125, not
    // from 0.2 to 0.1.
    QLinearGradient diamondFill(QPointF(60, h - 140), QPointF(140, h - 60));
    diamondFill.setColorAt(0, withOpacity(secondary, d ? 0.12 : 0.2));
    diamondFill.setColorAt(1, withOpacity(secondary, d ? 0.06 : 0.1));
    // The taller shapes are drawn in bands, so that a first frame starts no pool threads.
    ImagePaint::paintInBands(p, diamond.boundingRect().adjusted(-1, -1, 1, 1), ImagePaint::shapeBandRows,
        [&] { p.fillPath(diamond, diamondFill); });
    const QPointF dotCentre(0.5 * w, 0.3 * h);
    // The box is 1 larger than the radius of 30 on each side, leaving room for the smoothed rim.
    ImagePaint::paintInBands(p, QRectF(dotCentre - QPointF(31, 31), QSizeF(62, 62)), ImagePaint::shapeBandRows,
        [&] { softCircle(p, dotCentre, 30, secondary, {d ? 0.08 : 0.15, d ? 0.03 : 0.06}); });

    // Thin lines.
    p.setPen(QPen(withOpacity(primary, d ? 0.05 : 0.1), 1));
    p.drawLine(QPointF(0, 0.15 * h), QPointF(0.3 * w, 0.15 * h));
    p.drawLine(QPointF(0.7 * w, 0.85 * h), QPointF(w, 0.85 * h));
    // An upright line's own rectangle has no width; growing it by 2 on each side gives the bands
    // an area that holds the stroke.
    const QLineF upright(QPointF(0.85 * w, 0), QPointF(0.85 * w, 0.4 * h));
    ImagePaint::paintInBands(p, QRectF(upright.p1(), upright.p2()).adjusted(-2, -2, 2, 2), ImagePaint::bandRows,
        [&] { p.drawLine(upright); });

    // Dot grid; the tertiary colour's own opacity is replaced.
    p.setPen(Qt::NoPen);
    // Derived from the argument and not from ModernThemeColors::tertiary(), which reads the scheme
    // and would ignore a caller's own colour.
    p.setBrush(withOpacity(withOpacity(secondary, 0.8), d ? 0.08 : 0.15));
    for (const QPointF &c : dotCentres(size))
        p.drawEllipse(c, 3, 3);
    p.restore();
}

QList<QPointF> ModernBackgroundPainter::dotCentres(const QSizeF &size)
{
    QList<QPointF> dots;
    // Rows lie 120 apart, columns 60, and one column in three gets a dot, shifted by one column
    // from row to row: x = 120, 300 at y = 60, then 180, 360 at y = 180, then 60, 240 at y = 300.
    // Both limits are exclusive, so a canvas 120 or less in either direction has no dots.
    for (int x = 60; x < size.width() - 60; x += 60) {
        for (int y = 60; y < size.height() - 60; y += 120) {
            if ((x / 60 + y / 60) % 3 == 0)
                dots.append(QPointF(x, y));
        }
    }
    return dots;
}
