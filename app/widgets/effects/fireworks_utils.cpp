#include "widgets/effects/fireworks_utils.h"

#include "widgets/effects/effect_slot.h"

namespace {
EffectSlot &slot()
{
    static EffectSlot effect(QStringLiteral("FireworksUtils"));
    return effect;
}
} // namespace

void FireworksUtils::showFireworks(QWidget *context)
{
    slot().show(context, [] { return new FireworksWidget; }, FireworksWidget::durationMs);
}

FireworksWidget *FireworksUtils::current()
{
    return static_cast<FireworksWidget *>(slot().view());
}
