#pragma once

#include "framework/platform/audio_backend.h"

#include <QStringList>

namespace fw {

/// AudioBackend for tests and benchmarks: records every call and reports only what it is told.
/// `play` reports playing at once (unless `setReportsPlaying(false)`); a source ends when the test
/// calls `finish`.
class FakeAudioBackend : public AudioBackend {
    Q_OBJECT
public:
    explicit FakeAudioBackend(QObject *parent = nullptr) : AudioBackend(parent) { }

    QString name() const override { return QStringLiteral("fake"); }
    void play(const QUrl &source) override;
    void playBytes(const QByteArray &data, const QString &mimeType) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void setPlaybackRate(double rate) override;
    double playbackRate() const override { return m_rate; }
    qint64 positionMs() const override { return m_positionMs; }
    qint64 durationMs() const override { return m_durationMs; }
    PlayerState state() const override { return m_state; }

    /// "play <url>", "playBytes <n>", "pause", "resume", "stop", "volume <v>", "rate <r>".
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// Sources given to `play`, in order.
    QList<QUrl> played() const { return m_played; }

    /// The next `count` calls of `play` throw `message` (a refused start).
    void failNextPlays(int count, const QString &message = QStringLiteral("fake play failure"));
    /// Makes `stop`/`pause`/`resume` throw `message`; empty ends that.
    void setControlFailure(const QString &message) { m_controlFailure = message; }
    void setReportsPlaying(bool on) { m_reportsPlaying = on; }

    /// The current source played to its end: reports completed, then stopped.
    void finish();
    /// Reports a state, a duration, a position or an error as a real player would.
    void reportState(PlayerState state);
    void reportDuration(qint64 ms);
    void reportPosition(qint64 ms);
    void reportError(const QString &message);

private:
    void controlCall(const QString &call);

    QStringList m_calls;
    QList<QUrl> m_played;
    PlayerState m_state = PlayerState::stopped;
    double m_volume = 1.0;
    double m_rate = 1.0;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    int m_failingPlays = 0;
    QString m_playFailure;
    QString m_controlFailure;
    bool m_reportsPlaying = true;
};

} // namespace fw
