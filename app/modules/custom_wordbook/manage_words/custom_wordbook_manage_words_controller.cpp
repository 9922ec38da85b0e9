/*
 * Loads a wordbook's words page by page, keeps the selection, and removes words through the
 * wordbook service. First pages, further pages and searches run through _loadWords, where
 * m_firstPageGeneration decides whether a finished request may still change the list. Both kinds
 * of deletion go through _removeWords, which updates the loaded words and the total, then checks
 * the public minimum and refreshes the wordbook list. Coroutines that use members after a wait
 * hold a QPointer to the controller and test it first, because the page can close while a request
 * runs.
 */
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QSet>

namespace {
void manageLog(const QString &line)
{
    LogUtils::printLog(CustomWordbookManageWordsController::logTag, line);
}

// A missing code is logged as -1. The message goes in last, so a percent sign and digit inside it
// are not taken for a placeholder.
QString manageEnvelopeText(const std::optional<ApiResponse<Json>> &envelope)
{
    if (!envelope)
        return QStringLiteral("null");
    return QStringLiteral("code=%1, success=%2, message=%3")
        .arg(envelope->code.value_or(-1))
        .arg(envelope->success.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(envelope->message.value_or(QString()));
}

// An absent envelope, an absent message and an empty message give the fallback, so the text shown
// is not blank.
QString manageMessageOr(const std::optional<ApiResponse<Json>> &envelope, const QString &fallback)
{
    const QString message = envelope ? envelope->message.value_or(QString()) : QString();
    return message.isEmpty() ? fallback : message;
}

// Both the success flag and isOk must hold; a response without a body or without the flag counts
// as refused.
bool manageRemovalAccepted(const HttpResponse<ApiResponse<Json>> &response)
{
    return response.data && response.data->success.value_or(false) && response.data->isOk();
}
} // namespace

// The parameter shares the member's name and is moved from, so the visibility is read through
// this->book. That relies on book being declared before _isWordbookCurrentlyPublic. The flag is
// separate because book is const and cannot follow a later switch to private.
CustomWordbookManageWordsController::CustomWordbookManageWordsController(
    CustomWordbook book, HttpUtils *http, QObject *parent)
    : BaseController(parent), book(std::move(book)), service(http), _isWordbookCurrentlyPublic(this->book.isPublic == 1)
{
}

void CustomWordbookManageWordsController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(_loadWords(), QStringLiteral("CustomWordbookManageWordsController.onInit"));
    // The total starts from the book's own count, because _loadWords does not set it; in this
    // class deletions and sign-out change it later.
    totalWordCount.set(book.wordCount);
    // AuthService may not be registered; the page then works without reacting to sign-in and
    // sign-out.
    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
            if (signedIn) {
                manageLog(QStringLiteral("用户登录，重新加载单词数据"));
                fw::fireAndForget(_loadWords(), QStringLiteral("CustomWordbookManageWordsController.signIn"));
            } else {
                manageLog(QStringLiteral("用户退出登录，清理单词数据"));
                _clearWordData();
            }
        }));
    }
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &) {
        manageLog(QStringLiteral("用户信息变化，重新加载单词数据"));
        fw::fireAndForget(_loadWords(), QStringLiteral("CustomWordbookManageWordsController.user"));
    }));
    _listenToCustomWordbookEvents();
}

void CustomWordbookManageWordsController::onClose()
{
    // Makes a request still under way stale, so its answer no longer changes the list after
    // closing.
    ++m_firstPageGeneration;
    BaseController::onClose();
}

void CustomWordbookManageWordsController::_listenToCustomWordbookEvents()
{
    try {
        fw::Clock::instance().singleShot(customEventDelayMs, this, [this] {
            std::optional<fw::Worker> worker = CustomWordbookChangedFlag::listen(this, logTag, [this] {
                manageLog(QStringLiteral("收到自定义词书变化事件，重新加载单词数据"));
                fw::fireAndForget(_loadWords(), QStringLiteral("CustomWordbookManageWordsController.changed"));
                return true;
            });
            if (worker)
                workers.push_back(std::move(*worker));
        });
    } catch (...) {
        manageLog(QStringLiteral("设置自定义词书变化事件监听失败: ") + fw::describeException(std::current_exception()));
    }
}

