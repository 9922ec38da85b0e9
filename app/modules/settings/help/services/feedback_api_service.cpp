/*
 * Posts one feedback request as JSON and turns the outcome into log lines, a toast and an optional
 * envelope. The answer passes three gates in order: the HTTP status, the presence of a decoded
 * body, and the envelope's own verdict. An exception from encoding, sending or decoding ends in
 * one shared branch after the try block.
 */
#include "modules/settings/help/services/feedback_api_service.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

const QString kTag = QStringLiteral("FeedbackApiService.createFeedback");

// The step becomes the secondary tag, which keeps the lines of one call apart although they share
// `kTag`.
void log(const QString &message, const char *step, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(kTag, message, QString::fromLatin1(step), level);
}

QString headersText(const QMap<QString, QString> &headers)
{
    // QMap iterates in key order, so the headers come out sorted: b=2 and a=1 give "{a: 1, b: 2}".
    QStringList parts;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

FeedbackApiService::FeedbackApiService(HttpUtils &http) : m_http(http) {}

FeedbackApiService &FeedbackApiService::findOrRegister()
{
    fw::Container &container = fw::Container::instance();
    // An existing registration wins, so repeated calls share one service; only the first call
    // without one creates it.
    if (FeedbackApiService *found = container.tryFind<FeedbackApiService>())
        return *found;
    return container.put<FeedbackApiService>(std::make_unique<FeedbackApiService>(HttpUtils::instance()));
}

QCoro::Task<std::optional<ResultResponseUserFeedback>> FeedbackApiService::createFeedback(
    FeedbackCreateRequest request)
{
    std::optional<ResultResponseUserFeedback> result;
    // Carried out of the handler, so that the reporting below runs as ordinary coroutine code.
    std::exception_ptr failure;
    try {
        const Json body = request.toJson();
        const QString bodyText = toQString(body.dump());
        log(QStringLiteral("开始创建反馈: ") + bodyText, "start");
        log(QStringLiteral("请求体: ") + bodyText, "body");
        PostArgs<Json> args;
        args.contentType = QStringLiteral("application/json");
        auto posting = m_http.post<Json>(path, body, args);
        const HttpResponse<Json> response = co_await posting;
        log(QStringLiteral("响应状态码: ") +
                (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")),
            "status");
        log(QStringLiteral("响应头: ") + headersText(response.headers), "headers");
        // A failed request ends here with the transport's message; its body is not decoded.
        if (!response.isOk()) {
            log(QStringLiteral("API请求失败: ") + response.statusMessage, "failed", LogLevel::error);
            ToastUtils::showError(QStringLiteral("提交反馈失败: ") + response.statusMessage);
            co_return std::nullopt;
        }
        // The decoding below dereferences `response.data`, so this check has to come before it.
        if (response.body.isEmpty() || !response.data || response.data->is_null()) {
            log(QStringLiteral("响应数据为空"), "empty", LogLevel::warn);
            ToastUtils::showError(QStringLiteral("提交反馈失败: 响应数据为空"));
            co_return std::nullopt;
        }
        log(QStringLiteral("API响应: ") + response.bodyString(), "response");
        // A body of the wrong shape throws here and ends in the general "try later" toast, not in
        // the server's message.
        ResultResponseUserFeedback envelope = ResultResponseUserFeedback::fromJson(*response.data);
        if (envelope.isSuccess()) {
            log(QStringLiteral("反馈创建成功"), "success");
            ToastUtils::showSuccess(QStringLiteral("反馈提交成功，我们会尽快处理"));
        } else {
            log(QStringLiteral("反馈创建失败: ") + envelope.message, "rejected", LogLevel::warn);
            ToastUtils::showError(QStringLiteral("提交反馈失败: ") + envelope.message);
        }
        // A rejected envelope is returned too, so a caller that only tests for a value would take
        // a refusal for a success.
        result = std::move(envelope);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log(QStringLiteral("创建反馈异常: ") + fw::describeException(failure), "exception", LogLevel::error);
        ToastUtils::showError(QStringLiteral("提交反馈失败，请稍后重试"));
        co_return std::nullopt;
    }
    co_return result;
}
