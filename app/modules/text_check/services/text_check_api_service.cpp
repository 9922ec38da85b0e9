#include "modules/text_check/services/text_check_api_service.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <exception>

namespace {

/// The lenient envelope (so session-ending codes still sign out in the client) and the parsed
/// body, read strictly afterwards.
struct TextCheckWireAnswer : BaseModel {
    std::optional<Json> body;
};

TextCheckWireAnswer textCheckWireAnswer(const Json *body)
{
    TextCheckWireAnswer answer;
    static_cast<BaseModel &>(answer) = BaseModel::fallback(body);
    if (body)
        answer.body = *body;
    return answer;
}

void textCheckLog(const QString &message)
{
    LogUtils::printLog(TextCheckApiService::logTag, message, {}, LogLevel::info);
}

void textCheckOutcome(const QString &message, LogLevel level)
{
    LogUtils::printLog(TextCheckApiService::logTag, message, TextCheckApiService::outcomeTag, level);
}

QString textCheckStatusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

/// A 400 answer: the server's own envelope, or the status text when its body is not one.
TextCheckResponse textCheckRefusal(const Json &body, const QString &statusText)
{
    try {
        return TextCheckResponse::fromJson(body);
    } catch (const std::exception &) {
        TextCheckResponse response = TextCheckResponse::failure(statusText, 400);
        return response;
    }
}

} // namespace

TextCheckApiService::TextCheckApiService(HttpUtils &http, QObject *parent) : QObject(parent), m_http(http)
{
}

TextCheckApiService &TextCheckApiService::findOrRegister()
{
    return fw::Container::instance().putOrFind<TextCheckApiService>(
        [] { return std::make_unique<TextCheckApiService>(HttpUtils::instance()); });
}

QCoro::Task<std::optional<TextCheckResponse>> TextCheckApiService::checkText(TextCheckRequest request)
{
    std::optional<TextCheckResponse> result;
    try {
        const Json body = request.toJson();
        const QString bodyText = toQString(body.dump());
        textCheckLog(QStringLiteral("开始检查文本: ") + bodyText);
        textCheckLog(QStringLiteral("请求体: ") + bodyText);
        PostArgs<TextCheckWireAnswer> args;
        args.contentType = QStringLiteral("application/json");
        args.decoder = &textCheckWireAnswer;
        const HttpResponse<TextCheckWireAnswer> response = co_await m_http.post(path, body, std::move(args));
        textCheckLog(QStringLiteral("响应状态码: ") + textCheckStatusText(response.statusCode));
        const std::optional<Json> answer = response.data ? response.data->body : std::nullopt;
        if (!response.isOk()) {
            textCheckOutcome(QStringLiteral("API请求失败: ") + response.statusMessage + QStringLiteral(" (code: ")
                    + textCheckStatusText(response.statusCode) + QStringLiteral(")"),
                LogLevel::warn);
            if (response.statusCode == 400 && answer)
                co_return textCheckRefusal(*answer, response.statusMessage);
            co_return TextCheckResponse::failure(response.statusMessage, response.statusCode.value_or(500));
        }
        if (!answer) {
            textCheckOutcome(QStringLiteral("响应数据为空"), LogLevel::warn);
            ToastUtils::showError(QStringLiteral("文本检查失败: 响应数据为空"));
            co_return std::nullopt;
        }
        textCheckLog(QStringLiteral("API响应: ") + toQString(answer->dump()));
        result = TextCheckResponse::fromJson(*answer);
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("检查文本异常: ") + error, QString(), logTag);
        ToastUtils::showError(QStringLiteral("文本检查异常: ") + error);
        co_return std::nullopt;
    }
    if (result->success) {
        const qsizetype errors = result->data ? result->data->errorCount() : 0;
        textCheckOutcome(
            QStringLiteral("文本检查成功: ") + QString::number(errors) + QStringLiteral(" 个错误"), LogLevel::info);
    } else {
        const QString message = result->message.value_or(QString());
        textCheckOutcome(QStringLiteral("文本检查失败: ") + message, LogLevel::warn);
        // An envelope without a message would make an empty toast; the caller words that one.
        if (!message.isEmpty())
            ToastUtils::showError(message);
    }
    co_return result;
}
