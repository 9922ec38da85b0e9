/*
 * Holds the word list of one wordbook and keeps it in step with scrolling, search, sign-in state
 * and changes to custom wordbooks. The list's own paging, searches and reloads go through
 * loadWordbookWords, which numbers its requests in `m_requestSerial` so that only the newest reply
 * is applied. onInit creates the scroll controller and wires the triggers; onClose cuts the
 * scrolling and stops the audio service. saveCurrentState and restoreSavedState bracket a quick
 * review, which reuses the same list. Speech and picture export are handed to `m_audio` and
 * `m_export`.
 */
#include "modules/wordbook_words/wordbook_words_controller.h"

#include "base/model/wordbook_word_records.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/wordbook_words/wordbook_audio_service.h"
#include "modules/wordbook_words/wordbook_export_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/scroll_controller.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace {
void wordsLog(const QString &message)
{
    LogUtils::printLog(WordbookWordsController::logTag, message);
}

void wordsErrorStack(const QString &prefix, const QString &error)
{
    LogUtils::printErrorStack(prefix + error, error, WordbookWordsController::logTag);
}

// Clamps before narrowing, so the result stays a valid count: -5 becomes 0 and 3000000000 becomes
// 2147483647.
int wordsClampInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}
} // namespace

// Only stores the arguments and builds the helpers; the wordbook id is read and the first page
// requested in onInit.
WordbookWordsController::WordbookWordsController(
    QVariant arguments, HttpUtils *http, std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : BaseController(parent), m_api(std::make_unique<VocabularyApi>(http)),
      m_audio(new WordbookAudioService(std::move(speech), this)),
      m_export(std::make_unique<WordbookExportService>(http)), m_arguments(std::move(arguments))
{
}

// Defined here, where the export service's full type is included, because a unique_ptr needs the
// complete type to delete its object.
WordbookWordsController::~WordbookWordsController() = default;

void WordbookWordsController::onInit()
{
    BaseController::onInit();
    _scrollController = new ScrollController(this);
    _setupScrollListener();
    const QVariantMap args = m_arguments.toMap();
    const QVariant id = args.value(QStringLiteral("wordbookId"));
    // Without an id nothing is loaded, and the reload triggers below stay without effect because
    // _reloadFromFirstPage returns on an empty id.
    if (id.isValid() && !id.isNull() && !id.toString().isEmpty()) {
        wordbookId.set(id.toString());
        fw::fireAndForget(loadWordbookWords(), QStringLiteral("WordbookWordsController.onInit"));
    }
    if (auto *auth = fw::Container::instance().tryFind<AuthService>()) {
        workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
            if (signedIn) {
                wordsLog(QStringLiteral("用户登录，重新加载词书单词"));
                _reloadFromFirstPage(QStringLiteral("signIn"));
            } else {
                // Clearing keeps `wordbookId`, which is why a later sign-in can load the same
                // wordbook again.
                wordsLog(QStringLiteral("用户退出登录，清理词书单词数据"));
                _clearWordbookData();
            }
        }));
    }
    // A sign-in that also changes the user info starts two reloads; the request serial lets only
    // the later one fill the list.
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &) {
        wordsLog(QStringLiteral("用户信息变化，重新加载词书单词"));
        _reloadFromFirstPage(QStringLiteral("user"));
    }));
    _listenToCustomWordbookEvents();
    // A function set before onInit is kept; the default answers no, so the member can be called
    // without a null check.
    if (!autoPlayEnabled)
        autoPlayEnabled = [] { return false; };
}

void WordbookWordsController::onClose()
{
    m_audio->dispose();
    if (_scrollController) {
        // Detaches the view and drops the connections to this controller, so a late scroll signal
        // cannot start another page load.
        _scrollController->attach(nullptr);
        _scrollController->disconnect(this);
    }
    hasReachedEnd.set(false);
    isLoadingMore.set(false);
    BaseController::onClose();
}

void WordbookWordsController::_reloadFromFirstPage(const QString &why)
{
    if (wordbookId().isEmpty())
        return;
    // A reload starts over at page 1: appending the current page again would repeat words.
    hasReachedEnd.set(false);
    isLoadingMore.set(false);
    fw::fireAndForget(loadWordbookWords(true), QStringLiteral("WordbookWordsController.reload.") + why);
}

