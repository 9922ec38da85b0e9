/*
 * Runs the quick review, a word-by-word pass through a wordbook, on the same `words`,
 * `currentPage` and `hasNext` the list page uses. startQuickReview empties the list, loads pages
 * until the wanted start word turns up and copies the result into `quickReviewWords`;
 * onQuickPageChanged then follows the learner, asks for another page near the end and preloads
 * speech. Because the list is emptied, saveCurrentState has to run before a review and
 * restoreSavedState after it if the page is to look as before. Requests remember
 * `m_reviewGeneration`, and a reply from an older generation is dropped.
 */
#include "base/model/wordbook_word_records.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts_preload_manager.h"
#include "modules/wordbook_words/wordbook_audio_service.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {
void quickLog(const QString &message)
{
    LogUtils::printLog(WordbookQuickReviewMixin::quickReviewLogTag, message);
}

QString quickFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Linear search in which the first match wins if a word occurs twice; -1 tells startQuickReview to
// load on or to begin at the first word.
qsizetype quickIndexOf(const QList<RerororWordDto> &list, const QString &wordId)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].wordId == wordId)
            return i;
    return -1;
}
} // namespace

QCoro::Task<bool> WordbookWordsController::_loadFirstPageForQuickReview()
{
    if (wordbookId().isEmpty())
        co_return false;
    ++m_requestSerial; // a list page still on its way must not replace the review's words
    auto loading = _loadQuickReviewPage(1, m_reviewGeneration);
    const bool loaded = co_await std::move(loading);
    co_return loaded;
}

// One page for the review, appended to `words`. False when it brought no words.
QCoro::Task<bool> WordbookWordsController::_loadQuickReviewPage(int page, quint64 generation)
{
    QPointer<WordbookWordsController> self(this);
    auto call = m_api->getWordbookWords(wordbookId(), page, pageSize(), searchKeyword());
    const HttpResponse<Json> response = co_await std::move(call);
    // Checked before the first observable is set, so a stale or empty reply leaves the list and
    // the page number as they were. `self` has to be tested before `m_reviewGeneration`, which is
    // a member.
    if (!self || generation != m_reviewGeneration || !response.data || response.data->is_null())
        co_return false;
    const Json &body = jsonread::object(*response.data, "body");
    const std::optional<double> code = jsonread::optNumber(body, "code");
    const Json *data = jsonread::member(body, "data");
    // A reply without a code passes as long as it has data; one with a code must carry 2000.
    if ((code && *code != 2000) || !data)
        co_return false;
    const WordbookWordsResponse reply = WordbookWordsResponse::fromJson(*data);
    if (reply.words.isEmpty())
        co_return false;
    wordbookInfo.set(reply.wordbookInfo);
    totalCount.set(int(std::min<qint64>(reply.totalCount, std::numeric_limits<int>::max())));
    totalPages.set(int(std::min<qint64>(reply.totalPages, std::numeric_limits<int>::max())));
    hasNext.set(reply.hasNext);
    hasPrevious.set(reply.hasPrevious);
    currentPage.set(page);
    words.update([&reply](QList<RerororWordDto> &list) { list.append(reply.words); });
    quickLog(QStringLiteral("已加载第%1页，共%2个单词，还有%3")
                 .arg(page)
                 .arg(words.size())
                 .arg(reply.hasNext ? QStringLiteral("更多") : QStringLiteral("无")));
    co_return true;
}

