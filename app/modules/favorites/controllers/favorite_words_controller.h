#pragma once

#include "base/base_controller.h"
#include "base/bean/favorite_category_response.h"
#include "framework/observable.h"
#include "modules/favorites/models/favorite_word_models.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <QCoroTask>

#include <map>
#include <optional>

class FavoriteWordService;
class FavoriteWordsBrainwashService;

/// One category's saved list state, so that switching back to it needs no request.
struct _CategoryDataCache {
    QList<FavoriteWordResponse> words;
    int totalCount = 0;
    int currentPage = 1;
    bool hasMore = false;
    bool isAllDataLoaded = false;
};

/// The favourites page: the category filter, the word list in pages of 20 with a snapshot per
/// category, the card display mode and the loop playback. A generation number drops the answers of
/// loads that a category switch or a refresh superseded.
class FavoriteWordsController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("FavoriteWordsController");
    static inline const QString hideModeKey = QStringLiteral("favoriteWordsHideMode");
    static constexpr int pageSize = 20;

    explicit FavoriteWordsController(QObject *parent = nullptr);
    ~FavoriteWordsController() override;

    /// The feature's start-up step: a sign-out deletes this controller when it is registered.
    static void registerSessionHandoffs();

    void onInit() override;

    fw::ObservableList<FavoriteWordResponse> favoriteWords;
    fw::ObservableList<FavoriteCategoryResponse> categories;
    // `isLoading` (the first page or a refresh) comes from BaseController.
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<bool> hasMore{ false };
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<int> totalCount{ 0 };
    fw::Observable<std::optional<qint64>> selectedCategoryId;
    fw::Observable<QString> searchKeyword;
    fw::Observable<bool> isAllDataLoaded{ false };
    fw::Observable<int> overallTotal{ 0 };
    fw::Observable<QString> hideMode{ QStringLiteral("none") };

    int overallTotalCount() const { return overallTotal(); }
    int loadGeneration() const { return _loadGeneration; }
    bool hasCategoryCache(std::optional<qint64> id) const { return _categoryCache.count(id) > 0; }

    QCoro::Task<> loadData();
    QCoro::Task<> loadFavoriteWords(bool isRefresh = false);
    QCoro::Task<> loadCategories();
    QCoro::Task<bool> deleteFavoriteWord(qint64 favoriteId);
    QString displayTitle(const FavoriteWordResponse &favorite) const { return favorite.wordText; }

    QCoro::Task<> selectCategory(std::optional<qint64> id);
    QCoro::Task<> loadMoreFavoriteWords();
    QCoro::Task<> refreshWords();
    QCoro::Task<> setHideMode(QString mode);
    void openCategoryManagement();
    /// Management deleted a category: snapshots go, and the list reloads (on "全部" when it was
    /// the shown one).
    void onCategoryDeleted(qint64 categoryId);

    // Loop playback, forwarded to the route's brainwash service.
    FavoriteWordsBrainwashService *brainwash() const;
    bool isBrainwashMode() const;
    bool isBrainwashPaused() const;
    int brainwashRepeatCount() const;
    void setBrainwashRepeatCount(int count);
    double brainwashPlaybackSpeed() const;
    void setBrainwashPlaybackSpeed(double speed);
    int brainwashSelectedCount() const;
    int brainwashCurrentWordIndex() const;
    int brainwashCurrentRepeatIndex() const;
    bool brainwashIsPlayingReroror() const;
    /// Loads every remaining page first; ignored while that loader already runs.
    QCoro::Task<> startBrainwash(QSet<int> indices);
    QCoro::Task<> pauseBrainwash();
    QCoro::Task<> resumeBrainwash();
    void stopBrainwash();
    QSet<int> getBrainwashSelectedIndices() const;
    void setBrainwashSelectedIndices(const QSet<int> &indices);
    QVariantMap getBrainwashStatus() const;
    QCoro::Task<> ensureAllDataLoaded();
    /// The remaining pages are loading for a run ("开始" waits, load-more holds off).
    bool isLoadingAllPages() const { return m_loadingAll; }

    void _saveCategoryToCache(std::optional<qint64> id);
    bool _restoreCategoryFromCache(std::optional<qint64> id);

private:
    QCoro::Task<> _loadAllRemainingPagesInBackground();
    void _log(const QString &message) const;

    QPointer<FavoriteWordService> m_service;
    QPointer<FavoriteWordsBrainwashService> m_brainwash;
    int _loadGeneration = 0;
    std::map<std::optional<qint64>, _CategoryDataCache> _categoryCache;
    bool m_loadingAll = false;
    bool m_starting = false;
};
