/*
 * Finds out which wordbook to play, fetches its words page by page and hands each batch to the
 * owner through callbacks. initDataFlow settles the book and page size, then loadWords fetches
 * page 1; checkPreload watches the playing position and starts loadNextPage. Both loaders branch
 * on dataSource: the full wordbook comes from VocabularyApi, new and review words from the study
 * plan API. They share currentPage, hasMoreData and isLoadingNextPage, and the batches themselves
 * are not kept here. After a wait, a QPointer check comes before members are touched, since the
 * owner may have destroyed the loader meanwhile.
 */
#include "modules/walkman/services/walkman_data_loader.h"

#include "base/api/vocabulary_api.h"
#include "base/model/wordbook_word_records.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/learning_goal_service.h"
#include "global/services/tts_preload_manager.h"
#include "modules/study_plan/wordbook_selector_controller.h"
#include "modules/study_plan/wordbook_selector_page.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <utility>

namespace {
const QString kLoaderTag = QStringLiteral("WalkmanDataLoader");

void loaderLog(const QString &message)
{
    LogUtils::printLog(kLoaderTag, message);
}

// Builds the map form that the preload manager takes: the text to speak and its language code,
// such as "ru" or "zh".
QMap<QString, QString> speechItem(const QString &text, const char *language)
{
    return { { QStringLiteral("text"), text }, { QStringLiteral("language"), QString::fromLatin1(language) } };
}
} // namespace

// The real selector page is the default opener. The same http pointer serves the study plan API
// and the VocabularyApi objects built for each wordbook request.
WalkmanDataLoader::WalkmanDataLoader(Callbacks callbacks, HttpUtils *http, QObject *parent)
    : QObject(parent), m_cb(std::move(callbacks)), m_http(http), studyPlanApi(http),
      m_openSelector(&WordbookSelectorPage::show)
{
}

WalkmanDataLoader::~WalkmanDataLoader()
{
    // A waiter resumes and finds its owner gone.
    _settleNextPage();
}

// The check and the queueing run without a suspension between them, so a page load cannot end in
// the gap and leave this waiter behind.
QCoro::Task<> WalkmanDataLoader::whenNextPageSettled()
{
    if (!isLoadingNextPage)
        co_return;
    fw::Completion<bool> settled;
    m_pageWaiters.append(settled);
    co_await fw::Completion<bool>::wait(settled);
}

void WalkmanDataLoader::_settleNextPage()
{
    // The list is emptied before the first waiter is completed. A waiter that resumes and waits
    // again therefore joins a new list, and the loop no longer depends on the member if a resumed
    // waiter destroys the loader.
    for (fw::Completion<bool> &waiter : std::exchange(m_pageWaiters, {}))
        waiter.complete(true);
}

// The arguments are taken by value because the coroutine may outlive the caller's variable. Only a
// map is read, and within it only string values count: a numeric bookId is ignored and leaves the
// current book as it was.
QCoro::Task<> WalkmanDataLoader::initDataFlow(QVariant routeArguments)
{
    QPointer<WalkmanDataLoader> self(this);
    if (routeArguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = routeArguments.toMap();
        const QVariant id = map.value(QStringLiteral("bookId"));
        const QVariant name = map.value(QStringLiteral("bookName"));
        if (id.typeId() == QMetaType::QString)
            bookId = id.toString();
        if (name.typeId() == QMetaType::QString)
            bookName = name.toString();
    }
    const int goal = LearningGoalService::getDailyGoal();
    loaderLog(QStringLiteral("读取每日学习目标: %1").arg(goal));
    // The daily goal doubles as the page size: a goal of 30 asks for 30 words a page, while 0 or a
    // negative goal falls back to 20.
    pageSize = goal > 0 ? goal : 20;
    // The selector is opened only if neither the route nor an earlier choice gave a book.
    if (!bookId || bookId->isEmpty()) {
        QCoro::Task<bool> chosen = _chooseBook();
        co_await std::move(chosen);
        if (!self)
            co_return;
    }
    // Tested again because the selector can be closed without a choice, which leaves the book
    // unset and ends in the warning.
    if (bookId && !bookId->isEmpty()) {
        QCoro::Task<> load = loadWords();
        co_await std::move(load);
    } else {
        ToastUtils::showWarning(QStringLiteral("请先选择词书"));
    }
}

