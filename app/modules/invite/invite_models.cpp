/*
 * Turns the JSON of an invitation answer into the page's two value structs, field by field, once
 * the value has passed a check made under the struct's name. Numbers take two routes: those of a
 * record fall back to 0 through numberOr0(), while the counters pass through sensible::count
 * before they are narrowed to int.
 */
#include "modules/invite/invite_models.h"

#include "base/bean/sensible_count.h"

#include <cmath>
#include <limits>

namespace {

// A missing or non-finite number gives 0. Others are cut toward zero and clamped before the cast,
// because casting a double outside int's range is undefined: 2.9 gives 2, -2.9 gives -2.
int numberOr0(const Json &obj, const char *key)
{
    const std::optional<double> v = jsonread::optNumber(obj, key);
    if (!v || !std::isfinite(*v))
        return 0;
    return int(
        std::clamp(std::trunc(*v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

InviteRecord InviteRecord::fromMap(const Json &json)
{
    jsonread::object(json, "InviteRecord");
    InviteRecord r;
    r.id = numberOr0(json, "id");
    r.inviteeEmail = jsonread::text(json, "inviteeEmail");
    r.inviteeNickname = jsonread::text(json, "inviteeNickname");
    r.inviteTime = jsonread::text(json, "inviteTime");
    r.rewardStatus = numberOr0(json, "rewardStatus");
    r.rewardType = jsonread::optText(json, "rewardType");
    r.rewardValue = numberOr0(json, "rewardValue");
    r.remark = jsonread::optText(json, "remark");
    return r;
}

QString InviteRecord::displayName() const
{
    return inviteeNickname.isEmpty() ? inviteeEmail : inviteeNickname;
}

InviteStats InviteStats::fromMap(const Json &json)
{
    jsonread::object(json, "InviteStats");
    InviteStats s;
    s.totalInvites = int(sensible::count(jsonread::real(json, "totalInvites")));
    s.todayInvites = int(sensible::count(jsonread::real(json, "todayInvites")));
    s.monthInvites = int(sensible::count(jsonread::real(json, "monthInvites")));
    s.rewardedInvites = int(sensible::count(jsonread::real(json, "rewardedInvites")));
    s.pendingRewardInvites = int(sensible::count(jsonread::real(json, "pendingRewardInvites")));
    return s;
}
