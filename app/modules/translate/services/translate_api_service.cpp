#include "modules/translate/services/translate_api_service.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "base/log_mask.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

void translateLog(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(TranslateApiService::logTag, message, {}, level);
}

void translateOutcome(const QString &message, LogLevel level)
{
    LogUtils::printLog(TranslateApiService::logTag, message, TranslateApiService::outcomeTag, level);
}

/// The translation as the success line shows it: at most 50 characters, then "...".
QString translatePreview(const QString &text)
{
    constexpr qsizetype kLimit = 50;
    return text.size() > kLimit ? text.left(kLimit) + QStringLiteral("...") : text;
}

} // namespace

TranslateApiService::TranslateApiService(HttpUtils &http, QObject *parent) : TextToolClient(http, parent)
{
}

TranslateApiService &TranslateApiService::findOrRegister()
{
    return fw::Container::instance().putOrFind<TranslateApiService>(
        [] { return std::make_unique<TranslateApiService>(HttpUtils::instance()); });
}

QCoro::Task<std::optional<TranslationResponse>> TranslateApiService::translate(TranslationRequest request)
{
    std::optional<TranslationResponse> result;
    try {
        const Json body = request.toJson();
        const QString bodyText = boundedDump(body);
        translateLog(QStringLiteral("开始翻译: ") + bodyText);
        translateLog(QStringLiteral("请求体: ") + bodyText);
        PostArgs<WireAnswer<TranslationResponse>> args;
        args.contentType = QStringLiteral("application/json");
        args.decoder = &wireAnswer<TranslationResponse>;
        // Its lists are read item by item (the largest of a large answer is never one tree).
        args.elementwise = true;
        const HttpResponse<WireAnswer<TranslationResponse>> response
            = co_await m_http.post(path, body, std::move(args));
        translateLog(QStringLiteral("响应状态码: ") + statusText(response.statusCode));
        // Read by the decoder: the answer may be as large as the client allows.
        const WireAnswer<TranslationResponse> *answer
            = response.data && response.data->hasBody ? &*response.data : nullptr;
        if (!response.isOk()) {
            translateOutcome(QStringLiteral("API请求失败: ") + response.statusMessage + QStringLiteral(" (code: ")
                    + statusText(response.statusCode) + QStringLiteral(")"),
                LogLevel::warn);
            if (response.statusCode == 400 && answer)
                co_return refusal(*answer, response.statusMessage);
            // The learner reads the app's reason, not the transport's or the status line's words.
            co_return TranslationResponse::failure(
                FailureText::forStatus(response.statusCode, response.statusMessage), response.statusCode.value_or(500));
        }
        if (!answer) {
            translateOutcome(QStringLiteral("响应数据为空"), LogLevel::warn);
            ToastUtils::showError(QStringLiteral("翻译失败: 响应数据为空"));
            co_return std::nullopt;
        }
        translateLog(QStringLiteral("API响应: ") + answer->logged);
        if (answer->readError)
            std::rethrow_exception(answer->readError);
        result = answer->read;
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("翻译异常: ") + error, QString(), logTag);
        // The decoder's or the client's own words stay in the log.
        ToastUtils::showError(QStringLiteral("翻译异常: ") + FailureText::forError(std::current_exception()));
        co_return std::nullopt;
    }
    if (!result->success || !result->data) {
        translateOutcome(QStringLiteral("翻译失败: ") + result->message, LogLevel::warn);
        // An envelope without a message gets the service's own word (the caller's same toast is
        // then the repeat the toasts drop).
        ToastUtils::showError(result->message.trimmed().isEmpty() ? QStringLiteral("翻译失败") : result->message);
    } else {
        translateOutcome(QStringLiteral("翻译成功: ") + translatePreview(result->data->translatedText), LogLevel::info);
    }
    co_return result;
}