// Answers true only when a complete selection was applied. The four fields are written after the
// last check and with no wait between them, so a cancelled or unreadable selection leaves the
// former book, mode and source intact.
QCoro::Task<bool> WalkmanDataLoader::_chooseBook()
{
    QPointer<WalkmanDataLoader> self(this);
    if (!m_openSelector)
        co_return false;
    QCoro::Task<std::optional<QVariantMap>> shown = m_openSelector();
    const std::optional<QVariantMap> result = co_await std::move(shown);
    if (!self || !result)
        co_return false;
    const std::optional<WordbookSelection> selection = WordbookSelection::fromResult(*result);
    if (!selection)
        co_return false;
    bookId = selection->bookId;
    bookName = selection->bookName;
    learningMode = selection->learningMode;
    dataSource = selection->dataSource;
    co_return true;
}

// Reloads only after a real choice; closing the selector keeps the words and paging state as they
// are.
QCoro::Task<> WalkmanDataLoader::openWordbookSelector()
{
    QPointer<WalkmanDataLoader> self(this);
    QCoro::Task<bool> chosen = _chooseBook();
    const bool picked = co_await std::move(chosen);
    if (self && picked) {
        QCoro::Task<> load = loadWords();
        co_await std::move(load);
    }
}

// Changes the word source alone. The book and learning mode stay, and loadWords starts again at
// page 1.
QCoro::Task<> WalkmanDataLoader::switchToReviewMode()
{
    dataSource = DataSourceType::review;
    QCoro::Task<> load = loadWords();
    co_await std::move(load);
}

// Changes to hasMoreData go through here so that the owner's copy follows the field. The callback
// also runs when the value is unchanged.
void WalkmanDataLoader::_setHasMore(bool more)
{
    hasMoreData = more;
    if (m_cb.onHasMoreDataChanged)
        m_cb.onHasMoreDataChanged(more);
}

// The tag records the source the batch was asked from, "new" or "review". Fields not copied here
// keep their defaults, so for example partOfSpeech and imageUrl stay unset.
QList<WalkmanWord> WalkmanDataLoader::_fromToday(const QList<TodayWordDto> &words, const QString &tag) const
{
    QList<WalkmanWord> batch;
    batch.reserve(words.size());
    for (const TodayWordDto &dto : words) {
        WalkmanWord w;
        w.wordId = dto.id;
        w.word = dto.word;
        w.translation = dto.translation;
        w.pronunciation = dto.pronunciation;
        w.examples = dto.exampleSentence;
        w.exampleTranslation = dto.exampleTranslation;
        w.learningMode = tag;
        w.wordbookId = bookId.value_or(QString());
        w.wordbookTitle = bookName.value_or(QString());
        batch.append(std::move(w));
    }
    return batch;
}

// Converts a wordbook answer and passes its paging data out through total and hasNext, which are
// written without a null check and so must both point to real variables.
QList<WalkmanWord> WalkmanDataLoader::_fromWordbook(const Json &data, qint64 *total, bool *hasNext) const
{
    const WordbookWordsResponse response = WordbookWordsResponse::fromJson(data);
    *total = response.totalCount;
    *hasNext = response.hasNext;
    QList<WalkmanWord> batch;
    for (const RerororWordDto &dto : response.words) {
        WalkmanWord w;
        w.wordId = dto.wordId;
        w.word = dto.word;
        w.translation = dto.translation;
        w.pronunciation = dto.pronunciation;
        w.examples = dto.examples;
        w.exampleTranslation = dto.exampleTranslation;
        w.learningMode = QStringLiteral("all");
        w.wordbookId = bookId.value_or(QString());
        w.wordbookTitle = bookName.value_or(QString());
        batch.append(std::move(w));
    }
    return batch;
}

