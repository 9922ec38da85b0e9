#pragma once

#include "base/http_response.h"
#include "base/json.h"

#include <optional>

#include <QCoroTask>

class HttpUtils;

/// Client of the check-in service: what the learning modes report of a run.
class CheckInApi {
public:
    /// `http` null: the client singleton.
    explicit CheckInApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST "/api/check-in/learning-data/update" with only the given keys
    /// ("learnedWordsDelta", "learningMinutesDelta"); the body is the raw decoded JSON.
    QCoro::Task<HttpResponse<Json>> updateLearningData(
        std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta);

    static Json learningDataBody(std::optional<int> learnedWordsDelta, std::optional<int> learningMinutesDelta);

private:
    HttpUtils *m_http;
};
