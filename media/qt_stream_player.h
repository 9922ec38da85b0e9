#pragma once

#include "framework/completion.h"
#include "framework/platform/stream_flow_watch.h"
#include "framework/platform/stream_player.h"

#include <QMediaPlayer>

#include <optional>

namespace fw {

class QtStreamEngine;

/// StreamPlayer on QMediaPlayer, which Qt runs on GStreamer here: HTTP(S) sources, MP3, AAC and
/// AAC+ through gstreamer1.0-libav, HLS through gstreamer1.0-plugins-bad. The media player lives
/// on a thread of its own (GStreamer's state changes on start and stop take up to a second) and
/// is made on the first start, only when the system has an audio output (without one Qt 6.4
/// crashes); until then the player reports stopped and idle. A released player's media player
/// serves the next player made (see idleEngines). It reports playing only once audio
/// flows (StreamFlowWatch), and a flowing stream that stalls ends as a drop.
class QtStreamPlayer : public StreamPlayer {
    Q_OBJECT
public:
    explicit QtStreamPlayer(Role role, QObject *parent = nullptr);
    ~QtStreamPlayer() override;

    QString name() const override { return QStringLiteral("qt"); }
    QCoro::Task<> start(QUrl url) override;
    void resume() override;
    void pause() override;
    void stop() override;
    void setVolume(double volume) override;
    State state() const override { return m_state; }
    bool playing() const override { return m_state == State::playing; }
    Processing processing() const override { return m_processing; }

private:
    void ensureEngine();
    void onPlaybackState(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(int kind, const QString &text);
    void setState(State state);
    void setProcessing(Processing processing);
    void settleStart(std::optional<StreamPlayerError> error);
    /// The end of the stream, once per start, before the state it leaves.
    void reportEnd();

    Role m_role;
    QtStreamEngine *m_engine = nullptr;
    StreamFlowWatch m_flow;
    double m_volume = 1.0;
    State m_state = State::stopped;
    Processing m_processing = Processing::idle;
    bool m_endReported = false;
    /// Between a start and a stop: reports the engine queued before a stop are not taken.
    bool m_active = false;
    /// The start the engine's reports must belong to; none before the first.
    int m_session = -1;
    std::optional<Completion<std::optional<StreamPlayerError>>> m_starting;
};

} // namespace fw
