/*
 * Turns the parsed body of a check-in call into a typed ApiResponse. Four of the five factories
 * run their decoder inside guarded(), which logs an exception and answers with a failure response,
 * so the caller gets a result either way. The past-activity list decodes directly, and its caller
 * handles exceptions.
 */
#include "modules/check_in/models/check_in_model_factories.h"

#include "base/api/factory_guard.h"

namespace {

template <class T, class Decode>
ApiResponse<T> guarded(const Json *body, const QString &factory, const QString &prefix, Decode &&decode,
    std::optional<T> fallbackData = std::nullopt)
{
    try {
        return std::forward<Decode>(decode)(body);
    } catch (...) {
        FactoryGuard guard;
        guard.factory = factory;
        guard.errorPrefix = prefix;
        reportFactoryFailure(guard, std::current_exception(), body);
    }
    ApiResponse<T> r;
    // The cast assigns just the BaseModel part of `r`; `data` belongs to the derived type and is
    // set separately below.
    static_cast<BaseModel &>(r) = BaseModel::fallback(body, QStringLiteral("数据解析失败"));
    // A numeric "code" in the body leaves the fallback's code alone. With no body, no "code" or
    // one such as "500" in quotes, the code becomes -2.
    const Json *code = body && body->is_object() ? jsonread::member(*body, "code") : nullptr;
    if (!code || !code->is_number())
        r.code = -2;
    r.data = std::move(fallbackData);
    return r;
}

} // namespace

ApiResponse<QList<CalendarDay>> CalendarDayListModelFactory::fromJson(const Json *body)
{
    // The last argument makes a failed decode answer with an empty list, where the single-record
    // factories leave `data` unset.
    return guarded<QList<CalendarDay>>(
        body, QStringLiteral("CalendarDayListModelFactory"), QStringLiteral("日历数据解析失败: "),
        [](const Json *b) { return ApiResponse<QList<CalendarDay>>::list(b); }, QList<CalendarDay>{});
}

ApiResponse<ChallengeDetail> ChallengeDetailModelFactory::fromJson(const Json *body)
{
    return guarded<ChallengeDetail>(
        body, QStringLiteral("ChallengeDetailModelFactory"), QStringLiteral("挑战详情解析失败: "), [](const Json *b) {
            return ApiResponse<ChallengeDetail>::object(b, [](const Json &v) { return ChallengeDetail::fromJson(v); });
        });
}

ApiResponse<ActivityInfo> ActivityInfoModelFactory::fromJson(const Json *body)
{
    return guarded<ActivityInfo>(body, QStringLiteral("ActivityInfoModelFactory"), QStringLiteral("活动信息解析失败: "),
        [](const Json *b) { return ApiResponse<ActivityInfo>::object(b); });
}

ApiResponse<ActivityStatus> ActivityStatusModelFactory::fromJson(const Json *body)
{
    return guarded<ActivityStatus>(body, QStringLiteral("ActivityStatusModelFactory"),
        QStringLiteral("活动状态解析失败: "), [](const Json *b) { return ApiResponse<ActivityStatus>::object(b); });
}

ApiResponse<QList<PastActivityStatus>> PastActivityStatusListModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QList<PastActivityStatus>>::list(
        body, [](const Json &v) { return PastActivityStatus::fromJson(v); });
}
