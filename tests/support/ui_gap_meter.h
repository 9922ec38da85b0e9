#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace testsupport {

/// The longest wait of the UI thread between two turns of its event loop while running: a 2 ms
/// timer notes how late each of its ticks came. The time the thread spent ready but waiting for a
/// processor (the kernel's run delay) is left out: a machine busy with other processes does not
/// make the thread blocked, while work on it or a wait in a call still counts in full.
class UiGapMeter {
public:
    UiGapMeter()
    {
        m_ticker.setInterval(2);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 delay = runDelayNs();
            const qint64 waitedMs = delay >= 0 && m_lastDelayNs >= 0 ? (delay - m_lastDelayNs) / 1'000'000 : 0;
            m_lastDelayNs = delay;
            m_longestMs = std::max(m_longestMs, m_sinceTick.restart() - waitedMs);
        });
    }
    void start()
    {
        m_lastDelayNs = runDelayNs();
        m_sinceTick.start();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    qint64 longestMs() const { return m_longestMs; }

    /// This thread's run delay so far in ns (the second field of its schedstat), -1 where the
    /// kernel does not say.
    static qint64 runDelayNs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 delay = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : -1;
        return ok ? delay : -1;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
    qint64 m_lastDelayNs = -1;
};

} // namespace testsupport
