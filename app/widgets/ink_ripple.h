#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

class QPainter;
class QPainterPath;
class QWidget;

/// The ink of a pressed button: a circle that spreads from the press point until it covers the
/// button, and fades once the press ends. The host forwards its presses and releases and paints
/// the ink inside its own shape.
class InkRipple : public QObject {
    Q_OBJECT
public:
    static constexpr int spreadMs = 300;
    static constexpr int fadeMs = 250;

    explicit InkRipple(QWidget *host);

    void press(QPointF at);
    void release();

    /// Paints the ink clipped to `shape` in `ink` (its alpha is the ink's full strength).
    void paint(QPainter &painter, const QPainterPath &shape, const QColor &ink) const;

    bool isVisible() const { return m_strength > 0; }
    /// How far the ink has spread (0 to 1) and how strong it still is (1 while pressed).
    qreal spread() const { return m_spread; }
    qreal strength() const { return m_strength; }
    QVariantAnimation *spreadAnimation() const { return m_spreadAnimation; }
    QVariantAnimation *fadeAnimation() const { return m_fadeAnimation; }

private:
    QVariantAnimation *_run(int ms, qreal from, qreal to, qreal *value);

    QWidget *m_host;
    QPointF m_origin;
    qreal m_spread = 0;
    qreal m_strength = 0;
    bool m_pressed = false;
    QPointer<QVariantAnimation> m_spreadAnimation;
    QPointer<QVariantAnimation> m_fadeAnimation;
};
