/*
 * Holds an opacity and a scale that the caller changes together through set, which asks for a
 * repaint. No timer runs here, so an animation has to call set for its frames.
 */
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
        m_opacity = opacity;
        m_scale = scale;
        update();
    }
    qreal opacity() const { return m_opacity; }
    qreal scale() const { return m_scale; }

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
        // These calls apply to points in reverse order: centre to origin, scale, then back. At
        // scale 0.5 a 100 × 40 box at (0, 0) is drawn at (25, 10) as 50 × 20.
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