// A first page replaces the words and raises m_firstPageGeneration; a further page appends and
// remembers the generation it started under. Example: page 2 is requested under generation 4, a
// search raises it to 5, and the answer for page 2 then fails the comparison and is dropped.
QCoro::Task<> CustomWordbookManageWordsController::_loadWords(bool isLoadMore, std::optional<QString> keyword, int page)
{
    if (isLoadMore) {
        if (isLoadingMore() || !hasMore())
            co_return;
        isLoadingMore.set(true);
    } else {
        if (isLoading()) {
            // Loaded once the running first page is in, with the field's text then.
            m_searchPending = true;
            co_return;
        }
        isLoading.set(true);
        ++m_firstPageGeneration;
        // Records what this load asked for, so that a search queued meanwhile can tell whether it
        // still needs a request of its own.
        m_loadingKeyword = keyword;
    }
    QPointer<CustomWordbookManageWordsController> self(this);
    const int generation = m_firstPageGeneration;
    QString failure;
    QString reason;
    try {
        WordbookWordsRequest request;
        request.wordbookId = book.wordbookId;
        request.page = page;
        request.pageSize = pageSize;
        request.keyword = keyword;
        auto call = service.getWordbookWords(request);
        HttpResponse<Json> response = co_await std::move(call);
        if (!self)
            co_return;
        const bool current = generation == m_firstPageGeneration;
        const Json *body = response.data ? &*response.data : nullptr;
        // The request must still be current, the status 200, and the body an object with success
        // true and data that is not null. An answer that fails a test leaves the words and page
        // numbers as they were.
        if (current && response.statusCode == 200 && body && body->is_object() && body->value("success", false) == true
            && body->contains("data") && !(*body)["data"].is_null()) {
            const WordbookWordsResponse pageData = WordbookWordsResponse::fromJson((*body)["data"]);
            QList<RerororWord> loaded;
            for (const RerororWordDto &dto : pageData.words)
                loaded.append(dto.toRerororWord());
            if (isLoadMore)
                words.update([&loaded](QList<RerororWord> &list) { list.append(loaded); });
            else {
                words.set(loaded);
                // Set together with the words, so loadMoreWords continues with the filter on
                // screen and not with text typed since.
                m_shownKeyword = keyword;
            }
            currentPage.set(int(pageData.currentPage));
            totalPages.set(int(pageData.totalPages));
            // Page 2 of 3 leaves hasMore true; page 3 of 3 ends the paging.
            hasMore.set(pageData.currentPage < pageData.totalPages);
        }
    } catch (...) {
        // The exception can arrive after the controller is gone, so just locals are filled here;
        // the log and the toast follow the check below.
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        manageLog(QStringLiteral("加载单词失败: ") + failure);
        ToastUtils::showError(QStringLiteral("加载单词失败: ") + reason);
    }
    if (isLoadMore) {
        isLoadingMore.set(false);
        co_return;
    }
    // Runs for stale answers too, since _clearWordData leaves isLoading alone. If it stayed set,
    // later first pages would be queued and not loaded.
    isLoading.set(false);
    if (m_searchPending) {
        m_searchPending = false;
        // Reads the field as it is now, so several keystrokes during one load lead to one request.
        // With "a" loading and "ab" then "abc" typed, "abc" is fetched; if the text is back at
        // "a", nothing more is requested.
        const QString wanted = searchController().trimmed();
        const std::optional<QString> next = wanted.isEmpty() ? std::nullopt : std::optional<QString>(wanted);
        if (next != m_loadingKeyword)
            searchWords(searchController());
    }
}

// Asks for the page after the last one received: with currentPage 2 it requests page 3.
QCoro::Task<> CustomWordbookManageWordsController::loadMoreWords()
{
    if (!hasMore() || isLoadingMore())
        co_return;
    auto loading = _loadWords(true, m_shownKeyword, currentPage() + 1);
    co_await std::move(loading);
}

