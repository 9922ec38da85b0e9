/*
 * Paints the medallion from three stored values: scale, confetti and opacity. The setters only
 * store a value and request a repaint; paintEvent then hands the largest centred square to
 * paintMedallion, which lays down the glow, the disc with its icon, the ribbons and the sparkles
 * in that order. The two particle painters take their centre and pixel unit from it and derive
 * everything else from the confetti value. No particle is stored between frames, so any value can
 * be painted at any time.
 */
#include "modules/learning_run/completion/celebration_icon_widget.h"

#include "design/app_icon.h"
#include "modules/learning_run/completion/completion_palette.h"
#include "widgets/effects/full_screen_confetti_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

CelebrationIconWidget::CelebrationIconWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CelebrationIconWidget::setScale(double scale)
{
    // The exact comparison is enough here: a finished animation delivers the same number on each
    // tick, and then no repaint is requested.
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void CelebrationIconWidget::setConfetti(double value)
{
    if (value == m_confetti)
        return;
    m_confetti = value;
    update();
}

void CelebrationIconWidget::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void CelebrationIconWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    paintMedallion(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

void CelebrationIconWidget::paintMedallion(QPainter &painter, QRectF square) const
{
    painter.save();
    // Multiplied into the painter's current opacity, not set over it, so a caller's own fade still
    // counts. The particle painters read the result as their base and fade along.
    painter.setOpacity(painter.opacity() * m_opacity);
    const QPointF centre = square.center();
    const double side = square.width();
    // The particle distances are set for a 200-pixel medallion; smaller ones scale down.
    const double unit = std::min(1.0, side / 200.0);

    QRadialGradient glow(centre, side / 2);
    QColor inner = CompletionPalette::goldLight();
    inner.setAlphaF(0.45);
    QColor outer = CompletionPalette::goldLight();
    outer.setAlphaF(0);
    // Inside 40% of the radius the glow keeps its full alpha of 0.45; from there it thins out to
    // nothing at the rim.
    glow.setColorAt(0.4, inner);
    glow.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, side / 2, side / 2);

    // At scale 1 the radius is 0.3 of the side, 66 for a side of 220. A scale above 1 overshoots
    // that size; a negative one is held at 0.
    const double radius = side * 0.3 * std::max(0.0, m_scale);
    if (radius > 0.5) {
        QLinearGradient disc(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
        disc.setColorAt(0, CompletionPalette::goldLight());
        disc.setColorAt(1, CompletionPalette::goldDeep());
        painter.setBrush(disc);
        painter.drawEllipse(centre, radius, radius);
        const double icon = radius * 1.1;
        AppIcon::paint(painter, Icons::emoji_events, QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon),
            CompletionPalette::white());
    }
    // Both calls come after the disc, so the particles fly over it, and before the restore, so
    // they still have the faded opacity.
    _buildRibbonParticles(painter, centre, unit);
    _buildSparkleParticles(painter, centre, unit);
    painter.restore();
}

void CelebrationIconWidget::_buildRibbonParticles(QPainter &painter, QPointF centre, double unit) const
{
    const double v = m_confetti;
    if (v < 0.1)
        return;
    // Rescales the rest of the run to 0..1: a confetti value of 0.55 gives t = 0.5.
    const double t = (v - 0.1) / 0.9;
    const double opacity = std::clamp(1.0 - t * 1.2, 0.0, 1.0); // gone by t = 5/6
    if (opacity <= 0)
        return;
    const auto &colours = FullScreenConfettiWidget::celebrationColours();
    const double fly = 1.5 * t;
    // setOpacity replaces the painter's value, so each piece multiplies from this saved base.
    const double baseOpacity = painter.opacity();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < ribbonCount; ++i) {
        // Recomputed from its seed every frame: the pieces keep no state and every screen throws
        // the same pattern.
        QRandomGenerator random(quint32(i) + 1);
        // The order of the three draws is part of the pattern; swapping them or adding one in
        // between changes each ribbon's path.
        const double direction = random.generateDouble() * 2 * std::numbers::pi;
        const double speed = random.generateDouble();
        const double spin = random.generateDouble() * 2 * std::numbers::pi;
        // At t = 0.5 fly is 0.75, so a piece of speed 0.5 is (80 + 60) * 0.75 = 105 units out, and
        // the squared term has pulled it down by about 70.
        const double distance = (80 + 120 * speed) * fly * unit;
        const QPointF at
            = centre + QPointF(std::cos(direction) * distance, std::sin(direction) * distance + 125 * fly * fly * unit);
        const double size = 10 * unit * (1 - 0.5 * t);
        painter.save();
        painter.setOpacity(baseOpacity * opacity);
        painter.translate(at);
        // Three full turns over the run, from a starting angle of its own; the sum is in radians,
        // and rotate takes degrees.
        painter.rotate((6 * std::numbers::pi * t + 2 * spin) * 180 / std::numbers::pi);
        painter.setBrush(colours.at(size_t(i) % colours.size()));
        switch (i % 3) {
        case 0:
            painter.drawRoundedRect(QRectF(-size / 2, -size / 5, size, size * 0.4), 1, 1);
            break;
        case 1:
            painter.drawEllipse(QPointF(0, 0), size / 3, size / 3);
            break;
        default: {
            QPainterPath diamond;
            diamond.moveTo(0, -size / 2);
            diamond.lineTo(size / 3, 0);
            diamond.lineTo(0, size / 2);
            diamond.lineTo(-size / 3, 0);
            diamond.closeSubpath();
            painter.drawPath(diamond);
            break;
        }
        }
        painter.restore();
    }
}

void CelebrationIconWidget::_buildSparkleParticles(QPainter &painter, QPointF centre, double unit) const
{
    const double v = m_confetti;
    if (v < 0.2)
        return;
    const double t = (v - 0.2) / 0.8;
    const double baseOpacity = painter.opacity();
    for (int i = 0; i < sparkleCount; ++i) {
        const double start = double(i) / sparkleCount;
        if (t < start)
            continue;
        // Sparkles start one after another but all end at t = 1. Number 8 starts at 0.5, so at t =
        // 0.75 its own progress is 0.5. The first case keeps the division away from zero.
        const double p = start >= 1 ? 1 : std::min(1.0, (t - start) / (1 - start));
        // Sixteen steps of 22.5 degrees make one full circle; another sparkleCount needs another
        // step.
        const double angle = i * 22.5 * std::numbers::pi / 180;
        const double distance = p * (100 + 50 * t) * unit;
        // Fades in up to half of its own progress and out again, reaching 0 at the end.
        const double opacity = p < 0.5 ? p * 2 : (1 - p) * 2;
        if (opacity <= 0)
            continue;
        const double size = 18 * unit * (0.3 + 0.7 * p);
        painter.save();
        painter.setOpacity(baseOpacity * opacity);
        painter.translate(centre + QPointF(std::cos(angle) * distance, std::sin(angle) * distance));
        painter.rotate(360 * p);
        AppIcon::paint(
            painter, Icons::auto_awesome, QRectF(-size / 2, -size / 2, size, size), CompletionPalette::sparkle(i));
        painter.restore();
    }
}
