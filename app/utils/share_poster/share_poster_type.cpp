/*
 * Maps each poster type to its fixed text form.
 */
#include "utils/share_poster/share_poster_type.h"

QString sharePosterTypeName(SharePosterType type)
{
    switch (type) {
    case SharePosterType::learningAchievement:
        return QStringLiteral("SharePosterType.learningAchievement");
    case SharePosterType::milestoneAchievement:
        return QStringLiteral("SharePosterType.milestoneAchievement");
    case SharePosterType::dailyCheckIn:
        return QStringLiteral("SharePosterType.dailyCheckIn");
    case SharePosterType::inviteFriend:
        return QStringLiteral("SharePosterType.inviteFriend");
    case SharePosterType::statistics:
        return QStringLiteral("SharePosterType.statistics");
    }
    // Reached only by a number cast to the enum that matches none of its values; such a type is
    // named like the first layout.
    return QStringLiteral("SharePosterType.learningAchievement");
}
