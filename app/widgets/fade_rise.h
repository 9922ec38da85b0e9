#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>

#include <optional>

class QVariantAnimation;
class QWidget;

/// Draws its widget faded, shifted down by `drop` and scaled about its centre. The entrance
/// animations below drive it; anything else may set it directly.
class FadeRiseEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(qreal opacity, qreal drop, qreal scale = 1);
    qreal opacity() const { return m_opacity; }
    qreal drop() const { return m_drop; }
    qreal scale() const { return m_scale; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_opacity = 1;
    qreal m_drop = 0;
    qreal m_scale = 1;
};

namespace FadeRise {

/// Fades `widget` in over `ms` while it rises `rise` px into place (and grows from `fromScale`).
/// The effect is removed when the animation ends; a second call restarts it. Returns the running
/// animation, owned by the widget.
/// `riseCurve`, when given, eases the rise apart from the fade (which then follows `curve` alone).
QVariantAnimation *enter(QWidget *widget, int ms, qreal rise, QEasingCurve curve = QEasingCurve::OutCubic,
    qreal fromScale = 1, std::optional<QEasingCurve> riseCurve = std::nullopt);

/// The entrance running on `widget`, or null.
QVariantAnimation *running(const QWidget *widget);

} // namespace FadeRise