// If a first page is already loading, _loadWords marks the search as pending and later takes the
// text from searchController, so callers must store it there too. Blank text loads the unfiltered
// list.
void CustomWordbookManageWordsController::searchWords(const QString &text)
{
    currentPage.set(1);
    hasMore.set(true);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        fw::fireAndForget(_loadWords(), QStringLiteral("CustomWordbookManageWordsController.search"));
    else
        fw::fireAndForget(_loadWords(false, trimmed), QStringLiteral("CustomWordbookManageWordsController.search"));
}

void CustomWordbookManageWordsController::clearSearch()
{
    searchController.set(QString());
    searchWords(QString());
}

void CustomWordbookManageWordsController::toggleWordSelection(const QString &wordId)
{
    const qsizetype at = selectedWordIds.value().indexOf(wordId);
    if (at >= 0)
        selectedWordIds.removeAt(at);
    else
        selectedWordIds.append(wordId);
}

void CustomWordbookManageWordsController::enterSelectionMode()
{
    isSelectionMode.set(true);
}

void CustomWordbookManageWordsController::exitSelectionMode()
{
    isSelectionMode.set(false);
    // The selection ends with the mode, so the next one starts empty.
    selectedWordIds.clear();
}

void CustomWordbookManageWordsController::selectAll()
{
    if (words.isEmpty())
        return;
    // Compares counts, not ids. With 20 words loaded, 19 selected become 20, and 20 become none.
    // Words on pages not yet loaded are left out.
    if (selectedWordIds.size() == words.size()) {
        selectedWordIds.clear();
        return;
    }
    QStringList ids;
    for (const RerororWord &w : words.value())
        ids.append(w.wordId);
    selectedWordIds.set(ids);
}

QPair<qsizetype, qsizetype> CustomWordbookManageWordsController::_removeLoaded(const QStringList &ids)
{
    const QSet<QString> gone(ids.begin(), ids.end());
    const qsizetype before = words.size();
    words.update([&gone](QList<RerororWord> &list) {
        list.removeIf([&gone](const RerororWord &w) { return gone.contains(w.wordId); });
    });
    return { before, words.size() };
}

// Takes the word by value, so the coroutine does not depend on a list entry that may be gone
// before the answer arrives.
QCoro::Task<bool> CustomWordbookManageWordsController::deleteSingleWord(RerororWord word)
{
    auto removing = _removeWords({ word.wordId }, word.word);
    co_return co_await std::move(removing);
}

QCoro::Task<bool> CustomWordbookManageWordsController::deleteSelectedWords()
{
    if (selectedWordIds.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请先选择要删除的单词"));
        co_return false;
    }
    // The ids are copied into the coroutine, so taps during the request do not change what is
    // removed afterwards.
    auto removing = _removeWords(selectedWordIds.value(), std::nullopt);
    co_return co_await std::move(removing);
}

// Local state changes after the server has accepted the request: first the loaded words and the
// total, then the selection for a batch. A refusal, an error or a controller destroyed during the
// request gives false.
QCoro::Task<bool> CustomWordbookManageWordsController::_removeWords(QStringList ids, std::optional<QString> single)
{
    QPointer<CustomWordbookManageWordsController> self(this);
    bool removed = false;
    QString failure;
    QString reason;
    try {
        auto call = service.removeWordsFromWordbook(RemoveWordsFromWordbookRequest{ book.wordbookId, ids });
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return false;
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("删除失败，请稍后重试"));
        } else {
            manageLog((single ? QStringLiteral("删除响应: ") : QStringLiteral("批量删除响应: "))
                + manageEnvelopeText(response.data));
            if (manageRemovalAccepted(response)) {
                // Counts the ids requested, not the cards that disappear. A selection can outlast
                // a search that replaced the loaded words, so before minus after may be smaller
                // than n. With a total of 31 and 2 ids, the total becomes 29.
                const int n = int(ids.size());
                const auto [before, after] = _removeLoaded(ids);
                _decreaseWordCount(n);
                if (single) {
                    manageLog(QStringLiteral("删除单词后: 之前%1个，现在%2个").arg(before).arg(after));
                    ToastUtils::showSuccess(QStringLiteral("已删除单词 \"%1\"").arg(*single));
                } else {
                    manageLog(
                        QStringLiteral("批量删除单词后: 之前%1个，现在%2个，删除了%3个").arg(before).arg(after).arg(n));
                    selectedWordIds.clear();
                    ToastUtils::showSuccess(QStringLiteral("已删除 %1 个单词").arg(n));
                }
                removed = true;
            } else {
                ToastUtils::showError(manageMessageOr(response.data, QStringLiteral("删除失败")));
            }
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        manageLog(QStringLiteral("删除单词失败: ") + failure);
        ToastUtils::showError(QStringLiteral("删除单词失败: ") + reason);
    }
    // Awaited outside the try block, so an error in the adjustments is not reported as a failed
    // deletion. Afterwards just a local is read, so the controller needs no further check.
    if (removed) {
        auto after = _handlePostDeletionAdjustments();
        co_await std::move(after);
    }
    co_return removed;
}

