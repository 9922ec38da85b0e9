/*
 * Keeps the store catalogue in memory and computes each page from it without another request.
 * _fetchCatalogue fills wordBookBeans; category, search and scroll actions then run
 * _loadVocabularyBooks, which gets one page from getVocabularyBooks and writes it to
 * vocabularyBooks. The filters run in a fixed order: public and reviewed, then category or
 * shuffle, then search, then the page cut. m_allOrderValid is cleared when the catalogue is
 * replaced or cleared or a category is selected, which forces a new shuffle. Coroutines that touch
 * the controller after a network wait hold a QPointer and stop if it is gone.
 */
#include "modules/wordbook_store/vocabulary_store_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/wordbook_store/vocabulary_api_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/effects/effect_random.h"
#include "widgets/learning/vocabulary_mapper_utils.h"
#include "widgets/scroll_controller.h"

#include <QPointer>

#include <algorithm>

namespace {
// Stands in for a missing category in the name filter and is the name that _sortCategories moves
// to the end.
const QString kStoreOther = QStringLiteral("其它");
const QString kStoreAll = QStringLiteral("全部");

void storeLog(const QString &message)
{
    LogUtils::printLog(VocabularyStoreController::logTag, message);
}

void storeError(const QString &prefix, std::exception_ptr error)
{
    const QString text = fw::describeException(error);
    LogUtils::printErrorStack(prefix + text, text, VocabularyStoreController::logTag);
}

// Without a registered AuthService the user counts as signed out.
bool storeSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

QString storeFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Only the integer 1 counts as public: 1.0 or true do not.
bool storeIsPublic(const Wordbook &book)
{
    return book.isPublicInteger && book.isPublic && *book.isPublic == 1.0;
}
} // namespace

// The scroll controller is a child of this object, so Qt deletes it along with the controller.
VocabularyStoreController::VocabularyStoreController(
    HttpUtils *http, std::shared_ptr<EffectRandom> random, QObject *parent)
    : BaseController(parent), m_api(http), m_random(random ? std::move(random) : std::make_shared<EffectRandom>()),
      m_scrollController(new ScrollController(this))
{
}

VocabularyStoreController::~VocabularyStoreController() = default;

QString VocabularyStoreController::categoryText(VocabularyCategory category)
{
    switch (category) {
    case VocabularyCategory::all:
        return kStoreAll;
    case VocabularyCategory::basicReroror:
        return QStringLiteral("基础俄语");
    case VocabularyCategory::business:
        return QStringLiteral("商务俄语");
    case VocabularyCategory::juniorHigh:
        return QStringLiteral("初高中俄语");
    case VocabularyCategory::other:
        return kStoreOther;
    }
    return kStoreOther;
}

// A set has no order, so the names are copied and sorted by code unit, not by locale. For 商务俄语, 其它
// and 初高中俄语 the sort gives 其它, 初高中俄语, 商务俄语; moving the catch-all then gives 初高中俄语, 商务俄语, 其它.
QStringList VocabularyStoreController::_sortCategories(const QSet<QString> &names)
{
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a < b; });
    if (sorted.size() < 2)
        return sorted;
    // "其它" is a catch-all: it goes after the named categories.
    if (sorted.removeOne(kStoreOther))
        sorted.append(kStoreOther);
    return sorted;
}

void VocabularyStoreController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(_loadInitialData(), QStringLiteral("VocabularyStoreController.onInit"));
    _setupScrollListener();
    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
            if (signedIn) {
                storeLog(QStringLiteral("用户登录，重新加载词书商店数据"));
                fw::fireAndForget(_loadInitialData(), QStringLiteral("VocabularyStoreController.signIn"));
            } else {
                storeLog(QStringLiteral("用户退出登录，清理词书商店数据"));
                _clearStoreData();
            }
        }));
    }
    // The id is stored before the listener is added, so that the listener has a value to compare
    // with.
    m_currentUserId = UserManager::instance().userInfo().userId;
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &user) {
        // Other changes to the user info keep the same id and end here; only a different id
        // reloads the catalogue.
        if (user.userId == m_currentUserId)
            return;
        m_currentUserId = user.userId;
        storeLog(QStringLiteral("用户切换，重新加载词书商店数据"));
        fw::fireAndForget(_loadInitialData(), QStringLiteral("VocabularyStoreController.userChange"));
    }));
}

