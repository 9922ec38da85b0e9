#pragma once

#include "base/bean/leaderboard_user_dto.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One page of the leaderboard, or several pages merged.
struct LeaderboardResponseDto {
    QList<LeaderboardUserDto> topUsers; ///< server order
    std::optional<LeaderboardUserDto> currentUser;
    qint64 totalUsers = 0;
    QString updateTime;
    bool isInTopHundred = false;
    qint64 currentPage = 1;
    qint64 pageSize = 20;
    /// Without "totalPages": `totalUsers` / `pageSize` rounded up, and 0 when `pageSize` is below 1.
    qint64 totalPages = 0;
    /// Without "hasMore": true when "totalPages" is absent, else `currentPage` < `totalPages`.
    bool hasMore = true;

    /// Absent or null members take the defaults; another JSON type throws JsonDecodeError.
    static LeaderboardResponseDto fromJson(const Json &json);
    Json toJson() const;

    /// Rows of both pages, each user once (the first copy wins), ordered by rank; paging figures
    /// from `next`, `isInTopHundred` and `pageSize` from this page.
    LeaderboardResponseDto mergeWith(const LeaderboardResponseDto &next) const;

    bool operator==(const LeaderboardResponseDto &) const = default;
};
