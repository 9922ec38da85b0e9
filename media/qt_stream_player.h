#pragma once

#include "framework/completion.h"
#include "framework/platform/stream_player.h"

#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace fw {

/// StreamPlayer on QMediaPlayer, which Qt runs on GStreamer here: HTTP(S) sources, MP3, AAC and
/// AAC+ through gstreamer1.0-libav, HLS through gstreamer1.0-plugins-bad. The media player and its
/// audio output are made on the first start, and only when the system has an audio output
/// (without one Qt 6.4 crashes); until then the player reports stopped and idle.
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
    bool playing() const override;
    Processing processing() const override { return m_processing; }

private:
    void ensurePlayer();
    void setState(State state);
    void setProcessing(Processing processing);
    void settleStart(std::optional<StreamPlayerError> error);
    /// The end of the stream, once per start, before the state it leaves.
    void reportEnd();

    Role m_role;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    double m_volume = 1.0;
    State m_state = State::stopped;
    Processing m_processing = Processing::idle;
    bool m_endReported = false;
    std::optional<Completion<std::optional<StreamPlayerError>>> m_starting;
};

} // namespace fw
