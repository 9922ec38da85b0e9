#pragma once

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>

/// Draws its widget faded and scaled about its centre: the review switcher and the spelling
/// screen's success card animate through it.
class StageScaleEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(qreal opacity, qreal scale)
    {
        const bool grew = (scale > 1) != (m_scale > 1) || scale > 1;
        m_opacity = opacity;
        m_scale = scale;
        if (grew)
            updateBoundingRect();
        update();
    }
    qreal opacity() const { return m_opacity; }
    qreal scale() const { return m_scale; }

    /// An elastic overshoot draws beyond the widget: the area it paints grows with it.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        if (m_scale <= 1)
            return rect;
        const qreal dx = rect.width() * (m_scale - 1) / 2;
        const qreal dy = rect.height() * (m_scale - 1) / 2;
        return rect.adjusted(-dx, -dy, dx, dy);
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull() || m_scale <= 0)
            return;
        const QRectF box(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(box.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-box.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_opacity = 1;
    qreal m_scale = 1;
};
