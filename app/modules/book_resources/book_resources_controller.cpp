/*
 * Keeps the state of the catalogue list: loaded entries, paging position, chosen category and
 * keyword, and the category labels on offer. onInit starts the first load; scrolling near the end
 * calls loadMoreResources, while filter and search changes go through a refresh that empties the
 * list and starts at page 1. Both loaders hand their page to _applyPage. m_generation rises with
 * each refresh, and answers to requests from an older generation are dropped, so a slow reply
 * cannot mix with newer results.
 */
#include "modules/book_resources/book_resources_controller.h"

#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "framework/page_transition.h"
#include "modules/book_resources/book_resource_detail_page.h"
#include "modules/book_resources/widgets/book_resources_icons.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/scroll_controller.h"

#include <QSet>

// The order here is the order in which _extractCategories lists these labels.
const QStringList &BookResourcesController::fixedLabels()
{
    static const QStringList labels = { QStringLiteral("语法"), QStringLiteral("词汇"), QStringLiteral("文学"),
        QStringLiteral("教材"), QStringLiteral("练习"), QStringLiteral("其它") };
    return labels;
}

BookResourcesController::BookResourcesController(BookResourcesApi *api, QObject *parent)
    : BaseController(parent), m_api(api)
{
}

BookResourcesController::~BookResourcesController() = default;

BookResourcesApi &BookResourcesController::api()
{
    // An injected api is not owned and must outlive the controller; without one, an own instance
    // is created on first use and then reused.
    if (m_api)
        return *m_api;
    if (!m_ownApi)
        m_ownApi = std::make_unique<BookResourcesApi>();
    return *m_ownApi;
}

void BookResourcesController::onInit()
{
    BaseController::onInit();
    m_scrollController = new ScrollController(this);
    _setupScrollListener();
    fw::fireAndForget(loadResources(), QStringLiteral("BookResourcesController.onInit"));
    _extractCategories();
}

void BookResourcesController::onClose()
{
    delete m_scrollController.data();
    BaseController::onClose();
}

void BookResourcesController::_setupScrollListener()
{
    connect(m_scrollController, &ScrollController::positionChanged, this, [this] {
        if (!m_scrollController)
            return;
        // The flags are tested here so that scroll ticks near the end do not start a coroutine for
        // nothing; loadMoreResources tests them again.
        if (m_scrollController->offset() >= m_scrollController->maxScrollExtent() - nearEndPx && !isLoadingMore()
            && hasMore())
            fw::fireAndForget(loadMoreResources(), QStringLiteral("BookResourcesController.nearEnd"));
    });
}

std::optional<QString> BookResourcesController::_categoryArgument() const
{
    // An empty selection means no filter, so the field is left out of the request.
    if (selectedCategory().isEmpty())
        return std::nullopt;
    return _toEnglish(selectedCategory());
}

std::optional<QString> BookResourcesController::_keywordArgument() const
{
    if (searchKeyword().isEmpty())
        return std::nullopt;
    return searchKeyword();
}

QCoro::Task<> BookResourcesController::loadResources(bool isRefresh)
{
    // A plain load gives way to one already running, while a refresh goes ahead and makes the
    // running one stale.
    if (isLoading() && !isRefresh)
        co_return;
    if (isRefresh)
        ++m_generation;
    const quint64 generation = m_generation;
    isLoading.set(true);
    if (isRefresh) {
        currentPage.set(1);
        resources.clear();
        hasMore.set(true);
    }
    QPointer<BookResourcesController> self(this);
    bool failed = false;
    try {
        std::optional<QString> category = _categoryArgument();
        std::optional<QString> keyword = _keywordArgument();
        const int page = currentPage();
        QCoro::Task<BookResourcesApi::QueryResponse> query
            = api().queryBookResources(std::move(category), std::move(keyword), page);
        BookResourcesApi::QueryResponse response = co_await std::move(query);
        // The controller may be destroyed during the await, so self is tested before any member is
        // used. A load started in generation 4 that finds 5 here leaves without touching
        // isLoading, which by then belongs to the newer load.
        if (!self || self->m_generation != generation)
            co_return;
        if (response.isOk() && response.data && response.data->data) {
            _applyPage(*response.data->data, isRefresh);
        } else {
            LogUtils::printLog(tag, QStringLiteral("加载图书资源失败: ") + response.statusMessage, {}, LogLevel::warn);
            failed = true;
        }
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(
            QStringLiteral("加载图书资源异常: ") + error, envelopelog::stackOf(std::current_exception()), tag);
        failed = true;
    }
    if (!self || self->m_generation != generation)
        co_return;
    // A failed first load is logged but shows no toast.
    if (failed && isRefresh)
        ToastUtils::showError(refreshFailedText);
    isLoading.set(false);
}

QCoro::Task<> BookResourcesController::refreshResources()
{
    return loadResources(true);
}

