/*
 * Speaks one word as a chain of items: playCurrentItem picks the text for the current item and
 * starts speech, _awaitUtterance waits for its end, and _moveToNextItemInternal schedules the next
 * item through _after, which leads back to playCurrentItem. Coroutines and gap timers carry the
 * chain number they started under, and stopPlayback raises it, so late ones drop out. m_pending
 * counts waits still open on the current chain and m_parked holds a step that came due while
 * paused; resumePlayback reads both to decide how to go on. The state has to be playing before
 * playCurrentItem is called, since it returns otherwise.
 */
#include "modules/walkman/services/walkman_playback_manager.h"

#include "framework/async.h"
#include "framework/platform/wake_lock.h"
#include "global/services/app_audio_service.h"
#include "global/services/speech_playback.h"
#include "utils/log_utils.h"

#include <QPointer>

namespace {
const QString kPlaybackTag = QStringLiteral("WalkmanPlaybackManager");

void playLog(const QString &message)
{
    LogUtils::printLog(kPlaybackTag, message);
}
} // namespace

WalkmanPlaybackManager::WalkmanPlaybackManager(
    std::shared_ptr<SpeechPlayback> tts, fw::WakeLock *wakeLock, Callbacks callbacks, QObject *parent)
    : QObject(parent), tts(std::move(tts)), m_wakeLock(wakeLock), m_cb(std::move(callbacks))
{
}

WalkmanPlaybackManager::~WalkmanPlaybackManager() = default;

// A repeated state returns early, so its callbacks do not fire again. Paused and idle both take
// the stop branch, so stopping from pause calls onStopRotation a second time.
void WalkmanPlaybackManager::updatePlaybackState(PlaybackState state)
{
    if (state == m_state)
        return;
    // Stored before the callbacks run, so a callback that asks state() already sees the new value.
    m_state = state;
    if (m_cb.onStateChanged)
        m_cb.onStateChanged(state);
    if (state == PlaybackState::playing) {
        if (m_cb.onStartRotation)
            m_cb.onStartRotation();
    } else if (m_cb.onStopRotation) {
        m_cb.onStopRotation();
    }
}

void WalkmanPlaybackManager::updatePlaybackItem(PlaybackItemType type)
{
    if (type == m_itemType)
        return;
    m_itemType = type;
    if (m_cb.onItemTypeChanged)
        m_cb.onItemTypeChanged(type);
}

void WalkmanPlaybackManager::updateRepeatCount(int n)
{
    if (n == m_repeat)
        return;
    m_repeat = n;
    if (m_cb.onRepeatChanged)
        m_cb.onRepeatChanged(n);
}

// Goes through the two update methods, so listeners hear of the reset, but just for values that
// really change.
void WalkmanPlaybackManager::resetPlaybackItem()
{
    updateRepeatCount(0);
    updatePlaybackItem(PlaybackItemType::rerororWord);
}

