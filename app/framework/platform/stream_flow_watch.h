#pragma once

#include <QObject>

namespace fw {

/// Tells a stream that sounds from one that only claims to: a player may enter its playing state
/// while nothing arrives (a dead host, a redirect loop, an HTML page, endless metadata). Audio
/// flows once the playback position moves; a flowing stream whose position stands still for
/// `stallMs` has stalled. Runs on fw::Clock.
class StreamFlowWatch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 stallMs = 8'000;
    static constexpr qint64 checkMs = 1'000;

    explicit StreamFlowWatch(QObject *parent = nullptr) : QObject(parent) { }

    /// The player says it plays: wait for the position to move.
    void started();
    /// A position report of the player, in milliseconds.
    void position(qint64 ms);
    /// Paused, stopped or failed: nothing is watched until the next `started`.
    void stopped();
    bool flowing() const { return m_flowing; }

Q_SIGNALS:
    /// The position moved for the first time since `started`.
    void flowStarted();
    /// A flowing stream's position stood still for `stallMs`.
    void stalled();

private:
    void scheduleCheck();

    bool m_watching = false;
    bool m_flowing = false;
    qint64 m_lastPosition = -1;
    qint64 m_lastMoveAtMs = 0;
    quint64 m_round = 0;
};

} // namespace fw
