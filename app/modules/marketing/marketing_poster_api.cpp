/*
 * Sends two POST requests and turns the answers, exceptions included, into plain results that a
 * caller can test. Each coroutine awaits the response and then hands it to readBesideUi() with a
 * reader: latestFrom() for the poster, readClickAnswer() for the click report. Both readers look
 * at the HTTP status first and then at the body, where a code of 2000 means success. They work
 * only on what they are given and use no member of the object, which lets them run away from the
 * UI.
 */
#include "modules/marketing/marketing_poster_api.h"

#include "base/http_utils.h"
#include "base/log_mask.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <algorithm>
#include <exception>

namespace {

void apiLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(QStringLiteral("MarketingPosterApi"), message, secTag);
}

ApiResponse<MarketingPosterModel> failure(const QString &message, double code)
{
    ApiResponse<MarketingPosterModel> r;
    r.success = false;
    r.message = message;
    r.code = code;
    return r;
}

// The fallback is used only when there is no such member; a message of another type is still
// turned into text.
QString messageOr(const Json &body, const QString &fallback)
{
    const Json *m = jsonread::member(body, "message");
    return m ? jsonread::textForm(*m) : fallback;
}

/// The start of `value` for a log line, without writing out or converting more than that.
QString headForLog(const Json &value, qsizetype chars)
{
    if (!value.is_string())
        return boundedDump(value).left(chars);
    const std::string &text = value.get_ref<const std::string &>();
    // Four bytes a character at most, and a split last one left out.
    const std::size_t bytes = std::min(text.size(), std::size_t(chars) * 4 + 4);
    // For 200 characters at most 804 bytes are converted. A character takes up to four bytes, so
    // the four extra ones put a sequence cut at the end beyond the 200th character, where left()
    // drops it.
    return QString::fromUtf8(text.data(), qsizetype(bytes)).left(chars);
}

/// The click report's answer; read without the client, so it may run beside the UI.
bool readClickAnswer(HttpResponse<Json> response)
{
    // Gives `body` something to refer to when the answer has no data, and must be declared first
    // so that it lives as long. A null value is neither boolean nor object, so it ends at the
    // shape check.
    const Json none;
    const Json &body = response.data ? *response.data : none;
    apiLog(QStringLiteral("点击上报响应: ") + boundedDump(body).left(500),
        QStringLiteral("click-answer"));
    // An empty status also compares unequal to 200, so a request without a response ends here as
    // well.
    if (response.statusCode != 200) {
        apiLog(QStringLiteral("点击上报HTTP错误: ")
                + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("无响应")),
            QStringLiteral("click-http"));
        return false;
    }
    // A bare true or false is the whole answer, with no code to look at.
    if (body.is_boolean()) {
        const bool ok = body.get<bool>();
        apiLog(ok ? QStringLiteral("海报点击上报成功") : QStringLiteral("海报点击上报失败"), QStringLiteral("click-bool"));
        return ok;
    }
    if (!body.is_object()) {
        apiLog(QStringLiteral("海报点击上报响应格式异常: ") + headForLog(body, 200), QStringLiteral("click-shape"));
        return false;
    }
    const Json *code = jsonread::member(body, "code");
    // The type is checked before the conversion, so a code sent as the text "2000" counts as a
    // failure, while 2000 and 2000.0 both pass.
    if (code && code->is_number() && code->get<double>() == 2000) {
        apiLog(QStringLiteral("海报点击上报成功"), QStringLiteral("click-ok"));
        return true;
    }
    apiLog(QStringLiteral("海报点击上报失败: ") + messageOr(body, QStringLiteral("未知错误")), QStringLiteral("click-fail"));
    return false;
}

} // namespace

MarketingPosterApi &MarketingPosterApi::instance()
{
    static MarketingPosterApi _instance;
    return _instance;
}

// The singleton is looked up at each call and not stored, so constructing this object does not
// create it.
HttpUtils &MarketingPosterApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