QCoro::Task<> WalkmanPlaybackManager::playCurrentItem()
{
    // The manager can be destroyed while the coroutine is suspended; the guarded pointer is how
    // the code after the await finds out.
    QPointer<WalkmanPlaybackManager> self(this);
    const std::optional<WalkmanWord> word = m_cb.getCurrentWord ? m_cb.getCurrentWord() : std::nullopt;
    if (!word) {
        playLog(QStringLiteral("当前单词为空，停止播放"));
        stopPlayback();
        co_return;
    }
    if (m_state != PlaybackState::playing) {
        playLog(QStringLiteral("播放状态已停止，终止播放"));
        co_return;
    }
    const WalkmanConfig config = m_cb.getConfig ? m_cb.getConfig() : WalkmanConfig();
    QString text;
    QString language = QStringLiteral("ru");
    switch (m_itemType) {
    case PlaybackItemType::rerororWord:
        text = word->word;
        break;
    case PlaybackItemType::letterSpelling:
        // The letters run as their own coroutine and this one ends here. The owner goes on to the
        // translation itself, so no next step is scheduled on this path.
        fw::fireAndForget(_runLetterSpelling(m_chain, word->word), QStringLiteral("WalkmanPlaybackManager.letters"));
        co_return;
    case PlaybackItemType::chineseTranslation:
        // Checked here as well as in _getNextPlaybackItem, because the item can also be set from
        // outside through updatePlaybackItem.
        if (config.onlyPlayWord) {
            _moveToNextItemInternal();
            co_return;
        }
        text = word->translation;
        language = QStringLiteral("zh");
        break;
    case PlaybackItemType::rerororExample:
        if (config.skipExamples || !word->examples) {
            _moveToNextItemInternal();
            co_return;
        }
        text = *word->examples;
        break;
    case PlaybackItemType::chineseExample:
        if (config.skipExamples || !word->exampleTranslation) {
            _moveToNextItemInternal();
            co_return;
        }
        text = *word->exampleTranslation;
        language = QStringLiteral("zh");
        break;
    }
    // A present but empty text is passed over like a missing one, still with the item gap before
    // the next item.
    if (text.isEmpty()) {
        playLog(QStringLiteral("文本为空，跳过播放"));
        _moveToNextItemInternal();
        co_return;
    }
    // The chain number and the speech object are copied before the await: the first to detect a
    // stop, the second to keep the object alive even if the manager goes away.
    const quint64 chain = m_chain;
    std::shared_ptr<SpeechPlayback> speech = tts;
    ++m_pending;
    bool spoken = false;
    if (speech) {
        QCoro::Task<bool> speaking = speech->speak(text, language, std::nullopt);
        spoken = co_await std::move(speaking);
    }
    // A stop in between reset the count for its new chain: only this chain's step may leave it.
    if (!self || chain != m_chain)
        co_return;
    // Speaking itself is no longer pending; on success _awaitUtterance counts its own wait
    // straight away.
    --m_pending;
    if (spoken) {
        fw::fireAndForget(_awaitUtterance(chain, ++m_utterance), QStringLiteral("WalkmanPlaybackManager.wait"));
    } else {
        playLog(QStringLiteral("播放失败，跳过"));
        // A failed utterance does not end the chain. If the user paused meanwhile, the move to the
        // next item is parked until resume.
        _whenPlaying(chain, [this] { _moveToNextItemInternal(); });
    }
}

// Waits for the end of one utterance and then moves on. When playCurrentItem has run twice on the
// same chain, both waits finish, but just the one holding the newest utterance number advances, so
// an item is not skipped.
QCoro::Task<> WalkmanPlaybackManager::_awaitUtterance(quint64 chain, quint64 utterance)
{
    QPointer<WalkmanPlaybackManager> self(this);
    std::shared_ptr<SpeechPlayback> speech = tts;
    ++m_pending;
    // An exception while waiting is logged and then treated like a normal end, so playback moves
    // on instead of hanging on this item.
    try {
        QCoro::Task<bool> waiting = speech->waitForCompletion(speechWaitMs);
        co_await std::move(waiting);
    } catch (const std::exception &e) {
        if (self)
            playLog(QStringLiteral("播放完成监听异常: ") + QString::fromUtf8(e.what()));
    }
    // self is tested first because reading m_chain needs a living object.
    if (!self || chain != m_chain)
        co_return;
    // Still this chain's wait even when a newer utterance owns the next step.
    --m_pending;
    if (utterance != m_utterance)
        co_return;
    _whenPlaying(chain, [this] { _moveToNextItemInternal(); });
}

// The word is taken by value: a reference could dangle once the coroutine suspends. While the
// letters run they count as pending, which keeps resumePlayback from replaying the item over them.
QCoro::Task<> WalkmanPlaybackManager::_runLetterSpelling(quint64 chain, QString word)
{
    QPointer<WalkmanPlaybackManager> self(this);
    if (!m_cb.onLetterSpelling)
        co_return;
    ++m_pending;
    QCoro::Task<> spelling = m_cb.onLetterSpelling(word, QStringLiteral("ru"), true);
    co_await std::move(spelling);
    if (self && chain == m_chain)
        --m_pending;
}

