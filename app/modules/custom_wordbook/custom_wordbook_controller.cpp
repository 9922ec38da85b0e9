/*
 * Keeps the user's wordbooks, the create and edit form, the word search and the word selection in
 * observables, and changes them from server replies. Coroutines that use members after a wait hold
 * a QPointer to the controller and test it on resuming, since it can be destroyed meanwhile. Two
 * counters retire outdated search work: one for delayed keystrokes, one for requests already sent.
 * A successful save or add reloads the list first and then raises the changed flag, so listeners
 * find the new list in place.
 */
#include "modules/custom_wordbook/custom_wordbook_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/vocabulary_refresh.h"
#include "global/user_manager.h"
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"
#include "modules/custom_wordbook/wordbook_input_validator.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QSet>

namespace {
void customLog(const QString &line)
{
    LogUtils::printLog(CustomWordbookController::logTag, line);
}

// A missing envelope, a missing message and an empty message all lead to the fallback, so an error
// toast is not left blank by the server.
QString customMessageOr(const std::optional<ApiResponse<Json>> &envelope, const QString &fallback)
{
    const QString message = envelope ? envelope->message.value_or(QString()) : QString();
    return message.isEmpty() ? fallback : message;
}

// All four conditions must hold. A reply without "success" counts as refused, even with status 200
// and an envelope that reports isOk().
template <class T> bool customAccepted(const HttpResponse<ApiResponse<T>> &response)
{
    return response.statusCode == 200 && response.data && response.data->success.value_or(false)
        && response.data->isOk();
}
} // namespace

CustomWordbookController::CustomWordbookController(HttpUtils *http, QObject *parent)
    : BaseController(parent), service(http)
{
}

CustomWordbookController &CustomWordbookController::shared()
{
    fw::Container &container = fw::Container::instance();
    if (auto *found = container.tryFind<CustomWordbookController>())
        return *found;
    // The guard must be alive when put() runs, so that the controller is registered outside the
    // current route and outlives the page that asked for it first.
    fw::Container::ScopedNoRoute noRoute;
    return container.put<CustomWordbookController>(std::make_unique<CustomWordbookController>(), {}, true);
}

void CustomWordbookController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadMyCustomWordbooks(), QStringLiteral("CustomWordbookController.onInit"));
    // AuthService is optional here: if it is not registered yet, no sign-in listener is set up,
    // and later reloads come from the user-info listener below or from explicit calls.
    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
            if (signedIn) {
                customLog(QStringLiteral("用户登录，重新加载自定义词书"));
                fw::fireAndForget(loadMyCustomWordbooks(), QStringLiteral("CustomWordbookController.signIn"));
            } else {
                // Signing out empties the data at once instead of reloading, so the previous
                // user's books and typed text do not stay on screen.
                customLog(QStringLiteral("用户退出登录，清理自定义词书数据"));
                _clearCustomWordbookData();
            }
        }));
    }
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &) {
        customLog(QStringLiteral("用户信息变化，重新加载自定义词书"));
        fw::fireAndForget(loadMyCustomWordbooks(), QStringLiteral("CustomWordbookController.user"));
    }));
}

void CustomWordbookController::onClose()
{
    // Both counters move on, so a waiting keystroke timer and any search reply still under way
    // find their number outdated and leave the observables alone.
    _cancelPendingSearch();
    ++m_searchSerial;
    BaseController::onClose();
}

// ---- list -------------------------------------------------------------------------------------

