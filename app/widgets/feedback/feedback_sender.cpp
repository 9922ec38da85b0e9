/*
 * Runs one submission from request to toast and folds each outcome into a bool. A refusal and an
 * exception are logged and worded differently, but both end in false.
 */
#include "widgets/feedback/feedback_sender.h"

#include "framework/async.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <exception>

QCoro::Task<bool> sendFeedback(FeedbackCreateRequest request, FeedbackSendTexts texts, QString tag)
{
    // Holds the exception past the handler, so that it is reported after the try block has been
    // left.
    std::exception_ptr failure;
    try {
        FeedbackApiService &api = FeedbackApiService::findOrRegister();
        auto sending = api.createFeedback(std::move(request));
        const std::optional<ResultResponseUserFeedback> response = co_await sending;
        // An absent response counts as a refusal, just like one that reports no success.
        if (response && response->isSuccess()) {
            LogUtils::printLog(tag, texts.doneLog, QStringLiteral("submitDone"));
            ToastUtils::showSuccess(texts.doneToast);
            co_return true;
        }
        LogUtils::printLog(tag, texts.failedLog, QStringLiteral("submitFailed"), LogLevel::warn);
        ToastUtils::showError(QStringLiteral("提交失败，请稍后重试"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printErrorStack(fw::describeException(failure), QStringLiteral("(无)"), tag);
        ToastUtils::showError(QStringLiteral("提交反馈失败，请稍后重试"));
    }
    co_return false;
}
