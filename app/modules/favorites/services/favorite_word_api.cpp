/*
 * Sends each favourites call as one POST and hands back the JSON body undecoded, so the caller has
 * to judge success itself. The public methods turn their request into JSON and go through post,
 * which picks the HTTP client and sets fromBody as the decoder. fromBody then moves the body into
 * the response and copies out just the numeric code.
 */
#include "modules/favorites/services/favorite_word_api.h"

#include "base/http_utils.h"

FavoriteApiBody FavoriteApiBody::fromBody(Json *json)
{
    FavoriteApiBody out;
    // Without a body, out.body stays empty, which the service's HTTP check counts as a failed
    // call.
    if (!json)
        return out;
    // Only the code matters to the client (its sign-out codes); the service reads the body itself.
    if (json->is_object()) {
        if (const Json *code = jsonread::member(*json, "code"); code && code->is_number())
            out.code = code->get<double>();
    }
    // The move leaves the caller's value in a moved-from state, so the code has to be read before
    // it.
    out.body = std::move(*json);
    return out;
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::post(QString path, Json body)
{
    HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
    PostArgs<FavoriteApiBody> args;
    args.decoder = &FavoriteApiBody::fromBody;
    QCoro::Task<FavoriteApiResponse> call = http.post<FavoriteApiBody>(path, std::move(body), std::move(args));
    FavoriteApiResponse response = co_await std::move(call);
    co_return response;
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::checkWordFavorited(CheckWordFavoritedRequest request)
{
    return post(checkPath, request.toJson());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::getFavoriteWords(FavoriteWordPageRequest request)
{
    return post(listPath, request.toJson());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::getFavoriteCategories()
{
    return post(categoriesPath, Json::object());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::favoriteWord(FavoriteWordRequest request)
{
    return post(favoritePath, request.toJson());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::unfavoriteWord(DeleteFavoriteWordRequest request)
{
    return post(unfavoritePath, request.toJson());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::createFavoriteCategory(CreateFavoriteCategoryRequest request)
{
    return post(createCategoryPath, request.toJson());
}

QCoro::Task<FavoriteApiResponse> FavoriteWordApi::deleteFavoriteCategory(DeleteFavoriteCategoryRequest request)
{
    return post(deleteCategoryPath, request.toJson());
}
