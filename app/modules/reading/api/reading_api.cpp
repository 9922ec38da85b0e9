/*
 * Sends each article request as one POST: the request becomes a JSON body, the decoder for the
 * expected model is attached, and the awaited response goes back unchanged. An exception from the
 * call reaches whoever awaits the task. Parameters are taken by value so that they live in the
 * coroutine while it is suspended.
 */
#include "modules/reading/api/reading_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

HttpUtils &ReadingApi::http() const
{
    // Chosen at each call, so the singleton is not touched before the first request.
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<ReadingApi::PageResponse> ReadingApi::getArticlesPage(ArticlePageRequest request)
{
    PostArgs<ApiResponse<ArticlePageResponse>> args;
    args.decoder = &ArticlePageModelFactory::fromJson;
    RequestOptions options;
    options.onlyWriteLogging = true;
    args.options = options;
    QString url = pagePath;
    Json body = request.toJson();
    PageResponse response = co_await http().post<ApiResponse<ArticlePageResponse>>(url, body, args);
    co_return response;
}

QCoro::Task<ReadingApi::DetailResponse> ReadingApi::getArticleById(QString articleId)
{
    PostArgs<ApiResponse<ArticleDetailResponse>> args;
    args.decoder = &ArticleDetailModelFactory::fromJson;
    QString url = detailPath;
    // The id travels in the body; the path is a fixed string.
    Json body = ArticleIdRequest{ articleId }.toJson();
    DetailResponse response = co_await http().post<ApiResponse<ArticleDetailResponse>>(url, body, args);
    co_return response;
}

QCoro::Task<ReadingApi::PageResponse> ReadingApi::searchArticles(ArticleSearchRequest request)
{
    PostArgs<ApiResponse<ArticlePageResponse>> args;
    args.decoder = &ArticlePageModelFactory::fromJson;
    QString url = searchPath;
    Json body = request.toJson();
    PageResponse response = co_await http().post<ApiResponse<ArticlePageResponse>>(url, body, args);
    co_return response;
}
