/*
 * Reads a queue of texts aloud one by one and mirrors the progress to the media notification and
 * to the owner's observables. play() starts a single loop that announces an item, speaks it, waits
 * for its end and moves the index on. The other calls run while that loop is suspended and steer
 * it through shared state: _isRunning ends it, _jumpRequested tells it the index was chosen for
 * it, and _queueEpoch tells it the queue was replaced. The loop therefore checks these after its
 * waits and before it advances. _finishLoop releases whoever waits for the loop to end.
 */
#include "global/services/foreground_audio_handler.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/audio_notification_style.h"
#include "utils/log_utils.h"

#include <exception>

namespace {

const QString kForegroundAudioHandlerTag = QStringLiteral("ForegroundAudioHandler");

// Empty for a missing entry or one that is no integer: "12" gives 12, "a" gives nothing.
std::optional<int> parseIndex(const AppAudioService::QueueItem &item)
{
    bool ok = false;
    const int value = item.value(QStringLiteral("wordIndex")).toInt(&ok);
    if (!ok || !item.contains(QStringLiteral("wordIndex")))
        return std::nullopt;
    return value;
}

} // namespace

AppAudioService::ForegroundAudioHandler::ForegroundAudioHandler(std::shared_ptr<SpeechPlayback> speech,
                                                                  std::shared_ptr<fw::MediaNotification> media,
                                                                  AppAudioService *owner)
    : m_speech(std::move(speech)), m_media(std::move(media)), m_owner(owner)
{
}

void AppAudioService::ForegroundAudioHandler::_log(const QString &message, const QString &secTag)
{
    LogUtils::printLog(kForegroundAudioHandlerTag, message, secTag);
}

void AppAudioService::ForegroundAudioHandler::updateQueue(const QList<fw::MediaItem> &items)
{
    m_media->setQueue(items);
}

void AppAudioService::ForegroundAudioHandler::updateMediaItem(const fw::MediaItem &item)
{
    m_media->setNowPlaying(item);
}

fw::MediaItem AppAudioService::ForegroundAudioHandler::buildMediaItem(int index, const QString &language,
                                                                      const QString &text, int total) const
{
    fw::MediaItem item;
    // The index counts from 0 and the texts from 1: index 0 of 5 gives "walkman-1/5".
    item.id = QStringLiteral("walkman-%1/%2").arg(index + 1).arg(total);
    item.title = AudioNotificationStyle::formatMediaTitle(text);
    item.displayTitle = item.title;
    item.album = QStringLiteral("Zorvik随身听");
    // Any language other than "ru" is labelled as Chinese.
    item.artist = AudioNotificationStyle::addEmojiToArtist(
        language == QLatin1String("ru") ? QStringLiteral("俄语朗读") : QStringLiteral("中文朗读"), AudioType::walkman);
    item.displaySubtitle = QStringLiteral("第 %1/%2 项").arg(index + 1).arg(total);
    item.displayDescription = AudioNotificationStyle::buildWalkmanDescription(index, language, total);
    if (m_owner && m_owner->artworkUri)
        item.artUri = *m_owner->artworkUri;
    item.playable = true;
    return item;
}

void AppAudioService::ForegroundAudioHandler::_publishPlaying()
{
    fw::MediaPlaybackState state;
    state.playing = true;
    state.processingState = fw::MediaProcessingState::ready;
    state.controls = {fw::MediaControl::previous, fw::MediaControl::pause, fw::MediaControl::stop,
                      fw::MediaControl::next};
    // Positions in the controls list above: previous, pause and next, leaving out stop at 2.
    // Reordering the controls means changing these too.
    state.compactIndices = {0, 1, 3};
    state.systemActions = {fw::MediaAction::seek, fw::MediaAction::seekForward, fw::MediaAction::seekBackward};
    m_media->setPlaybackState(state);
}

void AppAudioService::ForegroundAudioHandler::_publishPaused()
{
    fw::MediaPlaybackState state;
    state.playing = false;
    state.processingState = fw::MediaProcessingState::ready;
    state.controls = {fw::MediaControl::play, fw::MediaControl::stop};
    state.compactIndices = {0, 1};
    m_media->setPlaybackState(state);
}

