#pragma once

#include <QString>

#include <functional>
#include <vector>

/// Tells interested parties that the application server's base URL changed (developer tools).
class DataObserveManager {
public:
    using ApiObserver = std::function<void(const QString &url)>;

    static DataObserveManager &instance();

    /// Adds an observer at the end of the list; returns a handle for `removeApiObserver`.
    int addApiObserver(ApiObserver observer);
    void removeApiObserver(int handle);

    /// Calls every observer with `url`, in registration order. The list does not change while this
    /// runs: observers added or removed meanwhile take effect afterwards. An observer that throws is
    /// logged and the others still run. A notification raised by an observer runs after the
    /// current one has reached every observer.
    void notifyAllApiObservers(const QString &url);

    int observerCount() const { return int(m_observers.size()); }

private:
    struct Entry {
        int handle;
        ApiObserver observer;
    };
    void applyPending();

    std::vector<Entry> m_observers;
    std::vector<Entry> m_pendingAdds;
    std::vector<int> m_pendingRemoves;
    int m_nextHandle = 1;
    std::vector<QString> m_queuedUrls;
    bool m_notifying = false;
};
