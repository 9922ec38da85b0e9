#include "modules/favorites/services/favorite_word_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

QCoro::Task<HttpResponse<ApiResponse<Json>>> FavoriteWordApi::post(QString path, Json body)
{
    HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    QCoro::Task<HttpResponse<ApiResponse<Json>>> call
        = http.post<ApiResponse<Json>>(path, std::move(body), std::move(args));
    HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
    co_return response;
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> FavoriteWordApi::checkWord(QString wordType, QString wordId)
{
    Json body = Json::object();
    body["wordType"] = toStdString(wordType);
    body["wordId"] = toStdString(wordId);
    return post(QStringLiteral("/api/favorites/words/check"), std::move(body));
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> FavoriteWordApi::listCategories()
{
    return post(QStringLiteral("/api/favorites/categories/list"), Json::object());
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> FavoriteWordApi::favoriteWord(
    qint64 categoryId, QString wordId, QString wordType)
{
    Json body = Json::object();
    body["categoryId"] = categoryId;
    body["wordId"] = toStdString(wordId);
    body["wordType"] = toStdString(wordType);
    return post(QStringLiteral("/api/favorites/words/favorite"), std::move(body));
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> FavoriteWordApi::unfavoriteWord(QString wordType, QString wordId)
{
    Json body = Json::object();
    body["wordType"] = toStdString(wordType);
    body["wordId"] = toStdString(wordId);
    return post(QStringLiteral("/api/favorites/words/unfavorite"), std::move(body));
}
