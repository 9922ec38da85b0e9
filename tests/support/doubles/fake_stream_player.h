#pragma once

#include "framework/completion.h"
#include "framework/platform/stream_player.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

namespace fw {

/// A stream player that does what its script says and records what it was asked. `install`
/// makes StreamPlayer::create build these; every one made is kept in `made` (oldest first).
class FakeStreamPlayer : public StreamPlayer {
    Q_OBJECT
public:
    /// What a start does: plays at once; opens but stays silent (buffering, or `ready` when
    /// `readyWhenSilent`); fails with `failKind`; or never completes (until stopped).
    enum class Start { plays, silent, fails, hangs };
    struct Script {
        Start start = Start::plays;
        ErrorKind failKind = ErrorKind::other;
        bool readyWhenSilent = false;
        /// A silent ready player plays once it is started again.
        bool playsOnResume = false;
    };

    explicit FakeStreamPlayer(Role role, QObject *parent = nullptr);
    ~FakeStreamPlayer() override;

    static void install();
    static void uninstall();
    /// Chooses each start's script; by default every start plays.
    static std::function<Script(Role role, const QUrl &url)> scriptFor;
    static std::vector<QPointer<FakeStreamPlayer>> made;
    /// The newest player of `role` still alive, or null.
    static FakeStreamPlayer *latest(Role role);
    /// Every address started on players of `role`, in order (released players included).
    static QList<QUrl> startedOn(Role role);

    QString name() const override { return QStringLiteral("fake"); }
    QCoro::Task<> start(QUrl url) override;
    void resume() override;
    void pause() override;
    void stop() override;
    void setVolume(double volume) override { m_volume = volume; }
    State state() const override { return m_state; }
    bool playing() const override { return m_state == State::playing; }
    Processing processing() const override { return m_processing; }

    /// The stream begins to sound / ends (a live stream that drops) / the player logs a line.
    void reportPlaying();
    void reportDrop();
    void reportLog(const QString &line, State stateAfter);
    /// The stream fails late, as a connection that gives up: a "media_error" line, then stopped
    /// and idle.
    void reportFailure();

    const Role role;
    QList<QUrl> starts;
    int stopCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    double volume() const { return m_volume; }

private:
    void setState(State state, Processing processing);

    static QList<QPair<Role, QUrl>> s_started;
    Script m_script;
    double m_volume = 1.0;
    State m_state = State::stopped;
    Processing m_processing = Processing::idle;
    std::optional<Completion<bool>> m_hang;
};

} // namespace fw
