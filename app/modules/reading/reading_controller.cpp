/*
 * Loads the article list page by page into observables that a view can watch. One first-page load
 * runs at a time, guarded by isLoading, and load-more has its own flag beside it. Both copy the
 * category and query before they wait and compare them afterwards, because a tap or typed text can
 * change them meanwhile. m_listGeneration links the two: a first-page load raises it, and a
 * load-more started under an older number is dropped. The search, category and clear calls set
 * their fields first and then go through loadArticles().
 */
#include "modules/reading/reading_controller.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "modules/reading/services/article_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QVariant>

namespace {
const QString kReadingControllerTag = QStringLiteral("ReadingController");
} // namespace

ReadingController::ReadingController(ArticleService *service, QObject *parent)
    : BaseController(parent), m_service(service ? service : &ArticleService::instance())
{
}

void ReadingController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadArticles(), QStringLiteral("ReadingController.loadArticles"));
}

QString ReadingController::_buildCacheKey(ArticleCategory category, int page, const QString &query)
{
    return QString::number(page) + QLatin1Char('|') + articleCategoryName(category) + QStringLiteral("|all|") + query;
}

// Runs one load at a time in a loop; a further call only leaves its refresh wish in
// m_pendingRefresh and returns. The running load takes that wish up when it finds the category or
// query changed, and otherwise drops it on leaving the loop.
QCoro::Task<> ReadingController::loadArticles(bool refresh)
{
    if (isLoading()) {
        m_pendingRefresh = m_pendingRefresh || refresh;
        co_return;
    }
    QPointer<ReadingController> self(this);
    isLoading.set(true);
    for (;;) {
        // The list a running load-more extends is about to be replaced.
        ++m_listGeneration;
        if (refresh) {
            currentPage.set(1);
            hasMore.set(true);
        }
        const ArticleCategory category = selectedCategory();
        const QString query = searchQuery();
        const int page = currentPage();
        const bool randomMode = category == ArticleCategory::all && query.isEmpty();
        try {
            // The unfiltered list skips the cache so that it can start at a random page. An entry
            // aged 299,999 ms is shown without a fetch, one aged 300,000 ms is fetched again.
            if (!randomMode && !refresh && page == 1) {
                const auto cached = m_articleCache.constFind(_buildCacheKey(category, 1, QString()));
                if (cached != m_articleCache.constEnd()
                    && fw::Clock::instance().nowMs() - cached->timestampMs < cacheDurationMs) {
                    articles.set(cached->articles);
                    loadError.set({});
                    break;
                }
            }
            auto fetching = _fetchFirstPage(refresh, randomMode, category, query, page);
            const _Fetched fetched = co_await std::move(fetching);
            // The controller can be destroyed or closed during the wait, so self is tested before
            // a member is touched.
            if (!self || closed())
                co_return;
            if (selectedCategory() != category || searchQuery() != query) {
                // A newer choice came in meanwhile: keep this page for its own key and load that one.
                if (!randomMode && !fetched.offline) {
                    m_articleCache.insert(_buildCacheKey(category, fetched.page, query),
                        _CachedArticles{ fetched.articles, fw::Clock::instance().nowMs() });
                }
                // The next round is a refresh only if one was asked for meanwhile. If not, the
                // page goes back to 1 here, because the refresh branch at the top will not do it.
                refresh = m_pendingRefresh;
                m_pendingRefresh = false;
                if (!refresh)
                    currentPage.set(1);
                continue;
            }
            _apply(fetched, refresh, randomMode, category, query);
        } catch (...) {
            LogUtils::printLog(
                kReadingControllerTag, QStringLiteral("加载文章失败，使用本地数据"), {}, LogLevel::error);
            if (refresh || currentPage() == 1) {
                articles.set({});
                hasMore.set(false);
                loadError.set(ArticleService::offlineText);
            }
        }
        break;
    }
    m_pendingRefresh = false;
    if (self)
        isLoading.set(false);
}

