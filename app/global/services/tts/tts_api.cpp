/*
 * Asks the application server to synthesise a text and reduces every outcome to a response or
 * none. The request becomes a JSON body, the answer is decoded into an envelope, and a result is
 * built only when transport, envelope and data all pass. Exceptions raised along the way are
 * caught and logged, so a caller can't tell the kinds of failure apart except in the log.
 */
#include "global/services/tts/tts_api.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "framework/async.h"
#include "utils/log_utils.h"

namespace {
void ttsApiLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("TtsApi"), message);
}
} // namespace

QCoro::Task<std::optional<TtsSynthesisResponse>> TtsApi::synthesize(TtsSynthesisRequest request)
{
    // Only the first 50 characters of the text go to the log.
    ttsApiLog(QStringLiteral("请求TTS合成: text=") + request.text.left(50) + QStringLiteral("..., voice=")
        + request.voice + QStringLiteral(", language=") + request.languageType);
    QString failure;
    try {
        Json body = Json::object();
        body["text"] = toStdString(request.text);
        body["voice"] = toStdString(request.voice);
        body["languageType"] = toStdString(request.languageType);
        body["forceRegenerate"] = false;
        PostArgs<ApiResponse<Json>> args;
        args.decoder = [](const Json *json) { return ApiResponse<Json>::fromJson(json); };
        // This bounds the call as a whole, so the caller waits about 15 seconds at worst before it
        // gets none.
        args.wholeCallLimitMs = synthesizeLimitMs;
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call =
            HttpUtils::instance().post<ApiResponse<Json>>(QStringLiteral("/api/tts/synthesize"), body, std::move(args));
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        const std::optional<ApiResponse<Json>> &envelope = response.data;
        // An envelope without a success flag counts as a failure, and so does one whose data is
        // missing or not a JSON object.
        if (response.isOk() && envelope && envelope->success.value_or(false) && envelope->data
            && envelope->data->is_object()) {
            TtsSynthesisResponse result;
            result.audioUrl = jsonread::optText(*envelope->data, "audioUrl");
            // A missing or non-boolean fromCache leaves the field empty, which keeps "unknown"
            // apart from false. The result is returned even when audioUrl is empty, so callers
            // must check it.
            if (const Json *cached = jsonread::member(*envelope->data, "fromCache"); cached && cached->is_boolean())
                result.fromCache = cached->get<bool>();
            ttsApiLog(QStringLiteral("TTS合成成功: audioUrl=") + result.audioUrl.value_or(QStringLiteral("null"))
                + QStringLiteral(", fromCache=")
                + (result.fromCache ? (*result.fromCache ? QStringLiteral("true") : QStringLiteral("false"))
                                    : QStringLiteral("null")));
            co_return result;
        }
        // The server answered properly but declined the synthesis; its own message says more than
        // the HTTP status would.
        if (response.isOk() && envelope) {
            ttsApiLog(QStringLiteral("TTS合成失败: ") + envelope->message.value_or(QStringLiteral("null")));
            co_return std::nullopt;
        }
        ttsApiLog(QStringLiteral("TTS合成失败: HTTP ")
            + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
        co_return std::nullopt;
    } catch (...) {
        // The text is carried out of the handler, so logging takes place after the exception has
        // been dealt with.
        failure = fw::describeException(std::current_exception());
    }
    ttsApiLog(QStringLiteral("TTS合成异常: ") + failure);
    co_return std::nullopt;
}
