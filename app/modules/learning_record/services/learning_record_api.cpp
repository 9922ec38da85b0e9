/*
 * Fetches one page of learned words over HTTP and reduces the outcome to a value or nothing. The
 * request is turned into JSON, posted, and decoded into an envelope around the page. A refused
 * answer and a thrown error are both logged, and both end as an empty optional, so a caller can
 * tell them apart only in the log.
 */
#include "modules/learning_record/services/learning_record_api.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "utils/log_utils.h"

namespace {

const QString kTag = QStringLiteral("LearningRecordApi");

using PageEnvelope = ApiResponse<LearnedWordsResponseDto>;

PageEnvelope decodePage(const Json *body)
{
    return PageEnvelope::object(body, [](const Json &value) { return LearnedWordsResponseDto::fromJson(value); });
}

} // namespace

QCoro::Task<std::optional<LearnedWordsResponseDto>> LearningRecordApi::getLearnedWords(LearnedWordsRequestDto request)
{
    std::exception_ptr error;
    try {
        const Json body = request.toJson();
        LogUtils::printLog(kTag, QStringLiteral("获取学习记录: ") + toQString(body.dump()));
        HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
        PostArgs<PageEnvelope> args;
        args.decoder = &decodePage;
        // The page's words are read one at a time from a large answer: never its whole tree.
        args.elementwise = true;
        QCoro::Task<HttpResponse<PageEnvelope>> call = http.post<PageEnvelope>(learnedWordsPath, body, std::move(args));
        HttpResponse<PageEnvelope> response = co_await std::move(call);
        const std::optional<PageEnvelope> &envelope = response.data;
        // All four conditions must hold. An envelope that carries data but lacks its success flag
        // counts as failed, because the absent flag reads as false.
        if (response.isOk() && envelope && envelope->success.value_or(false) && envelope->data)
            co_return envelope->data;
        LogUtils::printLog(kTag,
            QStringLiteral("获取学习记录失败: ")
                + (envelope ? envelope->message.value_or(QStringLiteral("null")) : QStringLiteral("null")));
    } catch (...) {
        error = std::current_exception();
    }
    // Whatever was thrown while building, sending or decoding is logged here, then falls through
    // to the empty result.
    if (error)
        LogUtils::printErrorStack(QStringLiteral("获取学习记录异常: ") + envelopelog::errorText(error),
            envelopelog::stackOf(error), QStringLiteral("LearningRecordApi.getLearnedWords"));
    co_return std::nullopt;
}
