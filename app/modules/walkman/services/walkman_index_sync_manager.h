#pragma once

#include "modules/walkman/models/playback_types.h"
#include "modules/walkman/services/walkman_ticker.h"

#include <QList>
#include <QObject>

#include <functional>

/// Follows the foreground queue every 200 ms and maps the item being spoken back to its word.
/// A manual switch holds the poll off for 500 ms, so the old item cannot move the word back.
class WalkmanIndexSyncManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 200;
    static constexpr qint64 manualSwitchMs = 500;

    struct Callbacks {
        std::function<void(int)> onWordIndexChanged;
        std::function<void(bool)> onPlayingChanged;
        std::function<void(bool)> onAnimationPlayingChanged;
        std::function<int()> wordCount;
    };

    explicit WalkmanIndexSyncManager(Callbacks callbacks, QObject *parent = nullptr);

    void subscribeToService(const QList<WalkmanQueueItem> &items);
    void markManualSwitching();
    void unsubscribe();
    void dispose();

    bool isPolling() const { return pollTimer.isActive(); }
    bool isManualSwitching() const { return m_isManualSwitching; }
    const QList<int> &queueToWordIndex() const { return m_queueToWordIndex; }

private:
    void _poll();

    Callbacks m_cb;
    WalkmanTicker pollTimer;
    bool m_isManualSwitching = false;
    WalkmanTicker manualSwitchTimer;
    QList<int> m_queueToWordIndex;
    int lastSyncedWordIndex = -1;
    bool lastPlaying = false;
};