QCoro::Task<> WordbookWordsController::startQuickReview(std::optional<QString> startWordId)
{
    if (wordbookId().isEmpty()) {
        ToastUtils::showError(QStringLiteral("词书ID为空"));
        co_return;
    }
    if (isQuickReviewLoading()) {
        quickLog(QStringLiteral("快速刷词正在加载中，忽略重复请求"));
        co_return;
    }
    QPointer<WordbookWordsController> self(this);
    isQuickReviewLoading.set(true);
    quickLog(QStringLiteral("开始加载第一批单词用于快速刷词..."));
    // Retires the requests of an earlier review. The paging flags are reset below because a
    // retired request no longer clears `isLoadingMore` itself.
    ++m_reviewGeneration;
    const quint64 generation = m_reviewGeneration;
    currentPage.set(1);
    words.clear();
    hasReachedEnd.set(false);
    isLoadingMore.set(false);
    hasNext.set(false);
    QString failure;
    try {
        auto first = _loadFirstPageForQuickReview();
        co_await std::move(first);
        if (!self)
            co_return;
        // An empty id means no particular word is wanted and skips the search. `pages` starts at 1
        // for the page already loaded, so with `maxStartPages` at 50 at most 49 more are fetched.
        const QString wanted = startWordId.value_or(QString());
        // A word from a later page of the list: load on until it turns up.
        for (int pages = 1; !wanted.isEmpty() && quickIndexOf(words(), wanted) < 0 && hasNext() && pages < maxStartPages
             && generation == m_reviewGeneration;
             ++pages) {
            auto more = _loadQuickReviewPage(currentPage() + 1, generation);
            const bool loaded = co_await std::move(more);
            if (!self)
                co_return;
            // A failed page ends the search but not the review, which starts with the words loaded
            // so far.
            if (!loaded)
                break;
        }
        if (!words.isEmpty()) {
            isQuickReviewMode.set(true);
            // `quickReviewWords` begins as a copy of `words` and must stay a prefix of it:
            // loadMoreQuickReviewWords compares the two lengths to find words not yet handed over.
            quickReviewWords.set(words());
            qsizetype start = 0;
            if (!wanted.isEmpty()) {
                const qsizetype found = quickIndexOf(words(), wanted);
                if (found < 0) {
                    quickLog(QStringLiteral("起始单词不在第一页中，从第一个单词开始（wordId: %1）").arg(wanted));
                } else {
                    start = found;
                    quickLog(QStringLiteral("找到起始单词，从第%1个单词开始（wordId: %2）").arg(found + 1).arg(wanted));
                }
            }
            currentQuickIndex.set(int(start));
            quickLog(QStringLiteral("快速刷词已开始，第一批%1个单词，从第%2个开始，滑动到接近末尾时自动加载下一批")
                         .arg(quickReviewWords.size())
                         .arg(start + 1));
        } else {
            ToastUtils::showError(QStringLiteral("没有单词可以刷词"));
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        LogUtils::printErrorStack(QStringLiteral("加载单词失败: ") + failure, failure, quickReviewLogTag);
        ToastUtils::showError(QStringLiteral("加载单词失败，请稍后重试"));
    }
    // Once the flag is set, the only exits above are for a destroyed controller, so a live one
    // gets here after success, an empty wordbook or an exception and can start a review again.
    isQuickReviewLoading.set(false);
}

QCoro::Task<> WordbookWordsController::loadMoreQuickReviewWords()
{
    quickLog(QStringLiteral("loadMoreQuickReviewWords 被调用: isLoadingMore=%1, hasNext=%2, hasReachedEnd=%3")
                 .arg(quickFlag(isLoadingMore()), quickFlag(hasNext()), quickFlag(hasReachedEnd())));
    if (isLoadingMore() || !hasNext() || hasReachedEnd()) {
        quickLog(QStringLiteral("loadMoreQuickReviewWords 提前返回: isLoadingMore=%1, hasNext=%2, hasReachedEnd=%3")
                     .arg(quickFlag(isLoadingMore()), quickFlag(hasNext()), quickFlag(hasReachedEnd())));
        co_return;
    }
    // Words already in `words` but not yet in the review are handed over without a request. With
    // 20 in the review and 40 in the list, mid(20) yields the words at 20 to 39.
    if (quickReviewWords.size() < words.size()) {
        const QList<RerororWordDto> extra = words().mid(quickReviewWords.size());
        quickReviewWords.update([&extra](QList<RerororWordDto> &list) { list.append(extra); });
        quickLog(
            QStringLiteral("已追加%1个单词到快速刷词列表，当前共%2个").arg(extra.size()).arg(quickReviewWords.size()));
        co_return;
    }
    QPointer<WordbookWordsController> self(this);
    const quint64 generation = m_reviewGeneration;
    isLoadingMore.set(true);
    // `currentPage` itself moves only when words arrive, so after an exception the next call asks
    // for the same page.
    const int page = currentPage() + 1;
    QString failure;
    try {
        auto call = m_api->getWordbookWords(wordbookId(), page, pageSize(), searchKeyword());
        const HttpResponse<Json> response = co_await std::move(call);
        if (!self)
            co_return;
        if (generation != m_reviewGeneration) {
            // The review ended or the list was put back meanwhile: this batch belongs to nobody.
            quickLog(QStringLiteral("快速刷词已结束，丢弃第%1页").arg(page));
            // `isLoadingMore` is left alone: whoever raised the generation has reset it, and it
            // may already belong to a newer request.
            co_return;
        }
        if (response.data && !response.data->is_null()) {
            const Json &body = jsonread::object(*response.data, "body");
            const std::optional<double> code = jsonread::optNumber(body, "code");
            const Json *data = jsonread::member(body, "data");
            // Stricter than _loadQuickReviewPage: here a reply without a code does not count.
            const bool counts = code && *code == 2000 && data;
            const WordbookWordsResponse reply
                = counts ? WordbookWordsResponse::fromJson(*data) : WordbookWordsResponse{};
            if (counts && !reply.words.isEmpty()) {
                words.update([&reply](QList<RerororWordDto> &list) { list.append(reply.words); });
                quickReviewWords.update([&reply](QList<RerororWordDto> &list) { list.append(reply.words); });
                currentPage.set(page);
                hasNext.set(reply.hasNext);
                hasReachedEnd.set(!reply.hasNext);
                quickLog(QStringLiteral("已加载第%1页，追加%2个单词，当前共%3个")
                             .arg(page)
                             .arg(reply.words.size())
                             .arg(quickReviewWords.size()));
            } else {
                // Ends loading for this review, so further swipes send no request for the same
                // page. A null body or an exception does not come here and leaves the next swipe
                // free to retry.
                hasReachedEnd.set(true);
            }
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        LogUtils::printErrorStack(QStringLiteral("加载更多单词失败: ") + failure, failure, quickReviewLogTag);
    // A newer generation manages the flag itself; clearing it here could let two loads of the
    // newer review run at once.
    if (generation == m_reviewGeneration)
        isLoadingMore.set(false);
}

std::optional<RerororWordDto> WordbookWordsController::currentQuickWord() const
{
    // onQuickPageChanged stores the index unchecked and a sign-out empties the list, so the range
    // is tested at each read.
    if (isQuickReviewMode() && currentQuickIndex() >= 0 && currentQuickIndex() < quickReviewWords.size())
        return quickReviewWords().at(currentQuickIndex());
    return std::nullopt;
}

void WordbookWordsController::stopQuickReview()
{
    // Only the mode and the index change; the words stay as the review left them until
    // restoreSavedState or a reload replaces them.
    isQuickReviewMode.set(false);
    currentQuickIndex.set(0);
    quickLog(QStringLiteral("停止快速刷词"));
}

void WordbookWordsController::onQuickPageChanged(int i)
{
    currentQuickIndex.set(i);
    // With 20 words, index 14 leaves 5 and asks for more, while index 13 leaves 6 and does not.
    const qsizetype remaining = quickReviewWords.size() - i - 1;
    if (remaining <= loadMoreRemaining && hasNext() && !isLoadingMore()) {
        quickLog(QStringLiteral("滑动到第%1个单词，剩余%2个，触发加载更多").arg(i).arg(remaining));
        fw::fireAndForget(loadMoreQuickReviewWords(), QStringLiteral("QuickReview.loadMore"));
    }
    _preloadNextWords(i);
}

void WordbookWordsController::_preloadNextWords(int start)
{
    auto *preloader = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!preloader)
        return;
    const QList<RerororWordDto> &list = quickReviewWords();
    // Covers the shown word and the next three, cut at the end of the list: index 18 of 20 gives
    // 18 and 19.
    for (int i = start; i < std::min<qsizetype>(start + 4, list.size()); ++i) {
        const RerororWordDto &w = list[i];
        if (w.word.isEmpty())
            continue;
        const TtsPreloadPriority priority = i == start ? TtsPreloadPriority::critical
            : i == start + 1                           ? TtsPreloadPriority::high
                                                       : TtsPreloadPriority::normal;
        fw::fireAndForget(
            preloader->preload(w.word, QStringLiteral("ru"), priority), QStringLiteral("QuickReview.preload"));
        if (w.examples && !w.examples->isEmpty())
            fw::fireAndForget(preloader->preload(*w.examples, QStringLiteral("ru"), TtsPreloadPriority::normal),
                QStringLiteral("QuickReview.preload"));
    }
}