// Loads page 1 for the current book and source. The loading callback gets true before the first
// wait and false at the end, after success, an empty answer or a caught failure alike; it is
// skipped only if the loader has gone.
QCoro::Task<> WalkmanDataLoader::loadWords()
{
    QPointer<WalkmanDataLoader> self(this);
    if (m_cb.onLoadingChanged)
        m_cb.onLoadingChanged(true);
    currentPage = 1;
    // Resets the flag left by the former list; otherwise a list that had reached its end would
    // keep loadNextPage blocked for the new one.
    _setHasMore(true);
    try {
        // Thrown inside the try so that a missing book takes the ordinary failure path, with its
        // toast and the closing loading callback.
        if (!bookId || bookId->isEmpty())
            throw std::runtime_error("bookId 缺失");
        // This branch does its own error handling and toasts, so control comes back here even
        // after a failed request.
        if (dataSource == DataSourceType::allWords) {
            QCoro::Task<> all = _loadAllWordsFirstPage();
            co_await std::move(all);
        } else {
            const bool isReview = dataSource == DataSourceType::review;
            const QString label = learningModeDisplayName(learningMode)
                + (isReview ? QStringLiteral("复习词") : QStringLiteral("新学词"));
            const QString tag = isReview ? QStringLiteral("review") : QStringLiteral("new");
            QCoro::Task<TodayWordsPage> request
                = studyPlanApi.getWords(*bookId, isReview, learningModeWireName(learningMode), currentPage, pageSize);
            const TodayWordsPage page = co_await std::move(request);
            if (!self)
                co_return;
            // Callbacks with words run only for a filled page, so an empty answer does not replace
            // the words the owner already has.
            if (!page.words.isEmpty()) {
                const QList<WalkmanWord> batch = _fromToday(page.words, tag);
                if (m_cb.onWordsLoaded)
                    m_cb.onWordsLoaded(batch);
                totalWordCount = page.total;
                if (m_cb.onTotalWordCountChanged)
                    m_cb.onTotalWordCountChanged(totalWordCount);
                // On page 1 the batch is all that has been loaded, so it can be compared with the
                // total: 20 of 45 leaves more to fetch, 45 of 45 does not.
                _setHasMore(batch.size() < totalWordCount);
                loaderLog(QStringLiteral("首次加载%1成功: %2/%3 个").arg(label).arg(batch.size()).arg(totalWordCount));
                // Comes after onWordsLoaded because this callback carries no words: the owner has
                // to have received the batch already.
                if (m_cb.onStartAudioPreloading)
                    m_cb.onStartAudioPreloading();
                ToastUtils::showSuccess(
                    QStringLiteral("已加载 %1 个%2/共 %3").arg(batch.size()).arg(label).arg(totalWordCount));
            } else if (dataSource == DataSourceType::newWords) {
                if (m_cb.onNoNewWords)
                    m_cb.onNoNewWords();
            } else {
                ToastUtils::showWarning(QStringLiteral("暂无可复习的单词"));
            }
        }
    } catch (const std::exception &e) {
        if (self) {
            loaderLog(QStringLiteral("加载单词失败: ") + QString::fromUtf8(e.what()));
            ToastUtils::showError(QStringLiteral("加载失败，请重试"));
        }
    }
    if (self && m_cb.onLoadingChanged)
        m_cb.onLoadingChanged(false);
}

// Expects a non-empty bookId, which loadWords has checked, as it is dereferenced here without a
// test. The request object and response live in the coroutine frame, so the pointers into the body
// stay valid to the end.
QCoro::Task<> WalkmanDataLoader::_loadAllWordsFirstPage()
{
    QPointer<WalkmanDataLoader> self(this);
    try {
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<Json>> request = api.getWordbookWords(*bookId, currentPage, pageSize);
        const HttpResponse<Json> response = co_await std::move(request);
        if (!self)
            co_return;
        if (response.body.isEmpty()) {
            ToastUtils::showError(QStringLiteral("加载失败"));
            co_return;
        }
        // A body that is not a JSON object is not an answer to this request: the words shown stay.
        if (!response.data || !response.data->is_object())
            co_return;
        const Json &body = *response.data;
        const Json *code = jsonread::member(body, "code");
        // A missing code is accepted. A present one must be the integer 2000, so 0 or the string
        // "2000" counts as an error and shows the server's message if that is a string.
        if (code && !(code->is_number_integer() && code->get<qint64>() == 2000)) {
            const Json *message = jsonread::member(body, "message");
            ToastUtils::showError(
                message && message->is_string() ? toQString(message->get<std::string>()) : QStringLiteral("加载失败"));
            co_return;
        }
        const Json *data = jsonread::member(body, "data");
        if (!data) {
            ToastUtils::showError(QStringLiteral("数据格式错误"));
            co_return;
        }
        qint64 total = 0;
        bool hasNext = false;
        const QList<WalkmanWord> batch = _fromWordbook(*data, &total, &hasNext);
        // Returns before the callbacks, so an empty wordbook does not clear the words on show.
        if (batch.isEmpty()) {
            ToastUtils::showWarning(QStringLiteral("词书暂无单词"));
            co_return;
        }
        if (m_cb.onWordsLoaded)
            m_cb.onWordsLoaded(batch);
        totalWordCount = int(total);
        if (m_cb.onTotalWordCountChanged)
            m_cb.onTotalWordCountChanged(totalWordCount);
        _setHasMore(batch.size() < totalWordCount);
        loaderLog(QStringLiteral("首次加载全部单词成功: %1/%2 个").arg(batch.size()).arg(totalWordCount));
        if (m_cb.onStartAudioPreloading)
            m_cb.onStartAudioPreloading();
        ToastUtils::showSuccess(QStringLiteral("已加载 %1 个单词/共 %2").arg(batch.size()).arg(totalWordCount));
    } catch (const std::exception &e) {
        if (self) {
            loaderLog(QStringLiteral("加载词书所有单词失败: ") + QString::fromUtf8(e.what()));
            ToastUtils::showError(QStringLiteral("加载失败，请重试"));
        }
    }
}

