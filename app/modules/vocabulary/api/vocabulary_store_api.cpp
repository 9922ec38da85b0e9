/*
 * Asks the server to add a wordbook, naming it by its id, and returns the decoded answer.
 */
#include "modules/vocabulary/api/vocabulary_store_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

// A null client falls back to the shared instance, so addWordbook can use m_http without a check.
VocabularyStoreApi::VocabularyStoreApi(HttpUtils *http) : m_http(http ? http : &HttpUtils::instance())
{
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> VocabularyStoreApi::addWordbook(QString wordbookId)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    PostArgs<ApiResponse<Json>> args;
    args.decoder = [](const Json *json) { return AddWordbookModelFactory::fromJson(json); };
    auto posting = m_http->post<ApiResponse<Json>>(QStringLiteral("/api/wordbooks/add"), body, std::move(args));
    co_return co_await std::move(posting);
}
