/*
 * Shows the snow view through one slot, created on first use and shared by both functions.
 */
#include "widgets/effects/snow_rain_utils.h"

#include "widgets/effects/effect_slot.h"

namespace {
EffectSlot &snowRainUtilsSlot()
{
    static EffectSlot effect(QStringLiteral("SnowRainUtils"));
    return effect;
}
} // namespace

void SnowRainUtils::showSnowRain(QWidget *context)
{
    snowRainUtilsSlot().show(
        context, [] { return new SnowRainWidget; }, SnowRainWidget::durationMs);
}

SnowRainWidget *SnowRainUtils::current()
{
    // showSnowRain() fills this slot with SnowRainWidget objects only, which the cast depends on.
    return static_cast<SnowRainWidget *>(snowRainUtilsSlot().view());
}