// A query outranks the random start. It is taken by value so that it lives in the coroutine's own
// frame across the wait.
QCoro::Task<ReadingController::_Fetched> ReadingController::_fetchFirstPage(
    bool refresh, bool randomMode, ArticleCategory category, QString query, int page)
{
    if (!query.isEmpty()) {
        auto searching = m_service->fetchSearch(query, category, page);
        const ArticleListResult r = co_await std::move(searching);
        co_return _Fetched{ r.articles, r.offline, page };
    }
    if (randomMode && (refresh || page == 1)) {
        auto starting = _fetchRandomStart();
        co_return co_await std::move(starting);
    }
    auto fetching = m_service->fetchArticlesPage(page, category, ArticleDifficulty::all, pageSize);
    const ArticleListResult r = co_await std::move(fetching);
    co_return _Fetched{ r.articles, r.offline, page };
}

// Picks a page from the last known total and falls back to page 1 if the picked one comes back
// empty. Until a total above 30 is known, as on the first load, it asks for page 1.
QCoro::Task<ReadingController::_Fetched> ReadingController::_fetchRandomStart()
{
    int page = 1;
    if (m_totalArticles > pageSize) {
        // Rounds up: 95 articles give (95 + 29) / 30 = 4 pages, the last holding 5.
        const int pages = int((m_totalArticles + pageSize - 1) / pageSize);
        page = 1 + _random.nextInt(pages);
        LogUtils::printLog(kReadingControllerTag,
            QStringLiteral("全部分类随机推荐: 总文章数=%1, 总页数=%2, 随机选取第%3页")
                .arg(m_totalArticles)
                .arg(pages)
                .arg(page));
    }
    auto fetching = m_service->getArticlesPageWithMeta(ArticleCategory::all, page);
    ArticlePageResult result = co_await std::move(fetching);
    if (result.total >= 1 && !result.offline)
        m_totalArticles = result.total;
    if (result.articles.isEmpty() && page > 1) {
        LogUtils::printLog(kReadingControllerTag, QStringLiteral("随机页码返回空数据，回退到第1页"));
        page = 1;
        auto again = m_service->getArticlesPageWithMeta(ArticleCategory::all, 1);
        result = co_await std::move(again);
        if (result.total >= 1 && !result.offline)
            m_totalArticles = result.total;
    }
    co_return _Fetched{ result.articles, result.offline, page };
}

// Replaces the list, except for a page above 1 loaded without refresh outside random mode, which
// is appended. Shuffled random pages are never cached.
void ReadingController::_apply(
    const _Fetched &fetched, bool refresh, bool randomMode, ArticleCategory category, const QString &query)
{
    ++m_listGeneration;
    // The offline stand-in is a message, not an article: the page shows it with a way to retry.
    if (fetched.offline) {
        articles.set({});
        hasMore.set(false);
        loadError.set(ArticleService::offlineText);
        return;
    }
    loadError.set({});
    // Keeps the random page as the current one, so a load-more after page 3 asks for page 4.
    if (randomMode)
        currentPage.set(fetched.page);
    if (!refresh && fetched.page != 1 && !randomMode) {
        articles.update([&](QList<Article> &list) { list += fetched.articles; });
    } else {
        QList<Article> shown = fetched.articles;
        if (randomMode)
            _shuffle(shown);
        articles.set(shown);
        if (!randomMode)
            m_articleCache.insert(_buildCacheKey(category, fetched.page, query),
                _CachedArticles{ fetched.articles, fw::Clock::instance().nowMs() });
    }
    // A full page means there may be more: 30 articles keep hasMore true, 29 end the list. If the
    // last page is exactly full, the next load-more gets an empty page and ends it.
    hasMore.set(fetched.articles.size() >= pageSize);
}

// Fisher-Yates shuffle from the end; it needs nextInt(n) to stay below n. Lists of 0 or 1 items
// skip the loop.
void ReadingController::_shuffle(QList<Article> &list)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, _random.nextInt(int(i + 1)));
}

