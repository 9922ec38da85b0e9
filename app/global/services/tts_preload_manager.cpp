/*
 * Downloads speech before it is asked for. The list, batch and article methods feed their texts
 * one by one to preload(), which drops needless ones and either runs a critical task directly or
 * queues it and starts _processQueue(). That takes one task, runs it through _executeTask() and
 * starts itself again while tasks wait. The running and completed ids keep finished or active
 * texts from being fetched twice through preload(). The manager can be destroyed during an await,
 * so the coroutines hold a QPointer to it and test that before touching members again.
 */
#include "global/services/tts_preload_manager.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/tts/global_tts_request_throttle.h"
#include "utils/log_utils.h"

#include <exception>

namespace {

const QString kTtsPreloadManagerTag = QStringLiteral("TtsPreloadManager");

// The queue sorts by this number, smallest first, so the order of the enum's values decides what
// runs earlier.
int rank(TtsPreloadPriority priority)
{
    return int(priority);
}

} // namespace

QString ttsPreloadPriorityText(TtsPreloadPriority priority)
{
    // Indexed by the enum's integer value, so the names must stay in the enum's order.
    static const char *const names[] = {"critical", "high", "normal", "low"};
    return QStringLiteral("TtsPreloadPriority.") + QLatin1String(names[int(priority)]);
}

TtsRequestPriority toRequestPriority(TtsPreloadPriority priority)
{
    switch (priority) {
    case TtsPreloadPriority::critical: return TtsRequestPriority::critical;
    case TtsPreloadPriority::high: return TtsRequestPriority::high;
    case TtsPreloadPriority::normal: return TtsRequestPriority::normal;
    case TtsPreloadPriority::low: return TtsRequestPriority::low;
    }
    return TtsRequestPriority::normal;
}

TtsPreloadManager::TtsPreloadManager(QObject *parent) : TtsPreloadManager(makeHybridSpeechPlayback(), parent) {}

