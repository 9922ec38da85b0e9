/*
 * Runs a page's repeat mode on top of the shared background player. A start resolves the selected
 * positions, asks for the audio to be preloaded, hands the chosen words to the player and then
 * mirrors the player's observables into its own. The last queue index and length are remembered
 * here because the player clears its own on stopping; they tell a finished list from an
 * interrupted one and give the place to resume. Player events are handled one event-loop turn
 * later, when the player's related updates have settled.
 */
#include "global/services/brainwash_loop.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/background_audio_service.h"
#include "global/services/tts_preload_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
// Looked up at each use and not cached, so callers have to handle null.
BackgroundAudioService *brainwashPlayer()
{
    return fw::Container::instance().tryFind<BackgroundAudioService>();
}
} // namespace

BrainwashLoop::BrainwashLoop(BrainwashLoopTexts texts, QObject *parent) : QObject(parent), m_texts(std::move(texts))
{
}

BrainwashLoop::~BrainwashLoop()
{
    close();
}

// Returns sorted positions within 0 to count - 1. An empty set means the whole list, but a set
// with only out-of-range entries gives an empty result. For count 4, {5, 2, 0} becomes 0, 2.
// Sorting is needed because QSet has no defined order, and startBrainwash compares selections as
// lists.
QList<int> BrainwashLoop::_resolveSelection(int count, const QSet<int> &set)
{
    QList<int> out;
    if (count < 1)
        return out;
    if (set.isEmpty()) {
        for (int i = 0; i < count; ++i)
            out << i;
        return out;
    }
    for (int i : set)
        if (i >= 0 && i < count)
            out << i;
    std::sort(out.begin(), out.end());
    return out;
}

// Resolved again against the given count, so positions beyond a shortened list drop out, and an
// empty stored selection reads as everything.
QSet<int> BrainwashLoop::getSelectedIndices(int count) const
{
    const QList<int> resolved = _resolveSelection(count, QSet<int>(m_selected.cbegin(), m_selected.cend()));
    return QSet<int>(resolved.cbegin(), resolved.cend());
}

void BrainwashLoop::setSelectedIndices(int count, const QSet<int> &set)
{
    m_selected = _resolveSelection(count, set);
    selectedCount.set(int(m_selected.size()));
}

QCoro::Task<> BrainwashLoop::startBrainwash(QList<BrainwashLoopWord> words, QSet<int> set)
{
    if (words.isEmpty()) {
        ToastUtils::showInfo(m_texts.emptyListToast);
        co_return;
    }
    m_words = words;
    // Kept before the selection is overwritten, to decide below whether this start repeats the
    // last one.
    const QList<int> previous = m_selected;
    m_selected = _resolveSelection(int(m_words.size()), set);
    selectedCount.set(int(m_selected.size()));
    isBrainwashMode.set(true);
    isPaused.set(false);
    currentRepeatIndex.set(0);
    currentWordIndex.set(m_selected.isEmpty() ? 0 : m_selected.first());
    _setupSpeedListener();
    QList<BrainwashLoopWord> chosen;
    for (int i : m_selected)
        chosen << m_words[i];
    _preloadAudios(chosen);
    // The remembered index counts queue items, the unit the player's start index uses. It applies
    // only when resuming is enabled and the resolved selection is the same; otherwise play begins
    // at 0.
    const int start
        = resumesUnchangedSelection && previous == m_selected && m_lastQueueIndex >= 1 ? m_lastQueueIndex : 0;
    QCoro::Task<> starting = _startBackgroundBrainwash(m_selected, chosen, start);
    co_await std::move(starting);
}