// Asks for the next page and applies the answer only if stillFor() holds. If a first-page load
// raises m_listGeneration from 4 to 5 during the wait, the answer asked for under 4 is logged and
// dropped, with currentPage and hasMore untouched.
QCoro::Task<> ReadingController::loadMoreArticles()
{
    if (isLoadingMore() || !hasMore())
        co_return;
    QPointer<ReadingController> self(this);
    isLoadingMore.set(true);
    // The page number moves only with a kept answer: a dropped or failed one leaves it as it was.
    const quint64 generation = m_listGeneration;
    const bool duringFirstPage = isLoading();
    const QString query = searchQuery();
    const ArticleCategory category = selectedCategory();
    const int page = currentPage() + 1;
    // Kept only for the list it was asked for: no first page loaded since or meanwhile, and the
    // same category and query (another tab may have been shown from the cache).
    const auto stillFor = [&] {
        return generation == m_listGeneration && !duringFirstPage && !isLoading() && selectedCategory() == category
            && searchQuery() == query;
    };
    try {
        ArticleListResult result;
        if (!query.isEmpty()) {
            auto searching = m_service->fetchSearch(query, category, page);
            result = co_await std::move(searching);
        } else {
            auto fetching = m_service->fetchArticlesPage(page, category, ArticleDifficulty::all, pageSize);
            result = co_await std::move(fetching);
        }
        if (!self || closed())
            co_return;
        // Tested before the offline case, so a dropped answer shows no failure message.
        if (!stillFor()) {
            LogUtils::printLog(kReadingControllerTag, QStringLiteral("列表已重新加载，丢弃第%1页").arg(page));
        } else if (result.offline) {
            // The stand-in never joins a real list; the page stays where it was for a later try.
            ToastUtils::showInfo(QStringLiteral("加载更多失败"));
        } else if (!result.articles.isEmpty()) {
            currentPage.set(page);
            articles.update([&](QList<Article> &list) { list += result.articles; });
            hasMore.set(result.articles.size() >= pageSize);
        } else {
            currentPage.set(page);
            hasMore.set(false);
        }
    } catch (...) {
        // self comes first because stillFor() reads members through the captured this.
        if (self && stillFor())
            ToastUtils::showInfo(QStringLiteral("加载更多失败"));
    }
    if (self)
        isLoadingMore.set(false);
}

// Stores the text as given but compares it trimmed, so a space added to the current query starts
// no new search. An empty text passes the check and reloads.
QCoro::Task<> ReadingController::searchArticles(QString query)
{
    LogUtils::printLog(QStringLiteral("searchArticles"), QStringLiteral("搜索文章: query=\"%1\"").arg(query));
    if (query.trimmed() == searchQuery().trimmed() && !query.isEmpty()) {
        LogUtils::printLog(QStringLiteral("searchArticles"), QStringLiteral("搜索词未变，跳过搜索"));
        co_return;
    }
    searchQuery.set(query);
    auto loading = loadArticles(true);
    co_await std::move(loading);
}

QCoro::Task<> ReadingController::changeCategory(ArticleCategory category)
{
    selectedCategory.set(category);
    currentPage.set(1);
    auto loading = loadArticles();
    co_await std::move(loading);
}

QCoro::Task<> ReadingController::clearSearch()
{
    searchQuery.set(QString());
    currentPage.set(1);
    auto loading = loadArticles();
    co_await std::move(loading);
}

QCoro::Task<> ReadingController::refreshArticles()
{
    auto loading = loadArticles(true);
    co_await std::move(loading);
}

void ReadingController::selectArticle(const Article &article)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::readingDetail, QVariant::fromValue(article)),
        QStringLiteral("ReadingController.selectArticle"));
}

// With a maximum of 2000, position 1800 and beyond asks for more; if the whole range is 200 px or
// less, each position does.
void ReadingController::_onScroll(qreal pixels, qreal maxScrollExtent)
{
    if (pixels >= maxScrollExtent - scrollTriggerPx)
        _preloadMoreArticles();
}

// The throttle is asked first and notes the time when it lets a call through, so a call then
// refused by the other checks still uses up the 350 ms.
void ReadingController::_preloadMoreArticles()
{
    if (_shouldThrottlePreload() || isPreloading() || !hasMore() || isLoadingMore())
        return;
    fw::fireAndForget(_runPreload(), QStringLiteral("ReadingController._preloadMoreArticles"));
}

QCoro::Task<> ReadingController::_runPreload()
{
    QPointer<ReadingController> self(this);
    isPreloading.set(true);
    auto loading = loadMoreArticles();
    co_await std::move(loading);
    if (self)
        isPreloading.set(false);
}

// A pass at 1000 ms blocks calls up to and including 1350 ms; 1351 ms passes. Blocked calls do not
// move the stored time, so steady scrolling cannot hold loading off for good.
bool ReadingController::_shouldThrottlePreload()
{
    const qint64 now = fw::Clock::instance().nowMs();
    if (m_lastPreloadTimeMs && now - *m_lastPreloadTimeMs <= preloadThrottleMs)
        return true;
    m_lastPreloadTimeMs = now;
    return false;
}
