#pragma once

#include "base/failure_text.h"
#include "base/json.h"
#include "base/log_mask.h"
#include "base/model/base_model.h"

#include <QObject>
#include <QString>

#include <exception>
#include <optional>

class HttpUtils;

/// What the translate and text-check clients share: the shared HTTP client, the tag of their one
/// outcome line, and the reading of an answer.
class TextToolClient : public QObject {
    Q_OBJECT
public:
    /// Secondary tag of the one outcome line per call, so the request lines logged a moment
    /// before cannot swallow it in the logger's throttle.
    static inline const QString outcomeTag = QStringLiteral("result");

protected:
    explicit TextToolClient(HttpUtils &http, QObject *parent = nullptr);

    /// The lenient envelope (so session-ending codes still sign out in the client) and the body
    /// read strictly as `Response`, made by the client's decoder: on a worker thread for a large
    /// answer, so the reading, the logged head and the freeing of the parsed value never hold the UI.
    template <typename Response> struct WireAnswer : BaseModel {
        /// The answer had a body.
        bool hasBody = false;
        /// The body as `Response`, or what its reading threw.
        std::optional<Response> read;
        std::exception_ptr readError;
        /// The body as its log line shows it.
        QString logged;
    };
    template <typename Response> static WireAnswer<Response> wireAnswer(Json *body)
    {
        WireAnswer<Response> answer;
        static_cast<BaseModel &>(answer) = BaseModel::fallback(body);
        if (!body)
            return answer;
        answer.hasBody = true;
        answer.logged = boundedDump(*body);
        try {
            answer.read = Response::fromJson(*body);
        } catch (...) {
            answer.readError = std::current_exception();
        }
        return answer;
    }
    /// The status for the log: the number, or "null" without an answer.
    static QString statusText(const std::optional<int> &status);
    /// A 400 answer: the server's own envelope, or the app's reason when its body is not one.
    template <typename Response> static Response refusal(const WireAnswer<Response> &answer, const QString &statusText)
    {
        return answer.read ? *answer.read : Response::failure(FailureText::forStatus(400, statusText), 400);
    }

    HttpUtils &m_http;
};
