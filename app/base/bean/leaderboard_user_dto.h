#pragma once

#include "base/json.h"

#include <QString>

/// One row of the learners' leaderboard.
struct LeaderboardUserDto {
    QString userid;
    QString nickname;
    QString avatar; ///< a URL or a server path
    qint64 rank = 0; ///< 1 = first place
    qint64 totalWordsLearned = 0;
    qint64 continuousLearningDays = 0;
    double score = 0.0; ///< any JSON number
    bool isCurrentUser = false;

    /// Absent or null members take the defaults above; another JSON type throws JsonDecodeError.
    static LeaderboardUserDto fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const LeaderboardUserDto &) const = default;
};
