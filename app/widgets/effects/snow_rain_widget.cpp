/*
 * Fills one vector with flakes of random size, place and spin, then moves that same vector in each
 * step and draws it in each paint. A flake starts above the top edge and returns there after
 * falling out at the bottom, so the vector keeps its length once set up.
 */
#include "widgets/effects/snow_rain_widget.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

SnowRainWidget::SnowRainWidget(QWidget *parent) : EffectView(parent) {}

void SnowRainWidget::setUp(QSize size)
{
    for (int i = 0; i < count; ++i) {
        SnowflakeParticle f{};
        const double q = _random.next();
        f.size = q * 16 + 4;
        // Size and speed share one draw: q = 0 gives size 4 at speed 1.2, q = 0.5 gives size 12 at
        // 0.7.
        f.speed = 1.2 - q;
        f.x = _random.next() * size.width();
        f.y = -50 - _random.next() * 200;
        f.opacity = _random.next() * 0.6 + 0.4;
        f.rotation = _random.next() * 2 * M_PI;
        f.rotationSpeed = (_random.next() - 0.5) * 0.1;
        _snowflakes.push_back(f);
    }
}

void SnowRainWidget::step()
{
    for (SnowflakeParticle &f : _snowflakes) {
        f.y += f.speed * 2;
        f.x += std::sin(f.y * 0.005) * 0.45;
        f.rotation += f.rotationSpeed;
        if (f.y > height() + 50) {
            f.y = -50;
            f.x = _random.next() * width();
            f.rotation = _random.next() * 2 * M_PI;
        }
    }
}

void SnowRainWidget::paintEffect(QPainter &painter)
{
    for (const SnowflakeParticle &f : _snowflakes) {
        QColor white(Qt::white);
        // Keeps faint flakes visible: opacity 0.4 gives 0.48, raised to 0.7, and 0.9 gives 1.08,
        // cut to 1.
        white.setAlphaF(float(std::clamp(f.opacity * 1.2, 0.7, 1.0)));
        QPen pen(white, std::clamp(f.size / 8, 1.5, 4.0));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.translate(f.x, f.y);
        painter.rotate(qRadiansToDegrees(f.rotation));
        for (int arm = 0; arm < 6; ++arm) {
            const double angle = qDegreesToRadians(arm * 60.0);
            painter.drawLine(QPointF(), QPointF(std::cos(angle) * f.size / 2, std::sin(angle) * f.size / 2));
        }
        painter.restore();
    }
}
