#pragma once

#include <QBrush>
#include <QSizeF>

class QPainter;

/// Strokes a rounded rectangle over the whole of a size with a linear gradient running from its
/// top left to its bottom right. Two painters with equal stops need no repaint between them.
class GradientBorderPainter {
public:
    explicit GradientBorderPainter(QGradientStops gradient, qreal strokeWidth = 2.0, qreal borderRadius = 20.0);

    void paint(QPainter &canvas, const QSizeF &size) const;
    /// True exactly when `old`'s gradient differs from this one's.
    bool shouldRepaint(const GradientBorderPainter &old) const;

    const QGradientStops &gradient() const { return m_gradient; }
    qreal strokeWidth() const { return m_strokeWidth; }
    qreal borderRadius() const { return m_borderRadius; }

private:
    QGradientStops m_gradient;
    qreal m_strokeWidth;
    qreal m_borderRadius;
};
