#pragma once

#include "base/json.h"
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

    /// The lenient envelope (so session-ending codes still sign out in the client) and the
    /// parsed body, read strictly afterwards.
    struct WireAnswer : BaseModel {
        std::optional<Json> body;
    };
    static WireAnswer wireAnswer(Json *body);
    /// The status for the log: the number, or "null" without an answer.
    static QString statusText(const std::optional<int> &status);
    /// A 400 answer: the server's own envelope, or the status text when its body is not one.
    template <typename Response> static Response refusal(const Json &body, const QString &statusText)
    {
        try {
            return Response::fromJson(body);
        } catch (const std::exception &) {
            return Response::failure(statusText, 400);
        }
    }

    HttpUtils &m_http;
};
