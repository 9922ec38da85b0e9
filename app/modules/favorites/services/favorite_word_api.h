#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/base_model.h"
#include "modules/favorites/models/favorite_word_models.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The raw answer of a favourite endpoint: the decoded JSON body as it came (object, list,
/// boolean, number or text), plus the envelope fields so the client's sign-out codes apply.
struct FavoriteApiBody : BaseModel {
    std::optional<Json> body;
    static FavoriteApiBody fromBody(Json *json);
};

using FavoriteApiResponse = HttpResponse<FavoriteApiBody>;

/// Thin client of the favourite endpoints: one POST each, the raw answer handed back.
class FavoriteWordApi {
public:
    /// `http` null: the client singleton.
    explicit FavoriteWordApi(HttpUtils *http = nullptr) : m_http(http) { }

    QCoro::Task<FavoriteApiResponse> checkWordFavorited(CheckWordFavoritedRequest request);
    QCoro::Task<FavoriteApiResponse> getFavoriteWords(FavoriteWordPageRequest request);
    QCoro::Task<FavoriteApiResponse> getFavoriteCategories();
    QCoro::Task<FavoriteApiResponse> favoriteWord(FavoriteWordRequest request);
    QCoro::Task<FavoriteApiResponse> unfavoriteWord(DeleteFavoriteWordRequest request);
    QCoro::Task<FavoriteApiResponse> createFavoriteCategory(CreateFavoriteCategoryRequest request);
    QCoro::Task<FavoriteApiResponse> deleteFavoriteCategory(DeleteFavoriteCategoryRequest request);

    static inline const QString checkPath = QStringLiteral("/api/favorites/words/check");
    static inline const QString listPath = QStringLiteral("/api/favorites/words/list");
    static inline const QString categoriesPath = QStringLiteral("/api/favorites/categories/list");
    static inline const QString favoritePath = QStringLiteral("/api/favorites/words/favorite");
    static inline const QString unfavoritePath = QStringLiteral("/api/favorites/words/unfavorite");
    static inline const QString createCategoryPath = QStringLiteral("/api/favorites/categories/create");
    static inline const QString deleteCategoryPath = QStringLiteral("/api/favorites/categories/delete");

private:
    QCoro::Task<FavoriteApiResponse> post(QString path, Json body);

    HttpUtils *m_http;
};