// Sorts an answer by going from the general to the particular: status, presence of a body, its
// type, and then envelope or bare poster. An exception on the way becomes a failure with code -1.
ApiResponse<MarketingPosterModel> MarketingPosterApi::latestFrom(std::optional<int> status, const Json *body)
{
    try {
        // Must come before the next check, which would report 204 as a failed request instead of
        // as no poster.
        if (status == 204)
            return failure(QStringLiteral("暂无营销海报"), 204);
        // A 200 with no body or a JSON null fails here too and keeps 200 as its code; a missing
        // status gives -1.
        if (status != 200 || !body || body->is_null()) {
            apiLog(QStringLiteral("HTTP错误: ") + (status ? QString::number(*status) : QStringLiteral("无响应")),
                QStringLiteral("http"));
            return failure(QStringLiteral("网络请求失败"), status ? *status : -1);
        }
        if (!body->is_object())
            throw JsonDecodeError("poster answer: expected an object");
        // Both keys are needed to count as an envelope. An object with only one of them is read as
        // a bare poster further down.
        if (body->contains("code") && body->contains("data")) {
            const Json &codeValue = (*body)["code"];
            // A code that is not a number becomes -1, so it cannot match 2000 and ends as a
            // business error.
            const double code = codeValue.is_number() ? codeValue.get<double>() : -1;
            const Json &data = (*body)["data"];
            // No poster is reported as not successful but keeps the code 2000, which sets it apart
            // from a business error with another code.
            if (code == 2000 && data.is_null())
                return failure(QStringLiteral("暂无营销海报"), code);
            // Data of another type, such as a list, falls through to the failure below even when
            // the code is 2000.
            if (code == 2000 && data.is_object()) {
                ApiResponse<MarketingPosterModel> r;
                r.success = true;
                r.data = MarketingPosterModel::fromJson(data);
                r.message = messageOr(*body, QStringLiteral("获取成功"));
                r.code = code;
                return r;
            }
            const QString message = messageOr(*body, QStringLiteral("获取失败"));
            apiLog(QStringLiteral("业务错误: ") + message, QStringLiteral("business"));
            return failure(message, code);
        }
        // This inner handler gives a poster that cannot be parsed its own message; without it the
        // outer one would answer with the exception's text.
        try {
            ApiResponse<MarketingPosterModel> r;
            r.data = MarketingPosterModel::fromJson(*body);
            r.success = true;
            r.message = QStringLiteral("获取成功");
            // A bare poster comes without an envelope, so it gets the code that a successful
            // envelope would carry.
            r.code = 2000;
            apiLog(QStringLiteral("成功获取营销海报: ") + r.data->title, QStringLiteral("bare"));
            return r;
        } catch (...) {
            return failure(QStringLiteral("数据解析失败"), -1);
        }
    } catch (...) {
        return failure(QStringLiteral("获取营销海报失败: ") + fw::describeException(std::current_exception()), -1);
    }
}

QCoro::Task<ApiResponse<MarketingPosterModel>> MarketingPosterApi::getLatestPoster()
{
    std::exception_ptr error;
    try {
        PostArgs<Json> args;
        args.contentType = QStringLiteral("application/x-www-form-urlencoded");
        // Moves the parsed body out instead of copying it. A null pointer becomes a JSON null,
        // which the reader treats as no body.
        args.decoder = [](Json *b) { return b ? std::move(*b) : Json(); };
        auto call = http().post<Json>(latestPath, Json(), std::move(args));
        HttpResponse<Json> response = co_await std::move(call);
        // A large answer is read, and freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<ApiResponse<MarketingPosterModel>>(
            std::move(response), [](HttpResponse<Json> answer) {
                // A missing value and a JSON null both become nullptr. The pointer refers into
                // `answer`, which lives until latestFrom() has returned.
                const Json *body = answer.data && !answer.data->is_null() ? &*answer.data : nullptr;
                return latestFrom(answer.statusCode, body);
            });
        co_return co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    co_return failure(QStringLiteral("获取营销海报失败: ") + fw::describeException(error), -1);
}

// The id is taken by value because the coroutine keeps its parameters across each wait; a
// reference could outlive the caller's string.
QCoro::Task<bool> MarketingPosterApi::reportPosterClick(QString posterId)
{
    std::exception_ptr error;
    try {
        apiLog(QStringLiteral("上报海报点击: ") + posterId, QStringLiteral("click"));
        PostArgs<Json> args;
        args.decoder = [](Json *b) { return b ? std::move(*b) : Json(); };
        auto call = http().post<Json>(clickPath, MarketingPosterIdRequest{ posterId }.toJson(), std::move(args));
        HttpResponse<Json> response = co_await std::move(call);
        auto reading = HttpUtils::readBesideUi<bool>(std::move(response), &readClickAnswer);
        co_return co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    apiLog(QStringLiteral("海报点击上报异常: ") + fw::describeException(error), QStringLiteral("click-error"));
    co_return false;
}