QCoro::Task<> BookResourcesController::loadMoreResources()
{
    if (!hasMore() || isLoading() || isLoadingMore())
        co_return;
    isLoadingMore.set(true);
    const quint64 generation = m_generation;
    QPointer<BookResourcesController> self(this);
    try {
        std::optional<QString> category = _categoryArgument();
        std::optional<QString> keyword = _keywordArgument();
        const int page = currentPage();
        QCoro::Task<BookResourcesApi::QueryResponse> query
            = api().queryBookResources(std::move(category), std::move(keyword), page);
        BookResourcesApi::QueryResponse response = co_await std::move(query);
        if (!self)
            co_return;
        // A failed page leaves currentPage as it was, so the next scroll near the end asks for the
        // same page again.
        if (self->m_generation == generation && response.isOk() && response.data && response.data->data)
            _applyPage(*response.data->data, false);
    } catch (...) {
        LogUtils::printLog(tag, QStringLiteral("加载更多资源异常: ") + fw::describeException(std::current_exception()),
            {}, LogLevel::error);
    }
    // Cleared for a stale answer too: a refresh does not reset this flag, and leaving it set would
    // block later paging.
    if (self)
        isLoadingMore.set(false);
}

void BookResourcesController::_applyPage(const PageBookResourceResponse &page, bool replace)
{
    const QList<BookResourceResponse> &records = page.records;
    if (replace)
        resources.set(records);
    else
        resources.update([&records](QList<BookResourceResponse> &list) { list.append(records); });
    // Must be worked out before currentPage moves on. With pages = 3, page 1 gives true and
    // currentPage becomes 2; page 3 gives false, as 3 < 3 fails, and currentPage stays 3. An empty
    // page ends paging whatever the page count says.
    const bool more = !records.isEmpty() && currentPage() < page.pages;
    hasMore.set(more);
    if (more)
        currentPage.set(currentPage() + 1);
    _extractCategories();
}

void BookResourcesController::_extractCategories()
{
    for (const BookResourceResponse &entry : resources()) {
        if (entry.category.isEmpty())
            continue;
        const QString label = BookResourceCategories::labelOf(entry.category);
        // The seen labels grow across pages and filters, so narrowing the list to one category
        // keeps the others on offer; clearFilter empties them.
        if (!m_seenCategories.contains(label))
            m_seenCategories.append(label);
    }
    // Fixed labels come first in their own order, then the rest as first seen: 词典, 文学, 语法 becomes
    // 语法, 文学, 词典.
    QStringList ordered;
    for (const QString &label : fixedLabels())
        if (m_seenCategories.contains(label))
            ordered << label;
    for (const QString &label : m_seenCategories)
        if (!fixedLabels().contains(label))
            ordered << label;
    if (ordered != categories())
        categories.set(ordered);
}

QCoro::Task<> BookResourcesController::filterByCategory(QString label)
{
    // Set before the refresh, because loadResources reads the selection when it builds the query.
    selectedCategory.set(label);
    co_await refreshResources();
}

QCoro::Task<> BookResourcesController::searchResources(QString text)
{
    searchKeyword.set(text);
    co_await refreshResources();
}

QCoro::Task<> BookResourcesController::clearFilter()
{
    selectedCategory.set(QString());
    searchKeyword.set(QString());
    // categories itself keeps the old labels until the next page is applied and rebuilds it.
    m_seenCategories.clear();
    co_await refreshResources();
}

void BookResourcesController::onSearchChanged(const QString &text)
{
    // A single character is ignored, so going from "ab" to "a" keeps the results for "ab". Empty
    // text passes and searches without a keyword. Quick typing may start overlapping refreshes;
    // the generation check keeps the last one.
    if (text.size() == 1)
        return;
    fw::fireAndForget(searchResources(text), QStringLiteral("BookResourcesController.search"));
}

void BookResourcesController::openResourceDetail(const BookResourceResponse &entry)
{
    // The page is made inside the builder because withResource registers its controller with the
    // route being built. The entry is copied, since the list may change meanwhile.
    fw::PageBuilder builder = [entry](const fw::RouteContext &) -> QWidget * {
        QWidget *page = BookResourceDetailPage::withResource(entry);
        fw::PageTransition::setStyle(page, detailSlideMs, QEasingCurve::OutCubic);
        return page;
    };
    fw::fireAndForget(fw::Navigator::instance().to(std::move(builder), {}, {}, {}, fw::Transition::Slide),
        QStringLiteral("BookResourcesController.openResourceDetail"));
}

IconName BookResourcesController::getCategoryIcon(const QString &label)
{
    static const QList<QPair<QString, IconName>> icons = {
        { QStringLiteral("全部"), BookResourcesIcons::apps },
        { QStringLiteral("语法"), Icons::school },
        { QStringLiteral("词汇"), Icons::menu_book },
        { QStringLiteral("文学"), Icons::auto_stories },
        { QStringLiteral("教材"), Icons::book },
        { QStringLiteral("练习"), Icons::edit_note },
        { QStringLiteral("其它"), Icons::more_horiz },
        { QStringLiteral("词典"), Icons::book },
        { QStringLiteral("阅读"), Icons::auto_stories },
    };
    for (const auto &[name, icon] : icons)
        if (name == label)
            return icon;
    return Icons::library_books;
}