// Fetches the page after currentPage and delivers it as a separate batch. A caught request failure
// is only logged, without a toast, since the words already loaded can go on playing.
QCoro::Task<> WalkmanDataLoader::loadNextPage()
{
    if (isLoadingNextPage || !hasMoreData)
        co_return;
    QPointer<WalkmanDataLoader> self(this);
    // Set before the first wait, so that a second call made while the request is under way leaves
    // at the guard above.
    isLoadingNextPage = true;
    if (m_cb.onLoadingNextPageChanged)
        m_cb.onLoadingNextPageChanged(true);
    // Advanced before the request because both branches read it. A thrown failure takes it back:
    // if page 3 fails, it returns to 2 and the next attempt asks for page 3 again.
    ++currentPage;
    if (bookId && !bookId->isEmpty()) {
        if (dataSource == DataSourceType::allWords) {
            QCoro::Task<> all = _loadAllWordsNextPage();
            co_await std::move(all);
        } else {
            try {
                const bool isReview = dataSource == DataSourceType::review;
                const QString tag = isReview ? QStringLiteral("review") : QStringLiteral("new");
                QCoro::Task<TodayWordsPage> request = studyPlanApi.getWords(
                    *bookId, isReview, learningModeWireName(learningMode), currentPage, pageSize);
                const TodayWordsPage page = co_await std::move(request);
                if (!self)
                    co_return;
                if (!page.words.isEmpty()) {
                    const QList<WalkmanWord> batch = _fromToday(page.words, tag);
                    if (m_cb.onWordsLoaded)
                        m_cb.onWordsLoaded(batch);
                    _setHasMore(batch.size() < totalWordCount);
                    loaderLog(
                        QStringLiteral("加载下一页成功: 新增 %1 个，总共 %2 个").arg(batch.size()).arg(totalWordCount));
                } else {
                    // An empty page marks the end of the list, which stops checkPreload from
                    // asking again.
                    _setHasMore(false);
                    loaderLog(QStringLiteral("没有更多单词了"));
                }
            } catch (const std::exception &e) {
                if (!self)
                    co_return;
                loaderLog(QStringLiteral("加载下一页失败: ") + QString::fromUtf8(e.what()));
                --currentPage;
            }
        }
    }
    // With the loader gone there is nobody left to wake here, as its destructor has already
    // settled the waiters.
    if (!self)
        co_return;
    isLoadingNextPage = false;
    if (m_cb.onLoadingNextPageChanged)
        m_cb.onLoadingNextPageChanged(false);
    // Comes last, so a resumed waiter finds isLoadingNextPage already false and may start a load
    // of its own.
    _settleNextPage();
}

QCoro::Task<> WalkmanDataLoader::_loadAllWordsNextPage()
{
    QPointer<WalkmanDataLoader> self(this);
    try {
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<Json>> request = api.getWordbookWords(*bookId, currentPage, pageSize);
        const HttpResponse<Json> response = co_await std::move(request);
        if (!self)
            co_return;
        if (!response.data || !response.data->is_object())
            co_return;
        const Json &body = *response.data;
        const Json *code = jsonread::member(body, "code");
        const Json *data = jsonread::member(body, "data");
        // An answer with another code or without data ends the paging, unlike a thrown failure,
        // which steps the page back and leaves hasMoreData as it is.
        if ((code && !(code->is_number_integer() && code->get<qint64>() == 2000)) || !data) {
            _setHasMore(false);
            co_return;
        }
        qint64 total = 0;
        bool hasNext = false;
        const QList<WalkmanWord> batch = _fromWordbook(*data, &total, &hasNext);
        if (batch.isEmpty()) {
            _setHasMore(false);
            loaderLog(QStringLiteral("没有更多单词了"));
            co_return;
        }
        if (m_cb.onWordsLoaded)
            m_cb.onWordsLoaded(batch);
        // Here the server's hasNext decides, since one later batch says nothing about how many
        // words have been loaded so far.
        _setHasMore(hasNext);
        loaderLog(QStringLiteral("加载下一页全部单词成功: 新增 %1 个").arg(batch.size()));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        loaderLog(QStringLiteral("加载下一页全部单词失败: ") + QString::fromUtf8(e.what()));
        --currentPage;
    }
}

