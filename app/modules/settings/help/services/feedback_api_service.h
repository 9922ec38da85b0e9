#pragma once

#include "modules/settings/help/services/feedback_create_request.h"
#include "modules/settings/help/services/result_response_user_feedback.h"

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The client of the application server's feedback endpoint. Every outcome shows its own toast:
/// "反馈提交成功，我们会尽快处理" on success, a "提交反馈失败…" error otherwise. Never throws;
/// holds nothing between calls, so two calls may run at once (callers guard themselves).
class FeedbackApiService {
public:
    static inline const QString path = QStringLiteral("/api/feedback");

    explicit FeedbackApiService(HttpUtils &http);

    /// The decoded envelope (a failed one too: callers test `isSuccess`), or none when the call
    /// failed, had no body or could not be decoded.
    QCoro::Task<std::optional<ResultResponseUserFeedback>> createFeedback(FeedbackCreateRequest request);

    /// The registered service, registering one on the shared HttpUtils first when there is none.
    static FeedbackApiService &findOrRegister();

private:
    HttpUtils &m_http;
};
