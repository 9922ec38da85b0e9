#pragma once

#include "widgets/effects/effect_view.h"
#include "widgets/effects/firework.h"

#include <vector>

/// Fireworks over the whole window: one rocket every 2.5 s while fewer than 8 are alive, each
/// removed 4 s after its launch. Launch positions use the size read at set-up.
class FireworksWidget : public EffectView {
    Q_OBJECT
public:
    static constexpr int count = 8;
    static constexpr qint64 durationMs = 20000;
    static constexpr qint64 launchPeriodMs = 2500;
    static constexpr qint64 lifeMs = 4000;

    explicit FireworksWidget(QWidget *parent = nullptr);

    const std::vector<Firework> &fireworks() const { return _fireworks; }
    /// Adds one rocket now (the launch timer's tick).
    void launch();

protected:
    void setUp(QSize size) override;
    void step() override;
    void paintEffect(QPainter &painter) override;

private:
    void scheduleLaunch();
    static void paintRising(QPainter &painter, const Firework &firework);
    static void paintExploded(QPainter &painter, const Firework &firework);
    static void paintParticle(QPainter &painter, const Particle &particle);

    EffectRandom _random;
    std::vector<Firework> _fireworks;
    QSize m_size;
    bool _launchTimerActive = false;
};
