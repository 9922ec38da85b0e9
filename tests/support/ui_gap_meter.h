#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace testsupport {

/// The longest wait of the UI thread between two turns of its event loop while running: a 2 ms
/// timer notes how late each of its ticks came. Wall time on purpose: it measures the machine.
class UiGapMeter {
public:
    UiGapMeter()
    {
        m_ticker.setInterval(2);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker,
            [this] { m_longestMs = std::max(m_longestMs, m_sinceTick.restart()); });
    }
    void start()
    {
        m_sinceTick.start();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
};

} // namespace testsupport
