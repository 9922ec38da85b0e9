#pragma once

#include "framework/lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class GlobalTtsRequestThrottle;

/// The queue of texts to synthesise ahead of use. Without a speech engine nothing is synthesised:
/// the clean-up timer drops what waits longer than one round.
class TtsPreloadManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr int cleanupIntervalMs = 60'000;

    explicit TtsPreloadManager(QObject *parent = nullptr);

    void onInit() override;
    void enqueue(const QString &text);
    int queued() const { return int(m_queue.size()); }
    bool hasThrottle() const { return !m_throttle.isNull(); }

private:
    QPointer<GlobalTtsRequestThrottle> m_throttle;
    QStringList m_queue;
    QTimer m_cleanup;
};
