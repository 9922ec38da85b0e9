#pragma once

#include "base/json.h"
#include "framework/platform/speech_eval_channel.h"
#include "global/services/speech_eval_settings.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

/// The engine's state as the engine reports it.
enum class KYEngineStatus { INITIALIZED, UNINITIALIZED };
/// "KYEngineStatus." followed by the value's name.
QString kyEngineStatusText(KYEngineStatus status);

/// Settings of the engine's start-up.
struct KYEngineSetting {
    std::optional<QString> engineType;

    /// {"engineType": type}, the key left out when unset.
    QVariantMap toJson() const;
};

/// Callbacks of one engine start-up (none takes arguments). The start callback is never set here.
struct OnInitEngineListener {
    std::function<void()> onStartInitEngine;
    std::function<void()> onInitEngineSuccess;
    std::function<void()> onInitEngineFailed;
};

/// Settings of one evaluation.
struct KYRecordSetting {
    /// {"refText": the text to read, "coreType": the engine's evaluation type}, in that order.
    std::optional<Json> request;

    static KYRecordSetting of(const QString &refText, const QString &coreType);
    /// {"request": request}, or {} when there is no request.
    Json toJson() const;
    /// The JSON text of `toJson`.
    QString toJsonText() const;
};

/// Callbacks of one evaluation.
struct OnRecordListener {
    /// The evaluation as the engine's JSON text.
    std::function<void(const QString &scoreText)> onScore;
    /// A later start made another listener the current one: this evaluation's score will never
    /// reach this listener, so its owner must not wait for it.
    std::function<void()> onReplaced;
};

/// The one client of the speech-evaluation engine's channel, shared by the follow-reading card
/// and the readers: starts the engine, asks its status, starts and stops an evaluation and turns
/// the engine's events into the stored listeners' callbacks. One listener of each kind is kept; a
/// new one replaces it (the feature that started last hears the events). Calls fail with the
/// channel's error (fw::SpeechEvalChannelError) when the engine reports one or is missing; the
/// client itself shows nothing. Argument maps are never logged: they carry the engine's keys.
class SpeechEvalPlugin : public QObject {
    Q_OBJECT
public:
    static inline const QString initEngineMethod = QStringLiteral("STKouyu.InitEngine");
    static inline const QString startMethod = QStringLiteral("STKouyu.Start");
    static inline const QString stopMethod = QStringLiteral("STKouyu.Stop");
    static inline const QString getEngineStatusMethod = QStringLiteral("STKouyu.GetEngineStatus");
    static inline const QString userId = QStringLiteral("reroror_user");

    /// The shared client, made on first use with the run's settings and the channel they name.
    static SpeechEvalPlugin &instance();
    /// Drops the shared client with its listeners (tests).
    static void resetInstance();

    explicit SpeechEvalPlugin(SpeechEvalSettings settings, std::shared_ptr<fw::SpeechEvalChannel> channel = nullptr,
        QObject *parent = nullptr);
    ~SpeechEvalPlugin() override;

    /// The engine a run without one installed gets: the demonstration engine when the settings ask
    /// for it, else a channel on which every call fails.
    static std::shared_ptr<fw::SpeechEvalChannel> defaultChannel(const SpeechEvalSettings &settings);

    const SpeechEvalSettings &settings() const { return m_settings; }
    void setSettings(SpeechEvalSettings settings) { m_settings = std::move(settings); }
    fw::SpeechEvalChannel &channel() const { return *m_channel; }
    /// Puts another engine in place (tests, demonstrations); the stored listeners stay.
    void setChannel(std::shared_ptr<fw::SpeechEvalChannel> channel);

    /// Stores `listener`, gives `setting` the engine type "cloud" when it has none and sends the
    /// start-up with the keys; the outcome comes later as an event.
    QCoro::Task<QVariant> initEngine(KYEngineSetting setting, OnInitEngineListener listener);
    /// The reply "true" is INITIALIZED, any other text UNINITIALIZED; a reply that is no text throws.
    QCoro::Task<KYEngineStatus> getEngineStatus();
    /// Makes sure the engine is started on behalf of `context`: asks its status and, unless it is
    /// INITIALIZED or `context` is gone by then, starts it with the default settings. `onReady`
    /// runs when the engine is or becomes ready, `onFailed` when its start-up fails. Throws what
    /// the calls throw.
    QCoro::Task<> ensureEngine(QObject *context, std::function<void()> onReady, std::function<void()> onFailed = {});
    /// Makes `listener` the current record listener (telling the one it replaces) and starts an
    /// evaluation of `setting`; the score comes later as "onScore".
    QCoro::Task<QVariant> start(KYRecordSetting setting, OnRecordListener listener);
    /// Ends the recording; the engine scores afterwards.
    QCoro::Task<QVariant> stop();

private:
    QCoro::Task<QVariant> _invokeMethod(QString method, QVariantMap arguments);
    void _handler(const QString &method, const QVariantMap &arguments);

    SpeechEvalSettings m_settings;
    std::shared_ptr<fw::SpeechEvalChannel> m_channel;
    std::optional<OnInitEngineListener> m_initListener;
    std::optional<OnRecordListener> m_recordListener;
};
