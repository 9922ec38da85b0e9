/*
 * Posts one text to the check endpoint and turns the answer into an optional envelope. The base
 * class's decoder reads the body and stores either the envelope or the exception; checkText then
 * sorts the outcome by status first, missing body second, read error third and the envelope's own
 * success flag last. A failed status and a readable answer both give an envelope, while an empty
 * body or an exception gives nullopt after its toast.
 */
#include "modules/text_check/services/text_check_api_service.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "base/log_mask.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

void textCheckLog(const QString &message)
{
    LogUtils::printLog(TextCheckApiService::logTag, message, {}, LogLevel::info);
}

void textCheckOutcome(const QString &message, LogLevel level)
{
    LogUtils::printLog(TextCheckApiService::logTag, message, TextCheckApiService::outcomeTag, level);
}

} // namespace

TextCheckApiService::TextCheckApiService(HttpUtils &http, QObject *parent) : TextToolClient(http, parent)
{
}

TextCheckApiService &TextCheckApiService::findOrRegister()
{
    return fw::Container::instance().putOrFind<TextCheckApiService>(
        [] { return std::make_unique<TextCheckApiService>(HttpUtils::instance()); });
}

// The request is taken by value so that the coroutine frame owns a copy; a reference could dangle
// while the call is suspended.
QCoro::Task<std::optional<TextCheckResponse>> TextCheckApiService::checkText(TextCheckRequest request)
{
    std::optional<TextCheckResponse> result;
    try {
        const Json body = request.toJson();
        const QString bodyText = boundedDump(body);
        textCheckLog(QStringLiteral("开始检查文本: ") + bodyText);
        textCheckLog(QStringLiteral("请求体: ") + bodyText);
        PostArgs<WireAnswer<TextCheckResponse>> args;
        args.contentType = QStringLiteral("application/json");
        args.decoder = &wireAnswer<TextCheckResponse>;
        // Its lists are read item by item (the largest of a large answer is never one tree).
        args.elementwise = true;
        const HttpResponse<WireAnswer<TextCheckResponse>> response = co_await m_http.post(path, body, std::move(args));
        textCheckLog(QStringLiteral("响应状态码: ") + statusText(response.statusCode));
        // Read by the decoder: the answer may be as large as the client allows.
        const WireAnswer<TextCheckResponse> *answer
            = response.data && response.data->hasBody ? &*response.data : nullptr;
        // The status is tested before the body, so a failed status without a body is reported as a
        // failed request and not as empty data.
        if (!response.isOk()) {
            textCheckOutcome(QStringLiteral("API请求失败: ") + response.statusMessage + QStringLiteral(" (code: ")
                    + statusText(response.statusCode) + QStringLiteral(")"),
                LogLevel::warn);
            // Only for a 400 is the body used; with other failed statuses the envelope is built
            // locally, even if the body could be read.
            if (response.statusCode == 400 && answer)
                co_return refusal(*answer, response.statusMessage);
            // Without a status the code becomes 500, while a 503 stays 503.
            co_return TextCheckResponse::failure(
                FailureText::forStatus(response.statusCode, response.statusMessage), response.statusCode.value_or(500));
        }
        if (!answer) {
            textCheckOutcome(QStringLiteral("响应数据为空"), LogLevel::warn);
            ToastUtils::showError(QStringLiteral("文本检查失败: 响应数据为空"));
            co_return std::nullopt;
        }
        textCheckLog(QStringLiteral("API响应: ") + answer->logged);
        // The decoder stored its exception instead of throwing it. Rethrown here, after the body
        // has been logged, it ends in the catch below like a client error.
        if (answer->readError)
            std::rethrow_exception(answer->readError);
        result = answer->read;
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("检查文本异常: ") + error, QString(), logTag);
        // The decoder's or the client's own words stay in the log.
        ToastUtils::showError(QStringLiteral("文本检查异常: ") + FailureText::forError(std::current_exception()));
        co_return std::nullopt;
    }
    // result has a value here: the other paths have returned, and without a read error the decoder
    // has filled it.
    if (result->success) {
        // A success without data counts as 0 errors in this log line; the controller shows it as a
        // failure.
        const qsizetype errors = result->data ? result->data->errorCount() : 0;
        textCheckOutcome(
            QStringLiteral("文本检查成功: ") + QString::number(errors) + QStringLiteral(" 个错误"), LogLevel::info);
    } else {
        const QString message = result->message.value_or(QString());
        textCheckOutcome(QStringLiteral("文本检查失败: ") + message, LogLevel::warn);
        // An envelope without a message gets the service's own word (the caller's same toast is
        // then the repeat the toasts drop).
        ToastUtils::showError(message.trimmed().isEmpty() ? QStringLiteral("文本检查失败") : message);
    }
    co_return result;
}
