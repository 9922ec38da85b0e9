/*
 * Keeps a fixed set of hearts falling in a loop. setUp() scatters them above the top edge, and
 * step() returns each one that has left the bottom, so the motion has no end of its own and lasts
 * until the view is removed.
 */
#include "widgets/effects/heart_rain_widget.h"

#include "design/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QRgb kHeartRainWidgetColours[3] = { Palette::hotPink, Palette::deepPink, Palette::lightPink };

QPainterPath heartPath(double cx, double cy, double size)
{
    // The curve is 32 units wide, so size 20 gives a heart 32 pixels wide and size 40 one of 64.
    const double k = size / 20;
    QPainterPath path;
    bool first = true;
    for (double t = -M_PI; t <= M_PI; t += 0.1) {
        const double s = std::sin(t);
        // The curve's y points up and the screen's down, hence the subtraction. At t = 0 the notch
        // lies 5k above `cy`; at t = -π the tip lies 17k below it.
        const QPointF p(cx + 16 * s * s * s * k,
                        cy - (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) * k);
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    path.closeSubpath();
    return path;
}
} // namespace

HeartRainWidget::HeartRainWidget(QWidget *parent) : EffectView(parent) {}

void HeartRainWidget::setUp(QSize size)
{
    for (int i = 0; i < count; ++i) {
        HeartParticle h{};
        h.x = _random.next() * size.width();
        h.y = -50 - _random.next() * 100;
        h.size = _random.next() * 20 + 20;
        h.speed = _random.next() + 0.5;
        h.opacity = _random.next() * 0.4 + 0.6;
        h.colorIndex = _random.nextInt(3);
        _hearts.push_back(h);
    }
}

void HeartRainWidget::step()
{
    for (HeartParticle &h : _hearts) {
        h.y += h.speed * 2;
        // Uses the y just updated, so the sway follows the height: to the right for y from 0 to
        // 314, to the left from there to 628, by at most half a pixel per frame.
        h.x += std::sin(h.y * 0.01) * 0.5;
        // The margin of 50 hides the jump: the tip of a size 40 heart is 34 below its centre, so
        // the heart is out of view both here and at y = -50.
        if (h.y > height() + 50) {
            h.y = -50;
            h.x = _random.next() * width();
        }
    }
}

void HeartRainWidget::paintEffect(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    for (const HeartParticle &h : _hearts) {
        QColor colour = QColor::fromRgba(kHeartRainWidgetColours[h.colorIndex]);
        colour.setAlphaF(float(h.opacity));
        painter.setBrush(colour);
        painter.drawPath(heartPath(h.x, h.y, h.size));
        painter.setBrush(Palette::withAlpha(Qt::white, int(0.3 * 255)));
        // A highlight up and left of the centre: for size 20, radius 3 at offset (-3, -2).
        const double r = 0.15 * h.size;
        painter.drawEllipse(QPointF(h.x - 0.15 * h.size, h.y - 0.1 * h.size), r, r);
    }
}
