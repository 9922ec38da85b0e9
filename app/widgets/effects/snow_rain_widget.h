/*
 * Keeps the flakes of the snowfall as plain values in a vector that the overrides of EffectView
 * fill, move and paint.
 */
#pragma once

#include "widgets/effects/effect_random.h"
#include "widgets/effects/effect_view.h"

#include <vector>

struct SnowflakeParticle {
    double x;
    double y;
    double size;
    // Half the pixels a flake falls in one step, since step() adds twice this to y.
    double speed;
    double opacity;
    // In radians; converted to degrees only for painting.
    double rotation;
    double rotationSpeed;
};

/// Fifty six-armed snowflakes drifting down and turning; the smallest fall fastest.
class SnowRainWidget : public EffectView {
    Q_OBJECT
public:
    static constexpr int count = 50;
    static constexpr qint64 durationMs = 15000;

    explicit SnowRainWidget(QWidget *parent = nullptr);

    const std::vector<SnowflakeParticle> &snowflakes() const { return _snowflakes; }

protected:
    void setUp(QSize size) override;
    void step() override;
    void paintEffect(QPainter &painter) override;

private:
    EffectRandom _random;
    std::vector<SnowflakeParticle> _snowflakes;
};
