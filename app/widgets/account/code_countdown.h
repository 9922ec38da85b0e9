#pragma once

#include "framework/observable.h"

#include <QtGlobal>

class QObject;

/// The seconds left before a mailed code may be asked for again: counts `seconds` down by one per
/// second of `fw::Clock`, on `context` (the owning controller; ticks stop with it). A restart or a
/// stop leaves the pending tick of the old run without effect.
class CodeCountdown {
public:
    static constexpr qint64 tickMs = 1000;

    CodeCountdown(QObject *context, fw::Observable<int> &seconds) : m_context(context), m_seconds(seconds) {}
    CodeCountdown(const CodeCountdown &) = delete;
    CodeCountdown &operator=(const CodeCountdown &) = delete;

    void start(int seconds);
    /// Ends the run and shows 0.
    void stop();
    bool isRunning() const { return m_generation != 0; }

private:
    void scheduleTick(quint64 generation);

    QObject *m_context;
    fw::Observable<int> &m_seconds;
    quint64 m_generation = 0; ///< 0 while no countdown runs
    quint64 m_nextGeneration = 1;
};