void AppAudioService::ForegroundAudioHandler::_publishIdle(bool withStop)
{
    fw::MediaPlaybackState state;
    state.playing = false;
    state.processingState = fw::MediaProcessingState::idle;
    state.controls = {fw::MediaControl::play};
    if (withStop)
        state.controls.append(fw::MediaControl::stop);
    m_media->setPlaybackState(state);
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::play()
{
    // Holds the handler alive while the coroutine is suspended; it needs the handler to be owned
    // by a shared_ptr.
    auto keep = shared_from_this();
    if (_queue.isEmpty())
        co_return;
    // Set before the loop check, so a play() soon after a pause() revives a loop that has not yet
    // seen the flag fall.
    _isRunning = true;
    _publishPlaying();
    if (m_owner)
        m_owner->queuePlaying.set(true);
    // One loop at a time: a second call returns at once and does not wait for the playback.
    if (_loopActive)
        co_return;
    _loopActive = true;
    // A fresh object for each loop, so waiters belong to the loop they asked about.
    _loopDone = std::make_shared<LoopDone>();
    std::exception_ptr error;
    try {
        co_await _runLoop();
    } catch (...) {
        // Kept until the cleanup is done. Without it a throwing speech engine would leave
        // _loopActive set, and later calls to play() would start nothing.
        error = std::current_exception();
    }
    _finishLoop();
    if (error)
        std::rethrow_exception(error);
}

void AppAudioService::ForegroundAudioHandler::_finishLoop()
{
    _loopActive = false;
    // Detached and marked done before the waiters are completed, so code that they resume finds no
    // loop left to wait for.
    if (std::shared_ptr<LoopDone> done = std::exchange(_loopDone, nullptr)) {
        done->done = true;
        for (fw::Completion<bool> &waiter : done->waiters)
            waiter.complete(true);
    }
    _publishIdle(true);
    if (m_owner)
        m_owner->queuePlaying.set(false);
}

void AppAudioService::ForegroundAudioHandler::_advance()
{
    // After the last of 3 items the index is 3, equal to the queue size, which is what ends the
    // loop.
    ++currentQueueIndex;
    if (m_owner)
        m_owner->queueIndex.set(currentQueueIndex);
}

void AppAudioService::ForegroundAudioHandler::_playItem(int index, const QueueItem &item)
{
    const QString text = item.value(QStringLiteral("text"));
    const QString language = item.value(QStringLiteral("language"), QStringLiteral("ru"));
    m_media->setNowPlaying(buildMediaItem(index, language, text, int(_queue.size())));
    if (!m_owner)
        return;
    const int previousIndex = m_owner->queueIndex.value();
    const int previousWord = m_owner->currentWordIndex.value();
    m_owner->currentText.set(text);
    m_owner->currentLanguage.set(language);
    m_owner->queueIndex.set(index);
    // An item without a usable wordIndex leaves the owner's word where it was.
    if (const std::optional<int> word = parseIndex(item))
        m_owner->currentWordIndex.set(*word);
    _log(QStringLiteral("📍 播放项: qIdx=%1(was %2), wordIdx=%3(was %4), text=%5...")
             .arg(index)
             .arg(previousIndex)
             .arg(m_owner->currentWordIndex.value())
             .arg(previousWord)
             .arg(text.left(15)),
         QStringLiteral("item%1").arg(index % 2));
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::_runLoop()
{
    auto keep = shared_from_this();
    while (_isRunning) {
        // Tested on each turn, because the queue can be replaced or emptied during a wait.
        if (currentQueueIndex >= _queue.size())
            break;
        const int index = currentQueueIndex;
        // A copy, not a reference: setQueue() or stop() may clear the queue while the speech below
        // is awaited.
        const QueueItem item = _queue.at(index);
        const QString text = item.value(QStringLiteral("text"));
        if (text.isEmpty()) {
            _advance();
            continue;
        }
        const QString language = item.value(QStringLiteral("language"), QStringLiteral("ru"));
        _playItem(index, item);
        // Taken before the first wait, so that a difference afterwards means the queue changed in
        // between.
        const quint64 epoch = _queueEpoch;
        co_await m_speech->setPlaybackSpeed(_speed);
        const bool spoken = co_await m_speech->speak(text, language, std::nullopt);
        // Looked at before the speech result, because a jump stops the speech and that must not
        // count as an item to step over. With the index set to 7 by the jump, advancing would play
        // 8.
        if (_jumpRequested) {
            _jumpRequested = false;
            _log(QStringLiteral(" 检测到跳转请求，从新索引继续: %1").arg(currentQueueIndex), QStringLiteral("jumpSeen"));
            continue;
        }
        if (!spoken) {
            // An item that could not be spoken is skipped, not retried; in a replaced queue the
            // index already belongs to the new items and stays.
            if (epoch == _queueEpoch)
                _advance();
            continue;
        }
        // The result only decides whether the line at the end is logged; an item whose wait gives
        // false is left behind as well.
        const bool completed = co_await m_speech->waitForCompletion(completionTimeoutMs);
        if (_jumpRequested) {
            _jumpRequested = false;
            _log(QStringLiteral(" 播放期间检测到跳转请求，从新索引继续: %1").arg(currentQueueIndex),
                 QStringLiteral("jumpDuring"));
            continue;
        }
        if (epoch != _queueEpoch)
            continue;
        _advance();
        if (completed)
            _log(QStringLiteral("⏭️ 循环末尾: 设置 currentQueueIndex = %1").arg(currentQueueIndex),
                 QStringLiteral("loopEnd"));
    }
}

QCoro::Task<bool> AppAudioService::ForegroundAudioHandler::_waitForLoopEnd(qint64 ms)
{
    auto keep = shared_from_this();
    // The local pointer keeps the object alive after _finishLoop has cleared the member.
    std::shared_ptr<LoopDone> done = _loopDone;
    if (!done || done->done)
        co_return true;
    fw::Completion<bool> race;
    // The same completion goes to the loop's waiters and to the timer: _finishLoop answers true,
    // the timer false after ms.
    done->waiters.append(race);
    fw::Clock::instance().singleShot(ms, nullptr, [race]() mutable { race.complete(false); });
    const bool ended = co_await fw::Completion<bool>::wait(race);
    co_return ended;
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::setQueue(QList<QueueItem> items, double speed)
{
    auto keep = shared_from_this();
    _isRunning = false;
    if (_loopDone && !_loopDone->done) {
        _log(QStringLiteral("等待旧的播放循环结束..."), QStringLiteral("setQueueWait"));
        bool ended = false;
        try {
            // Only the flag was lowered, the speech was not stopped, so a loop in the middle of a
            // long text can outlast these 500 ms. The new epoch below then keeps it from advancing
            // in the new queue.
            ended = co_await _waitForLoopEnd(loopEndWaitMs);
            if (!ended)
                _log(QStringLiteral(" 等待旧循环超时，强制继续"), QStringLiteral("setQueueTimeout"));
        } catch (const std::exception &e) {
            _log(QStringLiteral("等待旧循环异常: ") + QString::fromUtf8(e.what()), QStringLiteral("setQueueError"));
        }
    }
    _queue.clear();
    _queue.append(items);
    _speed = speed;
    currentQueueIndex = 0;
    ++_queueEpoch;
    // Without an owner the queue is ready to play, but nothing is announced.
    if (!m_owner)
        co_return;
    m_owner->queueLength.set(int(_queue.size()));
    m_owner->queueIndex.set(0);
    m_owner->queuePlaying.set(false);
    const std::optional<int> firstWord = _queue.isEmpty() ? std::nullopt : parseIndex(_queue.first());
    // A new queue starts at word 0 when its first item has no index, unlike _playItem, which keeps
    // the old word.
    m_owner->currentWordIndex.set(firstWord.value_or(0));
    if (!_queue.isEmpty()) {
        const QueueItem &first = _queue.first();
        const QString text = first.value(QStringLiteral("text"));
        const QString language = first.value(QStringLiteral("language"), QStringLiteral("ru"));
        m_media->setNowPlaying(buildMediaItem(0, language, text, int(_queue.size())));
        m_owner->currentText.set(text);
        m_owner->currentLanguage.set(language);
    }
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::pause()
{
    auto keep = shared_from_this();
    _isRunning = false;
    try {
        co_await m_speech->pause();
    } catch (...) {
    }
    _publishPaused();
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::stop()
{
    auto keep = shared_from_this();
    _isRunning = false;
    try {
        // Stopping the speech first lets the loop's wait return, so the wait below can be short.
        co_await m_speech->stop();
    } catch (...) {
    }
    co_await _waitForLoopEnd(loopEndWaitMs);
    currentQueueIndex = 0;
    _queue.clear();
    // Counts as a replaced queue: a loop that outlasts the wait above will not move the index off
    // 0.
    ++_queueEpoch;
    // Published after the wait, because a loop ending in that time publishes an idle state with a
    // stop button.
    _publishIdle(false);
    m_media->stop();
}

QCoro::Task<> AppAudioService::ForegroundAudioHandler::jumpToWordIndex(int wordIndex)
{
    auto keep = shared_from_this();
    if (_queue.isEmpty())
        co_return;
    int found = -1;
    for (int i = 0; i < _queue.size(); ++i) {
        const QueueItem &item = _queue.at(i);
        // The first match wins, and it must name "ru" itself; items of the same word in another
        // language are passed over.
        if (parseIndex(item) == wordIndex && item.value(QStringLiteral("language")) == QLatin1String("ru")) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        _log(QStringLiteral(" 找不到 wordIndex=%1 的队列项").arg(wordIndex), QStringLiteral("jumpMissing"));
        co_return;
    }
    _log(QStringLiteral("🎯 跳转请求: wordIndex=%1 -> queueIndex=%2 (当前: %3)").arg(wordIndex).arg(found).arg(currentQueueIndex),
         QStringLiteral("jump"));
    // Raised before the stop, which can wake the loop while this call is still waiting.
    _jumpRequested = true;
    try {
        co_await m_speech->stop();
    } catch (...) {
    }
    currentQueueIndex = found;
    // Lets a loop that was told to pause go on with the found item.
    _isRunning = true;
    if (m_owner) {
        m_owner->queueIndex.set(found);
        m_owner->currentWordIndex.set(wordIndex);
    }
    if (!_loopActive) {
        // No loop will see the flag: the new loop starts at the found item itself.
        _jumpRequested = false;
        // Returns when the new loop has ended, whereas a jump inside a running loop does not wait
        // for the playback.
        co_await play();
    }
}

// Shows a playing state with a stop button only; the queue and the loop are not touched.
QCoro::Task<> AppAudioService::ForegroundAudioHandler::showBadgeOnly()
{
    fw::MediaPlaybackState state;
    state.playing = true;
    state.processingState = fw::MediaProcessingState::ready;
    state.controls = {fw::MediaControl::stop};
    state.compactIndices = {0};
    m_media->setPlaybackState(state);
    if (m_owner)
        m_owner->queuePlaying.set(true);
    co_return;
}
