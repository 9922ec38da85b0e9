#pragma once

#include "base/bean/feedback_create_request.h"
#include "base/bean/result_response.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The one client of the feedback endpoints. Neither call throws; each shows its own toast on
/// every failure (and `createFeedback` on success too). A failed envelope is handed back as it
/// came, so callers test `isSuccess()`, not only for null.
class FeedbackApiService : public QObject {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/api/feedback");
    static inline const QString myPath = QStringLiteral("/api/feedback/my");

    explicit FeedbackApiService(HttpUtils &http, QObject *parent = nullptr);

    /// POST "/api/feedback".
    QCoro::Task<std::optional<ResultResponseUserFeedback>> createFeedback(FeedbackCreateRequest request);
    /// GET "/api/feedback/my": the signed-in user's feedbacks, known to the server by the common headers.
    QCoro::Task<std::optional<ResultResponseListFeedbackResponseDto>> getMyFeedbacks();

    /// The registered service, registering one on the shared client first when there is none.
    static FeedbackApiService &findOrRegister();

private:
    HttpUtils &m_http;
};
