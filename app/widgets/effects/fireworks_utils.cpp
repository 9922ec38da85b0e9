/*
 * Shows the fireworks view through a single slot shared by both functions, which is what prevents
 * a second view.
 */
#include "widgets/effects/fireworks_utils.h"

#include "widgets/effects/effect_slot.h"

namespace {
EffectSlot &fireworksUtilsSlot()
{
    static EffectSlot effect(QStringLiteral("FireworksUtils"));
    return effect;
}
} // namespace

void FireworksUtils::showFireworks(QWidget *context)
{
    fireworksUtilsSlot().show(
        context, [] { return new FireworksWidget; }, FireworksWidget::durationMs);
}

FireworksWidget *FireworksUtils::current()
{
    // The cast relies on showFireworks() filling this slot with FireworksWidget objects only.
    return static_cast<FireworksWidget *>(fireworksUtilsSlot().view());
}
