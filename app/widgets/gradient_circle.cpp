/*
 * Draws a gradient disc with an icon on it, at a scale and opacity that the caller can change at
 * any time. The widget's size is fixed at construction from the largest scale; later scale changes
 * affect only the painting, so the surrounding layout stays still.
 */
#include "widgets/gradient_circle.h"

#include "design/app_icon.h"
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

GradientCircle::GradientCircle(qreal diameter, qreal maxScale, QWidget *parent)
    : QWidget(parent), m_diameter(diameter)
{
    // A maxScale below 1 counts as 1. A diameter of 100 with a maxScale of 1.25 gives 125 + 1 =
    // 126.
    const int side = int(std::ceil(diameter * std::max<qreal>(1, maxScale))) + 1;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientCircle::setColours(const QList<QColor> &gradient, const QColor &iconColour)
{
    m_gradient = gradient;
    m_iconColour = iconColour;
    update();
}

void GradientCircle::setGlyph(IconName glyph)
{
    m_glyph = glyph;
    update();
}

void GradientCircle::setScaleAndOpacity(qreal scale, qreal opacity)
{
    m_scale = scale;
    m_opacity = opacity;
    update();
}

void GradientCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // With the origin moved to the centre first, the scale grows the disc and the icon evenly
    // about that point.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    const qreal r = m_diameter / 2;
    const QRectF circle(-r, -r, m_diameter, m_diameter);

    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    const QList<QColor> stops = m_gradient.isEmpty() ? QList<QColor>{Qt::gray} : m_gradient;
    // A single colour needs its own case, because the division by size - 1 below would be by zero.
    // Three colours land at 0, 0.5 and 1.
    if (stops.size() == 1) {
        fill.setColorAt(0, stops.first());
        fill.setColorAt(1, stops.first());
    } else {
        for (int i = 0; i < stops.size(); ++i)
            fill.setColorAt(qreal(i) / (stops.size() - 1), stops[i]);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    const qreal icon = m_diameter * 0.5;
    AppIcon::paint(painter, m_glyph, QRectF(-icon / 2, -icon / 2, icon, icon), m_iconColour);
}
