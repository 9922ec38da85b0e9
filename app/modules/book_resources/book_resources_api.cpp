/*
 * Sends the catalogue query and decodes its answer into a typed page. queryBookResources packs its
 * arguments into a request, posts it through the injected or the shared client and returns the
 * response as it came.
 */
#include "modules/book_resources/book_resources_api.h"

#include "base/http_utils.h"

ApiResponse<PageBookResourceResponse> BookResourcesModelFactory::fromJson(const Json *body)
{
    return ApiResponse<PageBookResourceResponse>::object(
        body, [](const Json &value) { return PageBookResourceResponse::fromJson(value); });
}

HttpUtils &BookResourcesApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<BookResourcesApi::QueryResponse> BookResourcesApi::queryBookResources(
    std::optional<QString> category, std::optional<QString> keyword, int pageNum)
{
    BookResourceQueryRequest request;
    request.category = std::move(category);
    request.keyword = std::move(keyword);
    request.pageNum = pageNum;
    PostArgs<ApiResponse<PageBookResourceResponse>> args;
    args.decoder = &BookResourcesModelFactory::fromJson;
    QString url = queryPath;
    // Locals live in the coroutine frame, so url, body and args stay valid while the awaited post
    // is suspended.
    Json body = request.toJson();
    QueryResponse response = co_await http().post<ApiResponse<PageBookResourceResponse>>(url, body, args);
    co_return response;
}
