#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "modules/custom_wordbook/custom_wordbook.h"

#include <QCoroTask>

class HttpUtils;

/// Server calls of custom wordbooks.
class CustomWordbookService {
public:
    explicit CustomWordbookService(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST "/api/wordbooks/update"; logs and rethrows any error.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> updateWordbook(UpdateWordbookRequest request);

private:
    HttpUtils *m_http;
};