// The two lists run in parallel: positions[i] is the place of chosen[i] in m_words. Also used by
// resumeBrainwash to rebuild a queue the player has dropped.
QCoro::Task<> BrainwashLoop::_startBackgroundBrainwash(QList<int> positions, QList<BrainwashLoopWord> chosen, int start)
{
    if (chosen.isEmpty())
        co_return;
    QList<QVariantMap> items;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const BrainwashLoopWord &w = chosen[i];
        if (w.reroror.isEmpty() && w.chinese.isEmpty())
            continue;
        // Travels through the player and returns as currentSourceIndex, which sets the highlighted
        // word. With positions 2 and 5, the second chosen word reports 5, not 1.
        const int source = i < positions.size() ? positions[i] : int(i);
        items << QVariantMap{ { QStringLiteral("reroror"), w.reroror }, { QStringLiteral("chinese"), w.chinese },
            { QStringLiteral("id"), w.id }, { QStringLiteral("sourceIndex"), QString::number(source) } };
    }
    if (items.isEmpty()) {
        ToastUtils::showInfo(m_texts.noTextToast);
        co_return;
    }
    BackgroundAudioService *player = brainwashPlayer();
    if (!player) {
        LogUtils::printLog(m_texts.logTag, QStringLiteral("启动后台洗脑模式失败: BackgroundAudioService 未注册"));
        co_return;
    }
    QPointer<BrainwashLoop> self(this);
    QPointer<BackgroundAudioService> guard(player);
    // Zero keeps _endCheck from judging the new run by the old queue's length.
    m_lastQueueLength = 0;
    QCoro::Task<> playing = player->startBackgroundPlayback(repeatCount(), start, items, playbackSpeed());
    co_await std::move(playing);
    if (!self || !guard)
        co_return;
    _listenToBackgroundPlayback();
    // Read directly, because the player set its length during the start, before the subscriptions
    // above were made.
    m_lastQueueLength = guard->getCurrentPlaybackInfo().value(QStringLiteral("totalLength")).toInt();
    LogUtils::printLog(
        m_texts.logTag, QStringLiteral("后台洗脑模式已启动: %1").arg(items.size()) + m_texts.startedLogSuffix);
}

// Defers to the next event-loop turn, so handlers see the player's state after a run of updates
// and not between two of them. With this as context, Qt drops the call if the loop is destroyed
// first.
void BrainwashLoop::_deliver(std::function<void()> fn)
{
    QTimer::singleShot(0, this, std::move(fn));
}

void BrainwashLoop::_listenToBackgroundPlayback()
{
    // A restart would otherwise stack a second set of handlers on the first.
    _disposeBackgroundSubscriptions();
    BackgroundAudioService *player = brainwashPlayer();
    if (!player)
        return;
    QPointer<BackgroundAudioService> guard(player);
    m_subscriptions.push_back(player->totalLength.subscribe(this, [this](int v) {
        _deliver([this, v] {
            if (v > 0)
                m_lastQueueLength = v;
        });
    }));
    m_subscriptions.push_back(player->currentIndex.subscribe(this, [this, guard](int v) {
        _deliver([this, guard, v] {
            // Read at delivery: when the queue ends, position 0 arrives after the length went to 0.
            if (guard && guard->totalLength() > 0)
                m_lastQueueIndex = v;
        });
    }));
    // Ignores the player's -1 and positions outside the current words, so the shown word stays
    // valid.
    m_subscriptions.push_back(player->currentSourceIndex.subscribe(this, [this](int v) {
        _deliver([this, v] {
            if (v >= 0 && v < m_words.size())
                currentWordIndex.set(v);
        });
    }));
    m_subscriptions.push_back(player->currentRepeatIndex.subscribe(
        this, [this](int v) { _deliver([this, v] { currentRepeatIndex.set(v); }); }));
    m_subscriptions.push_back(player->currentLanguage.subscribe(this, [this](const QString &language) {
        _deliver([this, language] { isPlayingReroror.set(language == QStringLiteral("ru")); });
    }));
    m_subscriptions.push_back(player->isPlaying.subscribe(this, [this](bool playing) {
        _deliver([this, playing] {
            // The mode is read at delivery, so an event queued before stopBrainwash does nothing
            // afterwards.
            if (!playing && isBrainwashMode())
                _endCheck();
        });
    }));
    m_subscriptions.push_back(player->currentText.subscribe(
        this, [this](const QString &text) { _deliver([this, text] { currentText.set(text); }); }));
}

// Decides why the player went quiet: paused, played to the end, or stopped by someone else.
void BrainwashLoop::_endCheck()
{
    const QVariantMap status = getBackgroundPlaybackInfo();
    const bool paused = status.value(QStringLiteral("isPaused"), false).toBool();
    const int total = status.value(QStringLiteral("totalLength"), 0).toInt();
    if (paused) {
        isPaused.set(true);
        return;
    }
    // The last index seen may be the final item or one past it, so for 12 items both 11 and 12
    // count as finished. A stop at 5 fails the test and keeps 5 as the place to resume.
    if (m_lastQueueLength >= 1 && m_lastQueueIndex >= m_lastQueueLength - 1 && total == 0) {
        // Comes before the callback, so onFinished already finds the mode off and may start a new
        // run.
        stopBrainwash();
        if (onFinished)
            onFinished();
        ToastUtils::showSuccess(m_texts.finishedToast);
        return;
    }
    // Stopped from elsewhere: the user can resume from where it was.
    isPaused.set(true);
}

