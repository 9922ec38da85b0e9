#pragma once

#include "widgets/effects/effect_random.h"
#include "widgets/effects/effect_view.h"

#include <vector>

struct HeartParticle {
    double x;
    double y;
    double size;
    double speed;
    double opacity;
    int colorIndex; ///< 0 to 2
};

/// Fifteen hearts falling and swaying; a heart that leaves the bottom starts again at the top,
/// at a place within the current width.
class HeartRainWidget : public EffectView {
    Q_OBJECT
public:
    static constexpr int count = 15;
    static constexpr qint64 durationMs = 10000;

    explicit HeartRainWidget(QWidget *parent = nullptr);

    const std::vector<HeartParticle> &hearts() const { return _hearts; }

protected:
    void setUp(QSize size) override;
    void step() override;
    void paintEffect(QPainter &painter) override;

private:
    EffectRandom _random;
    std::vector<HeartParticle> _hearts;
};
