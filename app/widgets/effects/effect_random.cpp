/*
 * Seeds a random generator from a shared optional test value, or from the system without one.
 */
#include "widgets/effects/effect_random.h"

namespace {
std::optional<quint32> g_testSeed;
}

EffectRandom::EffectRandom()
    : m_generator(g_testSeed ? *g_testSeed : QRandomGenerator::system()->generate())
{
}

void EffectRandom::setTestSeed(std::optional<quint32> seed)
{
    g_testSeed = seed;
}
