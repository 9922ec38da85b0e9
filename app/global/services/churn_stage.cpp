/*
 * Sorts days of inactivity into stages and turns stored numbers and stages into checked or
 * printable forms, all without state.
 */
#include "global/services/churn_stage.h"

ChurnStage churnStageForDays(int days)
{
    // Limits run from the highest down, so the first match wins: 29 days fails 60 and 30 and stops
    // at days14. Under 3, negative counts included, the stage is active.
    if (days >= 60)
        return ChurnStage::longInactive;
    if (days >= 30)
        return ChurnStage::days30;
    if (days >= 14)
        return ChurnStage::days14;
    if (days >= 7)
        return ChurnStage::days7;
    if (days >= 3)
        return ChurnStage::days3;
    return ChurnStage::active;
}

std::optional<ChurnStage> churnStageFromIndex(qint64 index)
{
    // The range is checked at 64 bits, before the narrowing to int could wrap a large number into
    // it.
    if (index < 0 || index > 5)
        return std::nullopt;
    return ChurnStage(int(index));
}

QString churnStageText(ChurnStage stage)
{
    switch (stage) {
    case ChurnStage::active:
        return QStringLiteral("ChurnStage.active");
    case ChurnStage::days3:
        return QStringLiteral("ChurnStage.days3");
    case ChurnStage::days7:
        return QStringLiteral("ChurnStage.days7");
    case ChurnStage::days14:
        return QStringLiteral("ChurnStage.days14");
    case ChurnStage::days30:
        return QStringLiteral("ChurnStage.days30");
    case ChurnStage::longInactive:
        return QStringLiteral("ChurnStage.longInactive");
    }
    return QStringLiteral("ChurnStage.active");
}
