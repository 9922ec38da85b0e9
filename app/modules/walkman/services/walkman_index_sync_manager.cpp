/*
 * Keeps the word on screen in step with the audio queue by polling the audio service.
 * subscribeToService turns the queue into a table from queue position to word index, and _poll
 * looks up the current position there and reports changes through the callbacks. The last reported
 * word and play state are remembered, so an unchanged poll reports nothing. Subscribe again
 * whenever the queue is rebuilt, because the table describes only the items passed in.
 */
#include "modules/walkman/services/walkman_index_sync_manager.h"

#include "global/services/app_audio_service.h"
#include "utils/log_utils.h"

namespace {
const QString kSyncTag = QStringLiteral("WalkmanIndexSyncManager");
}

WalkmanIndexSyncManager::WalkmanIndexSyncManager(Callbacks callbacks, QObject *parent)
    : QObject(parent), m_cb(std::move(callbacks))
{
}

void WalkmanIndexSyncManager::subscribeToService(const QList<WalkmanQueueItem> &items)
{
    // Returns before anything is touched, so an earlier table and timer stay as they were.
    if (!AppAudioService::to()) {
        LogUtils::printLog(kSyncTag, QStringLiteral("前台服务未注册，跳过订阅"));
        return;
    }
    pollTimer.stop();
    m_queueToWordIndex.clear();
    m_queueToWordIndex.reserve(items.size());
    for (const WalkmanQueueItem &item : items) {
        bool ok = false;
        const int index = item.value(QStringLiteral("wordIndex")).toInt(&ok);
        // Items without a usable number get -1 instead of being skipped, which keeps table
        // positions equal to queue positions: word indexes 0, 0, none, 1 become [0, 0, -1, 1].
        m_queueToWordIndex.append(ok ? index : -1);
    }
    // Forgetting the last word makes the next poll report the current one even if the former queue
    // stood at the same index.
    lastSyncedWordIndex = -1;
    lastPlaying = false;
    QStringList head;
    for (int i = 0; i < qMin<qsizetype>(10, m_queueToWordIndex.size()); ++i)
        head << QString::number(m_queueToWordIndex[i]);
    LogUtils::printLog(kSyncTag,
        QStringLiteral(" 启动轮询同步: 队列长度=%1, 单词数=%2, 映射=[%3]...")
            .arg(items.size())
            .arg(m_cb.wordCount ? m_cb.wordCount() : 0)
            .arg(head.join(QStringLiteral(", "))));
    // Polls once directly, so the screen need not wait a full period for its first update.
    _poll();
    pollTimer.start(pollMs, true, [this] { _poll(); });
    LogUtils::printLog(kSyncTag, QStringLiteral("轮询同步已启动 (周期: 200ms)"));
}

void WalkmanIndexSyncManager::_poll()
{
    try {
        AppAudioService *service = AppAudioService::to();
        if (!service)
            return;
        const bool playing = service->queuePlaying.value();
        // Handled before the index checks, so play and pause still get through during a manual
        // switch or at an unmapped position.
        if (playing != lastPlaying) {
            lastPlaying = playing;
            LogUtils::printLog(kSyncTag,
                QStringLiteral("[轮询] 播放状态变化: ") + (playing ? QStringLiteral("true") : QStringLiteral("false")));
            if (m_cb.onPlayingChanged)
                m_cb.onPlayingChanged(playing);
            if (m_cb.onAnimationPlayingChanged)
                m_cb.onAnimationPlayingChanged(playing);
        }
        const int qi = service->queueIndex.value();
        if (qi < 0 || qi >= m_queueToWordIndex.size())
            return;
        const int w = m_queueToWordIndex[qi];
        const int n = m_cb.wordCount ? m_cb.wordCount() : 0;
        // Leaves lastSyncedWordIndex alone, so a word passed over during a manual switch is still
        // reported by the first poll after the hold.
        if (n == 0 || m_isManualSwitching || w < 0)
            return;
        // An index at or beyond the word count is not remembered either, so it can be reported
        // once the list has grown.
        if (w < n && w != lastSyncedWordIndex) {
            lastSyncedWordIndex = w;
            LogUtils::printLog(kSyncTag, QStringLiteral(" [轮询] 同步单词索引: %1").arg(w));
            if (m_cb.onWordIndexChanged)
                m_cb.onWordIndexChanged(w);
        }
    } catch (const std::exception &e) {
        LogUtils::printLog(kSyncTag, QStringLiteral(" 轮询同步异常: ") + QString::fromUtf8(e.what()));
    }
}

void WalkmanIndexSyncManager::markManualSwitching()
{
    m_isManualSwitching = true;
    manualSwitchTimer.start(manualSwitchMs, false, [this] { m_isManualSwitching = false; });
}

void WalkmanIndexSyncManager::unsubscribe()
{
    pollTimer.stop();
    manualSwitchTimer.stop();
    // Cleared by hand because the stopped timer will no longer do it, and a flag left set would
    // block index updates after the next subscription.
    m_isManualSwitching = false;
    LogUtils::printLog(kSyncTag, QStringLiteral("🛑 已停止轮询同步"));
}

void WalkmanIndexSyncManager::dispose()
{
    unsubscribe();
    m_queueToWordIndex.clear();
    lastSyncedWordIndex = -1;
    lastPlaying = false;
    LogUtils::printLog(kSyncTag, QStringLiteral("♻️ 资源已清理"));
}
