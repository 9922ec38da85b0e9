/*
 * Shows the falling hearts through one slot that lives as long as the program and is shared by
 * both functions.
 */
#include "widgets/effects/heart_rain_utils.h"

#include "widgets/effects/effect_slot.h"

namespace {
EffectSlot &heartRainUtilsSlot()
{
    static EffectSlot effect(QStringLiteral("HeartRainUtils"));
    return effect;
}
} // namespace

void HeartRainUtils::showHeartRain(QWidget *context)
{
    heartRainUtilsSlot().show(
        context, [] { return new HeartRainWidget; }, HeartRainWidget::durationMs);
}

HeartRainWidget *HeartRainUtils::current()
{
    // The downcast is valid because showHeartRain() puts nothing but HeartRainWidget objects in
    // this slot.
    return static_cast<HeartRainWidget *>(heartRainUtilsSlot().view());
}
