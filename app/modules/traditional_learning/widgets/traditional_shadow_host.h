#pragma once

#include "design/box_shadow.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QRadialGradient>
#include <QWidget>

/// A soft radial glow anchored to a box: `anchor` is a fraction of the box (0,0 top left, 1,1
/// bottom right), `radius` in logical pixels.
struct TraditionalGlow {
    QPointF anchor;
    qreal radius = 120;
    QColor colour;

    void paint(QPainter &painter, const QRectF &box) const
    {
        const QPointF centre(box.left() + anchor.x() * box.width(), box.top() + anchor.y() * box.height());
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, colour);
        QColor clear = colour;
        clear.setAlpha(0);
        gradient.setColorAt(1, clear);
        painter.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), gradient);
    }
};

/// A plain container that paints, under its children, the shadows and glows of chosen
/// descendants: a widget cannot draw outside itself, so the one that holds it does.
class TraditionalShadowHost : public QWidget {
public:
    using QWidget::QWidget;

    struct Casting {
        QPointer<QWidget> target;
        qreal radius = 0;
        QList<BoxShadow> shadows;
        QList<TraditionalGlow> glows;
    };

    void cast(QWidget *target, qreal radius, QList<BoxShadow> shadows, QList<TraditionalGlow> glows = {})
    {
        m_castings.append({ target, radius, std::move(shadows), std::move(glows) });
        update();
    }
    const QList<Casting> &castings() const { return m_castings; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCastings(painter);
    }
    void paintCastings(QPainter &painter) const
    {
        for (const Casting &c : std::as_const(m_castings)) {
            if (!c.target || !c.target->isVisible())
                continue;
            const QRectF box(c.target->mapTo(this, QPoint(0, 0)), QSizeF(c.target->size()));
            BoxShadowPainter::paint(painter, box, c.radius, c.shadows);
            for (const TraditionalGlow &glow : c.glows)
                glow.paint(painter, box);
        }
    }

private:
    QList<Casting> m_castings;
};
