#pragma once

#include "widgets/effects/effect_random.h"
#include "widgets/effects/effect_view.h"

#include <QColor>

#include <vector>

class QWidget;

/// Confetti falling over its whole area, never taking input: 50 pieces start above the top edge,
/// pieces leaving at the bottom are thrown in again for the first 2 s, then the last ones fall out
/// and the frame clock stops. The pieces are one painted layer, not one widget each.
class FullScreenConfettiWidget : public EffectView {
    Q_OBJECT
public:
    static constexpr int count = 50;
    static constexpr qint64 emitMs = 2000;
    /// One sway period of the pieces.
    static constexpr qint64 swayPeriodMs = 2000;

    /// One piece; positions are fractions of the view's width and height, speeds per frame.
    struct _ConfettiParticle {
        QColor color;
        double x = 0;
        double y = 0;
        double size = 0;
        double speed = 0;
        double rotation = 0;
        double rotationSpeed = 0;
        int shape = 0; ///< 0 rectangle, 1 circle, 2 triangle
    };

    explicit FullScreenConfettiWidget(QWidget *parent = nullptr);

    const std::vector<_ConfettiParticle> &particles() const { return m_particles; }
    bool isGenerating() const { return _isGenerating; }
    /// False once the last piece has left after the generating time.
    bool isRunning() const { return !framesStopped(); }

    /// The six bright colours of the celebration (shared with the medallion's ribbons).
    static const std::vector<QColor> &celebrationColours();

    /// Lays a confetti view over the effects layer of the main window and removes it after
    /// `removeAfterMs`. Null when there is no main window.
    static FullScreenConfettiWidget *showOverlay(qint64 removeAfterMs = 6000);

protected:
    void setUp(QSize size) override;
    void step() override;
    void paintEffect(QPainter &painter) override;

private:
    /// Paints the pieces at their place, turned and filled with their colour.
    class _ConfettiPainter {
    public:
        static void paint(QPainter &painter, QSizeF size, const std::vector<_ConfettiParticle> &particles);
    };

    _ConfettiParticle _generateParticle(bool first);
    void _updateParticles();

    EffectRandom m_random;
    std::vector<_ConfettiParticle> m_particles;
    bool _isGenerating = true;
    qint64 m_startMs = 0;
};
