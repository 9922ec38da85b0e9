/*
 * Sends one request to add a wordbook and reports its outcome four ways: a log line, a callback, a
 * toast and the returned bool. A refusal by the server and an exception take separate paths with
 * different texts, but both end in onError, an error toast and false. The callback runs before the
 * toast on each path.
 */
#include "modules/wordbook_store/vocabulary_api_utils.h"

#include "framework/async.h"
#include "modules/wordbook_store/vocabulary_store_api.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

const QString kVocabularyApiUtilsTag = QStringLiteral("VocabularyApiUtils");

/// Callbacks belong to screens; one that throws must not turn a finished add into a failure.
template <typename Fn, typename... Args> void callSafely(const Fn &fn, Args &&...args)
{
    // A caller may leave a callback out; calling an empty std::function would throw and be logged
    // as a callback failure.
    if (!fn)
        return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (...) {
        LogUtils::printLog(kVocabularyApiUtilsTag,
            QStringLiteral("回调异常: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
}

} // namespace

// The parameters are taken by value because the coroutine still reads them after the wait, when
// the caller's own strings and callbacks may be gone.
QCoro::Task<bool> VocabularyApiUtils::addWordbook(
    QString wordbookId, std::function<void(const QString &)> onError, std::function<void()> onSuccess)
{
    LogUtils::printLog(kVocabularyApiUtilsTag, QStringLiteral("开始添加词书: ") + wordbookId);
    std::exception_ptr failure;
    try {
        VocabularyStoreApi api;
        auto adding = api.addWordbook(wordbookId);
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(adding);
        if (response.data && response.data->isOk()) {
            LogUtils::printLog(kVocabularyApiUtilsTag, QStringLiteral("API添加成功: ") + wordbookId);
            callSafely(onSuccess);
            ToastUtils::showSuccess(QStringLiteral("词书已添加到我的词书"));
            co_return true;
        }
        // An answer without body has only the envelope made up locally: no server message.
        const bool fromServer = response.data && !response.body.isEmpty();
        const std::optional<QString> serverMessage = fromServer ? response.data->message : std::nullopt;
        LogUtils::printLog(
            kVocabularyApiUtilsTag, QStringLiteral("API添加失败: ") + serverMessage.value_or(QStringLiteral("null")));
        // A message sent by the server is shown unchanged; a missing or empty one falls back to
        // the general text, so the toast is never blank.
        const QString message
            = serverMessage && !serverMessage->isEmpty() ? *serverMessage : QStringLiteral("添加词书失败");
        callSafely(onError, message);
        ToastUtils::showError(message);
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception's description goes only to the log, while the user and onError get a fixed
    // text.
    LogUtils::printErrorStack(QStringLiteral("添加词书异常: ") + fw::describeException(failure),
        fw::describeException(failure), kVocabularyApiUtilsTag);
    const QString message = QStringLiteral("添加词书失败，请稍后重试");
    callSafely(onError, message);
    ToastUtils::showError(message);
    co_return false;
}