QCoro::Task<> CustomWordbookController::loadMyCustomWordbooks()
{
    QPointer<CustomWordbookController> self(this);
    showLoading(QStringLiteral("加载词书中..."));
    // The catch block merely records two texts, the full one for the log and a friendlier one for
    // the toast. Success and failure then both run on to hideLoading(), and a non-empty `failure`
    // marks that an exception occurred.
    QString failure;
    QString reason;
    try {
        auto call = service.getMyCustomWordbooks();
        HttpResponse<ApiResponse<QList<CustomWordbook>>> response = co_await std::move(call);
        if (!self)
            co_return;
        // The list decoder has already dropped the books that did not decode, one by one.
        if (response.data && response.data->isOk()) {
            const ApiResponse<QList<CustomWordbook>> &envelope = *response.data;
            // A missing "success" is read as false. That branch empties the list, whereas an
            // exception leaves the books loaded earlier in place.
            if (envelope.success.value_or(false)) {
                myCustomWordbooks.set(envelope.data.value_or(QList<CustomWordbook>()));
            } else {
                const QString message = envelope.message.value_or(QString()).isEmpty() ? QStringLiteral("获取词书失败")
                                                                                       : *envelope.message;
                customLog(message);
                ToastUtils::showError(message);
                myCustomWordbooks.clear();
            }
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        customLog(QStringLiteral("加载词书失败: ") + failure);
        // The decoder's own words stay in the log.
        ToastUtils::showError(QStringLiteral("加载词书失败: ") + reason);
    }
    hideLoading();
}

// ---- form ---------------------------------------------------------------------------------------

CreateCustomWordbookRequest CustomWordbookController::_formRequest() const
{
    CreateCustomWordbookRequest request;
    request.title = titleController().trimmed();
    const QString description = descriptionController().trimmed();
    // A blank description stays unset, so the request's toJson() omits the key instead of sending
    // an empty text.
    if (!description.isEmpty())
        request.description = description;
    request.difficulty = selectedDifficulty();
    request.category = selectedCategory();
    request.isPublic = isPublic() ? 1 : 0;
    return request;
}

void CustomWordbookController::_closePage(QWidget *origin)
{
    fw::Navigator &navigator = fw::Navigator::instance();
    // Going back is right just while the page that started the save is still on top. If the user
    // has moved on during the request, back() would close some other page.
    if (origin && navigator.currentPage() == origin)
        navigator.back();
}

QCoro::Task<> CustomWordbookController::createCustomWordbook()
{
    if (titleController().trimmed().isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入词书标题"));
        co_return;
    }
    auto saving = _saveForm(false);
    co_await std::move(saving);
}

QCoro::Task<> CustomWordbookController::updateWordbook()
{
    // The id is checked first because _saveForm(true) dereferences editingWordbookId without
    // testing it again.
    if (!editingWordbookId || editingWordbookId->isEmpty()) {
        ToastUtils::showError(QStringLiteral("词书ID不能为空"));
        customLog(QStringLiteral("更新词书失败：词书ID为空"));
        co_return;
    }
    if (titleController().trimmed().isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入词书标题"));
        co_return;
    }
    auto saving = _saveForm(true);
    co_await std::move(saving);
}

QCoro::Task<> CustomWordbookController::_saveForm(bool editing)
{
    QPointer<CustomWordbookController> self(this);
    // The page is noted before the first wait; afterwards currentPage() could already be a
    // different one. The QPointer also covers the page being deleted in the meantime.
    QPointer<QWidget> origin = fw::Navigator::instance().currentPage();
    isSaving.set(true);
    const CreateCustomWordbookRequest form = _formRequest();
    QString failure;
    QString reason;
    try {
        // This lambda is called on the spot and is not a coroutine itself; it just picks the
        // service call and returns its task. Its reference captures are therefore used before the
        // wait below begins.
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = [&] {
            if (!editing)
                return service.createCustomWordbook(form);
            UpdateWordbookRequest request;
            request.wordbookId = *editingWordbookId;
            request.title = form.title;
            request.description = form.description;
            request.difficulty = form.difficulty;
            request.category = form.category;
            request.isPublic = form.isPublic;
            return service.updateWordbook(request);
        }();
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return;
        if (response.data && response.data->isOk()) {
            ToastUtils::showSuccess(editing ? QStringLiteral("词书更新成功！") : QStringLiteral("词书创建成功！"));
            // The form is cleared only on success, so after a refused or failed save the input is
            // still there for another try. Clearing also drops the editing id, which puts the form
            // back into create mode.
            _clearForm();
            auto reload = loadMyCustomWordbooks();
            co_await std::move(reload);
            if (!self)
                co_return;
            // The order matters: the reload has finished before listeners hear of the change, and
            // the page closes last. The reload is a wait of its own, hence the second test of
            // `self` just above.
            _emitCustomWordbookChangedEvent();
            _closePage(origin);
        } else {
            ToastUtils::showError(
                customMessageOr(response.data, editing ? QStringLiteral("更新失败") : QStringLiteral("创建失败")));
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        const QString prefix = editing ? QStringLiteral("更新词书失败: ") : QStringLiteral("创建词书失败: ");
        customLog(prefix + failure);
        ToastUtils::showError(prefix + reason);
    }
    isSaving.set(false);
}

void CustomWordbookController::fillEditForm(const CustomWordbook &book)
{
    editingWordbookId = book.wordbookId;
    titleController.set(book.title);
    descriptionController.set(book.description.value_or(QString()));
    selectedDifficulty.set(book.difficulty);
    selectedCategory.set(book.category);
    isPublic.set(book.isPublic == 1);
}

void CustomWordbookController::startCreating()
{
    // Only leftovers from editing are discarded. A half-typed new wordbook has no editing id, so
    // it survives leaving the form and coming back.
    if (editingWordbookId)
        _clearForm();
}

void CustomWordbookController::_clearForm()
{
    editingWordbookId.reset();
    titleController.set(QString());
    descriptionController.set(QString());
    selectedDifficulty.set(defaultDifficulty);
    selectedCategory.set(defaultCategory);
    isPublic.set(false);
}

// ---- learning plan ----------------------------------------------------------------------------

QCoro::Task<bool> CustomWordbookController::addCustomToLearn(QString wordbookId)
{
    const QList<CustomWordbook> &books = myCustomWordbooks.value();
    // The book is looked up in the loaded list, so an unknown id is refused without a request. The
    // iterator points into that list and must not be used after the wait further down, when a
    // reload may have replaced it.
    const auto it = std::find_if(
        books.begin(), books.end(), [&wordbookId](const CustomWordbook &b) { return b.wordbookId == wordbookId; });
    if (it == books.end()) {
        ToastUtils::showError(QStringLiteral("词书不存在"));
        co_return false;
    }
    // A book with exactly minWordsToLearn words passes. The message below spells out 20 as plain
    // text, so it has to be edited together with that constant.
    if (it->wordCount < minWordsToLearn) {
        ToastUtils::showError(
            QStringLiteral("词书需要至少20个单词才能添加到学习计划\n当前词书只有%1个单词").arg(it->wordCount));
        co_return false;
    }
    QPointer<CustomWordbookController> self(this);
    showLoading(QStringLiteral("添加到学习计划中..."));
    bool added = false;
    QString failure;
    QString reason;
    try {
        auto call = service.addCustomToLearn(AddWordbookRequest{ wordbookId });
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return false;
        if (customAccepted(response)) {
            ToastUtils::showSuccess(QStringLiteral("词书已添加到学习计划"));
            _refreshVocabularyData();
            // The result turns true here alone; refusals, exceptions and a destroyed controller
            // all give the caller false.
            added = true;
        } else if (response.statusCode == 200) {
            ToastUtils::showError(customMessageOr(response.data, QStringLiteral("添加失败")));
        } else {
            // For a status other than 200 the server's message is not consulted, and a general
            // try-again text is shown instead.
            ToastUtils::showError(QStringLiteral("添加失败，请稍后重试"));
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        customLog(QStringLiteral("添加到学习计划失败: ") + failure);
        ToastUtils::showError(QStringLiteral("添加到学习计划失败: ") + reason);
    }
    hideLoading();
    co_return added;
}

void CustomWordbookController::_refreshVocabularyData()
{
    try {
        fw::Container &container = fw::Container::instance();
        // A true answer ends the work here. Otherwise the "learning_completed" flag is set as a
        // second route, provided something has registered it.
        if (VocabularyRefresh::request(QStringLiteral("CustomWordbookController.refresh")))
            return;
        if (auto *done = container.tryFind<fw::Observable<bool>>(QStringLiteral("learning_completed")))
            done->set(true);
    } catch (...) {
        customLog(QStringLiteral("刷新数据失败: ") + fw::describeException(std::current_exception()));
    }
}

void CustomWordbookController::_clearCustomWordbookData()
{
    try {
        // Outdating the searches comes before emptying the lists, so a reply that arrives later
        // cannot refill them with the signed-out user's results.
        _cancelPendingSearch();
        ++m_searchSerial;
        // A running batch still holds the loading mark. Taking ownership away and hiding it here
        // means the batch, on resuming, sees that it is no longer the owner and does not hide it a
        // second time.
        if (m_batchOwner) {
            m_batchOwner = 0;
            hideLoading();
        }
        myCustomWordbooks.clear();
        searchResults.clear();
        selectedWords.clear();
        isSaving.set(false);
        isSearching.set(false);
        isBatchMode.set(false);
        isAllSelected.set(false);
        searchKeyword.set(QString());
        _clearForm();
        searchController.set(QString());
        batchInputController.set(QString());
        customLog(QStringLiteral("自定义词书数据已清理"));
    } catch (...) {
        customLog(QStringLiteral("清理自定义词书数据失败: ") + fw::describeException(std::current_exception()));
    }
}

void CustomWordbookController::_emitCustomWordbookChangedEvent()
{
    CustomWordbookChangedFlag::raise(logTag);
}

// ---- search -----------------------------------------------------------------------------------

void CustomWordbookController::_cancelPendingSearch()
{
    // The timer itself is not stopped. Its callback compares the number it captured with this one
    // and returns if they differ.
    ++m_debounceSerial;
}

void CustomWordbookController::searchRerororWords(const QString &text)
{
    _cancelPendingSearch();
    if (text.trimmed().isEmpty()) {
        searchResults.clear();
        isSearching.set(false);
        return;
    }
    // The searching mark goes up at the keystroke, not when the request leaves, so the delay
    // already counts as searching.
    isSearching.set(true);
    searchKeyword.set(text);
    // Each keystroke gets its own number. If one timer holds 5 and the next key makes the counter
    // 6, the first timer finds 5 against 6 and sends nothing, so a quick typist causes one
    // request.
    const int pending = m_debounceSerial;
    fw::Clock::instance().singleShot(searchDebounceMs, this, [this, pending, text] {
        if (pending != m_debounceSerial)
            return;
        fw::fireAndForget(_performSearch(text), QStringLiteral("CustomWordbookController.search"));
    });
}

QCoro::Task<> CustomWordbookController::_performSearch(QString text)
{
    QPointer<CustomWordbookController> self(this);
    // Taking a new number makes this the current search; a slower reply to an earlier one is
    // dropped at the checks below, whatever order the replies arrive in.
    const int request = ++m_searchSerial;
    const QString keyword = text.trimmed();
    customLog(QStringLiteral("开始搜索: ") + keyword);
    QString failure;
    QString reason;
    try {
        auto call = service.searchRerororWords(RerororWordSearchRequest{ keyword, false });
        HttpResponse<ApiResponse<QList<RerororWord>>> response = co_await std::move(call);
        if (!self || request != m_searchSerial)
            co_return;
        if (response.data && response.data->isOk()) {
            QList<WordRef> found;
            // Each search wraps its words in new shared objects, and selection goes by object. The
            // same word found again by a later search is thus a different entry and does not show
            // as selected.
            for (const RerororWord &word : response.data->data.value_or(QList<RerororWord>()))
                found.append(std::make_shared<const RerororWord>(word));
            searchResults.set(found);
            customLog(QStringLiteral("搜索结果: %1个单词").arg(found.size()));
        } else {
            const QString message = response.data ? response.data->message.value_or(QString()) : QString();
            const QString shown = message.isEmpty() ? QStringLiteral("搜索请求失败") : message;
            customLog(shown);
            ToastUtils::showError(shown);
            searchResults.clear();
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    // An overtaken search leaves quietly, without an error toast, and does not lower isSearching,
    // because the newer search is still using it.
    if (!self || request != m_searchSerial)
        co_return;
    if (!failure.isEmpty()) {
        customLog(QStringLiteral("搜索单词失败: ") + failure);
        ToastUtils::showError(QStringLiteral("搜索单词失败: ") + reason);
        searchResults.clear();
    }
    isSearching.set(false);
}

// Trimming also removes the carriage return of Windows line ends: "дом\r\n\n кот " becomes the two
// entries "дом" and "кот". Repeated lines are kept and searched again.
QStringList CustomWordbookController::batchLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

QString CustomWordbookController::batchLimitNotice(qsizetype total)
{
    // The first arg() fills both places marked %1 with the limit, and the second then fills %2
    // with the total, so the order of the two calls must stay.
    return QStringLiteral("单次批量搜索最多支持 %1 个单词\n已自动处理前 %1 个单词，共 %2 个")
        .arg(batchLimit)
        .arg(total);
}

QCoro::Task<> CustomWordbookController::performBatchSearch()
{
    const QString text = batchInputController().trimmed();
    if (text.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请输入要搜索的单词"));
        co_return;
    }
    QStringList lines = batchLines(text);
    if (lines.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请输入有效的单词"));
        co_return;
    }
    // The count is taken before the list is cut, so the notice and the log can still name how many
    // lines were entered.
    const qsizetype total = lines.size();
    if (total > batchLimit) {
        lines = lines.mid(0, batchLimit);
        ToastUtils::showInfo(batchLimitNotice(total));
        customLog(QStringLiteral("批量搜索数量超限: %1 > %2，已限制为 %2").arg(total).arg(batchLimit));
    }
    QPointer<CustomWordbookController> self(this);
    _cancelPendingSearch();
    // The batch draws from the same counter as single searches, so starting either kind outdates
    // the other. m_batchOwner is kept apart from it, because it records who must hide the loading
    // mark, not whose results count.
    const int batch = ++m_searchSerial;
    m_batchOwner = batch;
    showLoading(QStringLiteral("批量搜索中..."));
    isSearching.set(true);
    searchResults.clear();
    // The selection refers to results that were just emptied, so it goes with them and the batch
    // starts from nothing.
    clearSelectedWords();
    customLog(QStringLiteral("开始批量搜索，处理单词数量: %1").arg(lines.size())
        + (total > batchLimit ? QStringLiteral("（总数: %1）").arg(total) : QString()));
    bool current = true;
    QString failure;
    QString reason;
    try {
        // Lines are searched one after another, not in parallel. This keeps the results in input
        // order and lets each line see the words found by those before it.
        for (const QString &line : lines) {
            auto one = _searchSingleWord(line, batch);
            current = co_await std::move(one);
            if (!self)
                co_return;
            // False means something newer took over; the remaining lines are skipped, and so is
            // the closing toast.
            if (!current)
                break;
        }
        if (current) {
            const QString done = QStringLiteral("批量搜索完成，找到 %1 个单词").arg(searchResults.size());
            customLog(done);
            if (searchResults.isEmpty())
                ToastUtils::showInfo(QStringLiteral("未找到匹配的单词，请检查输入内容"));
            else
                ToastUtils::showSuccess(done);
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty() && batch == m_searchSerial) {
        customLog(QStringLiteral("批量搜索失败: ") + failure);
        ToastUtils::showError(QStringLiteral("批量搜索失败: ") + reason);
    }
    // An overtaken batch leaves the marks to what overtook it, unless nothing else owns them.
    if (m_batchOwner == batch) {
        // If batch 7 is outdated by a cleared search, the counter reads 8 while the owner is still
        // 7. The batch then hides its loading mark here but leaves isSearching alone, since that
        // may belong to the newer work.
        m_batchOwner = 0;
        hideLoading();
        if (batch == m_searchSerial)
            isSearching.set(false);
    }
}

// The answer says whether the batch is still current, not whether a word was found. A line that is
// refused, throws or has no match still gives true, so one bad line does not end the batch.
QCoro::Task<bool> CustomWordbookController::_searchSingleWord(QString line, int batch)
{
    if (batch != m_searchSerial)
        co_return false;
    QPointer<CustomWordbookController> self(this);
    try {
        auto call = service.searchRerororWords(RerororWordSearchRequest{ line.trimmed(), false });
        HttpResponse<ApiResponse<QList<RerororWord>>> response = co_await std::move(call);
        if (!self || batch != m_searchSerial)
            co_return false;
        if (customAccepted(response)) {
            // Words already in the results are skipped by wordId. If one line found ids 1 and 2
            // and the next returns 2 and 3, just 3 is added; adding each id to `known` also
            // removes repeats within one reply.
            QSet<QString> known;
            for (const WordRef &w : searchResults.value())
                known.insert(w->wordId);
            QList<WordRef> fresh;
            for (const RerororWord &word : response.data->data.value_or(QList<RerororWord>())) {
                if (known.contains(word.wordId))
                    continue;
                known.insert(word.wordId);
                fresh.append(std::make_shared<const RerororWord>(word));
            }
            // New words go in with a single update, and a line that brings nothing new leaves the
            // observable untouched.
            if (!fresh.isEmpty())
                searchResults.update([&fresh](QList<WordRef> &list) { list.append(fresh); });
        }
    } catch (...) {
        customLog(QStringLiteral("搜索单词失败: ") + line + QStringLiteral(", 错误: ")
            + fw::describeException(std::current_exception()));
    }
    co_return self &&batch == m_searchSerial;
}

// Stops both the waiting keystroke and the request under way and empties the results, but leaves
// the typed text alone. That is why onSearchTextChanged() calls this and not clearSearchResults(),
// which would erase what the user is typing.
void CustomWordbookController::_dropSearch()
{
    _cancelPendingSearch();
    ++m_searchSerial;
    isSearching.set(false);
    searchResults.clear();
}

void CustomWordbookController::clearSearchResults()
{
    _dropSearch();
    searchController.set(QString());
    searchKeyword.set(QString());
}

void CustomWordbookController::onSearchTextChanged(const QString &text)
{
    searchKeyword.set(text);
    searchController.set(text);
    // While typing, unsuitable text drops the search without a message; warnings are left to
    // submitSearch(), so a half-finished entry does not set off a toast at each key.
    if (!WordbookInputValidator::containsEnglish(text) && !text.trimmed().isEmpty()
        && WordbookInputValidator::isValidInput(text))
        searchRerororWords(text);
    else
        _dropSearch();
}

void CustomWordbookController::submitSearch()
{
    const QString keyword = searchKeyword().trimmed();
    if (keyword.isEmpty())
        return;
    // English is tested before general validity so that it gets its own explanation and not the
    // broader warning about invalid input.
    if (WordbookInputValidator::containsEnglish(keyword)) {
        ToastUtils::showWarning(QStringLiteral("不支持英文搜索，请输入俄语或中文"));
        return;
    }
    if (!WordbookInputValidator::isValidInput(keyword)) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的俄语或中文内容"));
        return;
    }
    searchController.set(keyword);
    // Submitting goes through the same delay as typing. It also cancels the timer of the last
    // keystroke, so the two do not send the request twice.
    searchRerororWords(keyword);
}

void CustomWordbookController::clearSearchField()
{
    searchController.set(QString());
    searchKeyword.set(QString());
    clearSearchResults();
}

void CustomWordbookController::setBatchMode(bool batch)
{
    isBatchMode.set(batch);
    if (batch) {
        searchController.set(QString());
        searchKeyword.set(QString());
        clearSearchResults();
    } else {
        // Leaving batch mode outdates a running batch, which stops at its next check. Results
        // gathered so far stay in the list; entering batch mode, by contrast, clears them.
        ++m_searchSerial;
        batchInputController.set(QString());
    }
}

// ---- selection --------------------------------------------------------------------------------

bool CustomWordbookController::isSelected(const WordRef &word) const
{
    // Compares shared pointers, so two objects with the same wordId count as different words here.
    // wordsToAdd() later merges such pairs by id.
    return selectedWords.value().contains(word);
}

void CustomWordbookController::addWordToSelection(const WordRef &word)
{
    if (!word)
        return;
    if (isSelected(word)) {
        ToastUtils::showInfo(QStringLiteral("该单词已在选择列表中"));
        return;
    }
    selectedWords.append(word);
    _updateAllSelectedStatus();
    ToastUtils::showSuccess(word->word + QStringLiteral(" 已添加到选择列表"));
}

void CustomWordbookController::removeWordFromSelection(const WordRef &word)
{
    const qsizetype at = selectedWords.value().indexOf(word);
    if (at >= 0)
        selectedWords.removeAt(at);
    // Recomputed even when the word was not in the selection, so the mark is brought in line with
    // the present results either way.
    _updateAllSelectedStatus();
}

void CustomWordbookController::_updateAllSelectedStatus()
{
    // Empty results are excluded on purpose of the first test: 0 of 0 would otherwise count as
    // everything selected. The rest compares the two sizes.
    isAllSelected.set(!searchResults.isEmpty() && selectedWords.size() == searchResults.size());
}

void CustomWordbookController::toggleSelectAll()
{
    if (isAllSelected()) {
        selectedWords.clear();
        isAllSelected.set(false);
        ToastUtils::showInfo(QStringLiteral("已取消全选"));
        return;
    }
    // The selection is replaced, not extended, so words picked from an earlier search are no
    // longer in it afterwards.
    selectedWords.set(searchResults.value());
    isAllSelected.set(true);
    ToastUtils::showInfo(QStringLiteral("已全选 %1 个单词").arg(searchResults.size()));
}

void CustomWordbookController::clearSelectedWords()
{
    selectedWords.clear();
    isAllSelected.set(false);
}

// Orders the chosen words as the results show them, then appends those selected from elsewhere.
// With results A, B, C and selection C, X, A the outcome is A, C, X. Null entries are dropped, and
// of several objects with one wordId the first met is kept, so the request has no repeated ids.
QList<WordRef> CustomWordbookController::wordsToAdd(const QList<WordRef> &results, const QList<WordRef> &selection)
{
    QSet<const RerororWord *> chosen;
    for (const WordRef &w : selection)
        chosen.insert(w.get());
    QList<WordRef> out;
    QSet<QString> ids;
    auto take = [&](const WordRef &w) {
        if (w && !ids.contains(w->wordId)) {
            ids.insert(w->wordId);
            out.append(w);
        }
    };
    QSet<const RerororWord *> taken;
    for (const WordRef &w : results)
        if (chosen.contains(w.get())) {
            take(w);
            taken.insert(w.get());
        }
    for (const WordRef &w : selection)
        if (!taken.contains(w.get()))
            take(w);
    return out;
}

QCoro::Task<> CustomWordbookController::addSelectedWordsToWordbook(QString wordbookId)
{
    if (selectedWords.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请先选择要添加的单词"));
        co_return;
    }
    // The mark is tested and set with no wait in between, so a second tap during the request finds
    // it raised and is ignored.
    if (isAdding()) {
        customLog(QStringLiteral("添加单词进行中，忽略重复请求"));
        co_return;
    }
    QPointer<CustomWordbookController> self(this);
    isAdding.set(true);
    showLoading(QStringLiteral("添加单词中..."));
    // The words are fixed before the request goes out; selecting or deselecting during the wait
    // does not alter what is sent.
    const QList<WordRef> words = wordsToAdd(searchResults.value(), selectedWords.value());
    QString failure;
    QString reason;
    try {
        if (words.isEmpty()) {
            ToastUtils::showError(QStringLiteral("没有可添加的单词"));
        } else {
            AddWordsToWordbookRequest request{ wordbookId, {} };
            for (const WordRef &w : words)
                request.wordIds.append(w->wordId);
            auto call = service.addWordsToWordbook(request);
            HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
            if (!self)
                co_return;
            if (customAccepted(response)) {
                ToastUtils::showSuccess(QStringLiteral("单词添加成功！"));
                // The selection is emptied on success alone, so after a refusal or an error the
                // user can try again without picking the words anew.
                clearSelectedWords();
                auto reload = loadMyCustomWordbooks();
                co_await std::move(reload);
                if (!self)
                    co_return;
                _emitCustomWordbookChangedEvent();
            } else {
                ToastUtils::showError(customMessageOr(response.data, QStringLiteral("添加失败")));
            }
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        customLog(QStringLiteral("添加单词失败: ") + failure);
        ToastUtils::showError(QStringLiteral("添加单词失败: ") + reason);
    }
    hideLoading();
    // Reached after success, refusal and exception alike. As it comes after the reload, further
    // adds stay blocked until the refreshed list has been handled.
    isAdding.set(false);
}
