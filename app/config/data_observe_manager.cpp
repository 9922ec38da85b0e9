/*
 * Delivers base URL changes to registered callbacks, one URL at a time. While a delivery runs,
 * m_notifying diverts additions, removals and further notifications into waiting lists, so the
 * observer list stays fixed during iteration. The waiting changes are applied after each URL. No
 * lock guards this state.
 */
#include "config/data_observe_manager.h"

#include "framework/async.h"
#include "framework/log_sink.h"

#include <algorithm>

DataObserveManager &DataObserveManager::instance()
{
    static DataObserveManager manager;
    return manager;
}

int DataObserveManager::addApiObserver(ApiObserver observer)
{
    const int handle = m_nextHandle++;
    // Appending to m_observers now could reallocate it under the running loop and invalidate its
    // iterators.
    if (m_notifying)
        m_pendingAdds.push_back(Entry{handle, std::move(observer)});
    else
        m_observers.push_back(Entry{handle, std::move(observer)});
    return handle;
}

void DataObserveManager::removeApiObserver(int handle)
{
    if (m_notifying) {
        m_pendingRemoves.push_back(handle);
        return;
    }
    std::erase_if(m_observers, [handle](const Entry &e) { return e.handle == handle; });
}

void DataObserveManager::notifyAllApiObservers(const QString &url)
{
    if (m_notifying) {
        m_queuedUrls.push_back(url);
        return;
    }
    m_notifying = true;
    m_queuedUrls.push_back(url);
    // Indexed because an observer may append to this queue while the loop runs, which would
    // invalidate iterators; the copy below guards against the same reallocation.
    for (std::size_t i = 0; i < m_queuedUrls.size(); ++i) {
        const QString current = m_queuedUrls[i];
        for (const Entry &entry : m_observers) {
            try {
                if (entry.observer)
                    entry.observer(current);
            } catch (...) {
                fw::taggedLog(QStringLiteral("DataObserveManager"),
                    QStringLiteral("观察者执行失败: ") + fw::describeException(std::current_exception()));
            }
        }
        // Applied before the next queued URL, so an observer added during the first URL already
        // receives the second.
        applyPending();
    }
    m_queuedUrls.clear();
    m_notifying = false;
}

void DataObserveManager::applyPending()
{
    // Additions go first so that an observer both added and removed during one delivery is really
    // gone afterwards.
    for (Entry &entry : m_pendingAdds)
        m_observers.push_back(std::move(entry));
    m_pendingAdds.clear();
    for (int handle : m_pendingRemoves)
        std::erase_if(m_observers, [handle](const Entry &e) { return e.handle == handle; });
    m_pendingRemoves.clear();
}
