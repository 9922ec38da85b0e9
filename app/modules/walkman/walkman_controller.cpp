/*
 * Runs playback of a word list: it pages words in, speaks them and keeps the index, state, record
 * angle and labels in step. onInit() must come first, since it creates the helpers and wires their
 * callbacks to the observables here; onReady() then starts the data flow. startPlayback() picks
 * one of two routes, a queue handed to the foreground audio service or item-by-item local
 * playback. Index changes come back through the sync manager on the first route and through
 * nextWord() on the second. Both routes share words, currentIndex and playbackState. Much work is
 * asynchronous, so code that resumes later checks m_closing or a guarded pointer before it goes
 * on.
 */
#include "modules/walkman/walkman_controller.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/wake_lock.h"
#include "global/services/app_audio_service.h"
#include "global/services/app_lifecycle_service.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/walkman/services/walkman_config_manager.h"
#include "modules/walkman/services/walkman_data_loader.h"
#include "modules/walkman/services/walkman_index_sync_manager.h"
#include "modules/walkman/services/walkman_letter_spelling_service.h"
#include "modules/walkman/services/walkman_playback_manager.h"
#include "modules/walkman/services/walkman_queue_builder.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/dialogs/confirm_dialog.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace {
const QString kControllerTag = QStringLiteral("WalkmanController");

void walkmanLog(const QString &message)
{
    LogUtils::printLog(kControllerTag, message);
}
} // namespace

