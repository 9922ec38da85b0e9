#pragma once

#include "base/bean/favorite_category_response.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>

class FavoriteWordApi;

/// The user's favourite words: a status cache per word (30 minutes) and the favourite categories.
/// Every operation answers false (or the list as it is) on a failure; none throws.
class FavoriteWordService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 statusCacheMs = 30LL * 60 * 1000;

    explicit FavoriteWordService(std::shared_ptr<FavoriteWordApi> api = {}, QObject *parent = nullptr);

    fw::ObservableList<FavoriteCategoryResponse> favoriteCategories;

    QCoro::Task<bool> isWordFavorited(QString wordType, QString wordId);
    QCoro::Task<QList<FavoriteCategoryResponse>> getFavoriteCategories(
        bool forceRefresh = false, bool updateWordCounts = false);
    QCoro::Task<bool> favoriteWord(qint64 categoryId, QString wordId, QString wordType);
    QCoro::Task<bool> unfavoriteWordByWordId(QString wordType, QString wordId);

private:
    struct Status {
        bool favorited = false;
        qint64 atMs = 0;
        qint64 categoryId = 0;
    };
    static QString statusKey(const QString &wordType, const QString &wordId) { return wordType + u':' + wordId; }
    void adjustCount(qint64 categoryId, int delta);

    std::shared_ptr<FavoriteWordApi> m_api;
    QHash<QString, Status> m_status;
};
