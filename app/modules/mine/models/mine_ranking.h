#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The signed-in user's own leaderboard row, as the personal centre shows it.
struct MineUserRanking {
    int rank = 0;
    QString userId;
    QString nickname;
    bool isCurrentUser = false;

    bool operator==(const MineUserRanking &) const = default;
};

/// Page 1 of the learners' leaderboard, reduced to what the tab needs to find the user's row.
struct MineLeaderboardPage {
    bool isInTopHundred = false;
    QList<MineUserRanking> topUsers;
    std::optional<MineUserRanking> currentUser;
};