// The visibility request finishes before the wordbook list is reloaded, so the reload comes after
// the switch.
QCoro::Task<> CustomWordbookManageWordsController::_handlePostDeletionAdjustments()
{
    QPointer<CustomWordbookManageWordsController> self(this);
    auto limit = _ensurePublicWordCountLimit();
    co_await std::move(limit);
    if (self)
        _refreshMyVocabularyPage();
}

// Switches a public book to private below minPublicWords: a total of 30 stays public, 29 does not.
// _isAdjustingVisibility stops a second deletion from sending the same request meanwhile. A
// refused or failed request is logged and the flag stays public, so the next deletion tries again.
QCoro::Task<> CustomWordbookManageWordsController::_ensurePublicWordCountLimit()
{
    if (!_isWordbookCurrentlyPublic || totalWordCount() >= minPublicWords || _isAdjustingVisibility)
        co_return;
    QPointer<CustomWordbookManageWordsController> self(this);
    _isAdjustingVisibility = true;
    QString failure;
    try {
        UpdateWordbookRequest request;
        request.wordbookId = book.wordbookId;
        request.isPublic = 0;
        auto call = service.updateWordbook(request);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return;
        if (response.data && response.data->isOk()) {
            _isWordbookCurrentlyPublic = false;
            ToastUtils::showInfo(QStringLiteral("词书单词数少于30个，已自动切换为私有"));
        } else {
            manageLog(manageMessageOr(response.data, QStringLiteral("自动调整可见性失败")));
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        manageLog(QStringLiteral("自动调整词书可见性失败: ") + failure);
    // Reached after success, refusal and exception alike; left set, the flag would block later
    // switches.
    _isAdjustingVisibility = false;
}

void CustomWordbookManageWordsController::_refreshMyVocabularyPage()
{
    try {
        auto *list = fw::Container::instance().tryFind<CustomWordbookController>();
        if (!list) {
            manageLog(QStringLiteral("CustomWordbookController 未注册，跳过刷新"));
            return;
        }
        fw::fireAndForget(list->loadMyCustomWordbooks(), QStringLiteral("CustomWordbookManageWordsController.refresh"));
    } catch (...) {
        manageLog(QStringLiteral("刷新我的词书页面失败: ") + fw::describeException(std::current_exception()));
    }
}

// The total stops at zero: 1 less 3 gives 0.
void CustomWordbookManageWordsController::_decreaseWordCount(int count)
{
    if (count > 0)
        totalWordCount.set(qMax(0, totalWordCount() - count));
}

// Raises the generation first, so a request still running at sign-out cannot put words back.
// isLoading is not touched, because the running load resets it when it ends.
void CustomWordbookManageWordsController::_clearWordData()
{
    try {
        ++m_firstPageGeneration;
        words.clear();
        selectedWordIds.clear();
        isSelectionMode.set(false);
        totalWordCount.set(0);
        currentPage.set(1);
        totalPages.set(1);
        isLoadingMore.set(false);
        hasMore.set(true);
        searchController.set(QString());
        m_shownKeyword.reset();
        manageLog(QStringLiteral("单词数据已清理"));
    } catch (...) {
        manageLog(QStringLiteral("清理单词数据失败: ") + fw::describeException(std::current_exception()));
    }
}
