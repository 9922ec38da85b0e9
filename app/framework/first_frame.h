#pragma once

#include "framework/async.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace fw {

/// The process's first shown frame. The engine announces it before it builds the first page and
/// reports it once that page is on the screen; start-up work the first page does not need waits
/// for it instead of competing with it. Without an announced frame (tests, tools) work runs at once.
class FirstFrame {
public:
    FirstFrame() = delete;

    /// A first frame is coming: work handed to `after` waits for `shown`.
    static void expect() { state().pending = true; }

    /// The first frame is on the screen (or will not come): runs the waiting work in the order it
    /// was handed over, skipping work whose context is gone. Idempotent.
    static void shown()
    {
        State &s = state();
        s.pending = false;
        const QList<Waiting> waiting = std::exchange(s.waiting, {});
        for (const Waiting &w : waiting) {
            if (!w.context)
                continue;
            try {
                w.work();
            } catch (...) {
                reportError(QStringLiteral("FirstFrame"), describeException(std::current_exception()));
            }
        }
    }

    static bool pending() { return state().pending; }

    /// Runs `work` now when no first frame is pending, else once it is shown (not at all when
    /// `context` is deleted before).
    static void after(QObject *context, std::function<void()> work)
    {
        if (!state().pending) {
            work();
            return;
        }
        state().waiting.append({ QPointer<QObject>(context), std::move(work) });
    }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    struct State {
        bool pending = false;
        QList<Waiting> waiting;
    };
    static State &state()
    {
        static State s;
        return s;
    }
};

} // namespace fw
