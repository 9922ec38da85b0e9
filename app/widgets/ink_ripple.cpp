/*
 * Drives the ink with two animations that write m_spread and m_strength and repaint the host;
 * paint() reads both. press() restarts the spread at full strength, and release() starts the fade,
 * or leaves it to the end of a spread that is still running.
 */
#include "widgets/ink_ripple.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

InkRipple::InkRipple(QWidget *host) : QObject(host), m_host(host)
{
}

QVariantAnimation *InkRipple::_run(int ms, qreal from, qreal to, qreal *value)
{
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, value](const QVariant &v) {
        *value = v.toReal();
        m_host->update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void InkRipple::press(QPointF at)
{
    // Deleting the old animations first keeps them from writing over the values reset below.
    delete m_spreadAnimation;
    delete m_fadeAnimation;
    m_pressed = true;
    m_origin = at;
    m_spread = 0;
    m_strength = 1;
    m_spreadAnimation = _run(spreadMs, 0, 1, &m_spread);
    // Let go before the ink has spread: it finishes spreading, then fades.
    connect(m_spreadAnimation, &QAbstractAnimation::finished, this, [this] {
        if (!m_pressed)
            release();
    });
}

void InkRipple::release()
{
    m_pressed = false;
    // A running spread ends the call with m_pressed cleared, and its finished handler calls again:
    // let go at 100 ms, the ink spreads until 300 and fades until 550. The state is tested because
    // a finished animation is deleted a little later, so its pointer can still be set.
    if (m_strength <= 0 || m_fadeAnimation
        || (m_spreadAnimation && m_spreadAnimation->state() == QAbstractAnimation::Running))
        return;
    m_fadeAnimation = _run(fadeMs, m_strength, 0, &m_strength);
}

void InkRipple::paint(QPainter &painter, const QPainterPath &shape, const QColor &ink) const
{
    if (m_strength <= 0)
        return;
    const QRectF box = shape.boundingRect();
    // Far enough to reach the corner furthest from where the press landed.
    const qreal reach = std::max({ QLineF(m_origin, box.topLeft()).length(), QLineF(m_origin, box.topRight()).length(),
        QLineF(m_origin, box.bottomLeft()).length(), QLineF(m_origin, box.bottomRight()).length() });
    QColor colour = ink;
    colour.setAlphaF(ink.alphaF() * m_strength);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal radius = reach * m_spread;
    painter.drawEllipse(m_origin, radius, radius);
    painter.restore();
}
