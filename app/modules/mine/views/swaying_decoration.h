#pragma once

#include <QPicture>
#include <QVariantAnimation>
#include <QWidget>

/// A small hanging decoration that sways: its shape is recorded once and each frame only turns
/// it, by ±0.05 rad around its base lean (+0.05 on the left, −0.05 on the right), back and forth
/// in 3 s each way.
class SwayingDecoration : public QWidget {
    Q_OBJECT
public:
    static constexpr int swayMs = 3000;
    static constexpr qreal swayAmplitude = 0.05;
    static constexpr qreal baseLean = 0.05;

    bool isLeft() const { return m_isLeft; }
    /// The angle the shape is turned by now, in radians.
    qreal angle() const;
    const QVariantAnimation &animation() const { return m_animation; }
    /// Tests step it by hand.
    QVariantAnimation &animation() { return m_animation; }

protected:
    SwayingDecoration(bool isLeft, QSize shapeSize, QWidget *parent);
    /// Records the shape into `canvas`, its top left at (0, 0).
    virtual void buildShape(QPainter &canvas) = 0;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_isLeft;
    QSize m_shapeSize;
    QPicture m_shape;
    bool m_built = false;
    QVariantAnimation m_animation;
};
