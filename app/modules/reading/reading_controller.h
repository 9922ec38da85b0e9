#pragma once

#include "base/base_controller.h"
#include "base/bean/article_model.h"
#include "framework/observable.h"
#include "widgets/effects/effect_random.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class ArticleService;
struct ArticleListResult;

/// The reading tab's list: loads pages from ArticleService by category, query and page, keeps a
/// five-minute cache of first pages per category, starts the unfiltered list at a random page on
/// reloads, appends pages when the list nears its end and opens the reader. Permanent: the list,
/// the tab and the search text survive tab switches. Log tag "ReadingController".
///
/// Overlaps: a category or query chosen while a first-page load runs is loaded once it ends (the
/// older result is cached but not shown); a load-more that began before a first page arrived is
/// dropped when it arrives.
class ReadingController : public BaseController {
    Q_OBJECT
public:
    static constexpr int pageSize = 30;
    static constexpr qint64 cacheDurationMs = 300'000;
    static constexpr qreal scrollTriggerPx = 200;
    static constexpr qint64 preloadThrottleMs = 350;

    /// `service` null: the shared instance.
    explicit ReadingController(ArticleService *service = nullptr, QObject *parent = nullptr);

    fw::ObservableList<Article> articles;
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<bool> hasMore{ true };
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<ArticleCategory> selectedCategory{ ArticleCategory::all };
    /// As typed, not trimmed.
    fw::Observable<QString> searchQuery;
    fw::Observable<bool> isPreloading{ false };
    /// Why the first page could not come (the list is then empty); empty once a page came.
    fw::Observable<QString> loadError;

    void onInit() override;

    /// The first page (or a refreshed one); does nothing while a first-page load runs.
    QCoro::Task<> loadArticles(bool refresh = false);
    QCoro::Task<> loadMoreArticles();
    QCoro::Task<> searchArticles(QString query);
    QCoro::Task<> changeCategory(ArticleCategory category);
    QCoro::Task<> clearSearch();
    QCoro::Task<> refreshArticles();
    /// Opens "/reading/detail" with the article as the argument.
    void selectArticle(const Article &article);

    /// The list's scroll position: near the end it starts a load-more (throttled).
    void _onScroll(qreal pixels, qreal maxScrollExtent);
    void _preloadMoreArticles();
    bool _shouldThrottlePreload();

    /// "<page>|<category name>|all|<query>".
    static QString _buildCacheKey(ArticleCategory category, int page, const QString &query);
    /// The last total the server gave for the unfiltered list.
    qint64 totalArticles() const { return m_totalArticles; }
    /// Whether a first page is cached under `key` (fresh or not).
    bool isCached(const QString &key) const { return m_articleCache.contains(key); }

private:
    struct _CachedArticles {
        QList<Article> articles;
        qint64 timestampMs = 0;
    };
    struct _Fetched {
        QList<Article> articles;
        bool offline = false;
        int page = 1;
    };

    QCoro::Task<_Fetched> _fetchFirstPage(
        bool refresh, bool randomMode, ArticleCategory category, QString query, int page);
    QCoro::Task<_Fetched> _fetchRandomStart();
    void _apply(const _Fetched &fetched, bool refresh, bool randomMode, ArticleCategory category, const QString &query);
    void _shuffle(QList<Article> &list);
    QCoro::Task<> _runPreload();

    ArticleService *m_service;
    EffectRandom _random;
    qint64 m_totalArticles = 0;
    QHash<QString, _CachedArticles> m_articleCache;
    std::optional<qint64> m_lastPreloadTimeMs;
    /// Bumped whenever a first page is shown; a load-more from before is dropped.
    quint64 m_listGeneration = 0;
    /// A skipped refresh to honour when the running load hands over to a newer choice.
    bool m_pendingRefresh = false;
};
