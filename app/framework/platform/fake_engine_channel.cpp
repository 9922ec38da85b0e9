/*
 * Plays a speech engine from a script held in public fields. invokeMethod logs each call, answers
 * the caller, and queues the matching events through post, which hands them to deliver in a later
 * microtask. sendEvent and deliverHeldScore skip that queue and deliver before they return.
 */
#include "framework/platform/fake_engine_channel.h"

#include "framework/async.h"

#include <utility>

namespace fw {

namespace {
const QString kFakeEngineInit = QStringLiteral("STKouyu.InitEngine");
const QString kFakeEngineStatus = QStringLiteral("STKouyu.GetEngineStatus");
const QString kFakeEngineStart = QStringLiteral("STKouyu.Start");
const QString kFakeEngineStop = QStringLiteral("STKouyu.Stop");
} // namespace

FakeEngineChannel::FakeEngineChannel(QString name, QObject *parent) : SpeechEvalChannel(std::move(name), parent)
{
}

std::unique_ptr<FakeEngineChannel> FakeEngineChannel::demo(QString name)
{
    auto channel = std::make_unique<FakeEngineChannel>(std::move(name));
    channel->scoreAfterStop = QStringLiteral(
        R"({"result":{"overall":86.5,"pronunciation":88.0,"fluency":84.0,"completeness":92.0,"prosody":80.0}})");
    return channel;
}

QCoro::Task<QVariant> FakeEngineChannel::invokeMethod(QString method, QVariantMap arguments)
{
    // Logged before the failure check, so a call that throws still shows up in callsOf and
    // startSettings.
    calls.append({ method, arguments });
    if (failingMethods.contains(method))
        throw SpeechEvalChannelError(QStringLiteral("ENGINE_ERROR"), QStringLiteral("scripted failure of ") + method);
    if (method == kFakeEngineStatus) {
        if (statusReply)
            co_return *statusReply;
        co_return QVariant(initialized ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (method == kFakeEngineInit) {
        // Queued ahead of the outcome; with InitOutcome::silent it is the only event and
        // initialized stays as it was.
        post(QStringLiteral("onStartInitEngine"), {});
        if (initOutcome == InitOutcome::succeeds)
            post(QStringLiteral("onInitEngineSuccess"), {});
        else if (initOutcome == InitOutcome::fails)
            post(QStringLiteral("onInitEngineFailed"), {});
    } else if (method == kFakeEngineStart) {
        post(QStringLiteral("onStart"), {});
    } else if (method == kFakeEngineStop) {
        post(QStringLiteral("onRecordEnd"), {});
        if (scoreAfterStop) {
            // There is one slot: a second stop before deliverHeldScore overwrites the waiting
            // score, so two held attempts yield one onScore.
            if (holdScore)
                m_heldScore = scoreAfterStop;
            else
                post(QStringLiteral("onScore"), { { QStringLiteral("result"), *scoreAfterStop } });
        }
    }
    co_return QVariant();
}

void FakeEngineChannel::post(QString method, QVariantMap arguments)
{
    // The closure owns the method and arguments because post has returned by the time it runs.
    microtask(this, [this, method = std::move(method), arguments = std::move(arguments)] {
        // The flag flips on delivery, not in invokeMethod, so a status call made before then still
        // answers "false". Setting it before deliver lets a handler of the event already see it
        // true.
        if (method == QLatin1String("onInitEngineSuccess"))
            initialized = true;
        deliver(method, arguments);
    });
}

void FakeEngineChannel::sendEvent(const QString &method, const QVariantMap &arguments)
{
    deliver(method, arguments);
}

bool FakeEngineChannel::deliverHeldScore()
{
    if (!m_heldScore)
        return false;
    // The slot is emptied before delivery, so a handler that calls back in finds no stale score
    // and can hold a new one.
    const QString score = *std::exchange(m_heldScore, std::nullopt);
    deliver(QStringLiteral("onScore"), { { QStringLiteral("result"), score } });
    return true;
}

QList<FakeEngineChannel::Call> FakeEngineChannel::callsOf(const QString &method) const
{
    QList<Call> out;
    for (const Call &call : calls) {
        if (call.method == method)
            out.append(call);
    }
    return out;
}

QStringList FakeEngineChannel::startSettings() const
{
    QStringList out;
    // A start call without "setting" adds an empty string, which keeps the list's indexes in step
    // with the start calls.
    for (const Call &call : callsOf(kFakeEngineStart))
        out.append(call.arguments.value(QStringLiteral("setting")).toString());
    return out;
}

} // namespace fw
