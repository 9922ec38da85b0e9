#include "modules/check_in/check_in_api.h"

#include "base/http_utils.h"

Json CheckInApi::learningDataBody(std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta)
{
    Json body = Json::object();
    if (learnedWordsDelta)
        body["learnedWordsDelta"] = *learnedWordsDelta;
    if (learningMinutesDelta)
        body["learningMinutesDelta"] = *learningMinutesDelta;
    return body;
}

QCoro::Task<HttpResponse<Json>> CheckInApi::updateLearningData(
    std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta)
{
    HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
    PostArgs<Json> args;
    args.decoder = [](const Json *body) { return body ? *body : Json(); };
    const Json body = learningDataBody(learnedWordsDelta, learningMinutesDelta);
    QCoro::Task<HttpResponse<Json>> request
        = http.post<Json>(QStringLiteral("/api/check-in/learning-data/update"), body, std::move(args));
    HttpResponse<Json> response = co_await std::move(request);
    co_return response;
}
