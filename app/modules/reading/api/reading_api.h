#pragma once

#include "base/bean/article_api_models.h"
#include "base/http_response.h"
#include "base/model/api_response.h"

#include <QCoroTask>

class HttpUtils;

/// The three article calls of the application server; adds nothing to HttpUtils and catches
/// nothing.
class ReadingApi {
public:
    static inline const QString pagePath = QStringLiteral("/api/articles/page");
    static inline const QString detailPath = QStringLiteral("/api/articles/articleId");
    static inline const QString searchPath = QStringLiteral("/api/articles/search");

    using PageResponse = HttpResponse<ApiResponse<ArticlePageResponse>>;
    using DetailResponse = HttpResponse<ApiResponse<ArticleDetailResponse>>;

    /// `http` null: the client singleton.
    explicit ReadingApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// Logged to the log file only.
    QCoro::Task<PageResponse> getArticlesPage(ArticlePageRequest request);
    QCoro::Task<DetailResponse> getArticleById(QString articleId);
    QCoro::Task<PageResponse> searchArticles(ArticleSearchRequest request);

private:
    HttpUtils &http() const;

    HttpUtils *m_http;
};
