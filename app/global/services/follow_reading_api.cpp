/*
 * Saves one follow-reading result on the server and always answers with an envelope. saveRecord
 * builds the body with saveBody, posts it through the injected client or the shared one, and
 * returns the decoded answer. When no usable envelope arrives, the caller gets the fixed failure
 * from followReadingSaveFailed instead of an exception.
 */
#include "global/services/follow_reading_api.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <exception>
#include <memory>

namespace {
const QString kFollowReadingApiTag = QStringLiteral("FollowReadingApi");

ApiResponse<Json> followReadingSaveFailed()
{
    ApiResponse<Json> response;
    response.success = false;
    response.message = QStringLiteral("保存失败");
    response.code = -1;
    return response;
}
} // namespace

FollowReadingApi &FollowReadingApi::instance()
{
    static std::unique_ptr<FollowReadingApi> api;
    if (!api)
        api = std::make_unique<FollowReadingApi>();
    return *api;
}

FollowReadingApi::FollowReadingApi(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http)
{
}

HttpUtils &FollowReadingApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

Json FollowReadingApi::saveBody(const QString &wordText, double overallScore, std::optional<double> pronunciationScore,
    const FollowReadingSaveExtras &extras)
{
    Json body = Json::object();
    body["wordText"] = toStdString(wordText);
    body["overallScore"] = overallScore;
    // A missing score is left out of the body rather than sent as null, while a score of 0 is
    // sent, since the test is for presence and not for value.
    if (pronunciationScore)
        body["pronunciationScore"] = *pronunciationScore;
    if (extras.fluencyScore)
        body["fluencyScore"] = *extras.fluencyScore;
    if (extras.completenessScore)
        body["completenessScore"] = *extras.completenessScore;
    if (extras.prosodyScore)
        body["prosodyScore"] = *extras.prosodyScore;
    if (extras.learningMode)
        body["learningMode"] = toStdString(*extras.learningMode);
    return body;
}

QCoro::Task<ApiResponse<Json>> FollowReadingApi::saveRecord(
    QString wordText, double overallScore, std::optional<double> pronunciationScore, FollowReadingSaveExtras extras)
{
    QString failure;
    try {
        const Json body = saveBody(wordText, overallScore, pronunciationScore, extras);
        PostArgs<ApiResponse<Json>> args;
        // An envelope, so that the client still acts on session-ending codes.
        args.decoder = [](const Json *answer) {
            // An empty answer, a JSON null, an array or a bare value cannot be read as an
            // envelope, so each becomes the fixed failure.
            if (!answer || answer->is_null() || !answer->is_object())
                return followReadingSaveFailed();
            return ApiResponse<Json>::fromJson(answer);
        };
        QCoro::Task<HttpResponse<ApiResponse<Json>>> request
            = http().post<ApiResponse<Json>>(savePath, body, std::move(args));
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(request);
        // The envelope is returned whatever its code or the HTTP status, so callers must check it
        // themselves: a refusal by the server comes through here with its own message.
        if (response.data)
            co_return *response.data;
        failure = response.statusMessage;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    // The actual reason goes only to the log; the caller sees the generic message and code -1.
    LogUtils::printLog(kFollowReadingApiTag, QStringLiteral("保存跟读记录失败: ") + failure, {}, LogLevel::warn);
    co_return followReadingSaveFailed();
}