void VocabularyStoreController::onClose()
{
    m_scrollController->attach(nullptr);
    // Cutting the scroll signals before the base class closes keeps a late scroll from starting
    // another page.
    m_scrollController->disconnect(this);
    BaseController::onClose();
}

QCoro::Task<> VocabularyStoreController::refreshData()
{
    auto loading = _loadInitialData();
    co_await std::move(loading);
}

QCoro::Task<> VocabularyStoreController::_loadInitialData()
{
    // The sign-in and user listeners can both call this around one login; the call that finds a
    // load running is dropped.
    if (isLoadingInitialData) {
        storeLog(QStringLiteral("正在加载中，跳过重复调用"));
        co_return;
    }
    QPointer<VocabularyStoreController> self(this);
    isLoadingInitialData = true;
    // The exception is carried out of the catch block so that it is handled only after the check
    // that the controller still exists.
    std::exception_ptr failure;
    try {
        if (!storeSignedIn()) {
            storeLog(QStringLiteral("用户未登录，提示跳转到登录页面"));
            _clearStoreData();
        } else {
            showLoading(QStringLiteral("加载中..."));
            auto fetching = _fetchCatalogue();
            co_await std::move(fetching);
            if (!self)
                co_return;
            // This runs even when _fetchCatalogue returned without a usable answer; the first page
            // then comes from the catalogue already held.
            auto paging = _loadVocabularyBooks();
            co_await std::move(paging);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure empties the category list and shows a toast, but leaves the catalogue and the
    // books on display as they are.
    if (failure) {
        storeError(QStringLiteral("加载初始数据失败: "), failure);
        categories.clear();
        ToastUtils::showError(QStringLiteral("加载数据失败，请稍后重试"));
    }
    // Success, failure and the signed-out case all pass here. If the flag stayed set, every later
    // load would be skipped.
    isLoadingInitialData = false;
    hideLoading();
}

QCoro::Task<> VocabularyStoreController::_fetchCatalogue()
{
    QPointer<VocabularyStoreController> self(this);
    auto call = m_api.allWordbooks();
    const HttpResponse<ApiResponse<QList<WordbooksBean>>> response = co_await std::move(call);
    if (!self)
        co_return;
    // Any answer without code 2000 or without groups ends here and keeps the previous catalogue
    // and categories. The order of the tests matters, since each one guards the dereference in the
    // next.
    if (!response.data || response.data->code != 2000 || !response.data->data || response.data->data->isEmpty())
        co_return;
    const QList<WordbooksBean> &groups = *response.data->data;
    QSet<QString> names;
    for (const WordbooksBean &group : groups)
        if (group.category && !group.category->isEmpty())
            names.insert(*group.category);
    wordBookBeans.set(groups);
    categories.set(_sortCategories(names));
    // The saved positions refer to the former book list and must not be applied to the new one.
    m_allOrderValid = false;
}

void VocabularyStoreController::_startFirstPage()
{
    fw::fireAndForget(_loadVocabularyBooks(), QStringLiteral("VocabularyStoreController.firstPage"));
}

// The shuffled order is kept on purpose of a steady list: the matches hold their relative places
// while the user types.
void VocabularyStoreController::updateSearchQuery(const QString &query)
{
    searchQuery.set(query);
    _startFirstPage();
}

// Selecting "全部" draws a new order even if it was already selected. The name must be emptied too,
// since a set name takes precedence over the enum value.
void VocabularyStoreController::selectCategory()
{
    selectedCategory.set(VocabularyCategory::all);
    selectedCategoryName.set(QString());
    m_allOrderValid = false;
    _startFirstPage();
}

// The name does the filtering in getVocabularyBooks; the enum value only moves the selector away
// from `all`.
void VocabularyStoreController::selectCategoryByName(const QString &name)
{
    selectedCategoryName.set(name);
    selectedCategory.set(VocabularyCategory::other);
    m_allOrderValid = false;
    _startFirstPage();
}

// The body has no co_await, so a call computes its page and resets the loading flags in one go. A
// first page replaces the list, a further page is appended to it.
QCoro::Task<> VocabularyStoreController::_loadVocabularyBooks(bool loadMore)
{
    int page = 1;
    if (loadMore) {
        isLoadingMore.set(true);
        // The new number is written to currentPage only after the books were appended, so an
        // exception before that leaves the same page to be asked for again.
        page = currentPage() + 1;
    } else {
        isLoading.set(true);
        currentPage.set(1);
        hasMoreData.set(true);
    }
    try {
        storeLog(QStringLiteral("开始加载词书数据: category=%1, categoryName=%2, level=初级, page=%3, loadMore=%4")
                     .arg(categoryText(selectedCategory()), selectedCategoryName())
                     .arg(page)
                     .arg(storeFlag(loadMore)));
        // An empty name or query becomes nullopt, which means no filter.
        const std::optional<QString> name
            = selectedCategoryName().isEmpty() ? std::nullopt : std::optional<QString>(selectedCategoryName());
        const std::optional<QString> query
            = searchQuery().isEmpty() ? std::nullopt : std::optional<QString>(searchQuery());
        const QList<Wordbook> books = getVocabularyBooks(selectedCategory(), name, page, pageSize, query);
        storeLog(QStringLiteral("获取到词书数据: %1 本 (page=%2)").arg(books.size()).arg(page));
        if (loadMore)
            vocabularyBooks.update([&books](QList<Wordbook> &list) { list.append(books); });
        else
            vocabularyBooks.set(books);
        // A short page marks the end. 45 books give pages of 20, 20 and 5, and the 5 stops paging;
        // with 40 books the second page is full, so a third, empty one is needed to stop it.
        hasMoreData.set(books.size() >= pageSize);
        if (loadMore)
            currentPage.set(page);
        storeLog(QStringLiteral("词书数据加载完成: 当前总数=%1, hasMoreData=%2, currentPage=%3")
                     .arg(vocabularyBooks.size())
                     .arg(storeFlag(hasMoreData()))
                     .arg(currentPage()));
    } catch (...) {
        storeError(QStringLiteral("加载词书数据失败: "), std::current_exception());
        // A failed first page empties the list; a failed further page keeps the books already
        // shown.
        if (!loadMore)
            vocabularyBooks.clear();
    }
    isLoading.set(false);
    isLoadingMore.set(false);
    co_return;
}

// Returns the books in catalogue order, group by group. m_allOrder holds positions in this list,
// so the order must stay the same between calls on the same catalogue.
QList<Wordbook> VocabularyStoreController::_flattenedPublicBooks() const
{
    QList<Wordbook> books;
    for (const WordbooksBean &group : wordBookBeans()) {
        if (!group.wordbooks)
            continue;
        for (const Wordbook &received : *group.wordbooks) {
            if (!storeIsPublic(received) || !VocabularyMapperUtils::isReviewed(received.reviewStatus))
                continue;
            // The copy lets the group's category replace the book's own without changing
            // wordBookBeans. A group without a category leaves the book's value in place.
            Wordbook book = received;
            if (group.category)
                book.category = group.category;
            books.append(std::move(book));
        }
    }
    return books;
}

// Puts the books into the saved order, drawing a new one only when it is marked invalid or its
// length differs. Reusing it is what makes page 2 continue page 1.
void VocabularyStoreController::_applyShuffledOrder(QList<Wordbook> &books)
{
    // The size test also keeps the saved positions within range of the list passed in.
    if (!m_allOrderValid || m_allOrder.size() != books.size()) {
        m_allOrder.resize(books.size());
        for (int i = 0; i < m_allOrder.size(); ++i)
            m_allOrder[i] = i;
        // Shuffles from the end, swapping each position with one drawn from those up to and
        // including it. With [0, 1, 2], drawing 0 for i = 2 gives [2, 1, 0]; drawing 1 for i = 1
        // changes nothing, so the third book comes first.
        for (int i = int(m_allOrder.size()) - 1; i > 0; --i)
            std::swap(m_allOrder[i], m_allOrder[m_random->nextInt(i + 1)]);
        m_allOrderValid = true;
    }
    QList<Wordbook> ordered;
    ordered.reserve(books.size());
    // Each position occurs exactly once in m_allOrder, so no book is moved from twice.
    for (int index : std::as_const(m_allOrder))
        ordered.append(std::move(books[index]));
    books = std::move(ordered);
}

QList<Wordbook> VocabularyStoreController::getVocabularyBooks(VocabularyCategory category,
    const std::optional<QString> &categoryName, int page, int size, const std::optional<QString> &query)
{
    try {
        if (wordBookBeans.isEmpty()) {
            storeLog(QStringLiteral("wordBookBeans为空，返回空列表"));
            return {};
        }
        QList<Wordbook> books = _flattenedPublicBooks();
        storeLog(QStringLiteral("过滤公开词书后: %1 本").arg(books.size()));
        // A category name wins over the enum value. Books without a category count as "其它", so
        // they turn up under that name.
        if (categoryName && !categoryName->isEmpty() && *categoryName != kStoreAll) {
            const qsizetype before = books.size();
            books.removeIf(
                [&categoryName](const Wordbook &b) { return b.category.value_or(kStoreOther) != *categoryName; });
            storeLog(QStringLiteral("按真实分类过滤: %1, 过滤前: %2, 过滤后: %3")
                         .arg(*categoryName)
                         .arg(before)
                         .arg(books.size()));
        } else if (category == VocabularyCategory::all) {
            storeLog(QStringLiteral("全部分类：不进行分类过滤，显示所有词书: %1 本").arg(books.size()));
            // The shuffle comes before the search because the saved positions refer to the full
            // public list. After a search the length would vary with the query and force a new
            // order each time.
            _applyShuffledOrder(books);
        } else {
            const qsizetype before = books.size();
            books.removeIf(
                [category](const Wordbook &b) { return VocabularyMapperUtils::mapCategory(b.category) != category; });
            storeLog(QStringLiteral("按枚举分类过滤: %1, 过滤前: %2, 过滤后: %3")
                         .arg(categoryText(category))
                         .arg(before)
                         .arg(books.size()));
        }
        if (query && !query->isEmpty()) {
            // Both sides are lowercased, and a book stays if its title, category or description
            // contains the query.
            const QString needle = query->toLower();
            const qsizetype before = books.size();
            books.removeIf([&needle](const Wordbook &b) {
                if (b.title && b.title->toLower().contains(needle))
                    return false;
                if (VocabularyMapperUtils::safeToString(b.category).toLower().contains(needle))
                    return false;
                return !(b.description && b.description->toLower().contains(needle));
            });
            storeLog(
                QStringLiteral("按搜索过滤: %1, 过滤前: %2, 过滤后: %3").arg(*query).arg(before).arg(books.size()));
        }
        storeLog(QStringLiteral("所有过滤完成，最终词书数量: %1").arg(books.size()));
        // Pages count from 1: with 45 books, page 2 of size 20 covers positions 20 to 39 and page
        // 3 covers 40 to 44. The arithmetic uses qsizetype so that the product is not formed in
        // int.
        const qsizetype start = qsizetype(size) * (page - 1);
        // A page below 1 would give a negative start, and a start at or past the end means there
        // is nothing left; both return an empty page.
        if (page < 1 || size < 1 || start >= books.size()) {
            storeLog(QStringLiteral("分页索引超出范围: startIndex=%1, total=%2").arg(start).arg(books.size()));
            return {};
        }
        const qsizetype end = std::min<qsizetype>(books.size(), qsizetype(page) * size);
        storeLog(QStringLiteral("分页结果: page=%1, pageSize=%2, startIndex=%3, endIndex=%4, 返回数量: %5, 总数量: %6")
                     .arg(page)
                     .arg(size)
                     .arg(start)
                     .arg(end)
                     .arg(end - start)
                     .arg(books.size()));
        return books.mid(start, end - start);
    } catch (...) {
        storeError(QStringLiteral("获取词书数据异常: "), std::current_exception());
        return {};
    }
}

void VocabularyStoreController::_setupScrollListener()
{
    connect(m_scrollController, &ScrollController::positionChanged, this, [this] {
        // With an extent of 1000 the next page is requested from offset 800 on. If the whole
        // extent is under 200, any position change from offset 0 on meets the test.
        if (m_scrollController->offset() >= m_scrollController->maxScrollExtent() - loadMoreThreshold && hasMoreData()
            && !isLoadingMore())
            fw::fireAndForget(loadMoreVocabularyBooks(), QStringLiteral("VocabularyStoreController.scroll"));
    });
}

QCoro::Task<> VocabularyStoreController::loadMoreVocabularyBooks()
{
    // The scroll listener has tested this already, but the method is public and can be called
    // directly.
    if (!hasMoreData() || isLoadingMore()) {
        storeLog(QStringLiteral("跳过加载更多: hasMoreData=%1, isLoadingMore=%2")
                     .arg(storeFlag(hasMoreData()), storeFlag(isLoadingMore())));
        co_return;
    }
    storeLog(
        QStringLiteral("开始加载更多: 当前页码=%1, 当前词书数量=%2").arg(currentPage()).arg(vocabularyBooks.size()));
    auto loading = _loadVocabularyBooks(true);
    co_await std::move(loading);
    storeLog(QStringLiteral("加载更多完成: 新页码=%1, 总词书数量=%2, hasMoreData=%3")
                 .arg(currentPage())
                 .arg(vocabularyBooks.size())
                 .arg(storeFlag(hasMoreData())));
}

// The id is taken by value because the coroutine still needs it after the await, when a caller's
// string may be gone.
QCoro::Task<> VocabularyStoreController::addVocabularyBook(QString wordbookId)
{
    if (addingBookIds().contains(wordbookId))
        co_return;
    QPointer<VocabularyStoreController> self(this);
    addingBookIds.update([&wordbookId](QSet<QString> &ids) { ids.insert(wordbookId); });
    std::exception_ptr failure;
    bool added = false;
    try {
        // The callback only logs, since addWordbook shows the error toast itself.
        auto onError = [](const QString &message) { storeLog(QStringLiteral("添加词书失败: ") + message); };
        auto adding = VocabularyApiUtils::addWordbook(wordbookId, onError, [] {});
        added = co_await std::move(adding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (added && !failure) {
        // The book is marked as added before its id leaves addingBookIds, so there is no moment at
        // which it is neither adding nor added.
        _updateBookAddedStatus(wordbookId);
        // The plan controller is looked up inside the task, when it runs; if none is registered,
        // there is nothing to refresh.
        fw::microtask(this, [] {
            if (auto *plan = fw::Container::instance().tryFind<VocabularyController>())
                fw::fireAndForget(plan->refreshData(), QStringLiteral("VocabularyStoreController.refreshPlan"));
        });
    }
    addingBookIds.update([&wordbookId](QSet<QString> &ids) { ids.remove(wordbookId); });
    // Rethrown only after the id was removed; otherwise the check at the top would turn away every
    // later attempt for this book.
    if (failure)
        std::rethrow_exception(failure);
}

// Marks the book in both lists because vocabularyBooks holds copies: the catalogue supplies later
// pages and searches, the other list is what is shown now.
void VocabularyStoreController::_updateBookAddedStatus(const QString &wordbookId)
{
    wordBookBeans.update([&wordbookId](QList<WordbooksBean> &groups) {
        for (WordbooksBean &group : groups) {
            if (!group.wordbooks)
                continue;
            for (Wordbook &book : *group.wordbooks) {
                if (book.wordbookId == wordbookId) {
                    book.setAdded(true);
                    // Leaves only the current group, so a book listed in several groups is marked
                    // in each.
                    break;
                }
            }
        }
    });
    vocabularyBooks.update([&wordbookId](QList<Wordbook> &books) {
        for (Wordbook &book : books) {
            if (book.wordbookId == wordbookId) {
                book.setAdded(true);
                break;
            }
        }
    });
}

// Runs on sign-out and when a load finds nobody signed in. It empties the books, catalogue,
// categories, category name and query, and drops the shuffled order along with the catalogue it
// refers to.
void VocabularyStoreController::_clearStoreData()
{
    try {
        vocabularyBooks.clear();
        wordBookBeans.clear();
        categories.clear();
        selectedCategoryName.set(QString());
        searchQuery.set(QString());
        m_allOrderValid = false;
        storeLog(QStringLiteral("词书商店数据已清理"));
    } catch (...) {
        storeLog(QStringLiteral("清理词书商店数据失败: ") + fw::describeException(std::current_exception()));
    }
}
