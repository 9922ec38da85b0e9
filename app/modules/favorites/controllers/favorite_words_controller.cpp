/*
 * Drives the favourites list: paging, category switching, word deletion and the controls of the
 * repeated playback run. Loads fill `favoriteWords` together with the page number and the
 * end-of-data flags, and a snapshot of these values per category makes returning to a category
 * immediate. `_loadGeneration` ties a response to the list it was asked for: switching, refreshing
 * and category deletion raise it, and a page load that finds another number after waiting drops
 * its data. Playback calls are forwarded to `FavoriteWordsBrainwashService`, with fixed fallbacks
 * when it is absent. A run first loads the remaining pages, because its indices refer to positions
 * in `favoriteWords`.
 */
#include "modules/favorites/controllers/favorite_words_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/session_handoffs.h"
#include "modules/favorites/pages/favorite_category_management_page.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <algorithm>

namespace {
// Label for log lines only: the id as digits, or the word for "all" when no category is selected.
QString favCtrlCategoryName(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QStringLiteral("全部");
}
const QString kFavCtrlLoadFailed = QStringLiteral("加载收藏单词失败，请稍后重试");
} // namespace

void FavoriteWordsController::registerSessionHandoffs()
{
    SessionHandoffRegistry::instance().registerDeletion<FavoriteWordsController>(
        SessionHandoffRegistry::deleteFavoriteWords, true);
}

FavoriteWordsController::FavoriteWordsController(QObject *parent) : BaseController(parent)
{
    fw::Container &c = fw::Container::instance();
    m_service = c.tryFind<FavoriteWordService>();
    m_brainwash = c.tryFind<FavoriteWordsBrainwashService>();
}

FavoriteWordsController::~FavoriteWordsController() = default;

void FavoriteWordsController::_log(const QString &message) const
{
    LogUtils::printLog(logTag, message);
}

void FavoriteWordsController::onInit()
{
    BaseController::onInit();
    // The stored mode is applied before loading starts; "none" is the value when nothing has been
    // stored.
    if (SpService *sp = SpService::ready())
        hideMode.set(sp->getString(hideModeKey, QStringLiteral("none")));
    fw::fireAndForget(loadData(), QStringLiteral("FavoriteWordsController.loadData"));
}

QCoro::Task<> FavoriteWordsController::loadData()
{
    // QCoro tasks start as soon as they are created, so both requests are under way before the
    // first `co_await`. The two awaits only join them, and the order of arrival doesn't matter.
    QCoro::Task<> cats = loadCategories();
    QCoro::Task<> words = loadFavoriteWords(false);
    co_await std::move(cats);
    co_await std::move(words);
}