QCoro::Task<> BrainwashLoop::pauseBrainwash()
{
    if (!isBrainwashMode())
        co_return;
    isPaused.set(true);
    if (BackgroundAudioService *player = brainwashPlayer()) {
        QCoro::Task<> pausing = player->pauseBackgroundPlayback();
        co_await std::move(pausing);
    }
}

// Continues the player's queue if it still has one, else builds it anew from the kept selection at
// the last index. Without a registered player the length reads 0, so the rebuilding path is taken
// and logs that.
QCoro::Task<> BrainwashLoop::resumeBrainwash()
{
    if (!isBrainwashMode())
        co_return;
    isPaused.set(false);
    const int total = getBackgroundPlaybackInfo().value(QStringLiteral("totalLength"), 0).toInt();
    if (total < 1) {
        QList<BrainwashLoopWord> chosen;
        for (int i : m_selected)
            if (i >= 0 && i < m_words.size())
                chosen << m_words[i];
        QCoro::Task<> restarting = _startBackgroundBrainwash(m_selected, chosen, m_lastQueueIndex);
        co_await std::move(restarting);
        co_return;
    }
    if (BackgroundAudioService *player = brainwashPlayer()) {
        QCoro::Task<> resuming = player->resumeBackgroundPlayback();
        co_await std::move(resuming);
    }
}

void BrainwashLoop::stopBrainwash()
{
    // Cleared first, so that the player's stop below is not taken by _endCheck for an
    // interruption. The words and selection are kept.
    isBrainwashMode.set(false);
    isPaused.set(false);
    currentWordIndex.set(0);
    currentRepeatIndex.set(0);
    currentText.set(QString());
    isPlayingReroror.set(true);
    // Forgetting the position makes the next start begin at the first item, even with the same
    // selection.
    m_lastQueueIndex = 0;
    m_lastQueueLength = 0;
    if (BackgroundAudioService *player = brainwashPlayer())
        fw::fireAndForget(player->stopBackgroundPlayback(), m_texts.logTag + QStringLiteral(".stopBrainwash"));
    _disposeBackgroundSubscriptions();
    m_speedWatch.dispose();
}

// An empty map without a player makes the callers' lookups fall back to not paused and length 0.
QVariantMap BrainwashLoop::getBackgroundPlaybackInfo() const
{
    const BackgroundAudioService *player = brainwashPlayer();
    return player ? player->getCurrentPlaybackInfo() : QVariantMap();
}

void BrainwashLoop::_setupSpeedListener()
{
    // Dropping the earlier subscription keeps repeated starts from reporting one speed change
    // several times.
    m_speedWatch.dispose();
    m_speedWatch = playbackSpeed.subscribe(this, [this](double speed) {
        if (!isBrainwashMode())
            return;
        if (BackgroundAudioService *player = brainwashPlayer())
            player->updatePlaybackSpeed(speed);
        if (onSpeedChanged)
            onSpeedChanged(speed);
    });
}

// Requests each text once, whatever the repeat count, in the languages the player's queue uses. It
// is not awaited, so playback need not wait for it, and without a preloader it is skipped.
void BrainwashLoop::_preloadAudios(const QList<BrainwashLoopWord> &chosen)
{
    if (chosen.isEmpty())
        return;
    auto *preloader = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!preloader)
        return;
    QList<QMap<QString, QString>> items;
    for (const BrainwashLoopWord &w : chosen) {
        if (!w.reroror.isEmpty())
            items << QMap<QString, QString>{ { QStringLiteral("text"), w.reroror },
                { QStringLiteral("language"), QStringLiteral("ru") },
                { QStringLiteral("priority"), QStringLiteral("high") } };
        if (!w.chinese.isEmpty())
            items << QMap<QString, QString>{ { QStringLiteral("text"), w.chinese },
                { QStringLiteral("language"), QStringLiteral("zh") },
                { QStringLiteral("priority"), QStringLiteral("high") } };
    }
    fw::fireAndForget(preloader->preloadTextList(items, TtsPreloadPriority::high),
        m_texts.logTag + QStringLiteral("._preloadAudios"));
}

void BrainwashLoop::_disposeBackgroundSubscriptions()
{
    for (fw::Worker &w : m_subscriptions)
        w.dispose();
    m_subscriptions.clear();
}

// Only detaches from the observables; ending the audio is the work of stopBrainwash.
void BrainwashLoop::close()
{
    _disposeBackgroundSubscriptions();
    m_speedWatch.dispose();
}
