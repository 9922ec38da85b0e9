/*
 * Plays a widget's entrance by drawing its picture faded, lowered and scaled while an animation
 * brings these values to rest. enter() creates the effect and the animation and links them.
 * running() finds the animation by its object name among the widget's direct children, so that
 * name must be cleared as soon as an entrance is over.
 */
#include "widgets/fade_rise.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr const char *kFadeRiseName = "fadeRiseEntrance";

} // namespace

void FadeRiseEffect::set(qreal opacity, qreal drop, qreal scale)
{
    m_opacity = opacity;
    m_drop = drop;
    m_scale = scale;
    // The drop changes the bounding rectangle, so the effect system has to be told before the
    // repaint.
    updateBoundingRect();
    update();
}

QRectF FadeRiseEffect::boundingRectFor(const QRectF &rect) const
{
    // Makes room below for the lowered picture: 40 px high with a drop of 12 needs 52.
    return rect.adjusted(0, 0, 0, m_drop > 0 ? m_drop : 0);
}

void FadeRiseEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull() || m_scale <= 0 || m_opacity <= 0)
        return;
    const QRectF box(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(0, m_drop);
    if (m_scale != 1) {
        // Moves the origin to the centre and back, so that scaling leaves the centre in place.
        painter->translate(box.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-box.center());
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

namespace FadeRise {

QVariantAnimation *enter(
    QWidget *widget, int ms, qreal rise, QEasingCurve curve, qreal fromScale, std::optional<QEasingCurve> riseCurve)
{
    if (!widget)
        return nullptr;
    if (QVariantAnimation *earlier = running(widget)) {
        // An animation stopped midway does not emit finished(), so its own clean-up does not run
        // and it is deleted from here.
        earlier->stop();
        earlier->deleteLater();
        // deleteLater() waits for the event loop; without its name, running() no longer finds the
        // old animation meanwhile.
        earlier->setObjectName(QString());
    }
    auto *effect = new FadeRiseEffect(widget);
    effect->set(0, rise, fromScale);
    // The widget owns its effect and deletes the one it had before.
    widget->setGraphicsEffect(effect);
    auto *animation = new QVariantAnimation(widget);
    animation->setObjectName(QLatin1String(kFadeRiseName));
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // With a separate rise curve the animation runs linearly and the handler eases both values
    // itself; otherwise the fade would be eased twice.
    animation->setEasingCurve(riseCurve ? QEasingCurve(QEasingCurve::Linear) : curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect, rise, fromScale, curve, riseCurve](const QVariant &v) {
            const qreal p = v.toReal();
            const qreal t = riseCurve ? curve.valueForProgress(p) : p;
            const qreal r = riseCurve ? riseCurve->valueForProgress(p) : p;
            // With rise 20, fromScale 0.9 and both t and r at 0.5, the drop is 10 and the scale
            // 0.95.
            effect->set(t, rise * (1 - r), fromScale + (1 - fromScale) * t);
        });
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, effect, animation] {
        // Only the entrance that made this effect may take it away again.
        if (widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
        animation->setObjectName(QString());
        animation->deleteLater();
    });
    animation->start();
    return animation;
}

QVariantAnimation *running(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return widget->findChild<QVariantAnimation *>(QLatin1String(kFadeRiseName), Qt::FindDirectChildrenOnly);
}

} // namespace FadeRise
