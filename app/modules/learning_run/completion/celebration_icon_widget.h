#pragma once

#include <QWidget>

/// The trophy medallion of the completion screen: a golden glow, the disc with a white trophy
/// growing with the scale value, and the ribbons and sparkles thrown out while the confetti value
/// runs. Its drawings reach beyond its square; it repaints on its own (an opaque-free layer of its
/// own), so the per-frame particles do not repaint the rest of the screen.
class CelebrationIconWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int ribbonCount = 40;
    static constexpr int sparkleCount = 16;

    explicit CelebrationIconWidget(QWidget *parent = nullptr);

    void setScale(double scale);
    /// 0..1 over the celebration; 0 draws no particle.
    void setConfetti(double value);
    void setOpacity(double opacity);
    double confetti() const { return m_confetti; }

    /// Paints the medallion centred in `square`; the particles may leave it.
    void paintMedallion(QPainter &painter, QRectF square) const;

    QSize sizeHint() const override { return { 220, 220 }; }
    QSize minimumSizeHint() const override { return { 60, 60 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildRibbonParticles(QPainter &painter, QPointF centre, double unit) const;
    void _buildSparkleParticles(QPainter &painter, QPointF centre, double unit) const;

    double m_scale = 0;
    double m_confetti = 0;
    double m_opacity = 1;
};
