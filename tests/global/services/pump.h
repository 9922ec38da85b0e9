#pragma once

#include "framework/clock.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>
#include <memory>

/// Moves the manual clock on in steps, letting queued calls run between steps.
inline void pump(fw::ManualClock &clock, qint64 ms, qint64 stepMs = 10)
{
    for (qint64 t = 0; t < ms; t += stepMs) {
        QCoreApplication::processEvents();
        clock.advance(stepMs);
    }
    QCoreApplication::processEvents();
}

/// A task started now and followed by `pump`; `done` turns true when it has finished.
struct Started {
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::shared_ptr<std::exception_ptr> error = std::make_shared<std::exception_ptr>();
};

inline QCoro::Task<> followTask(QCoro::Task<> task, std::shared_ptr<bool> done, std::shared_ptr<std::exception_ptr> error)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline Started start(QCoro::Task<> task)
{
    Started started;
    followTask(std::move(task), started.done, started.error);
    return started;
}

/// Pumps until `started` is done or `limitMs` of clock time passed; true when done.
inline bool pumpUntilDone(fw::ManualClock &clock, const Started &started, qint64 limitMs = 300'000)
{
    for (qint64 t = 0; t < limitMs && !*started.done; t += 10) {
        QCoreApplication::processEvents();
        clock.advance(10);
    }
    QCoreApplication::processEvents();
    return *started.done;
}
