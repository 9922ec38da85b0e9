#pragma once

#include <QRandomGenerator>

#include <optional>

/// The random numbers of the screen effects. Unseeded in the app; a test fixes the seed so that
/// every effect it creates draws the same numbers on every run.
class EffectRandom {
public:
    /// Seeded with the test seed when one is set, else from the system's entropy.
    EffectRandom();
    explicit EffectRandom(quint32 seed) : m_generator(seed) {}

    /// Uniform in [0, 1).
    double next() { return m_generator.generateDouble(); }
    /// Uniform in 0..bound-1.
    int nextInt(int bound) { return int(m_generator.bounded(bound)); }

    /// The seed every later EffectRandom takes (none: unseeded again).
    static void setTestSeed(std::optional<quint32> seed);

private:
    QRandomGenerator m_generator;
};