// Called with the zero-based position and the number of words loaded so far; starts at most one
// page load and does not wait for it.
void WalkmanDataLoader::checkPreload(int currentIndex, int loadedCount)
{
    if (!hasMoreData || isLoadingNextPage)
        return;
    // The first test keeps the remainder from dividing by zero. With a page size of 20 this
    // matches positions 14, 34 and 54; with 10 the remainder stays below 14, so only the rule on
    // remaining words applies.
    if (pageSize > 0 && currentIndex % pageSize == 14) {
        loaderLog(QStringLiteral("到达第15个，预加载下一页"));
        fw::fireAndForget(loadNextPage(), QStringLiteral("WalkmanDataLoader.checkPreload"));
        return;
    }
    // The count includes the current word: with 40 loaded, position 35 leaves 5 and starts a load,
    // while 33 leaves 7 and does not.
    const int remaining = loadedCount - currentIndex;
    if (remaining <= 5) {
        loaderLog(QStringLiteral("剩余 %1 个单词，开始预加载下一页").arg(remaining));
        fw::fireAndForget(loadNextPage(), QStringLiteral("WalkmanDataLoader.checkPreload"));
    }
}

// Gives up to four items in a fixed order: word, translation, example, example translation. Empty
// texts are left out, so a word with only a translation gives one item.
QList<QMap<QString, QString>> WalkmanDataLoader::_speechItems(const WalkmanWord &word)
{
    QList<QMap<QString, QString>> items;
    if (!word.word.isEmpty())
        items.append(speechItem(word.word, "ru"));
    if (!word.translation.isEmpty())
        items.append(speechItem(word.translation, "zh"));
    if (word.examples && !word.examples->isEmpty())
        items.append(speechItem(*word.examples, "ru"));
    if (word.exampleTranslation && !word.exampleTranslation->isEmpty())
        items.append(speechItem(*word.exampleTranslation, "zh"));
    return items;
}

void WalkmanDataLoader::startAudioPreloading(const QList<WalkmanWord> &words)
{
    if (words.isEmpty())
        return;
    try {
        loaderLog(QStringLiteral("开始预加载随身听音频数据"));
        QList<QMap<QString, QString>> items;
        // Limits the start to the first 12 words, at most 48 items. The explicit qsizetype is
        // needed because qMin takes both arguments as one type.
        for (int i = 0; i < qMin<qsizetype>(12, words.size()); ++i)
            items.append(_speechItems(words[i]));
        if (items.isEmpty())
            return;
        TtsPreloadManager *preload = fw::Container::instance().tryFind<TtsPreloadManager>();
        // The exception stays within this method and is only logged, so a missing manager does not
        // disturb the word loading that led here.
        if (!preload)
            throw std::runtime_error("TtsPreloadManager not registered");
        // The limit of 5 counts items and not words: if the first two words have all four texts,
        // it covers the first word and the text of the second.
        fw::fireAndForget(preload->preloadLearningWords(items, 5), QStringLiteral("WalkmanDataLoader.preload"));
        loaderLog(QStringLiteral("预加载启动: %1 个音频任务（前5个高优先级）").arg(items.size()));
    } catch (const std::exception &e) {
        loaderLog(QStringLiteral("预加载音频异常: ") + QString::fromUtf8(e.what()));
    }
}

void WalkmanDataLoader::preloadNextWordAudio(const WalkmanWord &word)
{
    try {
        const QList<QMap<QString, QString>> items = _speechItems(word);
        if (items.isEmpty())
            return;
        TtsPreloadManager *preload = fw::Container::instance().tryFind<TtsPreloadManager>();
        if (!preload)
            throw std::runtime_error("TtsPreloadManager not registered");
        // Passing the full item count puts each text of this word within the priority count, since
        // it is the next to be heard.
        fw::fireAndForget(
            preload->preloadLearningWords(items, int(items.size())), QStringLiteral("WalkmanDataLoader.preloadNext"));
        loaderLog(QStringLiteral("动态预加载下一个单词: %1 个音频任务").arg(items.size()));
    } catch (const std::exception &e) {
        loaderLog(QStringLiteral("动态预加载异常: ") + QString::fromUtf8(e.what()));
    }
}
