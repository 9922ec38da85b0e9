#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

/// The longest gap between turns of the UI thread's event loop while it lives (a 1 ms timer): what
/// a learner would see as the window standing still.
class StallProbe {
public:
    StallProbe()
    {
        m_clock.start();
        m_last = m_clock.elapsed();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
        m_timer.start(1);
    }
    qint64 worstMs()
    {
        m_timer.stop();
        return std::max(m_worst, m_clock.elapsed() - m_last);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};