// A null speech or wakeLock is replaced by the default implementation; http is kept as given and
// passed to the data loader in onInit().
WalkmanController::WalkmanController(
    std::shared_ptr<SpeechPlayback> speech, std::unique_ptr<fw::WakeLock> wakeLock, HttpUtils *http, QObject *parent)
    : BaseController(parent), tts(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_wakeLock(wakeLock ? std::move(wakeLock) : fw::WakeLock::createDefault()), m_http(http)
{
}

WalkmanController::~WalkmanController() = default;

// Creates the helpers in order, the settings first because the playback callbacks read them
// through config(). An exception is logged and ends the setup at that point, so helpers further
// down do not exist; config(), hasMoreData() and the label methods test for that and fall back to
// defaults.
void WalkmanController::onInit()
{
    BaseController::onInit();
    try {
        _configManager = new WalkmanConfigManager(this);
        _configManager->loadConfig();

        WalkmanPlaybackManager::Callbacks playback;
        playback.onStartRotation = [this] { _startRotation(); };
        playback.onStopRotation = [this] { _stopRotation(); };
        playback.onStateChanged = [this](PlaybackState s) { playbackState.set(s); };
        playback.onItemTypeChanged = [this](PlaybackItemType t) { currentItemType.set(t); };
        playback.onRepeatChanged = [this](int n) { currentRepeat.set(n); };
        // Advancing after a word goes through nextWord(), so local playback gets the same
        // wrap-around and preload check as a tap on the next button.
        playback.onNextWord = [this] { nextWord(); };
        playback.getCurrentWord = [this] { return currentWord(); };
        playback.getConfig = [this] { return config(); };
        playback.onLetterSpelling = [this](QString word, QString language, bool continueAfter) {
            return _handleLetterSpelling(word, language, continueAfter);
        };
        playback.onPreloadNextWord = [this] { _preloadNextWordAudio(); };
        _playbackManager = new WalkmanPlaybackManager(tts, m_wakeLock.get(), std::move(playback), this);

        WalkmanIndexSyncManager::Callbacks sync;
        // Counted at call time, so words merged by later pages are included.
        sync.wordCount = [this] { return int(words.size()); };
        sync.onWordIndexChanged = [this](int i) {
            // Drops an index outside the loaded words, which would leave currentWord() empty, and
            // an unchanged one, which needs neither a log nor a set.
            if (i < 0 || i >= words.size() || i == currentIndex.value())
                return;
            walkmanLog(QStringLiteral("📍 UI索引更新: %1 -> %2").arg(currentIndex.value()).arg(i));
            currentIndex.set(i);
        };
        // The manager's state follows the queue too, so pause and resume see what the page shows.
        sync.onPlayingChanged = [this](bool playing) {
            _playbackManager->updatePlaybackState(playing ? PlaybackState::playing : PlaybackState::idle);
            playbackState.set(playing ? PlaybackState::playing : PlaybackState::idle);
        };
        sync.onAnimationPlayingChanged = [this](bool playing) { playing ? _startRotation() : _stopRotation(); };
        _indexSyncManager = new WalkmanIndexSyncManager(std::move(sync), this);

        _letterSpellingService = new WalkmanLetterSpellingService(tts, this);

        WalkmanDataLoader::Callbacks loader;
        loader.onWordsLoaded = [this](const QList<WalkmanWord> &batch) { _mergeBatch(batch); };
        loader.onLoadingChanged = [this](bool loading) { isLoadingWords.set(loading); };
        loader.onHasMoreDataChanged = [this](bool more) { hasMoreWords.set(more); };
        // The reported flag is ignored on purpose: the observable also depends on m_preloadingAll,
        // so it is worked out again from both.
        loader.onLoadingNextPageChanged = [this](bool) { _syncLoadingMore(); };
        loader.onNoNewWords = [this] {
            fw::fireAndForget(_showSwitchToReviewDialog(), QStringLiteral("WalkmanController.reviewOffer"));
        };
        // Passes the whole merged list, not just the batch that arrived last.
        loader.onStartAudioPreloading = [this] { _dataLoader->startAudioPreloading(words.value()); };
        _dataLoader = new WalkmanDataLoader(std::move(loader), m_http, this);
        walkmanLog(QStringLiteral(" 控制器初始化完成"));
    } catch (const std::exception &e) {
        walkmanLog(QStringLiteral("控制器初始化失败: ") + QString::fromUtf8(e.what()));
    }
}

void WalkmanController::onReady()
{
    BaseController::onReady();
    // After the page's first frame.
    QTimer::singleShot(0, this, [this] {
        // The page can be closed between posting this call and running it; the timer's context
        // object only covers a controller already destroyed.
        if (!m_closing)
            fw::fireAndForget(initDataFlow(), QStringLiteral("WalkmanController.initDataFlow"));
    });
}

QCoro::Task<> WalkmanController::initDataFlow()
{
    // There is no loader when onInit() failed before creating it.
    if (!_dataLoader)
        co_return;
    QCoro::Task<> flow = _dataLoader->initDataFlow(fw::Navigator::instance().arguments());
    co_await std::move(flow);
}

void WalkmanController::onClose()
{
    // Set before anything is stopped, because delayed starts, the rotation and resuming coroutines
    // test it; otherwise one of them could begin playback again during the teardown.
    m_closing = true;
    try {
        // Runs before the helpers are disposed, since stopping still calls the playback, spelling
        // and sync managers.
        stopPlayback();
        _stopRotation();
        m_delayed.stop();
        if (_playbackManager)
            _playbackManager->dispose();
        if (_indexSyncManager)
            _indexSyncManager->dispose();
        if (_letterSpellingService)
            _letterSpellingService->dispose();
        walkmanLog(QStringLiteral(" 控制器已清理"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(
            QStringLiteral("清理控制器失败: ") + QString::fromUtf8(e.what()), QString(), kControllerTag);
    }
    // Stands outside the try block, so the base class still closes when a step above throws a
    // standard exception.
    BaseController::onClose();
}

// ---- words ----------------------------------------------------------------------------------

void WalkmanController::_mergeBatch(const QList<WalkmanWord> &batch)
{
    // The first batch is taken over whole. Later ones are filtered by wordId and appended, so
    // existing positions never shift.
    if (words.isEmpty()) {
        words.set(batch);
        return;
    }
    // A later batch only adds the words not held yet: the words under currentIndex stay put.
    QSet<QString> held;
    for (const WalkmanWord &w : words.value())
        held.insert(w.wordId);
    QList<WalkmanWord> added;
    for (const WalkmanWord &w : batch) {
        if (held.contains(w.wordId))
            continue;
        // Recording each added id also filters repeats inside the batch: with a and b held, a
        // batch of b, c, c adds a single c.
        held.insert(w.wordId);
        added.append(w);
    }
    // A batch with nothing new leaves the list untouched; preloadAllWords() takes the unchanged
    // size as its sign to stop.
    if (!added.isEmpty())
        words.update([&](QList<WalkmanWord> &list) { list.append(added); });
}

// Returns a copy, or nullopt when there is no word at the index. An empty list is a normal state
// and stays silent, while an index out of range is logged.
std::optional<WalkmanWord> WalkmanController::currentWord() const
{
    const int n = int(words.size());
    const int i = currentIndex.value();
    if (n == 0)
        return std::nullopt;
    if (i < 0 || i >= n) {
        walkmanLog(QStringLiteral("currentWord 索引越界: %1/%2").arg(i).arg(n));
        return std::nullopt;
    }
    return words.value()[i];
}

// ---- transport ------------------------------------------------------------------------------

QCoro::Task<> WalkmanController::startPlayback()
{
    // Tells after a wait whether the controller still exists; no member may be touched before that
    // check.
    QPointer<WalkmanController> self(this);
    if (words.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("暂无单词可播放"));
        walkmanLog(QStringLiteral(" 单词列表为空"));
        co_return;
    }
    if (playbackState.value() == PlaybackState::playing) {
        walkmanLog(QStringLiteral(" 已在播放状态，忽略重复请求"));
        co_return;
    }
    // Until the foreground service answers the state is not yet playing: a second tap or a
    // delayed start then would hand over a second queue.
    if (m_starting) {
        walkmanLog(QStringLiteral(" 正在启动播放，忽略重复请求"));
        co_return;
    }
    // A refused wake lock does not stop playback; it only leaves a line in the log.
    if (!_playbackManager->enableWakelock())
        walkmanLog(QStringLiteral(" 息屏播放启用失败，继续播放"));
    // Letter spelling is driven by the local manager through onLetterSpelling, so this mode skips
    // the foreground service and its queue altogether.
    if (config().spellLettersEnabled) {
        QCoro::Task<> local = _startLocal();
        co_await std::move(local);
        walkmanLog(QStringLiteral(" 本地字母拼读模式已启动"));
        co_return;
    }
    m_starting = true;
    QCoro::Task<bool> foreground = _startForegroundService();
    const bool started = co_await std::move(foreground);
    if (!self)
        co_return;
    // Cleared as soon as the controller is known to exist and ahead of the returns below, so
    // neither closing nor the local fall-back leaves later starts blocked.
    m_starting = false;
    if (m_closing)
        co_return;
    if (!started) {
        walkmanLog(QStringLiteral(" 前台服务不可用，使用本地播放"));
        QCoro::Task<> local = _startLocal();
        co_await std::move(local);
        co_return;
    }
    // Marks this run as driven by the queue, which is what lets _switchToWordIndex() move inside
    // the queue instead of stopping and starting again.
    _playbackManager->setLocal(false);
    _playbackManager->updatePlaybackState(PlaybackState::playing);
    _playbackManager->resetPlaybackItem();
    const QueueBuildResult result
        = WalkmanQueueBuilder::buildForegroundTtsQueue(config(), currentIndex.value(), words.value());
    // By now the foreground service is up and the manager says playing, so an empty queue has to
    // be undone with a full stop rather than a plain return.
    if (result.items.isEmpty()) {
        walkmanLog(QStringLiteral(" 播放队列为空"));
        stopPlayback();
        co_return;
    }
    // The queue may hold fewer words than the list; these ids let currentPlayOrderIndex() find a
    // word's place in it.
    activeWordIds = result.activeWordIds;
    // Comes before the hand-over, so the subscription is in place when the first item starts.
    _indexSyncManager->subscribeToService(result.items);
    // The speech service's stored speed; without the service, the one the settings hold.
    HybridTtsService *hybrid = fw::Container::instance().tryFind<HybridTtsService>();
    const double speed = hybrid ? hybrid->playbackSpeed() : config().playbackSpeed;
    // Not awaited, because the hand-over lasts until the queue has been spoken through and would
    // keep startPlayback() suspended all that time.
    fw::fireAndForget(_handQueueOver(result.items, speed), QStringLiteral("WalkmanController.queue"));
    walkmanLog(QStringLiteral(" 前台服务播放已启动"));
}

// The items are taken by value because this coroutine outlives the caller's local result; a
// reference would dangle after the first suspension.
QCoro::Task<> WalkmanController::_handQueueOver(QList<WalkmanQueueItem> items, double speed)
{
    QPointer<WalkmanController> self(this);
    std::exception_ptr failure;
    try {
        AppAudioService *service = AppAudioService::to();
        if (!service)
            throw std::runtime_error("AppAudioService not registered");
        // Completes when the queue has been spoken through.
        QCoro::Task<> queue = service->startTtsQueue(items, speed);
        co_await std::move(queue);
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception was only stored above, so that this check comes before logging and the state
    // change below.
    if (!failure || !self)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        walkmanLog(QStringLiteral("前台服务启动失败: ") + QString::fromUtf8(e.what()));
    }
    // After a failed hand-over nothing is being spoken from the queue, so the manager goes back to
    // idle.
    _playbackManager->updatePlaybackState(PlaybackState::idle);
}

// Mode, state and first item are set before the manager is asked to play. The wait lasts as long
// as playCurrentItem() does, and startPlayback() waits along with it.
QCoro::Task<> WalkmanController::_startLocal()
{
    _playbackManager->setLocal(true);
    _playbackManager->updatePlaybackState(PlaybackState::playing);
    _playbackManager->resetPlaybackItem();
    QCoro::Task<> play = _playbackManager->playCurrentItem();
    co_await std::move(play);
}

// Answers whether the queue route can be used. The audio service is registered here if nobody has
// done so yet, and a standard exception becomes false, which sends the caller to local playback.
QCoro::Task<bool> WalkmanController::_startForegroundService()
{
    QPointer<WalkmanController> self(this);
    try {
        AppAudioService *service = AppAudioService::to();
        if (!service)
            service = &fw::Container::instance().put<AppAudioService>(std::make_unique<AppAudioService>());
        const std::optional<WalkmanWord> word = currentWord();
        const QString text = word ? word->word : QStringLiteral("随身听播放中");
        QCoro::Task<> start = service->startForeground(text, QStringLiteral("Zorvik · 随身听"), AudioType::walkman);
        co_await std::move(start);
        // If the controller was destroyed during the wait the answer is false, even though the
        // service did start.
        co_return bool(self);
    } catch (const std::exception &e) {
        if (self)
            walkmanLog(QStringLiteral("前台服务启动失败: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

// Stops both routes without asking which one is active: local playback, letter spelling, the
// foreground service and its index reports. currentIndex stays as it is, so a caller that switches
// words sets the new index afterwards.
void WalkmanController::stopPlayback()
{
    if (!_playbackManager)
        return;
    _playbackManager->stopPlayback();
    if (_letterSpellingService)
        _letterSpellingService->cancel();
    if (AppAudioService *service = AppAudioService::to())
        fw::fireAndForget(service->stopForeground(), QStringLiteral("WalkmanController.stopForeground"));
    _indexSyncManager->unsubscribe();
    walkmanLog(QStringLiteral(" 播放已停止"));
}

void WalkmanController::pausePlayback()
{
    if (!_playbackManager || !_playbackManager->pausePlayback())
        return;
    walkmanLog(QStringLiteral(" 播放已暂停"));
}

void WalkmanController::resumePlayback()
{
    if (!_playbackManager || !_playbackManager->resumePlayback())
        return;
    walkmanLog(QStringLiteral(" 播放已继续"));
}

// ---- switching ------------------------------------------------------------------------------

void WalkmanController::nextWord()
{
    const int n = int(words.size());
    if (n == 0) {
        walkmanLog(QStringLiteral(" 单词列表为空，无法切换"));
        return;
    }
    // Wraps past the end: with 5 words, index 4 gives (4 + 1) % 5 = 0. Moving forward can near the
    // end of the loaded words, hence the preload check.
    _switchToWordIndex((currentIndex.value() + 1) % n, true);
}

void WalkmanController::previousWord()
{
    const int n = int(words.size());
    if (n == 0) {
        walkmanLog(QStringLiteral(" 单词列表为空，无法切换"));
        return;
    }
    // Adding n first keeps the left side from going negative, as % in C++ keeps the sign: with 5
    // words, index 0 gives (0 + 5 - 1) % 5 = 4.
    _switchToWordIndex((currentIndex.value() + n - 1) % n);
}

// An index beyond the loaded words first brings in the remaining pages and is then tested again.
// With 50 words loaded and more to come, a jump to 120 loads on and switches only if the list has
// grown past 120; otherwise it is just logged.
QCoro::Task<> WalkmanController::jumpToWord(int index)
{
    QPointer<WalkmanController> self(this);
    if (words.isEmpty()) {
        walkmanLog(QStringLiteral(" 单词列表为空，无法跳转"));
        co_return;
    }
    if (index < 0) {
        walkmanLog(QStringLiteral(" 索引无效: %1").arg(index));
        co_return;
    }
    if (index >= words.size() && hasMoreData()) {
        walkmanLog(QStringLiteral("索引超出范围，预加载全部单词"));
        QCoro::Task<> all = preloadAllWords();
        co_await std::move(all);
        if (!self)
            co_return;
    }
    if (index < words.size())
        _switchToWordIndex(index);
    else
        walkmanLog(QStringLiteral(" 索引超出总量: %1/%2").arg(index).arg(words.size()));
}

// While the service speaks a queue, the switch happens inside that queue and playback keeps
// running. In every other case playback is stopped, the index is moved and a new start may follow
// after a delay.
void WalkmanController::_switchToWordIndex(int index, bool shouldCheckPreload)
{
    const int n = int(words.size());
    if (index < 0 || index >= n) {
        walkmanLog(QStringLiteral("索引越界: %1/%2").arg(index).arg(n));
        return;
    }
    AppAudioService *service = AppAudioService::to();
    // Only a start that really went to the queue switches there; local fall-back goes on locally.
    if (service && isPlaying() && !config().spellLettersEnabled && !_playbackManager->isLocal()) {
        // Cuts off the word being spoken, so it does not run on into the new one.
        if (tts)
            fw::fireAndForget(tts->stop(), QStringLiteral("WalkmanController.switchStop"));
        // Set before the index changes and before the service is told, so the sync manager already
        // knows of the manual switch when reports of it arrive.
        _indexSyncManager->markManualSwitching();
        currentIndex.set(index);
        _playbackManager->updateRepeatCount(0);
        fw::fireAndForget(service->playFromWordIndex(index), QStringLiteral("WalkmanController.playFromWordIndex"));
        if (shouldCheckPreload)
            _checkPreload();
        walkmanLog(QStringLiteral(" 前台服务切换到索引: %1").arg(index));
        return;
    }
    // Has to precede the delayed start, since startPlayback() ignores a call while the state is
    // playing.
    stopPlayback();
    currentIndex.set(index);
    _playbackManager->resetPlaybackItem();
    if (shouldCheckPreload)
        _checkPreload();
    // Only this setting decides whether a start follows; with it off, the new word is shown and
    // playback stays stopped.
    if (config().autoPlayNext) {
        _later(switchStartDelayMs,
            [this] { fw::fireAndForget(startPlayback(), QStringLiteral("WalkmanController.delayedStart")); });
    }
    walkmanLog(QStringLiteral(" 本地播放切换到索引: %1").arg(index));
}

// The delayed start and the restart share m_delayed, which onClose() stops. The m_closing test
// covers a callback that still runs once closing has begun.
void WalkmanController::_later(qint64 ms, std::function<void()> fn)
{
    m_delayed.start(ms, false, [this, fn = std::move(fn)] {
        if (!m_closing)
            fn();
    });
}

void WalkmanController::_checkPreload()
{
    _dataLoader->checkPreload(currentIndex.value(), int(words.size()));
}

void WalkmanController::_preloadNextWordAudio()
{
    const int n = int(words.size());
    if (n == 0)
        return;
    // Uses the same wrap as nextWord(), so on the last word the audio of the first is fetched.
    _dataLoader->preloadNextWordAudio(words.value()[(currentIndex.value() + 1) % n]);
}

QCoro::Task<> WalkmanController::loadMoreWords()
{
    QCoro::Task<> next = _dataLoader->loadNextPage();
    co_await std::move(next);
}

// Loads page after page until the loader has no more, a page brings nothing new, or the controller
// closes. A second call during a run returns at once and does not wait for the first.
QCoro::Task<> WalkmanController::preloadAllWords()
{
    if (m_preloadingAll || !_dataLoader)
        co_return;
    QPointer<WalkmanController> self(this);
    m_preloadingAll = true;
    _syncLoadingMore();
    while (self && !m_closing && _dataLoader->hasMoreData) {
        if (_dataLoader->isLoadingNextPage) {
            // A page someone else started is on its way: wait for it instead of giving up.
            QCoro::Task<> settled = _dataLoader->whenNextPageSettled();
            co_await std::move(settled);
            continue;
        }
        // Remembered because a page that fails or holds only known words leaves the size
        // unchanged; without the comparison below, the loop could ask for it forever.
        const qsizetype before = words.size();
        QCoro::Task<> next = _dataLoader->loadNextPage();
        co_await std::move(next);
        if (!self || m_closing || words.size() == before)
            break;
        // Suspends between pages, giving the event loop a chance to handle other work during a
        // long load.
        QCoro::Task<> pause = fw::Clock::instance().sleep(10);
        co_await std::move(pause);
    }
    // Reached from every break and from the loop's end, so the flag is also cleared when closing
    // cut the run short.
    if (self) {
        m_preloadingAll = false;
        _syncLoadingMore();
    }
}

void WalkmanController::_syncLoadingMore()
{
    // Because m_preloadingAll counts too, the value stays true in the gaps between pages of a full
    // preload instead of flickering with each one.
    isLoadingMoreWords.set(m_preloadingAll || (_dataLoader && _dataLoader->isLoadingNextPage));
}

QCoro::Task<> WalkmanController::openWordbookSelector()
{
    QCoro::Task<> open = _dataLoader->openWordbookSelector();
    co_await std::move(open);
}

// ---- letters --------------------------------------------------------------------------------

QCoro::Task<> WalkmanController::_handleLetterSpelling(QString word, QString language, bool continueAfter)
{
    QPointer<WalkmanController> self(this);
    // The number taken here is compared after the waits below. If it has changed, playback has
    // moved on, and this sequence ends without speaking further or advancing the item.
    const quint64 chain = _playbackManager->chain();
    try {
        QCoro::Task<bool> letters = _letterSpellingService->playLetterSpellingSequence(word);
        const bool ok = co_await std::move(letters);
        if (!self || chain != _playbackManager->chain())
            co_return;
        // When the letter sequence reports failure, the spelling is spoken as one text by the
        // speech engine instead.
        if (!ok) {
            const QString spaced = WalkmanLetterSpellingService::buildRerororLetterSpelling(word);
            if (!spaced.isEmpty() && tts) {
                // A copy of the shared pointer keeps the speech object alive over both waits, even
                // if the controller is destroyed in between.
                std::shared_ptr<SpeechPlayback> speech = tts;
                QCoro::Task<bool> speaking = speech->speak(spaced, language, std::nullopt);
                const bool spoken = co_await std::move(speaking);
                // Waits only for speech that really began. The result of the wait is ignored, so
                // playback goes on after a timeout as well.
                if (spoken) {
                    QCoro::Task<bool> waiting = speech->waitForCompletion(speechWaitMs);
                    co_await std::move(waiting);
                }
                if (!self || chain != _playbackManager->chain())
                    co_return;
            }
        }
        // The translation follows whether or not the letters could be spoken, but not if playback
        // was paused or stopped meanwhile.
        if (continueAfter && isPlaying()) {
            _playbackManager->updatePlaybackItem(PlaybackItemType::chineseTranslation);
            QCoro::Task<> next = _playbackManager->playCurrentItem();
            co_await std::move(next);
        }
    } catch (const std::exception &e) {
        if (self)
            walkmanLog(QStringLiteral("字母拼读失败: ") + QString::fromUtf8(e.what()));
    }
}

// ---- settings -------------------------------------------------------------------------------

const fw::Observable<WalkmanConfig> &WalkmanController::configObservable() const
{
    return _configManager->config;
}

// Returns a copy, so callers can compare it with later settings; default settings stand in while
// there is no manager.
WalkmanConfig WalkmanController::config() const
{
    return _configManager ? _configManager->config.value() : WalkmanConfig();
}

// The settings are stored in any case; a reaction follows only during playback, as the next start
// reads them afresh through config().
void WalkmanController::updateConfig(WalkmanConfig next)
{
    try {
        // Copied before the update, because afterwards config() already returns the new values.
        const WalkmanConfig old = config();
        _configManager->updateConfig(next);
        if (!isPlaying())
            return;
        // These three settings shape what the queue holds, so the running one has to be built
        // again. A new speed on its own is applied without a restart.
        if (old.skipExamples != next.skipExamples || old.repeatCount != next.repeatCount
            || old.onlyPlayWord != next.onlyPlayWord) {
            walkmanLog(QStringLiteral("检测到队列配置变化，重新构建播放队列"));
            _restartPlaybackWithNewConfig();
        } else if (old.playbackSpeed != next.playbackSpeed) {
            walkmanLog(QStringLiteral("检测到播放速度变化: %1 -> %2").arg(old.playbackSpeed).arg(next.playbackSpeed));
            _updatePlaybackSpeed(next.playbackSpeed);
        }
    } catch (const std::exception &e) {
        walkmanLog(QStringLiteral("更新配置失败: ") + QString::fromUtf8(e.what()));
    }
}

void WalkmanController::_restartPlaybackWithNewConfig()
{
    const int n = int(words.size());
    if (n == 0) {
        walkmanLog(QStringLiteral(" 单词列表为空，无法重启播放"));
        return;
    }
    // Taken before the stop and kept for the delayed call, so playback resumes at the same word.
    const int index = qBound(0, currentIndex.value(), n - 1);
    stopPlayback();
    _later(restartDelayMs, [this, index] {
        if (words.isEmpty())
            return;
        // Limited again because the list may have changed during the delay: a kept index of 7 with
        // 5 words left becomes 4.
        currentIndex.set(qMin(index, int(words.size()) - 1));
        _playbackManager->resetPlaybackItem();
        fw::fireAndForget(startPlayback(), QStringLiteral("WalkmanController.restart"));
        walkmanLog(QStringLiteral(" 已使用新配置重新开始播放"));
    });
}

void WalkmanController::_updatePlaybackSpeed(double speed)
{
    try {
        // The speech object and speed are passed as arguments rather than captured. Arguments are
        // copied into the coroutine's frame, whereas captures would vanish with the temporary
        // lambda while the coroutine is still suspended.
        if (tts)
            fw::fireAndForget(
                [](std::shared_ptr<SpeechPlayback> s, double v) -> QCoro::Task<> {
                    QCoro::Task<bool> set = s->setPlaybackSpeed(v);
                    co_await std::move(set);
                }(tts, speed),
                QStringLiteral("WalkmanController.speed"));
        if (AppAudioService::to())
            walkmanLog(QStringLiteral("✅ 播放速度已更新: %1").arg(speed));
    } catch (const std::exception &e) {
        walkmanLog(QStringLiteral("更新播放速度失败: ") + QString::fromUtf8(e.what()));
    }
}

// ---- the record -----------------------------------------------------------------------------

void WalkmanController::_startRotation()
{
    // A late callback from a helper may still ask for rotation after closing has begun.
    if (m_closing)
        return;
    m_rotation.start(rotationMs, true, [this] {
        // The timer keeps running while the app is in the background and only skips the step, so
        // the record goes on from the same angle on return.
        if (_shouldPauseAnimation())
            return;
        // Keeps the angle below 360 without a jump: with a step of 1, 359.5 becomes 0.5.
        recordRotation.set(std::fmod(recordRotation.value() + rotationStep, 360.0));
    });
}

void WalkmanController::_stopRotation()
{
    m_rotation.stop();
}

bool WalkmanController::_shouldPauseAnimation() const
{
    AppLifecycleService *lifecycle = AppLifecycleService::to();
    // Without a registered lifecycle service the app counts as being in front and the record keeps
    // turning.
    return lifecycle && lifecycle->lifecycleState.value() != AppLifecycleState::resumed;
}

// ---- labels ---------------------------------------------------------------------------------

bool WalkmanController::hasMoreData() const
{
    return _dataLoader && _dataLoader->hasMoreData;
}

bool WalkmanController::isLoadingNextPage() const
{
    return _dataLoader && _dataLoader->isLoadingNextPage;
}

int WalkmanController::totalWordCount() const
{
    return _dataLoader ? _dataLoader->totalWordCount : 0;
}

// Zero-based place of the current word in the last queue built. If that queue holds only words a
// and c, and c sits at index 2 of the list, the result is 1. Without a queue, or for a word not in
// it, the list index is used.
int WalkmanController::currentPlayOrderIndex() const
{
    const std::optional<WalkmanWord> word = currentWord();
    if (word && !activeWordIds.isEmpty()) {
        const qsizetype at = activeWordIds.indexOf(word->wordId);
        return at >= 0 ? int(at) : currentIndex.value();
    }
    return currentIndex.value();
}

// The loader's total wins because it can exceed what is loaded: with 200 in total and 50 loaded,
// the result is 200. A total of 0 falls back to the queue's size, or to the loaded words if there
// is no queue.
int WalkmanController::currentPlayOrderTotal() const
{
    const int total = totalWordCount();
    if (!activeWordIds.isEmpty())
        return total >= 1 ? total : int(activeWordIds.size());
    return total > 0 ? total : int(words.size());
}

QString WalkmanController::bookName() const
{
    return _dataLoader ? _dataLoader->bookName.value_or(QString()) : QString();
}

bool WalkmanController::hasSelectedBook() const
{
    // A missing id and an empty one both count as no book.
    return _dataLoader && _dataLoader->bookId && !_dataLoader->bookId->isEmpty();
}

QString WalkmanController::dataSourceLabel() const
{
    // The label is chosen by searching the type's name, with review tested first. Any other name,
    // as well as a missing loader, gets the label for new words.
    const QString name = dataSourceTypeName(_dataLoader ? _dataLoader->dataSource : DataSourceType::newWords);
    if (name.contains(QStringLiteral("review")))
        return QStringLiteral("复习词");
    if (name.contains(QStringLiteral("allWords")))
        return QStringLiteral("全部单词");
    return QStringLiteral("新学词");
}

QString WalkmanController::learningModeLabel() const
{
    return learningModeDisplayName(_dataLoader ? _dataLoader->learningMode : LearningMode::traditional);
}

// ---- review offer ---------------------------------------------------------------------------

QCoro::Task<> WalkmanController::_showSwitchToReviewDialog()
{
    QPointer<WalkmanController> self(this);
    fw::AppWindow *window = fw::AppWindow::current();
    // With no window to show it in, the offer is dropped silently.
    if (!window)
        co_return;
    ConfirmDialog::Options options;
    options.title = QStringLiteral("今日新学任务已完成");
    options.message = QStringLiteral("恭喜你完成了今天的新学任务！\n\n是否切换到复习模式，复习已学单词？");
    options.confirmText = QStringLiteral("切换到复习模式");
    options.cancelText = QStringLiteral("取消");
    options.isDark = DesignTokens::isDark();
    auto *dialog = new ConfirmDialog(options);
    dialog->setObjectName(QStringLiteral("switchToReviewDialog"));
    // Guarded because the buttons can outlast the layer, in which case a press does nothing.
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    // The value passed to close() comes back as the answer awaited below. The dialog is also the
    // connection's context, so the handler goes away with it.
    connect(dialog, &DialogCard::confirmed, dialog, [layer, dialog] {
        if (layer)
            layer->close(dialog, true);
    });
    connect(dialog, &DialogCard::cancelled, dialog, [layer, dialog] {
        if (layer)
            layer->close(dialog, false);
    });
    fw::ModalOptions modal;
    // A tap beside the dialog does not close it, so the user has to pick one of the buttons.
    modal.barrierDismissible = false;
    QCoro::Task<std::optional<QVariant>> shown = layer->present(dialog, modal);
    const std::optional<QVariant> answer = co_await std::move(shown);
    // The dialog may stay open for long, so the controller is checked again here. No answer at all
    // counts as a refusal.
    if (!self || m_closing || !answer || !answer->toBool())
        co_return;
    QCoro::Task<> review = _dataLoader->switchToReviewMode();
    co_await std::move(review);
}
