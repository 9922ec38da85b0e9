/*
 * Sends each check-in operation as a POST through HttpUtils and returns the answer as a coroutine
 * task. Typed calls attach a model factory as decoder through decodedBy, while calls whose answer
 * stays raw JSON go through rawPost. Lookup arguments and the make-up date travel in the query
 * beside an empty object body; learning increments and the challenge terms travel in the body.
 * Both calendar calls end in calendarPost, but pass a deduplicator first. The coroutines use
 * `this` after they are started, so the client must outlive its pending calls.
 */
#include "modules/check_in/check_in_api.h"

#include "base/http_utils.h"
#include "modules/check_in/models/check_in_model_factories.h"
#include "utils/api_throttle_utils.h"

namespace {

// The decoder copies the factory's function pointer, so it stays valid after this helper returns.
// The body pointer is handed on as it comes, without a null check.
template <class T> PostArgs<T> decodedBy(T (*factory)(const Json *), QueryParams query = {})
{
    PostArgs<T> args;
    args.decoder = [factory](Json *body) { return factory(body); };
    args.query = std::move(query);
    return args;
}

} // namespace

HttpUtils &CheckInApi::http() const
{
    // Resolved on each request and not in the constructor, so creating the client does not touch
    // the singleton.
    return m_http ? *m_http : HttpUtils::instance();
}

Json CheckInApi::learningDataBody(std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta)
{
    // Starts as an object, so that with both values absent the body is {} and not null. Presence
    // decides, not the value: (0, nullopt) still sends "learnedWordsDelta": 0.
    Json body = Json::object();
    if (learnedWordsDelta)
        body["learnedWordsDelta"] = *learnedWordsDelta;
    if (learningMinutesDelta)
        body["learningMinutesDelta"] = *learningMinutesDelta;
    return body;
}

Json CheckInApi::createChallengeBody()
{
    Json body = Json::object();
    body["depositAmount"] = 0.0;
    body["paymentMethod"] = "MEMBERSHIP";
    return body;
}

QCoro::Task<HttpResponse<Json>> CheckInApi::rawPost(QString path, Json body, QList<QPair<QString, QString>> query)
{
    PostArgs<Json> args;
    // Moves the parsed body out to avoid copying the whole tree; a missing body becomes a
    // default-constructed Json.
    args.decoder = [](Json *b) { return b ? std::move(*b) : Json(); };
    args.query = std::move(query);
    // `path` is a by-value parameter and so lives in the coroutine frame, which keeps it valid
    // until the awaited call is done.
    QCoro::Task<HttpResponse<Json>> call = http().post<Json>(path, std::move(body), std::move(args));
    HttpResponse<Json> response = co_await std::move(call);
    co_return response;
}

QCoro::Task<HttpResponse<ApiResponse<ActivityInfo>>> CheckInApi::getActivityInfo()
{
    auto call = http().post<ApiResponse<ActivityInfo>>(
        activityInfoPath, Json::object(), decodedBy(&ActivityInfoModelFactory::fromJson));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<ActivityStatus>>> CheckInApi::getActivityStatus()
{
    auto call = http().post<ApiResponse<ActivityStatus>>(
        activityStatusPath, Json::object(), decodedBy(&ActivityStatusModelFactory::fromJson));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<QList<PastActivityStatus>>>> CheckInApi::getPastActivityStatusList()
{
    auto call = http().post<ApiResponse<QList<PastActivityStatus>>>(
        historiesPath, Json::object(), decodedBy(&PastActivityStatusListModelFactory::fromJson));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> CheckInApi::createChallenge()
{
    auto call = rawPost(createChallengePath, createChallengeBody(), {});
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<ChallengeDetail>>> CheckInApi::getChallengeDetail(QString challengeId)
{
    QueryParams query;
    query.append({ QStringLiteral("challengeId"), challengeId });
    auto call = http().post<ApiResponse<ChallengeDetail>>(
        challengeDetailPath, Json::object(), decodedBy(&ChallengeDetailModelFactory::fromJson, std::move(query)));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> CheckInApi::checkIn()
{
    auto call = rawPost(checkInPath, Json::object(), {});
    co_return co_await std::move(call);
}

// Shared by the month and the range lookup, which differ only in path and query and decode to the
// same list of days.
QCoro::Task<CheckInApi::CalendarResponse> CheckInApi::calendarPost(QString path, QList<QPair<QString, QString>> query)
{
    auto call = http().post<ApiResponse<QList<CalendarDay>>>(
        path, Json::object(), decodedBy(&CalendarDayListModelFactory::fromJson, std::move(query)));
    co_return co_await std::move(call);
}

QCoro::Task<CheckInApi::CalendarResponse> CheckInApi::getCheckInCalendar(int year, int month)
{
    // The underscore keeps the two numbers apart: March 2024 gives "check_in_calendar_2024_3".
    // Whatever changes the answer has to be part of the key, or different requests would share one
    // result.
    const QString key
        = QStringLiteral("check_in_calendar_") + QString::number(year) + QLatin1Char('_') + QString::number(month);
    QueryParams query;
    query.append({ QStringLiteral("year"), QString::number(year) });
    query.append({ QStringLiteral("month"), QString::number(month) });
    // The query is captured by value because the deduplicator holds the request and decides
    // whether to run it; a reference to the local would tie it to this frame.
    ApiThrottleUtils::Request<CalendarResponse> request = [this, query] { return calendarPost(calendarPath, query); };
    auto call = ApiThrottleUtils::deduplicateCall<CalendarResponse>(key, std::move(request));
    co_return co_await std::move(call);
}

QCoro::Task<CheckInApi::CalendarResponse> CheckInApi::getCheckInCalendarRange(QString startDate, QString endDate)
{
    // The prefix differs from the month key, so the two kinds of lookup cannot collide. The dates
    // enter as raw text: two spellings of one day count as two requests.
    const QString key = QStringLiteral("check_in_calendar_range_") + startDate + QLatin1Char('_') + endDate;
    QueryParams query;
    query.append({ QStringLiteral("startDate"), startDate });
    query.append({ QStringLiteral("endDate"), endDate });
    ApiThrottleUtils::Request<CalendarResponse> request
        = [this, query] { return calendarPost(calendarRangePath, query); };
    auto call = ApiThrottleUtils::deduplicateCall<CalendarResponse>(key, std::move(request));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> CheckInApi::updateLearningData(
    std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta)
{
    auto call = rawPost(learningDataPath, learningDataBody(learnedWordsDelta, learningMinutesDelta), {});
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> CheckInApi::generateInviteMakeUp(std::optional<QString> challengeId, QString makeUpDate)
{
    QueryParams query;
    // Tests presence only; an empty id that was given is still sent.
    if (challengeId)
        query.append({ QStringLiteral("challengeId"), *challengeId });
    query.append({ QStringLiteral("makeUpDate"), makeUpDate });
    auto call = rawPost(inviteMakeUpPath, Json::object(), std::move(query));
    co_return co_await std::move(call);
}
