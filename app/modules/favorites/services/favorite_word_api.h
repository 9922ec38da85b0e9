#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"

#include <QString>

#include <QCoroTask>

class HttpUtils;

/// Client of the favourite-word endpoints; every call hands the raw envelope back.
class FavoriteWordApi {
public:
    /// `http` null: the client singleton.
    explicit FavoriteWordApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST "/api/favorites/words/check" {wordType, wordId}.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> checkWord(QString wordType, QString wordId);
    /// POST "/api/favorites/categories/list" {}.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> listCategories();
    /// POST "/api/favorites/words/favorite" {categoryId, wordId, wordType}.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> favoriteWord(qint64 categoryId, QString wordId, QString wordType);
    /// POST "/api/favorites/words/unfavorite" {wordType, wordId}.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> unfavoriteWord(QString wordType, QString wordId);

private:
    QCoro::Task<HttpResponse<ApiResponse<Json>>> post(QString path, Json body);

    HttpUtils *m_http;
};
