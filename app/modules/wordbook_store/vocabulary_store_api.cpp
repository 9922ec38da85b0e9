/*
 * Posts to the wordbook endpoints through one HttpUtils pointer and decodes each answer into a
 * typed envelope. Each request method puts its decoder into the post arguments, hands them over
 * with path and body, and returns the awaited response unchanged.
 */
#include "modules/wordbook_store/vocabulary_store_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "modules/custom_wordbook/custom_wordbook.h"

// The client is kept as a plain pointer and not deleted here, so a passed one must outlive this
// object.
VocabularyStoreApi::VocabularyStoreApi(HttpUtils *http) : m_http(http ? http : &HttpUtils::instance())
{
}

QCoro::Task<HttpResponse<ApiResponse<QList<WordbooksBean>>>> VocabularyStoreApi::allWordbooks()
{
    PostArgs<ApiResponse<QList<WordbooksBean>>> args;
    args.decoder = [](const Json *json) { return WordbookModelFactory::fromJson(json); };
    auto posting = m_http->post<ApiResponse<QList<WordbooksBean>>>(
        QStringLiteral("/api/wordbooks/allWordbooks"), Json::object(), std::move(args));
    co_return co_await std::move(posting);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> VocabularyStoreApi::addWordbook(QString wordbookId)
{
    const Json body = AddWordbookRequest{ wordbookId }.toJson();
    PostArgs<ApiResponse<Json>> args;
    args.decoder = [](const Json *json) { return AddWordbookModelFactory::fromJson(json); };
    auto posting = m_http->post<ApiResponse<Json>>(QStringLiteral("/api/wordbooks/add"), body, std::move(args));
    co_return co_await std::move(posting);
}
