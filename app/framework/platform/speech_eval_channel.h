#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

namespace fw {

/// What a call on the speech-evaluation channel fails with: the engine reported an error, or no
/// engine is there to answer. `code` is the engine's error code ("MissingPluginException" for a
/// missing engine).
class SpeechEvalChannelError : public std::runtime_error {
public:
    SpeechEvalChannelError(QString code, QString message);

    QString code() const { return m_code; }
    QString message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

/// The named method channel to the speech-evaluation engine, which lives outside the app. Calls go
/// out as a method name and an argument map and complete with the engine's reply; the engine's
/// events come back as incoming calls, each answered with an empty reply once its handler returns.
/// Everything runs on the UI thread.
class SpeechEvalChannel : public QObject {
    Q_OBJECT
public:
    /// One incoming call: the event's name and its arguments (empty when it has none).
    using IncomingHandler = std::function<void(const QString &method, const QVariantMap &arguments)>;

    explicit SpeechEvalChannel(QString name, QObject *parent = nullptr);

    QString name() const { return m_name; }

    /// Sends `method` with `arguments`; completes with the reply (null for a reply without value).
    /// Throws SpeechEvalChannelError when the engine reports an error or is not there.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) = 0;

    /// Replaces the handler of incoming calls; an empty handler drops them.
    void setMethodCallHandler(IncomingHandler handler) { m_handler = std::move(handler); }
    bool hasMethodCallHandler() const { return bool(m_handler); }

protected:
    /// Hands one incoming call to the handler; an exception of the handler is logged, never thrown
    /// back into the engine.
    void deliver(const QString &method, const QVariantMap &arguments);

private:
    QString m_name;
    IncomingHandler m_handler;
};

/// The channel while no engine is installed (this desktop has none): every call fails as a
/// missing engine would, so the features that need it say that it is not ready.
class MissingEngineChannel : public SpeechEvalChannel {
    Q_OBJECT
public:
    using SpeechEvalChannel::SpeechEvalChannel;

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;
};

} // namespace fw
