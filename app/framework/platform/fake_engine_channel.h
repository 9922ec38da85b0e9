#pragma once

#include "framework/platform/speech_eval_channel.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace fw {

/// A speech-evaluation engine played by the app itself, for tests and demonstrations: it answers
/// the engine's calls from a script, logs every call with its arguments, reports the start-up's
/// outcome and, after a stop, a set score (at once, as its own event, or held back until
/// `deliverHeldScore`). Its events arrive on a later turn of the event loop, as a real engine's do.
class FakeEngineChannel : public SpeechEvalChannel {
    Q_OBJECT
public:
    /// How the engine answers a start-up.
    enum class InitOutcome { succeeds, fails, silent };

    struct Call {
        QString method;
        QVariantMap arguments;
    };

    explicit FakeEngineChannel(QString name = QStringLiteral("fake_speech_eval"), QObject *parent = nullptr);

    /// A channel that starts up and scores every attempt with fixed, good marks.
    static std::unique_ptr<FakeEngineChannel> demo(QString name);

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;

    /// An event as the engine would send it, delivered now.
    void sendEvent(const QString &method, const QVariantMap &arguments = {});
    /// The held-back score (see `holdScore`) sent now; false when none waits.
    bool deliverHeldScore();
    bool hasHeldScore() const { return m_heldScore.has_value(); }

    /// Every call so far, oldest first.
    QList<Call> calls;
    /// The calls of one method.
    QList<Call> callsOf(const QString &method) const;
    /// The "setting" texts of the start calls, oldest first.
    QStringList startSettings() const;

    /// Whether the engine reports itself started; a start-up that succeeds sets it.
    bool initialized = false;
    /// Replaces the status reply ("true" / "false" by `initialized`), e.g. with a non-text value.
    std::optional<QVariant> statusReply;
    InitOutcome initOutcome = InitOutcome::succeeds;
    /// Methods whose calls fail with an engine error.
    QSet<QString> failingMethods;
    /// The "result" text of the score event after a stop; none sends no score.
    std::optional<QString> scoreAfterStop;
    /// Keeps the score back until `deliverHeldScore`.
    bool holdScore = false;

private:
    void post(QString method, QVariantMap arguments);

    std::optional<QString> m_heldScore;
};

} // namespace fw