void WalkmanPlaybackManager::_whenPlaying(quint64 chain, std::function<void()> step)
{
    // After this check the state decides: playing runs the step now, paused parks it, and idle
    // drops it. There is one parking slot, so a later step replaces an earlier one.
    if (chain != m_chain || m_disposed)
        return;
    if (m_state == PlaybackState::playing)
        step();
    else if (m_state == PlaybackState::paused)
        m_parked = std::move(step);
}

void WalkmanPlaybackManager::_after(qint64 ms, std::function<void()> step)
{
    const quint64 chain = m_chain;
    // A zero interval skips the timer and runs the step inside this call, so callers must not rely
    // on it happening later.
    if (ms <= 0) {
        _whenPlaying(chain, std::move(step));
        return;
    }
    ++m_pending;
    m_gap.start(ms, false, [this, chain, step = std::move(step)] {
        // After a stop the count belongs to the new chain, so an old gap must leave before
        // touching it.
        if (chain != m_chain)
            return;
        --m_pending;
        _whenPlaying(chain, step);
    });
}

void WalkmanPlaybackManager::_moveToNextItemInternal()
{
    if (m_state != PlaybackState::playing)
        return;
    const WalkmanConfig config = m_cb.getConfig ? m_cb.getConfig() : WalkmanConfig();
    // Seconds become milliseconds in 64 bits; a negative setting counts as no pause. With
    // wordInterval 3 the gap is 3000 ms.
    const qint64 intervalMs = qint64(qMax(0, config.wordInterval)) * 1000;
    if (m_itemType == PlaybackItemType::chineseExample) {
        updateRepeatCount(m_repeat + 1);
        // The Chinese example ends one repetition. With repeatCount 2, the first pass raises
        // m_repeat to 1 and the word starts over; the second raises it to 2, the count returns to
        // 0 and the next word is due. A repeatCount of 0 acts as 1.
        if (m_repeat >= qMax(1, config.repeatCount)) {
            updateRepeatCount(0);
            if (config.autoPlayNext) {
                // The next word is known now; its speech can load during the pause.
                if (m_cb.onPreloadNextWord)
                    m_cb.onPreloadNextWord();
                _after(intervalMs, [this] {
                    if (m_cb.onNextWord)
                        m_cb.onNextWord();
                });
            } else {
                stopPlayback();
            }
        } else {
            _after(intervalMs, [this] {
                updatePlaybackItem(PlaybackItemType::rerororWord);
                fw::fireAndForget(playCurrentItem(), QStringLiteral("WalkmanPlaybackManager.repeat"));
            });
        }
        return;
    }
    _after(itemGapMs, [this] {
        // The settings are read again after the gap, so a change made during it already shapes the
        // choice of the next item.
        const WalkmanConfig now = m_cb.getConfig ? m_cb.getConfig() : WalkmanConfig();
        const PlaybackItemType next = _getNextPlaybackItem(m_itemType, now);
        if (next == PlaybackItemType::rerororWord && m_cb.onPreloadNextWord)
            m_cb.onPreloadNextWord();
        updatePlaybackItem(next);
        fw::fireAndForget(playCurrentItem(), QStringLiteral("WalkmanPlaybackManager.next"));
    });
}

// Gives the fixed order word, letters, translation, example, example translation, then back to the
// word. Letters drop out when spelling is off and the translation when onlyPlayWord is set;
// skipExamples is left to playCurrentItem, which steps past those items.
PlaybackItemType WalkmanPlaybackManager::_getNextPlaybackItem(PlaybackItemType current, const WalkmanConfig &config)
{
    switch (current) {
    case PlaybackItemType::rerororWord:
        if (config.spellLettersEnabled)
            return PlaybackItemType::letterSpelling;
        return config.onlyPlayWord ? PlaybackItemType::rerororExample : PlaybackItemType::chineseTranslation;
    case PlaybackItemType::letterSpelling:
        return config.onlyPlayWord ? PlaybackItemType::rerororExample : PlaybackItemType::chineseTranslation;
    case PlaybackItemType::chineseTranslation:
        return PlaybackItemType::rerororExample;
    case PlaybackItemType::rerororExample:
        return PlaybackItemType::chineseExample;
    case PlaybackItemType::chineseExample:
        return PlaybackItemType::rerororWord;
    }
    return PlaybackItemType::rerororWord;
}

