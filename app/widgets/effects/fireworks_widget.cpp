/*
 * Launches, advances and paints a list of rockets. Two timer chains work on that list: the launch
 * chain begun in setUp() adds rockets, while the frame clock's step() removes the old ones and
 * moves the rest. paintEffect() only reads the list and draws each rocket as rising or exploded.
 */
#include "widgets/effects/fireworks_widget.h"

#include "framework/clock.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
QColor fireworksWidgetWithAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

void disc(QPainter &painter, QPointF centre, double radius, const QBrush &brush)
{
    painter.setBrush(brush);
    painter.drawEllipse(centre, radius, radius);
}

QPainterPath star(double radius)
{
    QPainterPath path;
    for (int i = 0; i < 5; ++i) {
        // Tips are visited 144° apart, at -90°, 54°, 198°, 342° and 486°, which traces a
        // five-pointed star. Each inner point lies halfway between two tips in angle, the first at
        // -18°, at 0.45 of the radius.
        const double outer = qDegreesToRadians(144.0 * i - 90);
        const double inner = qDegreesToRadians(144.0 * (i + 0.5) - 90);
        const QPointF o(std::cos(outer) * radius, std::sin(outer) * radius);
        if (i == 0)
            path.moveTo(o);
        else
            path.lineTo(o);
        path.lineTo(std::cos(inner) * radius * 0.45, std::sin(inner) * radius * 0.45);
    }
    path.closeSubpath();
    return path;
}

QRadialGradient flash(QPointF centre, double radius, QColor inner, QColor middle, QColor outer)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, outer);
    return gradient;
}
} // namespace

FireworksWidget::FireworksWidget(QWidget *parent) : EffectView(parent) {}

void FireworksWidget::setUp(QSize size)
{
    m_size = size;
    _launchTimerActive = true;
    scheduleLaunch();
}

void FireworksWidget::scheduleLaunch()
{
    // The first rocket leaves one period after set-up. With a launch every 2.5 s and a life of 4
    // s, this timer alone keeps at most two rockets in the list while frames run.
    fw::Clock::instance().singleShot(launchPeriodMs, this, [this] {
        if (int(_fireworks.size()) >= count) {
            _launchTimerActive = false;
            return;
        }
        launch();
        scheduleLaunch();
    });
}

void FireworksWidget::launch()
{
    // The rocket keeps the address of `_random`, a member of this widget, so a copy of it must not
    // be stepped once the widget is gone.
    _fireworks.push_back(
        Firework::launch(m_size.width(), m_size.height(), fw::Clock::instance().nowMs(), &_random));
}

void FireworksWidget::step()
{
    // One reading of the clock serves the removal and every step of this frame. A rocket aged
    // exactly 4000 ms stays, one aged 4001 ms goes, whatever life its particles have left.
    const qint64 now = fw::Clock::instance().nowMs();
    _fireworks.erase(std::remove_if(_fireworks.begin(), _fireworks.end(),
                                    [now](const Firework &f) { return now - f.startTime > lifeMs; }),
                     _fireworks.end());
    for (Firework &f : _fireworks)
        f.step(now);
}

void FireworksWidget::paintEffect(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    for (const Firework &f : _fireworks) {
        if (f.exploded)
            paintExploded(painter, f);
        else
            paintRising(painter, f);
    }
}

void FireworksWidget::paintRising(QPainter &painter, const Firework &f)
{
    const int n = int(f.trail.size());
    for (int i = 0; i < n; ++i) {
        // The oldest point comes first and is fully transparent; the newest of 25 gets opacity
        // 0.864 and radius 6.34. An empty trail skips the loop, so nothing is divided by zero.
        const double a = double(i) / n * 0.9;
        const double d = double(i) / n * 4 + 2.5;
        const QPointF at(f.trail[i].x, f.trail[i].y);
        // The wide, faint disc goes first so that the solid one lies on top as its core.
        disc(painter, at, 1.8 * d, fireworksWidgetWithAlpha(f.color, 0.3 * a));
        disc(painter, at, d, fireworksWidgetWithAlpha(f.color, a));
    }
    const QPointF head(f.x, f.y);
    disc(painter, head, 8, fireworksWidgetWithAlpha(f.color, 0.4));
    disc(painter, head, 5, f.color);
    disc(painter, QPointF(f.x - 1.5, f.y - 1.5), 2, fireworksWidgetWithAlpha(Qt::white, 0.8));
}

void FireworksWidget::paintExploded(QPainter &painter, const Firework &f)
{
    if (f.particles.empty())
        return;
    const QPointF at(f.x, f.y);
    // Ring particles start at life 1.0 and lose 0.012 per step, so the flash is still drawn after
    // 41 steps (0.508) and gone after 42 (0.496).
    if (f.maxLife() > 0.5) {
        const QColor c = f.color;
        // Painted from the largest disc to the smallest; in the reverse order the wide glows would
        // tint the white centre.
        disc(painter, at, 100,
            flash(at, 100, fireworksWidgetWithAlpha(c, 0.6), fireworksWidgetWithAlpha(c, 0.2),
                fireworksWidgetWithAlpha(c, 0)));
        disc(painter, at, 70,
            flash(at, 70, fireworksWidgetWithAlpha(c, 0.8), fireworksWidgetWithAlpha(c, 0.4),
                fireworksWidgetWithAlpha(c, 0)));
        disc(painter, at, 40,
            flash(at, 40, Qt::white, fireworksWidgetWithAlpha(c, 0.8), fireworksWidgetWithAlpha(c, 0)));
        disc(painter, at, 12, Qt::white);
    }
    for (const Particle &p : f.particles)
        paintParticle(painter, p);
}

void FireworksWidget::paintParticle(QPainter &painter, const Particle &p)
{
    if (p.life > 0) {
        const double o = std::clamp(p.life, 0.0, 1.0);
        if (p.life > 0.3)
            disc(painter, QPointF(p.x, p.y), 3 * p.size, fireworksWidgetWithAlpha(p.color, 0.4 * o));
        painter.save();
        // Moving the origin to the particle first makes the rotation turn it about its own centre.
        painter.translate(p.x, p.y);
        painter.rotate(qRadiansToDegrees(p.rotation));
        painter.setBrush(fireworksWidgetWithAlpha(p.color, o));
        if (p.shape == 1)
            painter.drawPath(star(p.size));
        else
            painter.drawEllipse(QPointF(), p.shape == 2 ? 0.6 * p.size : p.size, p.shape == 2 ? 0.6 * p.size : p.size);
        // Must come before the children are drawn, as their positions are in view coordinates and
        // not relative to the parent.
        painter.restore();
    }
    for (const Particle &child : p.children) {
        if (child.life > 0)
            disc(painter, QPointF(child.x, child.y), child.size, fireworksWidgetWithAlpha(child.color, child.life));
    }
}