TtsPreloadManager::TtsPreloadManager(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : QObject(parent), m_speech(std::move(speech))
{
}

void TtsPreloadManager::onInit()
{
    m_throttle = fw::Container::instance().tryFind<GlobalTtsRequestThrottle>();
    _scheduleCleanup();
}

void TtsPreloadManager::onClose()
{
    // _runningCount is not reset below, because tasks still in flight lower it themselves when
    // they end.
    ++_cleanupRound;
    _queue.clear();
    _runningIds.clear();
    _completedIds.clear();
    _completedOrder.clear();
}

void TtsPreloadManager::_log(const QString &message, const QString &secTag) const
{
    LogUtils::printLog(kTtsPreloadManagerTag, message, secTag);
}

// The system engine needs no preloading, and sherpaOnnx needs it only while its model for the
// language is not ready. Other engines, and an unset one, get it.
QCoro::Task<bool> TtsPreloadManager::_needsPreload(QString language)
{
    const std::optional<TtsEngineType> engine = m_speech->engineType();
    if (engine == TtsEngineType::system)
        co_return false;
    if (engine == TtsEngineType::sherpaOnnx) {
        QPointer<TtsPreloadManager> self(this);
        bool ready = false;
        try {
            ready = co_await m_speech->isOfflineModelReady(language);
        } catch (...) {
            // A failed check counts as not ready, so the preload goes ahead.
            ready = false;
        }
        if (!self)
            co_return false;
        co_return !ready;
    }
    co_return true;
}

QCoro::Task<> TtsPreloadManager::preload(QString text, QString language, TtsPreloadPriority priority,
                                         std::optional<QString> voice)
{
    if (text.isEmpty())
        co_return;
    QPointer<TtsPreloadManager> self(this);
    const bool needed = co_await _needsPreload(language);
    if (!self || !needed)
        co_return;

    TtsPreloadTask task{text, language, voice, priority, fw::Clock::instance().now()};
    const QString id = task.id();
    // Catches finished and running texts; a text that is still waiting is caught in _enqueue().
    if (_completedIds.contains(id) || _runningIds.contains(id))
        co_return;
    // The cap holds back low tasks alone: with 20 waiting, another low one is dropped while a high
    // one still enters.
    if (priority == TtsPreloadPriority::low && _queue.size() >= maxQueueForLow) {
        _log(QStringLiteral("[队列限制] 队列已满 (%1/%2)，跳过低优先级任务").arg(_queue.size()).arg(maxQueueForLow),
             QStringLiteral("queueLimit"));
        co_return;
    }
    // Critical tasks skip both the queue and the concurrency check, and the caller waits until the
    // download has ended. They still count in _runningCount.
    if (priority == TtsPreloadPriority::critical) {
        co_await _executeTask(task);
        co_return;
    }
    _enqueue(task);
    // Not awaited, so for queued tasks the caller does not wait for the whole download.
    fw::fireAndForget(_processQueue(), QStringLiteral("TtsPreloadManager._processQueue"));
}

void TtsPreloadManager::_enqueue(TtsPreloadTask task)
{
    const QString id = task.id();
    // On a duplicate the waiting entry keeps its place and priority, and the new one is dropped.
    for (const TtsPreloadTask &waiting : std::as_const(_queue)) {
        if (waiting.id() == id) {
            _log(QStringLiteral("任务已在队列中: ") + id, QStringLiteral("enqueue"));
            return;
        }
    }
    _queue.append(std::move(task));
    // The sort is stable, so tasks with equal priority and equal creation time stay in order of
    // arrival.
    std::stable_sort(_queue.begin(), _queue.end(), [](const TtsPreloadTask &a, const TtsPreloadTask &b) {
        if (a.priority != b.priority)
            return rank(a.priority) < rank(b.priority);
        return a.createdAt < b.createdAt;
    });
    queueLength.set(int(_queue.size()));
}

QCoro::Task<> TtsPreloadManager::_processQueue()
{
    if (_queue.isEmpty()) {
        isPreloading.set(false);
        co_return;
    }
    // This chain ends at the limit; a chain that is already running starts the next link when its
    // own task ends.
    if (_runningCount >= _maxConcurrent)
        co_return;
    isPreloading.set(true);
    // The task leaves the queue before the await, so another chain cannot pick it up. QCoro tasks
    // start immediately, so _executeTask() has raised _runningCount before this coroutine is
    // suspended.
    TtsPreloadTask task = _queue.takeFirst();
    queueLength.set(int(_queue.size()));
    QPointer<TtsPreloadManager> self(this);
    co_await _executeTask(task);
    if (!self)
        co_return;
    if (!_queue.isEmpty())
        fw::fireAndForget(_processQueue(), QStringLiteral("TtsPreloadManager._processQueue"));
    else
        isPreloading.set(false);
}

// Milliseconds to keep the throttle token after a download, from 100 for critical to 500 for low,
// so urgent work frees it sooner.
qint64 TtsPreloadManager::_pauseAfter(TtsPreloadPriority priority)
{
    switch (priority) {
    case TtsPreloadPriority::critical: return 100;
    case TtsPreloadPriority::high: return 200;
    case TtsPreloadPriority::normal: return 350;
    case TtsPreloadPriority::low: return 500;
    }
    return 350;
}

void TtsPreloadManager::_markCompleted(const QString &id)
{
    // The set answers lookups and the list remembers age, so both must change together. An id
    // marked again keeps its old position.
    if (!_completedIds.contains(id)) {
        _completedIds.insert(id);
        _completedOrder.append(id);
    }
    completedCount.set(int(_completedIds.size()));
}

QCoro::Task<> TtsPreloadManager::_executeThrottled(TtsPreloadTask task)
{
    QPointer<TtsPreloadManager> self(this);
    QPointer<GlobalTtsRequestThrottle> throttle = m_throttle;
    // Covers a throttle that was registered only after onInit() ran.
    if (!throttle)
        throttle = fw::Container::instance().tryFind<GlobalTtsRequestThrottle>();
    if (!throttle) {
        // Without a throttle the cloud request goes out unpaced rather than never.
        const bool done = co_await m_speech->preloadAudio(task.text, task.language, task.voice, m_speech->rate());
        if (self && done)
            _markCompleted(task.id());
        co_return;
    }
    const bool granted = co_await throttle->requestToken(toRequestPriority(task.priority));
    if (!self)
        co_return;
    // A refused task is dropped without being marked completed, so a later preload() may ask for
    // it again. Refusals of normal and low tasks are not logged.
    if (!granted) {
        if (task.priority == TtsPreloadPriority::critical || task.priority == TtsPreloadPriority::high)
            _log(QStringLiteral("[限流跳过] 高优先级任务被跳过: ") + task.text.left(20) + QStringLiteral("..."),
                 QStringLiteral("throttleSkip"));
        co_return;
    }
    // Holds the error until the token has been given back; it is then rethrown for _executeTask()
    // to log.
    std::exception_ptr error;
    try {
        const bool done = co_await m_speech->preloadAudio(task.text, task.language, task.voice, m_speech->rate());
        if (self && done)
            _markCompleted(task.id());
        // Still inside the try, so a download that throws skips the pause, while one that returns
        // false does not.
        co_await fw::Clock::instance().sleep(_pauseAfter(task.priority));
    } catch (...) {
        error = std::current_exception();
    }
    // Uses the local pointer because the manager may be gone after the awaits above.
    if (throttle)
        throttle->releaseToken();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> TtsPreloadManager::_executeTask(TtsPreloadTask task)
{
    const QString id = task.id();
    ++_runningCount;
    _runningIds.insert(id);
    QPointer<TtsPreloadManager> self(this);
    std::exception_ptr error;
    try {
        // The engine is read when the task runs, not when it was queued, so a switch made in
        // between applies.
        if (m_speech->engineType() == TtsEngineType::qwenTts) {
            co_await _executeThrottled(task);
        } else {
            const bool done = co_await m_speech->preloadAudio(task.text, task.language, task.voice, m_speech->rate());
            if (self && done)
                _markCompleted(id);
            // Engines other than qwenTts take no token; this short pause keeps the running slot
            // occupied a little longer instead.
            co_await fw::Clock::instance().sleep(50);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Errors stop here. They are logged and not rethrown, so the chain in _processQueue() carries
    // on with the next task and callers of preload() see no failure.
    if (error) {
        const QString what = fw::describeException(error);
        LogUtils::printLog(kTtsPreloadManagerTag, QStringLiteral("预加载任务异常: ") + what,
            QStringLiteral("TtsPreloadManager._executeTask"), LogLevel::error);
        LogUtils::printErrorStack(QStringLiteral("预加载任务异常: ") + what, QString(),
                                  QStringLiteral("TtsPreloadManager._executeTask"));
    }
    --_runningCount;
    _runningIds.remove(id);
}

// Works in two phases: the first `immediateCount` words go out as critical or high, and the rest,
// up to index 14, follow as normal in groups. `items` is taken by value, so references into it
// stay valid across the awaits.
QCoro::Task<> TtsPreloadManager::preloadLearningWords(QList<QMap<QString, QString>> items, int immediateCount)
{
    if (items.isEmpty())
        co_return;
    QPointer<TtsPreloadManager> self(this);
    const int n = immediateCount;
    for (int i = 0; i < n && i < items.size(); ++i) {
        const QMap<QString, QString> &item = items.at(i);
        const QString text = item.value(QStringLiteral("text"));
        if (text.isEmpty())
            continue;
        // Chosen by index, so if the first item has no text, no word is critical.
        const TtsPreloadPriority priority = i == 0 ? TtsPreloadPriority::critical : TtsPreloadPriority::high;
        // A missing "voice" key passes no voice, whereas a key with an empty value passes an empty
        // string.
        const std::optional<QString> voice = item.contains(QStringLiteral("voice"))
                                                 ? std::optional<QString>(item.value(QStringLiteral("voice")))
                                                 : std::nullopt;
        co_await preload(text, item.value(QStringLiteral("language"), QStringLiteral("ru")), priority, voice);
        if (!self)
            co_return;
    }
    // The first phase is not cut at maxLearningWords; with a count of 15 or more nothing remains
    // for the groups.
    if (n >= maxLearningWords)
        co_return;
    const int end = int(std::min<qsizetype>(items.size(), maxLearningWords));
    // With 12 words and a count of 3 the groups cover indexes 3–7 and 8–11, with one pause between
    // them and none after the last. max() keeps a negative count from becoming a negative index.
    for (int start = std::max(n, 0); start < end; start += learningGroupSize) {
        const int groupEnd = std::min(start + learningGroupSize, end);
        for (int i = start; i < groupEnd; ++i) {
            const QMap<QString, QString> &item = items.at(i);
            const QString text = item.value(QStringLiteral("text"));
            if (text.isEmpty())
                continue;
            const std::optional<QString> voice = item.contains(QStringLiteral("voice"))
                                                     ? std::optional<QString>(item.value(QStringLiteral("voice")))
                                                     : std::nullopt;
            co_await preload(text, item.value(QStringLiteral("language"), QStringLiteral("ru")),
                             TtsPreloadPriority::normal, voice);
            if (!self)
                co_return;
        }
        if (groupEnd < end) {
            co_await fw::Clock::instance().sleep(learningGroupPauseMs);
            if (!self)
                co_return;
        }
    }
    if (items.size() > maxLearningWords)
        _log(QStringLiteral("[预加载限制] 单词预加载限制为 %1 个（总计: %2 个）").arg(maxLearningWords).arg(items.size()),
             QStringLiteral("learningLimit"));
}

QCoro::Task<> TtsPreloadManager::preloadTextList(QList<QMap<QString, QString>> items, TtsPreloadPriority priority)
{
    QPointer<TtsPreloadManager> self(this);
    // Items are submitted in turn and without a cap; with critical priority each download ends
    // before the next begins.
    for (const QMap<QString, QString> &item : items) {
        const QString text = item.value(QStringLiteral("text"));
        if (text.isEmpty())
            continue;
        const std::optional<QString> voice = item.contains(QStringLiteral("voice"))
                                                 ? std::optional<QString>(item.value(QStringLiteral("voice")))
                                                 : std::nullopt;
        co_await preload(text, item.value(QStringLiteral("language"), QStringLiteral("ru")), priority, voice);
        if (!self)
            co_return;
    }
}

QCoro::Task<> TtsPreloadManager::preloadBatch(QStringList texts)
{
    if (texts.isEmpty())
        co_return;
    // Texts past the first 20 are dropped, not postponed.
    const QStringList taken = texts.mid(0, maxBatch);
    if (texts.size() > maxBatch)
        _log(QStringLiteral("[批量限制] 批量预加载限制为 %1 个（原始: %2 个）").arg(maxBatch).arg(texts.size()),
             QStringLiteral("batchLimit"));
    _log(QStringLiteral("批量预加载 %1 个任务").arg(taken.size()), QStringLiteral("batch"));
    QPointer<TtsPreloadManager> self(this);
    for (const QString &text : taken) {
        co_await preload(text, QStringLiteral("ru"), TtsPreloadPriority::high);
        if (!self)
            co_return;
    }
}

QCoro::Task<> TtsPreloadManager::preloadArticle(QStringList paragraphs, QString title)
{
    _log(QStringLiteral("预加载文章: %1, %2 个段落").arg(title).arg(paragraphs.size()), QStringLiteral("article"));
    QPointer<TtsPreloadManager> self(this);
    co_await preload(title, QStringLiteral("ru"), TtsPreloadPriority::high);
    for (int i = 0; self && i < paragraphs.size(); ++i) {
        // The title and first paragraph are high, the next two normal and the rest low, so in a
        // long article the later paragraphs can be dropped by the queue cap in preload().
        const TtsPreloadPriority priority =
            i == 0 ? TtsPreloadPriority::high : (i <= 2 ? TtsPreloadPriority::normal : TtsPreloadPriority::low);
        co_await preload(paragraphs.at(i), QStringLiteral("ru"), priority);
    }
}

void TtsPreloadManager::setMaxConcurrentPreloads()
{
    // Applies from the next check in _processQueue(); tasks already running are not affected.
    _maxConcurrent = 3;
    _log(QStringLiteral("设置最大并发数: 3"), QStringLiteral("maxConcurrent"));
}

void TtsPreloadManager::clearQueue()
{
    // Removes waiting tasks only; downloads that have begun continue.
    _queue.clear();
    queueLength.set(0);
    _log(QStringLiteral("清空预加载队列"), QStringLiteral("clearQueue"));
}

void TtsPreloadManager::clearCompletedTasks()
{
    // Forgets the records, not the audio, so preload() will accept these texts again.
    _completedIds.clear();
    _completedOrder.clear();
    completedCount.set(0);
    _log(QStringLiteral("清空已完成记录"), QStringLiteral("clearCompleted"));
}

void TtsPreloadManager::clearPreloadingTasks()
{
    const qsizetype size = _runningIds.size();
    _runningIds.clear();
    _runningCount = 0;
    _log(QStringLiteral("清空正在进行的预加载任务: %1 个任务").arg(size), QStringLiteral("clearRunning"));
}

void TtsPreloadManager::clearAllTasks()
{
    clearQueue();
    clearPreloadingTasks();
    _log(QStringLiteral("清空所有预加载任务"), QStringLiteral("clearAll"));
}

void TtsPreloadManager::_scheduleCleanup()
{
    const quint64 round = _cleanupRound;
    // A one-shot timer that re-arms itself, giving a trim every five minutes. If it was armed in
    // round 0 and onClose() has made the round 1, the callback returns and the cycle ends.
    fw::Clock::instance().singleShot(cleanupIntervalMs, this, [this, round] {
        if (round != _cleanupRound)
            return;
        _trimCompleted();
        _scheduleCleanup();
    });
}

void TtsPreloadManager::_trimCompleted()
{
    // With 130 records the excess is 30: the 30 oldest ids leave both the set and the list, and
    // their texts may be preloaded again.
    const qsizetype excess = _completedOrder.size() - keptCompleted;
    if (excess <= 0)
        return;
    for (qsizetype i = 0; i < excess; ++i)
        _completedIds.remove(_completedOrder.at(i));
    _completedOrder.remove(0, excess);
    _log(QStringLiteral("清理 %1 个已完成的任务记录").arg(excess), QStringLiteral("cleanup"));
}