// With `isRefresh` it starts over at page 1 and replaces the list, even while another load is
// running; a caller that wants that older response dropped must raise `_loadGeneration` first.
// Without it, the current page is appended, and the call gives way to a load already in progress.
QCoro::Task<> FavoriteWordsController::loadFavoriteWords(bool isRefresh)
{
    const int generation = _loadGeneration;
    if (isRefresh) {
        currentPage.set(1);
        hasMore.set(true);
        isAllDataLoaded.set(false);
    } else if (isLoading() || isLoadingMore()) {
        co_return;
    }
    QPointer<FavoriteWordsController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    isLoading.set(true);
    _log(QStringLiteral("开始加载收藏单词列表，页码: %1, generation: %2").arg(currentPage()).arg(generation));
    std::optional<FavoriteWordPageResponse> page;
    if (service) {
        const std::optional<QString> keyword
            = searchKeyword().isEmpty() ? std::nullopt : std::optional<QString>(searchKeyword());
        QCoro::Task<std::optional<FavoriteWordPageResponse>> fetch
            = service->getFavoriteWordsPage(selectedCategoryId(), currentPage(), pageSize, keyword);
        page = co_await std::move(fetch);
    }
    if (!self)
        co_return;
    // If the generation went from 3 to 4 during the wait, this response belongs to the list before
    // the switch. `isLoading` is left alone because whoever raised the number has its own load or
    // restored snapshot controlling the flag.
    if (_loadGeneration != generation) {
        _log(QStringLiteral("丢弃过期响应（generation %1 != %2）").arg(generation).arg(_loadGeneration));
        co_return;
    }
    // A missing service ends up here too, since `page` then stays empty. A failed refresh clears
    // the list and tells the user; a failed append keeps the words on show and is only logged.
    if (!page) {
        _log(QStringLiteral("加载收藏单词失败: 返回数据为空"));
        if (isRefresh) {
            favoriteWords.clear();
            ToastUtils::showError(kFavCtrlLoadFailed);
        }
    } else {
        if (isRefresh)
            favoriteWords.set(page->records);
        else
            favoriteWords.update([&](QList<FavoriteWordResponse> &list) { list.append(page->records); });
        totalCount.set(FavoriteCategoryResponse::shownCount(page->total));
        // Only an unfiltered category gives a total over all favourites, so the overall figure
        // stays untouched while one category is selected.
        if (!selectedCategoryId())
            overallTotal.set(FavoriteCategoryResponse::shownCount(page->total));
        // Page 2 of 5 leaves more to load, page 5 of 5 does not. An empty result with 0 pages also
        // ends the paging.
        hasMore.set(page->current < page->pages);
        // The page number is taken from the response and kept at 1 or above, so the next load-more
        // asks for page 2 or later.
        currentPage.set(int(qMax<qint64>(1, page->current)));
        if (!hasMore())
            isAllDataLoaded.set(true);
        _log(QStringLiteral("加载收藏单词成功: %1/%2 个，还有更多: %3")
                 .arg(favoriteWords.size())
                 .arg(totalCount())
                 .arg(hasMore() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    isLoading.set(false);
}

QCoro::Task<> FavoriteWordsController::loadCategories()
{
    _log(QStringLiteral("开始加载收藏分类列表"));
    QPointer<FavoriteWordsController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    if (!service)
        co_return;
    QCoro::Task<QList<FavoriteCategoryResponse>> loading = service->getFavoriteCategories();
    const QList<FavoriteCategoryResponse> list = co_await std::move(loading);
    if (!self)
        co_return;
    categories.set(list);
    _log(QStringLiteral("加载收藏分类成功: %1 个").arg(list.size()));
}

// Deletes through the service, then corrects the list, both totals and the category's count
// without reloading. The local state changes only after success, and if the controller has gone by
// then the service's answer is returned alone.
QCoro::Task<bool> FavoriteWordsController::deleteFavoriteWord(qint64 favoriteId)
{
    _log(QStringLiteral("开始删除收藏单词: %1").arg(favoriteId));
    QPointer<FavoriteWordsController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    std::optional<FavoriteWordResponse> noted;
    for (const FavoriteWordResponse &w : favoriteWords.value())
        if (w.id == favoriteId) {
            // Copied before the wait: the category and word ids are needed after the removal, when
            // the record is no longer in the list.
            noted = w;
            break;
        }
    if (!service)
        co_return false;
    QCoro::Task<bool> removal = service->unfavoriteWord(favoriteId);
    const bool removed = co_await std::move(removal);
    if (!self)
        co_return removed;
    if (!removed) {
        _log(QStringLiteral("删除收藏单词失败: %1").arg(favoriteId));
        co_return false;
    }
    favoriteWords.update([favoriteId](QList<FavoriteWordResponse> &list) {
        list.removeIf([favoriteId](const FavoriteWordResponse &w) { return w.id == favoriteId; });
    });
    totalCount.set(qMax(0, totalCount() - 1));
    overallTotal.set(qMax(0, overallTotal() - 1));
    // The word may sit in the snapshot of its own category and in that of "all", so every snapshot
    // is dropped rather than patched.
    _categoryCache.clear();
    if (noted) {
        const QList<FavoriteCategoryResponse> &list = categories.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id != noted->categoryId)
                continue;
            // A count of 5 becomes 4, and 0 stays 0. The changed copy is written back through
            // `update`, since `value()` gives read-only access here.
            const FavoriteCategoryResponse lowered = list[i].withWordCount(qMax<qint64>(0, list[i].wordCount - 1));
            categories.update([i, lowered](QList<FavoriteCategoryResponse> &items) { items[i] = lowered; });
            break;
        }
        // Other screens must not go on showing the word as a favourite from the caches.
        if (service)
            service->forgetWord(noted->wordId);
    }
    _log(QStringLiteral("删除收藏单词成功: %1").arg(favoriteId));
    co_return true;
}

void FavoriteWordsController::_saveCategoryToCache(std::optional<qint64> id)
{
    // Part of a load would make a mismatched snapshot: `loadMoreFavoriteWords`, for one, raises
    // `currentPage` before the words of that page arrive.
    if (isLoading() || isLoadingMore())
        return;
    // An empty list with a total of 0 isn't stored, so returning to such a category asks the
    // service again.
    if (favoriteWords.isEmpty() && totalCount() == 0)
        return;
    _categoryCache[id]
        = _CategoryDataCache{ favoriteWords.value(), totalCount(), currentPage(), hasMore(), isAllDataLoaded() };
}

// Puts a snapshot back on show and returns false, with nothing changed, when there is none. The
// entry stays in the cache, so the same snapshot can be restored again until it is overwritten,
// erased or cleared.
bool FavoriteWordsController::_restoreCategoryFromCache(std::optional<qint64> id)
{
    const auto it = _categoryCache.find(id);
    if (it == _categoryCache.end())
        return false;
    const _CategoryDataCache snapshot = it->second;
    favoriteWords.set(snapshot.words);
    totalCount.set(snapshot.totalCount);
    currentPage.set(snapshot.currentPage);
    hasMore.set(snapshot.hasMore);
    isAllDataLoaded.set(snapshot.isAllDataLoaded);
    // A load still running for the category just left is out of date and will return without
    // clearing this flag, so it has to be cleared here.
    isLoading.set(false);
    return true;
}

// The order matters: the old list is saved under the old id before the selection changes, and the
// generation is raised before new content appears, so that a late answer for the old category
// can't mix with it. Selecting the current category again does nothing.
QCoro::Task<> FavoriteWordsController::selectCategory(std::optional<qint64> id)
{
    if (id == selectedCategoryId())
        co_return;
    _saveCategoryToCache(selectedCategoryId());
    selectedCategoryId.set(id);
    ++_loadGeneration;
    if (_restoreCategoryFromCache(id)) {
        _log(QStringLiteral("切换分类: ") + favCtrlCategoryName(id) + QStringLiteral("，命中缓存，瞬间切换"));
        co_return;
    }
    _log(QStringLiteral("切换分类: ") + favCtrlCategoryName(id) + QStringLiteral("，缓存未命中，从服务端加载"));
    QCoro::Task<> loading = loadFavoriteWords(true);
    co_await std::move(loading);
}

// Fetches the next page and appends it. The call is ignored at the end of the data or while
// another load is responsible for the page number.
QCoro::Task<> FavoriteWordsController::loadMoreFavoriteWords()
{
    // The run's page loader advances the same page number: wait for it instead.
    if (!hasMore() || isLoadingMore() || isLoading() || m_loadingAll)
        co_return;
    QPointer<FavoriteWordsController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    const int generation = _loadGeneration;
    isLoadingMore.set(true);
    // Raised before the request and taken back if it fails: from page 2 it asks for 3, and after a
    // failure returns to 2, so that the next attempt asks for 3 again.
    currentPage.set(currentPage() + 1);
    _log(QStringLiteral("开始加载更多收藏单词，页码: %1, generation: %2").arg(currentPage()).arg(generation));
    std::optional<FavoriteWordPageResponse> page;
    if (service) {
        QCoro::Task<std::optional<FavoriteWordPageResponse>> fetch
            = service->getFavoriteWordsPage(selectedCategoryId(), currentPage(), pageSize);
        page = co_await std::move(fetch);
    }
    if (!self)
        co_return;
    if (_loadGeneration != generation) {
        // The page number isn't taken back here, because it now belongs to the list that replaced
        // this one.
        _log(QStringLiteral("丢弃加载更多的过期响应（generation %1 != %2）").arg(generation).arg(_loadGeneration));
    } else if (!page) {
        _log(QStringLiteral("加载更多收藏单词失败: 返回数据为空"));
        currentPage.set(currentPage() - 1);
    } else {
        // A page that repeats records already shown adds only the new ones.
        QSet<qint64> shown;
        for (const FavoriteWordResponse &w : favoriteWords.value())
            shown.insert(w.id);
        favoriteWords.update([&](QList<FavoriteWordResponse> &list) {
            for (const FavoriteWordResponse &w : page->records)
                if (!shown.contains(w.id))
                    list.append(w);
        });
        totalCount.set(FavoriteCategoryResponse::shownCount(page->total));
        hasMore.set(page->current < page->pages);
        if (!hasMore())
            isAllDataLoaded.set(true);
        _log(QStringLiteral("加载更多收藏单词成功: %1/%2 个，还有更多: %3")
                 .arg(favoriteWords.size())
                 .arg(totalCount())
                 .arg(hasMore() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // Cleared for a stale response as well: a category switch doesn't reset this flag, and leaving
    // it set would block further loading.
    isLoadingMore.set(false);
}

// Only the selected category's snapshot is erased; those of the others stay usable. Raising the
// generation makes a response already on its way count as stale.
QCoro::Task<> FavoriteWordsController::refreshWords()
{
    _categoryCache.erase(selectedCategoryId());
    ++_loadGeneration;
    QCoro::Task<> loading = loadFavoriteWords(true);
    co_await std::move(loading);
}

QCoro::Task<> FavoriteWordsController::setHideMode(QString mode)
{
    // The visible mode changes at once, before the write to storage. Without the storage service
    // it lasts only as long as this controller.
    hideMode.set(mode);
    if (SpService *sp = SpService::ready()) {
        QCoro::Task<bool> writing = sp->setString(hideModeKey, mode);
        co_await std::move(writing);
    }
    _log(QStringLiteral("隐藏模式已更新: ") + mode);
}

void FavoriteWordsController::openCategoryManagement()
{
    QPointer<FavoriteWordsController> self(this);
    // The controller is passed as a parameter, not captured: a coroutine copies its parameters
    // into its own frame, whereas captures live in the lambda object, which is gone when this
    // function returns while the coroutine is still waiting.
    auto opening = [](QPointer<FavoriteWordsController> controller) -> QCoro::Task<> {
        QCoro::Task<QVariant> pushed = fw::Navigator::instance().to(
            [](const fw::RouteContext &) -> QWidget * { return new FavoriteCategoryManagementPage; });
        co_await std::move(pushed);
        // The counts may have changed on the management page, so the categories are loaded again
        // after the awaited navigation ends, provided the controller still exists.
        if (controller) {
            QCoro::Task<> reloading = controller->loadCategories();
            co_await std::move(reloading);
        }
    };
    fw::fireAndForget(opening(self), QStringLiteral("FavoriteWordsController.openCategoryManagement"));
}

// Called by `FavoriteCategoryController` after a successful deletion. All snapshots go, since the
// one for "all" may contain words of the deleted category. If that category was selected the view
// falls back to "all", and in either case the list is reloaded from page 1 under a new generation.
void FavoriteWordsController::onCategoryDeleted(qint64 categoryId)
{
    _categoryCache.clear();
    categories.update([categoryId](QList<FavoriteCategoryResponse> &list) {
        list.removeIf([categoryId](const FavoriteCategoryResponse &c) { return c.id == categoryId; });
    });
    if (selectedCategoryId() == categoryId)
        selectedCategoryId.set(std::nullopt);
    ++_loadGeneration;
    fw::fireAndForget(loadFavoriteWords(true), QStringLiteral("FavoriteWordsController.onCategoryDeleted"));
}

// Null when the service wasn't found at construction or has since been destroyed.
FavoriteWordsBrainwashService *FavoriteWordsController::brainwash() const
{
    return m_brainwash.data();
}

bool FavoriteWordsController::isBrainwashMode() const
{
    return m_brainwash && m_brainwash->isBrainwashMode();
}
bool FavoriteWordsController::isBrainwashPaused() const
{
    return m_brainwash && m_brainwash->isPaused();
}
int FavoriteWordsController::brainwashRepeatCount() const
{
    // Without the service the getters answer with neutral values, here 3 repeats, and the setters
    // do nothing.
    return m_brainwash ? m_brainwash->repeatCount() : 3;
}
void FavoriteWordsController::setBrainwashRepeatCount(int count)
{
    // Kept within 1 to 10: 0 becomes 1 and 15 becomes 10.
    if (m_brainwash)
        m_brainwash->repeatCount.set(std::clamp(count, 1, 10));
}
double FavoriteWordsController::brainwashPlaybackSpeed() const
{
    return m_brainwash ? m_brainwash->playbackSpeed() : 1.0;
}
void FavoriteWordsController::setBrainwashPlaybackSpeed(double speed)
{
    // Kept within 0.5 to 2.0, so 3.0 becomes 2.0.
    if (m_brainwash)
        m_brainwash->playbackSpeed.set(std::clamp(speed, 0.5, 2.0));
}
int FavoriteWordsController::brainwashSelectedCount() const
{
    return m_brainwash ? m_brainwash->selectedCount() : 0;
}
int FavoriteWordsController::brainwashCurrentWordIndex() const
{
    return m_brainwash ? m_brainwash->currentWordIndex() : 0;
}
int FavoriteWordsController::brainwashCurrentRepeatIndex() const
{
    return m_brainwash ? m_brainwash->currentRepeatIndex() : 0;
}
bool FavoriteWordsController::brainwashIsPlayingReroror() const
{
    // Unlike the other flags, this one is true when the service is absent.
    return !m_brainwash || m_brainwash->isPlayingReroror();
}

// Loads the missing pages, settles the selection and then starts the run in the service.
// `m_starting` covers only the loading phase; it is cleared before the service takes over.
QCoro::Task<> FavoriteWordsController::startBrainwash(QSet<int> indices)
{
    // A second "开始" while the remaining pages load would start two runs.
    if (m_starting || !m_brainwash)
        co_return;
    m_starting = true;
    QPointer<FavoriteWordsController> self(this);
    QCoro::Task<> loading = ensureAllDataLoaded();
    co_await std::move(loading);
    if (!self)
        co_return;
    m_starting = false;
    // The service is held by a guarded pointer and may have been destroyed during the wait, so the
    // test at the top isn't enough.
    if (!m_brainwash)
        co_return;
    // Nothing chosen explicitly: every favourite, now that all of them are loaded.
    QSet<int> chosen = indices;
    // The test looks at the selection stored in the service, not at `indices`: if one is stored,
    // the argument is used as passed. Otherwise the service works out the set from the list size,
    // which has to be read after loading, as it may have grown from one page to all of them.
    if (m_brainwash->selectedIndices().isEmpty())
        chosen = m_brainwash->getSelectedIndices(int(favoriteWords.size()));
    QCoro::Task<> starting = m_brainwash->startBrainwash(favoriteWords.value(), chosen);
    co_await std::move(starting);
}

QCoro::Task<> FavoriteWordsController::pauseBrainwash()
{
    if (!m_brainwash)
        co_return;
    QCoro::Task<> pausing = m_brainwash->pauseBrainwash();
    co_await std::move(pausing);
}

QCoro::Task<> FavoriteWordsController::resumeBrainwash()
{
    if (!m_brainwash)
        co_return;
    QCoro::Task<> resuming = m_brainwash->resumeBrainwash();
    co_await std::move(resuming);
}

void FavoriteWordsController::stopBrainwash()
{
    if (m_brainwash)
        m_brainwash->stopBrainwash();
}

// The service doesn't hold this list, so its current length goes along with the request. Without
// the service the set is empty.
QSet<int> FavoriteWordsController::getBrainwashSelectedIndices() const
{
    return m_brainwash ? m_brainwash->getSelectedIndices(int(favoriteWords.size())) : QSet<int>();
}

void FavoriteWordsController::setBrainwashSelectedIndices(const QSet<int> &indices)
{
    if (m_brainwash)
        m_brainwash->setSelectedIndices(int(favoriteWords.size()), indices);
}

QVariantMap FavoriteWordsController::getBrainwashStatus() const
{
    return m_brainwash ? m_brainwash->getBackgroundPlaybackInfo() : QVariantMap();
}

// Returns at once when everything is loaded. Otherwise it waits for the page loader, which can
// also end early on a failed page or a category switch, so callers work with whatever the list
// then holds.
QCoro::Task<> FavoriteWordsController::ensureAllDataLoaded()
{
    if (isAllDataLoaded())
        co_return;
    _log(QStringLiteral("洗脑模式需要全量数据，开始加载剩余页面"));
    QCoro::Task<> loading = _loadAllRemainingPagesInBackground();
    co_await std::move(loading);
}

// Fetches page after page until the end, a failure or a change of generation. `m_loadingAll`
// prevents a second loader and keeps `loadMoreFavoriteWords` out, as both advance `currentPage`.
QCoro::Task<> FavoriteWordsController::_loadAllRemainingPagesInBackground()
{
    if (!hasMore() || isAllDataLoaded() || m_loadingAll)
        co_return;
    QPointer<FavoriteWordsController> self(this);
    QPointer<FavoriteWordService> service = m_service;
    const int generation = _loadGeneration;
    m_loadingAll = true;
    _log(QStringLiteral("开始后台静默加载剩余页面"));
    // A load-more already running owns the next page: let it land first.
    while (isLoadingMore()) {
        QCoro::Task<> waiting = fw::Clock::instance().sleep(50);
        co_await std::move(waiting);
        if (!self)
            co_return;
    }
    // The conditions are tested again each round because the wait above and each request let other
    // code run. A category switch during the wait means that no page is fetched at all.
    while (self && service && hasMore() && _loadGeneration == generation) {
        const int pageNumber = currentPage() + 1;
        currentPage.set(pageNumber);
        QCoro::Task<std::optional<FavoriteWordPageResponse>> fetch
            = service->getFavoriteWordsPage(selectedCategoryId(), pageNumber, pageSize);
        const std::optional<FavoriteWordPageResponse> page = co_await std::move(fetch);
        if (!self)
            co_return;
        if (_loadGeneration != generation) {
            _log(QStringLiteral("后台加载被取消（分类已切换），丢弃第 %1 页数据").arg(pageNumber));
            // `currentPage` stays as it is, since the switch has already set it for the new list;
            // the failure branch below does step back, so that a later load asks for the same
            // page.
            break;
        }
        if (!page) {
            _log(QStringLiteral("后台加载第 %1 页失败，停止加载").arg(pageNumber));
            currentPage.set(currentPage() - 1);
            break;
        }
        // Rebuilt for each page from the list as it is now: with words 7 and 8 on show, a page
        // holding 8 and 9 adds only 9.
        QSet<qint64> shown;
        for (const FavoriteWordResponse &w : favoriteWords.value())
            shown.insert(w.id);
        favoriteWords.update([&](QList<FavoriteWordResponse> &list) {
            for (const FavoriteWordResponse &w : page->records)
                if (!shown.contains(w.id))
                    list.append(w);
        });
        totalCount.set(FavoriteCategoryResponse::shownCount(page->total));
        hasMore.set(page->current < page->pages);
        _log(QStringLiteral("后台加载第 %1 页成功: %2/%3 个")
                 .arg(pageNumber)
                 .arg(favoriteWords.size())
                 .arg(totalCount()));
        // With 4 pages and page 1 on show, the loop fetches 2, 3 and 4; only the last answer has
        // `current` equal to `pages`, and that sets the flag that lets later runs skip loading.
        if (!hasMore()) {
            isAllDataLoaded.set(true);
            _log(QStringLiteral("后台加载完成，共加载 %1 个单词").arg(favoriteWords.size()));
        }
        // A page with nothing new would loop for ever on a server that repeats itself.
        if (page->records.isEmpty())
            break;
    }
    // Each `break` and the normal end of the loop pass through here, so a stopped load can be
    // started again later.
    if (self)
        m_loadingAll = false;
}