bool WalkmanPlaybackManager::pausePlayback()
{
    if (m_state != PlaybackState::playing) {
        playLog(QStringLiteral("当前未在播放，忽略暂停请求"));
        return false;
    }
    try {
        if (AppAudioService *service = AppAudioService::to())
            fw::fireAndForget(service->pauseQueue(), QStringLiteral("WalkmanPlaybackManager.pauseQueue"));
        // The state turns paused before speech is told to pause, so a wait that ends because of it
        // parks its step instead of advancing.
        updatePlaybackState(PlaybackState::paused);
        if (tts)
            fw::fireAndForget(tts->pause(), QStringLiteral("WalkmanPlaybackManager.pause"));
        return true;
    } catch (const std::exception &e) {
        playLog(QStringLiteral("暂停播放失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool WalkmanPlaybackManager::resumePlayback()
{
    if (m_state != PlaybackState::paused) {
        playLog(QStringLiteral("当前未暂停，忽略继续播放请求"));
        return false;
    }
    try {
        if (AppAudioService *service = AppAudioService::to())
            fw::fireAndForget(service->resumeQueue(), QStringLiteral("WalkmanPlaybackManager.resumeQueue"));
        // Must come before the parked step runs, since _moveToNextItemInternal and playCurrentItem
        // both return unless the state is playing.
        updatePlaybackState(PlaybackState::playing);
        if (tts)
            fw::fireAndForget(tts->resume(), QStringLiteral("WalkmanPlaybackManager.resume"));
        // The slot is emptied before the step runs, so a step parked from within it is kept. With
        // no parked step, the item replays just for local playback with nothing pending; otherwise
        // the open wait carries the chain on.
        if (std::function<void()> parked = std::exchange(m_parked, {})) {
            parked();
        } else if (m_local && m_pending == 0) {
            fw::fireAndForget(playCurrentItem(), QStringLiteral("WalkmanPlaybackManager.replay"));
        }
        return true;
    } catch (const std::exception &e) {
        playLog(QStringLiteral("继续播放失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void WalkmanPlaybackManager::stopPlayback()
{
    try {
        // Raised first, so that a continuation woken by the calls below, such as the speech stop,
        // already finds its chain gone.
        ++m_chain;
        m_local = false;
        m_pending = 0;
        m_parked = {};
        m_gap.stop();
        updatePlaybackState(PlaybackState::idle);
        if (tts)
            fw::fireAndForget(tts->stop(), QStringLiteral("WalkmanPlaybackManager.stop"));
        resetPlaybackItem();
        disableWakelock();
        playLog(QStringLiteral("播放已停止"));
    } catch (const std::exception &e) {
        playLog(QStringLiteral("停止播放失败: ") + QString::fromUtf8(e.what()));
    }
}

bool WalkmanPlaybackManager::enableWakelock()
{
    // A missing lock and a refused one end the same way: logged, and false returned.
    if (m_wakeLock && m_wakeLock->enable()) {
        playLog(QStringLiteral("息屏播放已启用"));
        return true;
    }
    playLog(QStringLiteral("启用息屏播放失败: ") + QStringLiteral("the screen lock was refused"));
    return false;
}

void WalkmanPlaybackManager::disableWakelock()
{
    // Lets stopPlayback call this on each stop, whether or not the lock was taken.
    if (!m_wakeLock || !m_wakeLock->isEnabled())
        return;
    if (m_wakeLock->disable())
        playLog(QStringLiteral("息屏播放已禁用"));
    else
        playLog(QStringLiteral("禁用息屏播放失败: ") + QStringLiteral("the screen lock could not be released"));
}

void WalkmanPlaybackManager::dispose()
{
    ++m_chain;
    // Blocks later steps for good, even those started under the new chain number, because
    // _whenPlaying tests it. State and callbacks are left as they are.
    m_disposed = true;
    m_parked = {};
    m_gap.stop();
    playLog(QStringLiteral("资源已清理"));
}
