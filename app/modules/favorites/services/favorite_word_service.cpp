#include "modules/favorites/services/favorite_word_service.h"

#include "framework/clock.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "utils/log_utils.h"

#include <QPointer>

namespace {
const QString kFavoriteServiceTag = QStringLiteral("FavoriteWordService");

// "data" of a check answer: a bool, or an object with "isFavorited".
bool favoriteCheckValue(const Json &data)
{
    if (data.is_boolean())
        return data.get<bool>();
    if (data.is_object()) {
        const Json *flag = jsonread::member(data, "isFavorited");
        return flag && flag->is_boolean() && flag->get<bool>();
    }
    return false;
}
} // namespace

FavoriteWordService::FavoriteWordService(std::shared_ptr<FavoriteWordApi> api, QObject *parent)
    : QObject(parent), m_api(api ? std::move(api) : std::make_shared<FavoriteWordApi>())
{
}

QCoro::Task<bool> FavoriteWordService::isWordFavorited(QString wordType, QString wordId)
{
    const QString key = statusKey(wordType, wordId);
    const qint64 now = fw::Clock::instance().nowMs();
    if (auto it = m_status.constFind(key); it != m_status.constEnd() && now - it->atMs < statusCacheMs)
        co_return it->favorited;
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    bool favorited = false;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = api->checkWord(wordType, wordId);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!response.data || !response.data->isOk())
            co_return false;
        favorited = response.data->data && favoriteCheckValue(*response.data->data);
    } catch (const std::exception &e) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("检查收藏状态失败: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (self)
        m_status.insert(key, Status{ favorited, fw::Clock::instance().nowMs(), 0 });
    co_return favorited;
}

QCoro::Task<QList<FavoriteCategoryResponse>> FavoriteWordService::getFavoriteCategories(
    bool forceRefresh, bool updateWordCounts)
{
    Q_UNUSED(updateWordCounts);
    if (!forceRefresh && !favoriteCategories.isEmpty())
        co_return favoriteCategories.value();
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = api->listCategories();
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return {};
        if (response.data && response.data->isOk() && response.data->data && response.data->data->is_array()) {
            QList<FavoriteCategoryResponse> categories;
            for (const Json &item : *response.data->data) {
                if (!item.is_object())
                    continue;
                FavoriteCategoryResponse category;
                category.id = jsonread::optInt(item, "id").value_or(0);
                category.categoryName = jsonread::asText(item, "categoryName").value_or(QString());
                category.wordCount = int(jsonread::optInt(item, "wordCount").value_or(0));
                categories.append(category);
            }
            favoriteCategories.set(categories);
        }
    } catch (const std::exception &e) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("获取收藏分类失败: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return {};
    co_return favoriteCategories.value();
}

void FavoriteWordService::adjustCount(qint64 categoryId, int delta)
{
    favoriteCategories.update([categoryId, delta](QList<FavoriteCategoryResponse> &list) {
        for (FavoriteCategoryResponse &category : list)
            if (category.id == categoryId)
                category.wordCount = qMax(0, category.wordCount + delta);
    });
}

QCoro::Task<bool> FavoriteWordService::favoriteWord(qint64 categoryId, QString wordId, QString wordType)
{
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    bool ok = false;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = api->favoriteWord(categoryId, wordId, wordType);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        const QString message = response.data ? response.data->message.value_or(QString()) : QString();
        ok = (response.data && response.data->isOk()) || message.contains(QStringLiteral("已收藏"));
    } catch (const std::exception &e) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("收藏失败: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (ok && self) {
        m_status.insert(statusKey(wordType, wordId), Status{ true, fw::Clock::instance().nowMs(), categoryId });
        adjustCount(categoryId, 1);
    }
    co_return ok;
}

QCoro::Task<bool> FavoriteWordService::unfavoriteWordByWordId(QString wordType, QString wordId)
{
    QPointer<FavoriteWordService> self(this);
    std::shared_ptr<FavoriteWordApi> api = m_api;
    bool ok = false;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = api->unfavoriteWord(wordType, wordId);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        ok = response.data && response.data->isOk();
    } catch (const std::exception &e) {
        LogUtils::printLog(kFavoriteServiceTag, QStringLiteral("取消收藏失败: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (ok && self) {
        const QString key = statusKey(wordType, wordId);
        const qint64 category = m_status.value(key).categoryId;
        m_status.insert(key, Status{ false, fw::Clock::instance().nowMs(), 0 });
        if (category)
            adjustCount(category, -1);
    }
    co_return ok;
}
