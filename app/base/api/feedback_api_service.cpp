/*
 * Submits a feedback and lists the signed-in user's own, turning each answer into log lines,
 * toasts and an optional result. Both calls run in the same stages: send with wireAnswer as
 * decoder, stop on a failed response, stop on a missing body, then decode the kept body strictly.
 * These stops and any exception inside the try block end in an empty optional. The code after the
 * catch therefore works on a filled result and only has to judge the envelope's own verdict.
 */
#include "base/api/feedback_api_service.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <exception>

namespace {

const QString kCreateTag = QStringLiteral("FeedbackApiService.createFeedback");
const QString kListTag = QStringLiteral("FeedbackApiService.getMyFeedbacks");

/// What the HTTP client decodes: the lenient envelope part (so that session-ending codes still
/// sign the user out there) and the parsed body, decoded strictly afterwards.
struct FeedbackWireAnswer : BaseModel {
    // Empty when the client handed the decoder no body. Both calls test this before decoding.
    std::optional<Json> body;
};

// Reads the envelope through BaseModel::fallback and sets the whole body aside, so the typed
// decoding happens in createFeedback or getMyFeedbacks, where their own catch turns an error into
// a toast.
FeedbackWireAnswer wireAnswer(const Json *body)
{
    FeedbackWireAnswer answer;
    // Assigning through the base reference replaces only the envelope members; the derived body is
    // untouched and is filled separately below.
    static_cast<BaseModel &>(answer) = BaseModel::fallback(body);
    if (body)
        answer.body = *body;
    return answer;
}

void feedbackApiServiceLog(const QString &tag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(tag, message, {}, level);
}

// QMap iterates in key order, so the text is sorted by header name: b=2 and a=1 give "{a: 1, b:
// 2}", and an empty map gives "{}".
QString feedbackApiServiceHeadersText(const QMap<QString, QString> &headers)
{
    QStringList parts;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString dumped(const Json &json)
{
    return toQString(json.dump());
}

} // namespace

// Only a reference to the client is kept, so the client must outlive the service.
FeedbackApiService::FeedbackApiService(HttpUtils &http, QObject *parent) : QObject(parent), m_http(http) {}

// The container gets a factory rather than a finished object, and that factory is where the new
// service is tied to HttpUtils::instance().
FeedbackApiService &FeedbackApiService::findOrRegister()
{
    return fw::Container::instance().putOrFind<FeedbackApiService>(
        [] { return std::make_unique<FeedbackApiService>(HttpUtils::instance()); });
}

QCoro::Task<std::optional<ResultResponseUserFeedback>> FeedbackApiService::createFeedback(FeedbackCreateRequest request)
{
    // Declared outside the try block because the verdict is read after it. Each path that leaves
    // it empty returns first.
    std::optional<ResultResponseUserFeedback> result;
    try {
        const Json body = request.toJson();
        feedbackApiServiceLog(kCreateTag, QStringLiteral("开始创建反馈: ") + dumped(body));
        feedbackApiServiceLog(kCreateTag, QStringLiteral("请求体: ") + dumped(body));
        PostArgs<FeedbackWireAnswer> args;
        args.contentType = QStringLiteral("application/json");
        args.decoder = &wireAnswer;
        const HttpResponse<FeedbackWireAnswer> response = co_await m_http.post(path, body, std::move(args));
        // The status code is optional; without one the log says "null" instead of dereferencing
        // nothing.
        feedbackApiServiceLog(kCreateTag,
            QStringLiteral("响应状态码: ")
                + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
        feedbackApiServiceLog(kCreateTag, QStringLiteral("响应头: ") + feedbackApiServiceHeadersText(response.headers));
        // Must come before the data is looked at: a failed response gets the toast for its status,
        // not the one for an empty answer.
        if (!response.isOk()) {
            feedbackApiServiceLog(kCreateTag, QStringLiteral("API请求失败: ") + response.statusMessage, LogLevel::warn);
            // The transport's words stay in the log; the learner reads the app's.
            ToastUtils::showError(
                QStringLiteral("提交反馈失败: ") + FailureText::forStatus(response.statusCode, response.statusMessage));
            co_return std::nullopt;
        }
        // Two separate gaps end here: the response carries no decoded answer, or the answer was
        // decoded from no body. The order matters, since the second test dereferences data.
        if (!response.data || !response.data->body) {
            feedbackApiServiceLog(kCreateTag, QStringLiteral("响应数据为空"), LogLevel::warn);
            ToastUtils::showError(QStringLiteral("提交反馈失败: 响应数据为空"));
            co_return std::nullopt;
        }
        feedbackApiServiceLog(kCreateTag, QStringLiteral("API响应: ") + dumped(*response.data->body));
        // A body of the wrong shape throws here and lands in the catch below, so the user is asked
        // to try again later and the caller gets an empty optional.
        result = ResultResponseUserFeedback::fromJson(*response.data->body);
    } catch (...) {
        feedbackApiServiceLog(kCreateTag,
            QStringLiteral("创建反馈异常: ") + fw::describeException(std::current_exception()), LogLevel::error);
        ToastUtils::showError(QStringLiteral("提交反馈失败，请稍后重试"));
        co_return std::nullopt;
    }
    // The request and the decoding both worked by now; what is left is whether the server accepted
    // the feedback. A refusal shows the server's message and still returns the envelope.
    if (result->isSuccess()) {
        feedbackApiServiceLog(kCreateTag, QStringLiteral("反馈创建成功"));
        ToastUtils::showSuccess(QStringLiteral("反馈提交成功，我们会尽快处理"));
    } else {
        feedbackApiServiceLog(kCreateTag, QStringLiteral("反馈创建失败: ") + result->message, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("提交反馈失败: ") + result->message);
    }
    co_return result;
}

QCoro::Task<std::optional<ResultResponseListFeedbackResponseDto>> FeedbackApiService::getMyFeedbacks()
{
    std::optional<ResultResponseListFeedbackResponseDto> result;
    try {
        feedbackApiServiceLog(kListTag, QStringLiteral("开始获取我的反馈列表"));
        GetArgs<FeedbackWireAnswer> args;
        args.decoder = &wireAnswer;
        // This local hides the class member of the same name, which holds the address for creating
        // a feedback. Without it, the call below would go to "/api/feedback" instead of
        // "/api/feedback/my".
        const QString path = myPath;
        const HttpResponse<FeedbackWireAnswer> response = co_await m_http.get(path, std::move(args));
        if (!response.isOk()) {
            feedbackApiServiceLog(kListTag, QStringLiteral("API请求失败: ") + response.statusMessage, LogLevel::warn);
            ToastUtils::showError(QStringLiteral("获取反馈列表失败: ")
                + FailureText::forStatus(response.statusCode, response.statusMessage));
            co_return std::nullopt;
        }
        if (!response.data || !response.data->body) {
            feedbackApiServiceLog(kListTag, QStringLiteral("响应数据为空"), LogLevel::warn);
            ToastUtils::showError(QStringLiteral("获取反馈列表失败: 响应数据为空"));
            co_return std::nullopt;
        }
        feedbackApiServiceLog(kListTag, QStringLiteral("API响应: ") + dumped(*response.data->body));
        // Strict decoding stays inside the try block for the same reason as in createFeedback: its
        // exceptions must end as a toast.
        result = ResultResponseListFeedbackResponseDto::fromJson(*response.data->body);
    } catch (...) {
        feedbackApiServiceLog(kListTag,
            QStringLiteral("获取反馈列表异常: ") + fw::describeException(std::current_exception()), LogLevel::error);
        ToastUtils::showError(QStringLiteral("获取反馈列表失败，请稍后重试"));
        co_return std::nullopt;
    }
    if (result->isSuccess()) {
        // A successful envelope may come without data; it is logged as 0 entries and still
        // returned as a success.
        const qsizetype count = result->data ? result->data->size() : 0;
        feedbackApiServiceLog(
            kListTag, QStringLiteral("反馈列表获取成功，共 ") + QString::number(count) + QStringLiteral(" 条"));
    } else {
        feedbackApiServiceLog(kListTag, QStringLiteral("反馈列表获取失败: ") + result->message, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("获取反馈列表失败: ") + result->message);
    }
    co_return result;
}
