/*
 * Simulates a rocket and its sparks in per-frame steps and leaves the painting to others. launch()
 * places the rocket at the bottom edge, step() lifts it until the climb ends, explode() then fills
 * `particles`, and from there step() moves and prunes those instead. The EffectRandom is borrowed:
 * rockets and particles keep the pointer and draw from it in later steps, so it must outlive them.
 */
#include "widgets/effects/firework.h"

#include "design/palette.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
const QRgb kFireworkColours[10]
    = { Palette::redA400, Palette::yellowA700, Palette::greenA400, Palette::blueA400, Palette::pink500,
          Palette::orangeA700, Palette::purple500, Palette::cyan500, Palette::yellow500, Palette::pinkA200 };

struct Ring {
    double speedFactor;
    int count;
    double baseSize;
};
// A draw of 0.5 gives speed 8 in the first ring, 6 in the second and 4 in the third, so the rings
// spread apart. Together they make 135 particles.
const Ring kRings[3] = {{1.0, 60, 3.5}, {0.75, 45, 2.8}, {0.5, 30, 2.0}};

int shifted(int channel, double delta)
{
    // Keeps the channel valid for QColor: 230 shifted by 51 becomes 255, not 281.
    return int(std::clamp(channel + delta, 0.0, 255.0));
}

void dropDead(std::vector<Particle> &list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const Particle &p) { return p.isDead(); }), list.end());
}
} // namespace

Particle Particle::make(double x, double y, double vx, double vy, QColor color, double life, double size, int shape,
                        EffectRandom *random)
{
    Particle p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.color = color;
    p.life = life;
    p.size = size;
    p.shape = shape;
    p.random = random;
    p.rotation = random->next() * 2 * M_PI;
    p.rotationSpeed = (random->next() - 0.5) * 0.25;
    return p;
}

void Particle::step()
{
    x += vx;
    y += vy;
    vx *= 0.98;
    // Gravity is added before the drag, so the fall levels off near 8.8 per frame, where (8.82 +
    // 0.18) * 0.98 gives 8.82 again.
    vy = (vy + 0.18) * 0.98;
    rotation += rotationSpeed;
    // A life of 1.0 lasts 84 steps, a sparkle's 0.85 lasts 71 and a child's 0.5 lasts 42.
    life -= 0.012;
    // Children move only through their parent and go with it: those of a parent that burst at life
    // 0.45 vanish before their own life ends.
    for (Particle &child : children)
        child.step();
    dropDead(children);
}

void Particle::burst()
{
    // Firework::step() checks this flag, so a particle bursts once. It does not check children,
    // which keeps bursts one level deep.
    exploded = true;
    for (int i = 0; i < 8; ++i) {
        const double angle = qDegreesToRadians(i * 45.0);
        const double speed = random->next() * 3 + 2;
        children.push_back(
            make(x, y, std::cos(angle) * speed, std::sin(angle) * speed, color, 0.5, size * 0.6, 0, random));
    }
}

Firework Firework::launch(double width, double height, qint64 nowMs, EffectRandom *random)
{
    Firework f;
    f.random = random;
    f.color = QColor::fromRgba(kFireworkColours[random->nextInt(10)]);
    f.targetY = 0.15 * height + random->next() * height * 0.3;
    f.x = random->next() * width;
    f.startY = height;
    f.y = height;
    // The climb this speed allows is about 1.4 times the distance to the target. For 700 pixels it
    // starts at -26.5, and losing 0.35 per frame it could rise nearly 990.
    f.velocity = -std::sqrt(std::max(0.0, height - f.targetY));
    f.startTime = nowMs;
    return f;
}

void Firework::step(qint64 nowMs)
{
    if (!exploded) {
        velocity += 0.35;
        y += velocity;
        trail.push_back({x, y});
        if (int(trail.size()) > maxTrail)
            trail.erase(trail.begin());
        // Reaching the target, starting to fall or running out of time each ends the climb. With a
        // height of 0 the velocity is 0.35 after the first step, so the rocket bursts at once.
        const bool rising = y > targetY && velocity < 0 && nowMs - startTime <= maxRiseMs;
        if (!rising)
            explode();
        return;
    }
    for (Particle &p : particles) {
        p.step();
        // Life stays in this window for about 16 steps, with one draw per step until the particle
        // bursts. burst() appends to the particle's own children, so the list being looped over
        // does not change.
        if (!p.exploded && p.life > 0.4 && p.life < 0.6 && random->next() < 0.15)
            p.burst();
    }
    dropDead(particles);
}

void Firework::explode()
{
    exploded = true;
    for (const Ring &ring : kRings) {
        for (int j = 0; j < ring.count; ++j) {
            const double speed = (random->next() * 6 + 5) * ring.speedFactor;
            // One shift for all three channels changes the brightness: a draw of 0.9 adds 51 to
            // each.
            const double delta = (random->next() * 0.5 - 0.25) * 255;
            const QColor shade(shifted(color.red(), delta), shifted(color.green(), delta),
                               shifted(color.blue(), delta));
            const int shape = random->nextInt(3);
            const double size = random->next() * 2 + ring.baseSize;
            // Even spacing: 6° apart in the ring of 60, 8° in that of 45, 12° in that of 30.
            const double angle = qDegreesToRadians(j * 360.0 / ring.count);
            particles.push_back(Particle::make(x, y, std::cos(angle) * speed, std::sin(angle) * speed, shade, 1.0,
                                               size, shape, random));
        }
    }
    for (int i = 0; i < 20; ++i) {
        const double angle = random->next() * 2 * M_PI;
        const double speed = random->next() * 4;
        const double size = random->next() * 3 + 2;
        particles.push_back(Particle::make(x, y, std::cos(angle) * speed, std::sin(angle) * speed, Qt::white, 0.85,
                                           size, 0, random));
    }
}

double Firework::maxLife() const
{
    double best = 0;
    for (const Particle &p : particles)
        best = std::max(best, p.life);
    return best;
}
