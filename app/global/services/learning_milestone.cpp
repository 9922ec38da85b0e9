/*
 * Maps each milestone type to its enumerator's name; a value outside the enumeration gives a null
 * string.
 */
#include "global/services/learning_milestone.h"

QString milestoneTypeName(MilestoneType type)
{
    switch (type) {
    case MilestoneType::continuousDays:
        return QStringLiteral("continuousDays");
    case MilestoneType::masteryRate:
        return QStringLiteral("masteryRate");
    case MilestoneType::totalWords:
        return QStringLiteral("totalWords");
    }
    return {};
}
