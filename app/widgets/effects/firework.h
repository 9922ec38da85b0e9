#pragma once

#include "widgets/effects/effect_random.h"

#include <QColor>
#include <QList>

#include <vector>

/// One spark of a burst. Speeds are per frame; `life` is also its opacity.
struct Particle {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    QColor color;
    double life = 1;
    double size = 1;
    int shape = 0; ///< 0 dot, 1 star, 2 small dot
    EffectRandom *random = nullptr;
    double rotation = 0;
    double rotationSpeed = 0;
    bool exploded = false;
    std::vector<Particle> children;

    /// A particle at (x, y); draws its rotation and rotation speed after the other values.
    static Particle make(double x, double y, double vx, double vy, QColor color, double life, double size, int shape,
                         EffectRandom *random);

    /// Moves, slows, fades; steps its children and drops the dead ones.
    void step();
    /// Eight children in a ring (directions 0°, 45° … 315°).
    void burst();
    bool isDead() const { return life <= 0; }
};

struct TrailPoint {
    double x;
    double y;
};

/// A rocket that rises to `targetY` (or for at most 2.5 s) and then bursts into three rings of
/// particles and twenty white sparkles.
struct Firework {
    static constexpr int maxTrail = 25;
    static constexpr qint64 maxRiseMs = 2500;

    double x = 0;
    double startY = 0;
    double targetY = 0;
    qint64 startTime = 0;
    QColor color;
    EffectRandom *random = nullptr;
    double y = 0;
    double velocity = 0;
    bool exploded = false;
    std::vector<Particle> particles;
    std::vector<TrailPoint> trail;

    /// A launch from the bottom of a `width` × `height` screen at `nowMs`.
    static Firework launch(double width, double height, qint64 nowMs, EffectRandom *random);

    void step(qint64 nowMs);
    /// The burst at the current position.
    void explode();
    /// The largest life among the particles (0 without particles).
    double maxLife() const;
};
