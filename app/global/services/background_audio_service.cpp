/*
 * Turns a word list into a flat queue of spoken items and plays it one item at a time through a
 * speech object. A start builds the queue and launches a chain of short coroutines: speak, wait
 * until the speech ends, advance the index, launch the next. Control rests on _isRunning and the
 * chain number, which a stop changes so that sleeping coroutines end when they wake. Observables
 * publish the position and state to listeners, while the wake lock and lifecycle service are
 * updated around playback. Coroutines that touch members after an await first check that the
 * object still exists.
 */
#include "global/services/background_audio_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/wake_lock.h"
#include "global/services/app_audio_service.h"
#include "global/services/app_lifecycle_service.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kBackgroundAudioServiceTag = QStringLiteral("BackgroundAudioService");

// Queue fields are stored as strings, so numbers are parsed back here; empty or non-numeric text
// gives the fallback instead of 0.
int toInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// The continued state counts as sounding too, so an item resumed after a pause is still waited
// for.
bool isSounding(TtsState state)
{
    return state == TtsState::playing || state == TtsState::continued;
}

// Null when no such service is registered; pause, resume and stop then act on the speech object
// alone.
AppAudioService *foregroundQueue()
{
    return fw::Container::instance().tryFind<AppAudioService>();
}

} // namespace

BackgroundAudioService::BackgroundAudioService(QObject *parent)
    : BackgroundAudioService(nullptr, nullptr, parent)
{
}

BackgroundAudioService::BackgroundAudioService(std::shared_ptr<SpeechPlayback> speech,
                                               std::unique_ptr<fw::WakeLock> wakeLock, QObject *parent)
    : QObject(parent), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()), m_wakeLock(std::move(wakeLock))
{
}

BackgroundAudioService::~BackgroundAudioService() = default;

// The task runs up to its first suspension before this returns, so the chain is already
// invalidated by then; the rest of the stop finishes on its own.
void BackgroundAudioService::onClose()
{
    fw::fireAndForget(stopBackgroundPlayback(), QStringLiteral("BackgroundAudioService.onClose"));
}

void BackgroundAudioService::_log(const QString &message, const QString &secTag)
{
    LogUtils::printLog(kBackgroundAudioServiceTag, message, secTag);
}

void BackgroundAudioService::_logError(const QString &message, const QString &secTag)
{
    LogUtils::printLog(kBackgroundAudioServiceTag, message, secTag, LogLevel::error);
    LogUtils::printErrorStack(message, QString(), secTag);
}

// Resolves the lock at each use, not at construction, so the lifecycle service may be registered
// after this object. A default lock is created only when neither other source exists, and is then
// kept for later calls.
fw::WakeLock &BackgroundAudioService::_wakeLock()
{
    if (m_wakeLock)
        return *m_wakeLock;
    if (AppLifecycleService *lifecycle = fw::Container::instance().tryFind<AppLifecycleService>())
        return lifecycle->wakeLock();
    m_wakeLock = fw::WakeLock::createDefault();
    return *m_wakeLock;
}

double BackgroundAudioService::itemRate(double speed)
{
    // Speed is a multiplier around 1.0, the result an offset around 0: 1.0 gives 0, 1.25 gives
    // 0.25, and 2.0 is cut from 1.0 to 0.5.
    return std::clamp(speed - 1.0, -0.5, 0.5);
}

// Words are counted by splitting at spaces, so text without a space, even empty text, counts as
// one. Seconds are rounded up before the clamp: five Russian words at rate 0 take 5 / 120 * 60 =
// 2.5 s, giving 3000 ms, and forty words give 20 s, cut to 15000 ms.
qint64 BackgroundAudioService::estimateMs(const QString &text, const QString &language, double rate)
{
    const qsizetype words = text.split(u' ').size();
    const double perMinute = (language == QLatin1String("ru") ? 120.0 : 200.0) * (1.0 - 0.5 * rate);
    const qint64 ms = qint64(std::ceil(double(words) / perMinute * 60.0)) * 1000;
    return std::clamp<qint64>(ms, 1000, 15000);
}