// The outcome tells _autoLoadMore what to do with the page number: `applied` means the reply was
// stored, even if it held no words, `failed` that the list is unchanged, `superseded` that a newer
// request took over or the controller is gone, and `skipped` that there is no wordbook id.
// Failures are shown to the user here, so callers need not report them.
QCoro::Task<WordbookWordsController::LoadOutcome> WordbookWordsController::loadWordbookWords(bool refresh)
{
    if (wordbookId().isEmpty())
        co_return LoadOutcome::skipped;
    QPointer<WordbookWordsController> self(this);
    if (refresh)
        currentPage.set(1);
    const int page = currentPage();
    // Later pages load without the indicator, since the words already listed stay usable
    // meanwhile.
    if (refresh || page == 1)
        showLoading(QStringLiteral("加载中..."));
    // Replies can arrive out of order. If request 4 is out when a search sends request 5, the
    // reply to 4 no longer matches the serial and is dropped. Clearing, restoring and starting a
    // review raise the serial too, for the same reason.
    const quint64 serial = ++m_requestSerial;
    LoadOutcome outcome = LoadOutcome::failed;
    QString failure;
    try {
        auto call = m_api->getWordbookWords(wordbookId(), page, pageSize(), searchKeyword());
        const HttpResponse<Json> response = co_await std::move(call);
        if (!self)
            co_return LoadOutcome::superseded;
        if (serial != m_requestSerial) {
            wordsLog(QStringLiteral("丢弃过期的单词页回复: page=%1").arg(page));
            co_return LoadOutcome::superseded;
        }
        if (!response.data || response.data->is_null()) {
            ToastUtils::showError(QStringLiteral("加载失败"));
        } else {
            const Json &body = jsonread::object(*response.data, "body");
            const std::optional<double> code = jsonread::optNumber(body, "code");
            const Json *data = jsonread::member(body, "data");
            // A reply without a code is judged by its data alone; a different code wins over data
            // that may come with it.
            if (code && *code != 2000) {
                const QString message = jsonread::optText(body, "message").value_or(QString());
                ToastUtils::showError(message.isEmpty() ? QStringLiteral("加载失败") : message);
            } else if (!data) {
                ToastUtils::showError(QStringLiteral("数据格式错误"));
            } else {
                const WordbookWordsResponse reply = WordbookWordsResponse::fromJson(*data);
                wordbookInfo.set(reply.wordbookInfo);
                totalCount.set(wordsClampInt(reply.totalCount));
                totalPages.set(wordsClampInt(reply.totalPages));
                hasNext.set(reply.hasNext);
                hasPrevious.set(reply.hasPrevious);
                // Page 1 replaces the list even without `refresh`; appending it would repeat
                // words.
                if (refresh || page == 1)
                    words.set(reply.words);
                else
                    words.update([&reply](QList<RerororWordDto> &list) { list.append(reply.words); });
                wordsLog(
                    QStringLiteral("加载词书单词成功: %1个单词, 总数: %2").arg(reply.words.size()).arg(totalCount()));
                if (!reply.words.isEmpty())
                    preloadWordsAudio(reply.words);
                outcome = LoadOutcome::applied;
            }
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return LoadOutcome::superseded;
    if (!failure.isEmpty()) {
        wordsErrorStack(QStringLiteral("加载词书单词失败: "), failure);
        ToastUtils::showError(QStringLiteral("加载失败，请稍后重试"));
    }
    // An older request that ends in an exception also gets here; without the check it would hide
    // the indicator a newer one is showing.
    if (serial == m_requestSerial)
        hideLoading();
    co_return outcome;
}

QCoro::Task<> WordbookWordsController::refreshData()
{
    hasReachedEnd.set(false);
    isLoadingMore.set(false);
    auto loading = loadWordbookWords(true);
    co_await std::move(loading);
}

void WordbookWordsController::searchWords(const QString &keyword)
{
    // Set before the load, which reads the keyword and the page from these observables when it
    // builds its request.
    searchKeyword.set(keyword);
    currentPage.set(1);
    hasReachedEnd.set(false);
    isLoadingMore.set(false);
    fw::fireAndForget(loadWordbookWords(true), QStringLiteral("WordbookWordsController.search"));
}

void WordbookWordsController::clearSearch()
{
    searchWords(QString());
}

void WordbookWordsController::setHideMode(const QString &mode)
{
    // An unknown mode is ignored and the current one stays.
    if (mode != QStringLiteral("none") && mode != QStringLiteral("chinese") && mode != QStringLiteral("reroror"))
        return;
    hideMode.set(mode);
    wordsLog(QStringLiteral("显示模式已更新: ") + mode);
}

void WordbookWordsController::_setupScrollListener()
{
    connect(_scrollController, &ScrollController::positionChanged, this, [this] {
        if (isLoadingMore() || hasReachedEnd())
            return;
        // Measures what is left below the view: an extent of 2000 at offset 1900 leaves 100, which
        // loads more if `loadMoreThreshold` is above 100.
        if (_scrollController->maxScrollExtent() - _scrollController->offset() < loadMoreThreshold)
            fw::fireAndForget(_autoLoadMore(), QStringLiteral("WordbookWordsController.autoLoadMore"));
    });
}

QCoro::Task<> WordbookWordsController::_autoLoadMore()
{
    if (!hasNext() || isLoadingMore() || hasReachedEnd())
        co_return;
    QPointer<WordbookWordsController> self(this);
    wordsLog(QStringLiteral("自动加载更多单词，当前页: %1").arg(currentPage()));
    isLoadingMore.set(true);
    const int previous = currentPage();
    // loadWordbookWords takes its page from `currentPage`, so the number moves first and is put
    // back on failure: from page 3 it asks for 4, and a failure returns it to 3 so the next scroll
    // tries 4 again.
    currentPage.set(previous + 1);
    auto loading = loadWordbookWords(false);
    const LoadOutcome outcome = co_await std::move(loading);
    if (!self)
        co_return;
    if (outcome == LoadOutcome::failed) {
        currentPage.set(previous);
        wordsLog(QStringLiteral("自动加载失败: 第%1页").arg(previous + 1));
    } else if (outcome == LoadOutcome::applied && !hasNext()) {
        // `hasNext` was just set from the applied reply, so it speaks for the page that has been
        // appended.
        hasReachedEnd.set(true);
        wordsLog(QStringLiteral("所有单词已加载完成"));
    }
    // A superseded load leaves the page alone: the newer load owns the list now.
    if (outcome != LoadOutcome::superseded || isLoadingMore())
        isLoadingMore.set(false);
}

void WordbookWordsController::saveCurrentState()
{
    try {
        // With no view attached the offset saved earlier is kept. The list below is saved either
        // way and has to be saved before startQuickReview empties it.
        if (_scrollController && _scrollController->hasClients()) {
            savedScrollOffset = _scrollController->offset();
            wordsLog(QStringLiteral("保存滚动位置: %1").arg(savedScrollOffset));
        }
        savedWords = words();
        savedPage = currentPage();
        savedTotalCount = totalCount();
        savedTotalPages = totalPages();
        savedHasNext = hasNext();
        savedHasPrevious = hasPrevious();
        savedHasReachedEnd = hasReachedEnd();
        wordsLog(QStringLiteral("保存状态成功: %1个单词, 第%2页").arg(savedWords.size()).arg(savedPage));
    } catch (...) {
        wordsLog(QStringLiteral("保存状态失败: ") + fw::describeException(std::current_exception()));
    }
}

QCoro::Task<> WordbookWordsController::restoreSavedState()
{
    // An empty saved list counts as nothing saved, so the current list, page and serials are left
    // untouched.
    if (savedWords.isEmpty()) {
        wordsLog(QStringLiteral("没有保存的状态，跳过恢复"));
        co_return;
    }
    QPointer<WordbookWordsController> self(this);
    try {
        wordsLog(QStringLiteral("开始恢复状态: %1个单词, 第%2页").arg(savedWords.size()).arg(savedPage));
        // Batches of the review that answer later must not land on the restored list.
        ++m_reviewGeneration;
        ++m_requestSerial;
        words.set(savedWords);
        currentPage.set(savedPage);
        totalCount.set(savedTotalCount);
        totalPages.set(savedTotalPages);
        hasNext.set(savedHasNext);
        hasPrevious.set(savedHasPrevious);
        hasReachedEnd.set(savedHasReachedEnd);
        isLoadingMore.set(false);
        // The words are set before the wait and the jump comes after it, which gives the view time
        // to lay out the list the offset belongs to.
        auto waiting = fw::Clock::instance().sleep(restoreDelayMs);
        co_await std::move(waiting);
        if (!self)
            co_return;
        // Checked again after the wait, as the view may have been detached meanwhile; offset 0
        // needs no jump.
        if (_scrollController && _scrollController->hasClients() && savedScrollOffset > 0) {
            _scrollController->jumpTo(savedScrollOffset);
            wordsLog(QStringLiteral("恢复滚动位置: %1").arg(savedScrollOffset));
        }
        wordsLog(QStringLiteral("状态恢复成功"));
    } catch (...) {
        if (self)
            wordsLog(QStringLiteral("恢复状态失败: ") + fw::describeException(std::current_exception()));
    }
}

void WordbookWordsController::_listenToCustomWordbookEvents()
{
    // Passing `this` as context ties the delayed call to the controller, which may be closed
    // before the delay is over.
    fw::Clock::instance().singleShot(customEventDelayMs, this, [this] {
        try {
            std::optional<fw::Worker> worker = CustomWordbookChangedFlag::listen(this, logTag, [this] {
                // Returns whether the change led to a reload; without a wordbook id there is
                // nothing to reload.
                if (wordbookId().isEmpty())
                    return false;
                wordsLog(QStringLiteral("收到自定义词书变化事件，重新加载词书单词"));
                _reloadFromFirstPage(QStringLiteral("customWordbookChanged"));
                return true;
            });
            if (worker)
                workers.push_back(std::move(*worker));
        } catch (...) {
            wordsLog(
                QStringLiteral("设置自定义词书变化事件监听失败: ") + fw::describeException(std::current_exception()));
        }
    });
}

void WordbookWordsController::_clearWordbookData()
{
    try {
        // Both counters move, so neither a list page nor a review batch still on its way can
        // refill the cleared lists.
        ++m_requestSerial;
        ++m_reviewGeneration;
        words.clear();
        quickReviewWords.clear();
        wordbookInfo.set(std::nullopt);
        currentPage.set(1);
        totalCount.set(0);
        totalPages.set(0);
        hasNext.set(false);
        hasPrevious.set(false);
        isQuickReviewMode.set(false);
        isLoadingMore.set(false);
        hasReachedEnd.set(false);
        searchKeyword.set(QString());
        currentQuickIndex.set(0);
        m_audio->isPlaying.set(false);
        m_audio->currentPlayingId.set(QString());
        // A request dropped by the raised serial returns without hiding the indicator, so it has
        // to be hidden here.
        hideLoading();
        wordsLog(QStringLiteral("词书单词数据已清理"));
    } catch (...) {
        wordsLog(QStringLiteral("清理词书单词数据失败: ") + fw::describeException(std::current_exception()));
    }
}

// The texts are taken by value because a coroutine can outlive the caller's strings.
QCoro::Task<> WordbookWordsController::playPronunciation(QString wordId, QString text)
{
    auto playing = m_audio->playPronunciation(wordId, text);
    co_await std::move(playing);
}

QCoro::Task<> WordbookWordsController::playExamplePronunciation(QString example)
{
    auto playing = m_audio->playExamplePronunciation(example);
    co_await std::move(playing);
}

void WordbookWordsController::preloadWordsAudio(const QList<RerororWordDto> &list)
{
    m_audio->preloadWordsAudio(list);
}

QCoro::Task<> WordbookWordsController::openDictionary(QString word)
{
    try {
        wordsLog(QStringLiteral("打开词典: ") + word);
        wordQueryBottomSheetManager().openWordQueryBottomSheet(word);
    } catch (...) {
        wordsLog(QStringLiteral("打开词典失败: ") + fw::describeException(std::current_exception()));
        ToastUtils::showError(QStringLiteral("打开词典失败"));
    }
    // Nothing is awaited; this only makes the function a coroutine, so it can return a task like
    // the other actions.
    co_return;
}

QCoro::Task<> WordbookWordsController::exportWordbookToImages()
{
    // Passes the id and info as they are now. Before the first page has loaded the info may be
    // empty, which the export accepts as an optional.
    auto exporting = m_export->exportWordbookToImages(wordbookId(), wordbookInfo());
    co_await std::move(exporting);
}
