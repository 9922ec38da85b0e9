#include "global/services/tts_preload_manager.h"

#include "framework/container.h"
#include "global/services/tts/global_tts_request_throttle.h"

TtsPreloadManager::TtsPreloadManager(QObject *parent) : QObject(parent), m_cleanup(this)
{
    m_cleanup.setInterval(cleanupIntervalMs);
    connect(&m_cleanup, &QTimer::timeout, this, [this] { m_queue.clear(); });
}

void TtsPreloadManager::onInit()
{
    m_throttle = fw::Container::instance().tryFind<GlobalTtsRequestThrottle>();
    m_cleanup.start();
}

void TtsPreloadManager::enqueue(const QString &text)
{
    if (!text.isEmpty() && !m_queue.contains(text))
        m_queue.append(text);
}
