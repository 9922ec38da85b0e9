#pragma once

#include "base/bean/favorite_category_response.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/favorites/models/favorite_word_models.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class FavoriteWordApi;

/// The one owner of the user's favourite words on this side: favourite states with a 30-minute
/// cache per word (word type + word id), favouriting and removal, pages of favourites and the
/// observable list of categories with their word counts. No operation throws: each failure ends in
/// its documented failure result and a log line under "FavoriteWordService".
class FavoriteWordService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 statusCacheMs = 30LL * 60 * 1000;
    static inline const QString rerororWordType = QStringLiteral("reroror_word");
    static inline const QString dictionaryWordType = QStringLiteral("dictionary_cache");
    /// Page size of the record lookup behind a removal by word.
    static constexpr int lookupPageSize = 100;
    /// The lookup stops after this many pages (10,000 favourites of one type).
    static constexpr int lookupPageLimit = 100;
    /// The server's category list is cut here (and the cut logged): each category costs a count
    /// request and a row.
    static constexpr qsizetype maxCategories = 500;
    /// Word-count requests in flight at once.
    static constexpr int countRequestsAtOnce = 6;

    /// `api` null: the `FavoriteWordApi` registered in the container, else a client of our own.
    explicit FavoriteWordService(std::shared_ptr<FavoriteWordApi> api = {}, QObject *parent = nullptr);
    ~FavoriteWordService() override;

    /// Registers the cache-clearing step and follows sign-out (which empties every cache).
    void onInit() override;
    void onClose() override;

    fw::ObservableList<FavoriteCategoryResponse> categories;
    /// Older name of `categories`.
    fw::ObservableList<FavoriteCategoryResponse> &favoriteCategories = categories;

    QCoro::Task<bool> isWordFavorited(QString wordType, QString wordId);
    /// The valid cached state; never a request.
    std::optional<bool> getCachedFavoriteStatus(const QString &wordType, const QString &wordId) const;
    QCoro::Task<bool> favoriteWord(
        qint64 categoryId, QString wordId, QString wordType, std::optional<QString> notes = std::nullopt);
    /// Removes a favourite record; touches no cache (it does not know the word).
    QCoro::Task<bool> unfavoriteWord(qint64 favoriteId);
    QCoro::Task<bool> unfavoriteWordByWordId(QString wordType, QString wordId);
    /// The first page of up to 100 favourites of `wordType`; empty on failure.
    QCoro::Task<QList<FavoriteWordResponse>> getFavoriteWords(QString wordType);
    QCoro::Task<std::optional<FavoriteWordPageResponse>> getFavoriteWordsPage(std::optional<qint64> categoryId,
        int current, int size, std::optional<QString> keyword = std::nullopt,
        std::optional<QString> wordType = std::nullopt);
    /// The categories (a copy of `categories` as it stands when the call ends).
    QCoro::Task<QList<FavoriteCategoryResponse>> getFavoriteCategories(
        bool forceRefresh = false, bool updateWordCounts = false);
    QCoro::Task<qint64> getTotalFavoriteCount();
    QCoro::Task<std::optional<FavoriteCategoryResponse>> createFavoriteCategory(
        QString categoryName, std::optional<QString> description = std::nullopt);
    /// Also empties the status and id caches: the category's favourites went with it.
    QCoro::Task<bool> deleteFavoriteCategory(qint64 categoryId);

    void clearFavoriteStatusCache();
    /// Drops the status and id entries of `wordId` under every word type (a favourite deleted
    /// elsewhere than through the removal by word).
    void forgetWord(const QString &wordId);

    /// "success" true, or "code" 2000 or 0 (objects only).
    static bool envelopeAccepted(const Json &body);
    /// The state a check answer gives, or nothing when the answer is a refused envelope that
    /// carries no state (not to be cached).
    static std::optional<bool> checkAnswerState(const Json &body);
    /// Whether a favouriting answer counts as success; throws JsonDecodeError when "message" is
    /// not text or "code" is not an integer.
    static bool favoriteAnswerAccepted(const Json &body);
    static QString statusKey(const QString &wordType, const QString &wordId) { return wordType + u'_' + wordId; }

private:
    bool _isCacheValid(const QString &key) const;
    void _storeStatus(const QString &key, bool favorited);
    QCoro::Task<std::optional<FavoriteWordResponse>> _getFavoriteRecord(QString wordType, QString wordId);
    void _updateCategoryWordCount(qint64 categoryId, int delta);
    QCoro::Task<> _updateCategoryWordCounts();
    void _clearWordCaches();
    void _log(const QString &message) const;

    std::shared_ptr<FavoriteWordApi> m_api;
    QHash<QString, bool> _statusCache;
    QHash<QString, qint64> _statusTimes;
    QHash<QString, qint64> _favoriteIds;
    QHash<QString, qint64> _categoryIds;
    fw::Worker m_signOutWatch;
};