// Lays out the items in speaking order. With two repeats a word having both texts yields Reroror,
// Chinese, Reroror, Chinese before the next word begins. A repeat count below 1 yields an empty
// queue, which the start treats as nothing to play.
void BackgroundAudioService::_buildQueue(int repeatCount, int startIndex, const QList<QVariantMap> &words)
{
    _playQueue.clear();
    for (int i = 0; i < words.size(); ++i) {
        const QVariantMap &word = words.at(i);
        const QString reroror = word.value(QStringLiteral("reroror")).toString();
        const QString chinese = word.value(QStringLiteral("chinese")).toString();
        if (reroror.isEmpty() && chinese.isEmpty())
            continue;
        const QString id = word.value(QStringLiteral("id")).toString();
        // The caller may pass a filtered list, so a given sourceIndex carries the word's place in
        // the caller's own list; without one the position in this list is used.
        const QString source = word.contains(QStringLiteral("sourceIndex"))
                                   ? word.value(QStringLiteral("sourceIndex")).toString()
                                   : QString::number(i);
        auto item = [&](const QString &text, const char *language, const char *type, int repeat) {
            return QMap<QString, QString>{{QStringLiteral("text"), text},
                                          {QStringLiteral("language"), QLatin1String(language)},
                                          {QStringLiteral("type"), QLatin1String(type)},
                                          {QStringLiteral("wordIndex"), QString::number(i)},
                                          {QStringLiteral("wordId"), id},
                                          {QStringLiteral("sourceIndex"), source},
                                          {QStringLiteral("repeatIndex"), QString::number(repeat)}};
        };
        for (int j = 0; j < repeatCount; ++j) {
            if (!reroror.isEmpty())
                _playQueue.append(item(reroror, "ru", "reroror", j));
            if (!chinese.isEmpty())
                _playQueue.append(item(chinese, "zh", "chinese", j));
        }
    }
    const int n = int(_playQueue.size());
    totalLength.set(n);
    // startIndex is a position in the queue, not in the word list. Three words with both texts and
    // two repeats make 12 items, so a start at 20 is cut to 11.
    currentIndex.set(n == 0 ? 0 : std::clamp(startIndex, 0, n - 1));
    _log(QStringLiteral("构建播放队列完成: %1 个音频片段").arg(n), QStringLiteral("buildQueue"));
}

void BackgroundAudioService::_enableWakeLock()
{
    try {
        // A refusal is turned into an exception so that it shares the log path of a throwing lock.
        // Playback goes on without the lock, and isWakelockEnabled keeps its previous value.
        if (!_wakeLock().enable())
            throw std::runtime_error("wake lock refused");
        isWakelockEnabled.set(true);
        _log(QStringLiteral("已启用息屏播放"), QStringLiteral("wakelock"));
    } catch (const std::exception &e) {
        _log(QStringLiteral("启用息屏播放失败: ") + QString::fromUtf8(e.what()), QStringLiteral("wakelockError"));
    }
}

void BackgroundAudioService::_disableWakeLock()
{
    try {
        // The flag is cleared only once the release succeeded; a refused release leaves it as it
        // was.
        if (!_wakeLock().disable())
            throw std::runtime_error("wake lock release refused");
        isWakelockEnabled.set(false);
        _log(QStringLiteral("已禁用息屏播放"), QStringLiteral("wakelock"));
    } catch (const std::exception &e) {
        _log(QStringLiteral("禁用息屏播放失败: ") + QString::fromUtf8(e.what()), QStringLiteral("wakelockError"));
    }
}

// The service is optional, and an exception from it is logged here so that it cannot break off a
// start or stop.
void BackgroundAudioService::_notifyLifecycle(bool playing)
{
    try {
        if (AppLifecycleService *lifecycle = fw::Container::instance().tryFind<AppLifecycleService>())
            lifecycle->setAudioPlaying(playing);
    } catch (const std::exception &e) {
        _log(QStringLiteral("通知生命周期服务失败: ") + QString::fromUtf8(e.what()), QStringLiteral("lifecycle"));
    }
}

