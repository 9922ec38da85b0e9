#pragma once

#include "base/http_response.h"
#include "base/model/api_response.h"
#include "modules/book_resources/models/book_resource_models.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The decoder of a catalogue answer: the envelope with its page; a page that does not decode
/// (a wrong kind, a record without a required text, `data` that is no object) leaves the data
/// empty. `data` missing or null: the whole body read as a page, which gives an empty page.
class BookResourcesModelFactory {
public:
    static ApiResponse<PageBookResourceResponse> fromJson(const Json *body);
};

/// The catalogue's one call. Keeps no state and does not judge the envelope: callers decide
/// what counts as success.
class BookResourcesApi {
public:
    static inline const QString queryPath = QStringLiteral("/api/book-resources/query");

    using QueryResponse = HttpResponse<ApiResponse<PageBookResourceResponse>>;

    /// `http` null: the client singleton.
    explicit BookResourcesApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST of one page of approved entries; `category` and `keyword` are left out when absent.
    QCoro::Task<QueryResponse> queryBookResources(
        std::optional<QString> category, std::optional<QString> keyword, int pageNum);

private:
    HttpUtils &http() const;

    HttpUtils *m_http;
};
