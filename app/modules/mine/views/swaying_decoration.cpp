/*
 * Records a subclass's drawing at the first paint and replays it turned about a pivot on every
 * later one. Showing the widget starts an animation whose value changes request repaints, and
 * hiding it stops them; paintEvent takes the current turn from angle.
 */
#include "modules/mine/views/swaying_decoration.h"

#include <QPainter>
#include <QtMath>

namespace {
// Room around the shape for its turn.
constexpr int kSwayMargin = 12;
} // namespace

SwayingDecoration::SwayingDecoration(bool isLeft, QSize shapeSize, QWidget *parent)
    : QWidget(parent), m_isLeft(isLeft), m_shapeSize(shapeSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A 50 × 99 shape gets a widget of 94 × 111.
    setFixedSize(shapeSize.width() + 2 * kSwayMargin + 20, shapeSize.height() + kSwayMargin);
    m_animation.setStartValue(-swayAmplitude);
    m_animation.setEndValue(swayAmplitude);
    m_animation.setDuration(swayMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Back and forth: each run ends by starting the other way.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_animation.setDirection(m_animation.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                        : QAbstractAnimation::Forward);
        m_animation.start();
    });
}

qreal SwayingDecoration::angle() const
{
    // A stopped animation counts as no sway, leaving the plain lean.
    const qreal a = m_animation.state() == QAbstractAnimation::Stopped ? 0.0 : m_animation.currentValue().toReal();
    return (m_isLeft ? baseLean : -baseLean) + a;
}

void SwayingDecoration::paintEvent(QPaintEvent *)
{
    // Left until the first paint because buildShape is pure virtual and cannot be called from this
    // constructor. The recorder has to end before the picture is played.
    if (!m_built) {
        QPainter recorder(&m_shape);
        recorder.setRenderHint(QPainter::Antialiasing);
        buildShape(recorder);
        recorder.end();
        m_built = true;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF origin(kSwayMargin, 0);
    // The pivot: the shape's centre moved 20 px to the right.
    const QPointF pivot = origin + QPointF(m_shapeSize.width() / 2.0 + 20, m_shapeSize.height() / 2.0);
    p.translate(pivot);
    p.rotate(qRadiansToDegrees(angle()));
    // Undoes the move to the pivot and adds the margin, so at angle 0 the shape's corner lands on
    // (12, 0).
    p.translate(-pivot + origin);
    p.drawPicture(0, 0, m_shape);
}

void SwayingDecoration::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_animation.state() != QAbstractAnimation::Running)
        m_animation.start();
}

void SwayingDecoration::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}
