#pragma once

#include <QString>

/// Which of the poster layouts a share poster uses.
enum class SharePosterType { learningAchievement, milestoneAchievement, dailyCheckIn, inviteFriend, statistics };

/// "SharePosterType." followed by the value's name.
QString sharePosterTypeName(SharePosterType type);