// Returns once the first item has been launched, not when the list has been spoken. Failures are
// logged, not passed on to the awaiting caller.
QCoro::Task<> BackgroundAudioService::startBackgroundPlayback(int repeatCount, int startIndex, QList<QVariantMap> words,
                                                              double speed)
{
    QPointer<BackgroundAudioService> self(this);
    std::exception_ptr error;
    try {
        // A running loop ends before the new one starts, so two chains never speak over each other.
        if (isPlaying.value() || isPaused.value()) {
            co_await stopBackgroundPlayback();
            if (!self)
                co_return;
        }
        _log(QStringLiteral("开始后台播放洗脑模式: %1 个单词，重复 %2 次").arg(words.size()).arg(repeatCount),
             QStringLiteral("start"));
        // Must come after the stop above, because stopping clears the queue and resets the index
        // and length.
        _buildQueue(repeatCount, startIndex, words);
        if (_playQueue.isEmpty()) {
            // Nothing to play: no lock to hold and nothing to report as playing.
            if (isWakelockEnabled.value())
                _disableWakeLock();
            isPlaying.set(false);
            isPaused.set(false);
            _notifyLifecycle(false);
            co_return;
        }
        _enableWakeLock();
        _notifyLifecycle(true);
        _isRunning = true;
        // The number is kept by value and handed down the chain; a later start or stop raises
        // _chain, which makes this copy stale.
        const quint64 chain = ++_chain;
        isPaused.set(false);
        isPlaying.set(true);
        // Each item is spoken at the loop's own rate; the learner's stored rate is left alone.
        _playbackSpeed = speed;
        // If a stop or newer start got in during the steps above, the number no longer matches and
        // nothing is launched.
        if (_alive(chain))
            fw::fireAndForget(_playNextAudio(chain), QStringLiteral("BackgroundAudioService._playNextAudio"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        _logError(QStringLiteral("开始后台播放失败: ") + fw::describeException(error),
                  QStringLiteral("BackgroundAudioService.startBackgroundPlayback"));
}

// Moves to the next item and launches it as a separate task, so the finished item's coroutine can
// end instead of nesting deeper with the list. The check comes first because a stale chain would
// otherwise advance the index of the queue that replaced its own.
void BackgroundAudioService::_continueChain(quint64 chain)
{
    if (!_alive(chain))
        return;
    currentIndex.set(currentIndex.value() + 1);
    fw::fireAndForget(_playNextAudio(chain), QStringLiteral("BackgroundAudioService._playNextAudio"));
}

// Plays the item at currentIndex, waits for it and hands over to _continueChain. One bad item does
// not end the list: a refused one is skipped after a pause, one that throws is logged and skipped
// at once.
QCoro::Task<> BackgroundAudioService::_playNextAudio(quint64 chain)
{
    if (!_alive(chain) || _playQueue.isEmpty())
        co_return;
    const int index = currentIndex.value();
    const int n = int(_playQueue.size());
    // The index runs one past the last item, 12 for a queue of 12, and that is what ends playback;
    // the stop then resets the published state.
    if (index >= n) {
        _log(QStringLiteral("后台播放完成"), QStringLiteral("done"));
        co_await stopBackgroundPlayback();
        co_return;
    }
    // Copied because a stop during the awaits below clears _playQueue, while the text is still
    // needed for the failure log.
    const QMap<QString, QString> item = _playQueue.at(index);
    const QString text = item.value(QStringLiteral("text"));
    const QString language = item.value(QStringLiteral("language"), QStringLiteral("ru"));
    if (text.isEmpty()) {
        _continueChain(chain);
        co_return;
    }
    QPointer<BackgroundAudioService> self(this);
    std::exception_ptr error;
    bool failed = false;
    try {
        _log(QStringLiteral("播放音频 %1/%2: %3 (%4) 语速: %5x").arg(index + 1).arg(n).arg(text, language).arg(_playbackSpeed),
             QStringLiteral("item%1").arg(index % 2));
        currentText.set(text);
        currentLanguage.set(language);
        // -1 stands for no known source word; BrainwashLoop ignores negative values.
        currentSourceIndex.set(toInt(item.value(QStringLiteral("sourceIndex")), -1));
        currentRepeatIndex.set(toInt(item.value(QStringLiteral("repeatIndex")), 0));
        const double rate = itemRate(_playbackSpeed);
        const bool spoken = co_await m_speech->speak(text, language, rate);
        if (!self)
            co_return;
        if (!spoken) {
            failed = true;
        } else {
            co_await _waitForTtsCompletion(chain);
            if (!self)
                co_return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Tested again outside the try block, since an exception may also arrive after the object was
    // destroyed, and logging needs the object.
    if (!self)
        co_return;
    if (error) {
        _logError(QStringLiteral("播放音频异常: ") + fw::describeException(error),
                  QStringLiteral("BackgroundAudioService._playNextAudio"));
    } else if (failed) {
        _log(QStringLiteral("音频播放失败: ") + text, QStringLiteral("itemFailed"));
        // Keeps a speech object that refuses everything from racing through the queue. A stop
        // during this second is noticed by _continueChain.
        co_await fw::Clock::instance().sleep(failedItemPauseMs);
        if (!self)
            co_return;
    }
    _continueChain(chain);
}

// Watches the speech state in two phases, since speak() returning true is not taken as proof that
// sound has begun. First it waits for a sounding state, for at most 20 polls of 100 ms, about 2 s;
// then it waits for the sound to end. Without a start it falls back to the estimated duration.
QCoro::Task<> BackgroundAudioService::_waitForTtsCompletion(quint64 chain)
{
    QPointer<BackgroundAudioService> self(this);
    _log(QStringLiteral("开始等待TTS播放完成"), QStringLiteral("waitStart"));
    for (int polls = 0; !isSounding(m_speech->ttsState()); ++polls) {
        if (!_alive(chain) || polls >= startPolls)
            break;
        co_await fw::Clock::instance().sleep(pollMs);
        if (!self)
            co_return;
    }
    if (!_alive(chain))
        co_return;
    if (!isSounding(m_speech->ttsState())) {
        _log(QStringLiteral("TTS未进入播放态，使用备用时间估算"), QStringLiteral("waitFallback"));
        co_await _waitByEstimate(chain);
        co_return;
    }
    int counted = 0;
    for (TtsState state = m_speech->ttsState(); isSounding(state) || state == TtsState::paused;
         state = m_speech->ttsState()) {
        // Caps one item at 600 sounding polls of 100 ms, about 60 s, so a state that stays at
        // playing cannot hold up the chain for good.
        if (counted >= playPolls)
            break;
        if (!_alive(chain)) {
            _log(QStringLiteral("等待被取消"), QStringLiteral("waitCancelled"));
            co_return;
        }
        if (state == TtsState::paused) {
            // Paused polls are slower and not counted, so a long pause uses up none of the item's
            // limit.
            co_await fw::Clock::instance().sleep(pausedPollMs);
        } else {
            co_await fw::Clock::instance().sleep(pollMs);
            ++counted;
        }
        if (!self)
            co_return;
    }
    _log(QStringLiteral("TTS播放完成"), QStringLiteral("waitEnd"));
}

QCoro::Task<> BackgroundAudioService::_waitByEstimate(quint64 chain)
{
    QPointer<BackgroundAudioService> self(this);
    // value() gives an empty map for an index outside the queue; the text is then empty and the
    // wait is the minimum of 1000 ms.
    const QMap<QString, QString> item = _playQueue.value(currentIndex.value());
    const QString text = item.value(QStringLiteral("text"));
    const QString language = item.value(QStringLiteral("language"), QStringLiteral("ru"));
    const double rate = itemRate(_playbackSpeed);
    const qint64 ms = estimateMs(text, language, rate);
    const double perMinute = (language == QLatin1String("ru") ? 120.0 : 200.0) * (1.0 - 0.5 * rate);
    _log(QStringLiteral("使用时间估算等待: %1ms (%2词, 语速: %3, 调整后语速: %4词/分钟)")
             .arg(ms)
             .arg(text.split(u' ').size())
             .arg(rate)
             .arg(qRound(perMinute)),
         QStringLiteral("estimate"));
    // Sleeping in slices lets a stop take effect within about 500 ms instead of after the whole
    // estimate; 3000 ms is waited in six slices.
    for (qint64 waited = 0; waited < ms; waited += estimateSliceMs) {
        if (!_alive(chain)) {
            _log(QStringLiteral("等待被取消"), QStringLiteral("waitCancelled"));
            co_return;
        }
        co_await fw::Clock::instance().sleep(std::min(estimateSliceMs, ms - waited));
        if (!self)
            co_return;
    }
}

// Leaves the queue, index and chain number untouched, so the task waiting on the current item
// keeps polling and goes on after a resume.
QCoro::Task<> BackgroundAudioService::pauseBackgroundPlayback()
{
    QPointer<BackgroundAudioService> self(this);
    std::exception_ptr error;
    try {
        _log(QStringLiteral("暂停后台播放"), QStringLiteral("pause"));
        // Set before isPlaying goes false, so that a listener reacting to the end of playing can
        // tell a pause from a stop.
        isPaused.set(true);
        isPlaying.set(false);
        co_await m_speech->pause();
        if (!self)
            co_return;
        if (AppAudioService *queue = foregroundQueue())
            co_await queue->pauseQueue();
        if (!self)
            co_return;
        _disableWakeLock();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        _logError(QStringLiteral("暂停后台播放失败: ") + fw::describeException(error),
                  QStringLiteral("BackgroundAudioService.pauseBackgroundPlayback"));
}

// Starts no chain of its own and relies on the paused one still waiting. After a stop the queue is
// gone and a new start is needed, as BrainwashLoop does when the length is 0.
QCoro::Task<> BackgroundAudioService::resumeBackgroundPlayback()
{
    QPointer<BackgroundAudioService> self(this);
    std::exception_ptr error;
    try {
        _log(QStringLiteral("恢复后台播放"), QStringLiteral("resume"));
        isPaused.set(false);
        isPlaying.set(true);
        co_await m_speech->resume();
        if (!self)
            co_return;
        if (AppAudioService *queue = foregroundQueue())
            co_await queue->resumeQueue();
        if (!self)
            co_return;
        _enableWakeLock();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        _logError(QStringLiteral("恢复后台播放失败: ") + fw::describeException(error),
                  QStringLiteral("BackgroundAudioService.resumeBackgroundPlayback"));
}

// Ends the chain, silences speech, releases the lock and resets the published state. It serves the
// natural end of the list, a restart and outside callers alike. currentLanguage keeps its last
// value.
QCoro::Task<> BackgroundAudioService::stopBackgroundPlayback()
{
    QPointer<BackgroundAudioService> self(this);
    std::exception_ptr error;
    try {
        _log(QStringLiteral("停止后台播放"), QStringLiteral("stop"));
        // Both changes precede the first await, so tasks that wake while speech is stopping
        // already find their chain dead.
        _isRunning = false;
        ++_chain;
        isPaused.set(false);
        co_await m_speech->stop();
        if (!self)
            co_return;
        _disableWakeLock();
        _notifyLifecycle(false);
        if (AppAudioService *queue = foregroundQueue())
            co_await queue->stopForeground();
        if (!self)
            co_return;
        _playQueue.clear();
        currentIndex.set(0);
        totalLength.set(0);
        // Follows the length going to 0: BrainwashLoop reacts to this change and takes an empty
        // queue without a pause as an end or an outside stop.
        isPlaying.set(false);
        currentText.set(QString());
        currentSourceIndex.set(-1);
        currentRepeatIndex.set(0);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        _logError(QStringLiteral("停止后台播放失败: ") + fw::describeException(error),
                  QStringLiteral("BackgroundAudioService.stopBackgroundPlayback"));
}

// Stores the multiplier as given; _playNextAudio converts it for each item, so 1.75 is kept but
// spoken at the limit of 0.5.
void BackgroundAudioService::updatePlaybackSpeed(double speed)
{
    // The next item is spoken at the new rate; nothing stored changes.
    _playbackSpeed = speed;
    _log(QStringLiteral("TTS语速已更新(rate): %1").arg(itemRate(speed)), QStringLiteral("speed"));
}

// The keys are a contract with BrainwashLoop, which looks up isPaused and totalLength by name; a
// renamed key would silently read as its default there.
QVariantMap BackgroundAudioService::getCurrentPlaybackInfo() const
{
    return {{QStringLiteral("isPlaying"), isPlaying.value()},
            {QStringLiteral("isPaused"), isPaused.value()},
            {QStringLiteral("isWakelockEnabled"), isWakelockEnabled.value()},
            {QStringLiteral("currentText"), currentText.value()},
            {QStringLiteral("currentLanguage"), currentLanguage.value()},
            {QStringLiteral("currentSourceIndex"), currentSourceIndex.value()},
            {QStringLiteral("currentRepeatIndex"), currentRepeatIndex.value()},
            {QStringLiteral("currentIndex"), currentIndex.value()},
            {QStringLiteral("totalLength"), totalLength.value()},
            {QStringLiteral("progress"), playbackProgress()}};
}

// Counts the items before the current one: index 3 of 12 gives 0.25. An empty queue gives 0
// instead of dividing by zero.
double BackgroundAudioService::playbackProgress() const
{
    const int total = totalLength.value();
    return total == 0 ? 0.0 : double(currentIndex.value()) / double(total);
}
