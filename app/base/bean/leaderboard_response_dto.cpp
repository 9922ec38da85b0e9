/*
 * Decodes leaderboard pages, works out paging figures the server left out, and joins pages into
 * one list. A caller decodes each page and calls mergeWith on the earlier one with the later one
 * as argument; the order matters, because the two sides supply different fields.
 */
#include "base/bean/leaderboard_response_dto.h"

#include <QHash>

#include <algorithm>

LeaderboardResponseDto LeaderboardResponseDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LeaderboardResponseDto");
    LeaderboardResponseDto r;
    r.topUsers = records<LeaderboardUserDto>(o, "topUsers");
    r.currentUser = optRecord<LeaderboardUserDto>(o, "currentUser");
    r.totalUsers = integer(o, "totalUsers");
    r.updateTime = text(o, "updateTime");
    r.isInTopHundred = boolean(o, "isInTopHundred");
    r.currentPage = optInt(o, "currentPage").value_or(1);
    r.pageSize = optInt(o, "pageSize").value_or(20);
    // Kept as an optional because hasMore below depends on whether the server sent the figure, not
    // only on its value.
    const std::optional<qint64> totalPages = optInt(o, "totalPages");
    if (totalPages)
        r.totalPages = *totalPages;
    else
        r.totalPages = r.pageSize > 0 ? (r.totalUsers + r.pageSize - 1) / r.pageSize : 0;
    // The key is tested first because boolean alone would turn a missing flag into false and end
    // the paging.
    if (member(o, "hasMore"))
        r.hasMore = boolean(o, "hasMore");
    else
        r.hasMore = !totalPages || r.currentPage < r.totalPages;
    return r;
}

Json LeaderboardResponseDto::toJson() const
{
    Json rows = Json::array();
    for (const LeaderboardUserDto &u : topUsers)
        rows.push_back(u.toJson());
    Json o = Json::object();
    o["topUsers"] = std::move(rows);
    o["currentUser"] = currentUser ? currentUser->toJson() : Json();
    o["totalUsers"] = totalUsers;
    o["updateTime"] = toStdString(updateTime);
    o["isInTopHundred"] = isInTopHundred;
    o["currentPage"] = currentPage;
    o["pageSize"] = pageSize;
    o["totalPages"] = totalPages;
    o["hasMore"] = hasMore;
    return o;
}

LeaderboardResponseDto LeaderboardResponseDto::mergeWith(const LeaderboardResponseDto &next) const
{
    QList<LeaderboardUserDto> merged;
    merged.reserve(topUsers.size() + next.topUsers.size());
    // Maps a user id to that row's index in merged; it holds only until the sort below moves the
    // rows.
    QHash<QString, qsizetype> at;
    // A later row of this page replaces an earlier one of the same user; the next page only adds.
    for (const LeaderboardUserDto &u : topUsers) {
        if (auto it = at.constFind(u.userid); it != at.cend()) {
            // Overwrites in place, so the newer row takes the older one's position.
            merged[*it] = u;
            continue;
        }
        at.insert(u.userid, merged.size());
        merged.append(u);
    }
    for (const LeaderboardUserDto &u : next.topUsers) {
        // A user whose rank shifted between two requests can appear on both pages; the row already
        // held stays.
        if (at.contains(u.userid))
            continue;
        at.insert(u.userid, merged.size());
        merged.append(u);
    }
    // The stable sort keeps rows of equal rank in their merged order, this page's before the next
    // one's.
    std::stable_sort(merged.begin(), merged.end(),
        [](const LeaderboardUserDto &a, const LeaderboardUserDto &b) { return a.rank < b.rank; });

    LeaderboardResponseDto r;
    r.topUsers = std::move(merged);
    // The next page's copy is used only when this page has none.
    r.currentUser = currentUser ? currentUser : next.currentUser;
    r.totalUsers = next.totalUsers;
    r.updateTime = next.updateTime;
    r.currentPage = next.currentPage;
    r.totalPages = next.totalPages;
    r.hasMore = next.hasMore;
    r.isInTopHundred = isInTopHundred;
    r.pageSize = pageSize;
    return r;
}
