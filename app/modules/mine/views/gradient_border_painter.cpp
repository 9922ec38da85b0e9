/*
 * Strokes a rounded outline with a gradient on a caller's painter, whose state is saved first and
 * restored afterwards.
 */
#include "modules/mine/views/gradient_border_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientBorderPainter::GradientBorderPainter(QGradientStops gradient, qreal strokeWidth, qreal borderRadius)
    : m_gradient(std::move(gradient)), m_strokeWidth(strokeWidth), m_borderRadius(borderRadius)
{
}

void GradientBorderPainter::paint(QPainter &canvas, const QSizeF &size) const
{
    const QRectF box(QPointF(0, 0), size);
    QLinearGradient shader(box.topLeft(), box.bottomRight());
    shader.setStops(m_gradient);
    // The stroke is centred on the edge; inset by half of it so none is clipped away.
    const qreal half = m_strokeWidth / 2;
    QPainterPath outline;
    // The radius applies to the middle of the stroke: a width of 2 and a radius of 20 make the
    // outer edge curve at 21.
    outline.addRoundedRect(box.adjusted(half, half, -half, -half), m_borderRadius, m_borderRadius);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(Qt::NoBrush);
    // A gradient brush colours the stroke by position in the box, not along the line.
    canvas.setPen(QPen(QBrush(shader), m_strokeWidth));
    canvas.drawPath(outline);
    canvas.restore();
}

bool GradientBorderPainter::shouldRepaint(const GradientBorderPainter &old) const
{
    return old.m_gradient != m_gradient;
}
