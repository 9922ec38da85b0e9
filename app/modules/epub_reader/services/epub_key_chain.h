#pragma once

#include "framework/completion.h"

#include <QString>

#include <QCoroTask>

#include <optional>

/// Runs the changes of one preference key one after another: a read-modify-write of a whole list
/// waits until the previous change of that key has written, so two changes never overlap.
class EpubKeyChain {
public:
    /// Holds the key until it is destroyed; the next change of the key then runs.
    class Turn {
    public:
        explicit Turn(fw::Completion<bool> done) : m_done(std::move(done)) { }
        Turn(Turn &&other) noexcept : m_done(std::exchange(other.m_done, std::nullopt)) { }
        Turn &operator=(Turn &&) = delete;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn()
        {
            if (m_done)
                m_done->complete(true);
        }

    private:
        std::optional<fw::Completion<bool>> m_done;
    };

    /// Completes once every change of `key` queued before it has ended.
    static QCoro::Task<Turn> acquire(QString key);
};
