/*
 * Sends requests to the engine as named method calls over a channel and routes the channel's
 * events back to stored callbacks. Outgoing calls pass through _invokeMethod, which installs
 * _handler on the channel first; _handler then picks the start-up or the record listener by the
 * event's name. A call's reply and its outcome are separate: awaiting initEngine or start yields
 * the reply, while success, failure or a score arrives through the listener. Both methods
 * therefore store their listener before they send the call.
 */
#include "global/services/speech_eval_plugin.h"

#include "framework/platform/fake_engine_channel.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace {
const QString kSpeechEvalPluginTag = QStringLiteral("SpeechEvalPlugin");

// Returns a reference to the slot itself, so that instance can fill it and resetInstance can empty
// it. References obtained from instance must not be used after a reset.
std::unique_ptr<SpeechEvalPlugin> &speechEvalPluginSlot()
{
    static std::unique_ptr<SpeechEvalPlugin> plugin;
    return plugin;
}

void speechEvalPluginLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(kSpeechEvalPluginTag, message, {}, level);
}

// Calling an empty std::function throws std::bad_function_call, and listeners may leave callbacks
// unset.
void speechEvalRun(const std::function<void()> &callback)
{
    if (callback)
        callback();
}
} // namespace

QString kyEngineStatusText(KYEngineStatus status)
{
    return status == KYEngineStatus::INITIALIZED ? QStringLiteral("KYEngineStatus.INITIALIZED")
                                                 : QStringLiteral("KYEngineStatus.UNINITIALIZED");
}

QVariantMap KYEngineSetting::toJson() const
{
    QVariantMap map;
    if (engineType)
        map.insert(QStringLiteral("engineType"), *engineType);
    return map;
}

KYRecordSetting KYRecordSetting::of(const QString &refText, const QString &coreType)
{
    Json request = Json::object();
    request["refText"] = toStdString(refText);
    request["coreType"] = toStdString(coreType);
    return KYRecordSetting{ std::move(request) };
}

Json KYRecordSetting::toJson() const
{
    Json out = Json::object();
    if (request)
        out["request"] = *request;
    return out;
}

QString KYRecordSetting::toJsonText() const
{
    return toQString(toJson().dump());
}

SpeechEvalPlugin &SpeechEvalPlugin::instance()
{
    // Settings are loaded just when the slot is empty, so changed environment variables take
    // effect here after a resetInstance.
    auto &slot = speechEvalPluginSlot();
    if (!slot)
        slot = std::make_unique<SpeechEvalPlugin>(SpeechEvalSettings::load());
    return *slot;
}

void SpeechEvalPlugin::resetInstance()
{
    speechEvalPluginSlot().reset();
}

// defaultChannel reads m_settings, which is already filled because that member is declared before
// m_channel. Swapping the two declarations would break this.
SpeechEvalPlugin::SpeechEvalPlugin(
    SpeechEvalSettings settings, std::shared_ptr<fw::SpeechEvalChannel> channel, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_channel(channel ? std::move(channel) : defaultChannel(m_settings))
{
}

// The installed handler captures `this`, and the shared channel can outlive the client, so the
// handler is removed here.
SpeechEvalPlugin::~SpeechEvalPlugin()
{
    if (m_channel)
        m_channel->setMethodCallHandler({});
}

std::shared_ptr<fw::SpeechEvalChannel> SpeechEvalPlugin::defaultChannel(const SpeechEvalSettings &settings)
{
    // The match is exact and in lower case; SpeechEvalSettings::load lowercases the value
    // beforehand.
    if (settings.engine == QLatin1String("fake")) {
        speechEvalPluginLog(QStringLiteral("使用演示评测引擎"), LogLevel::info);
        return fw::FakeEngineChannel::demo(settings.channelName);
    }
    return std::make_shared<fw::MissingEngineChannel>(settings.channelName);
}

void SpeechEvalPlugin::setChannel(std::shared_ptr<fw::SpeechEvalChannel> channel)
{
    // The old channel may live on in a pending call, so it is detached first and its late events
    // no longer reach this client. The new channel gets its handler with the next _invokeMethod. A
    // null channel brings back the default for the current settings.
    if (m_channel)
        m_channel->setMethodCallHandler({});
    m_channel = channel ? std::move(channel) : defaultChannel(m_settings);
}

QCoro::Task<QVariant> SpeechEvalPlugin::_invokeMethod(QString method, QVariantMap arguments)
{
    // Installed before every call, so the events of the first call already have a handler.
    m_channel->setMethodCallHandler([this](const QString &name, const QVariantMap &args) { _handler(name, args); });
    speechEvalPluginLog(QStringLiteral("调用方法: ") + method);
    // Held for the call: a channel replaced meanwhile must outlive its pending reply.
    const std::shared_ptr<fw::SpeechEvalChannel> channel = m_channel;
    // Nothing after this await touches a member, so the coroutine can finish even if the client is
    // destroyed meanwhile.
    QVariant reply = co_await channel->invokeMethod(method, QVariantMap(arguments));
    co_return reply;
}

QCoro::Task<QVariant> SpeechEvalPlugin::initEngine(KYEngineSetting setting, OnInitEngineListener listener)
{
    // Replaces an earlier start-up listener without telling it, unlike start, which runs
    // onReplaced.
    m_initListener = std::move(listener);
    if (!setting.engineType)
        setting.engineType = QStringLiteral("cloud");
    // Missing or oddly formed keys are just logged; the call still goes out with the values as
    // they are.
    if (m_settings.appKey.isEmpty() || m_settings.secretKey.isEmpty())
        speechEvalPluginLog(QStringLiteral("评测引擎密钥未配置"), LogLevel::warn);
    else if (!m_settings.hasWellFormedAppKey() || !m_settings.hasWellFormedSecretKey())
        speechEvalPluginLog(QStringLiteral("评测引擎密钥格式不正确"), LogLevel::warn);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("appKey"), m_settings.appKey);
    arguments.insert(QStringLiteral("secretKey"), m_settings.secretKey);
    arguments.insert(QStringLiteral("userId"), userId);
    arguments.insert(QStringLiteral("setting"), setting.toJson());
    arguments.insert(QStringLiteral("needPermission"), true);
    QVariant reply = co_await _invokeMethod(initEngineMethod, arguments);
    co_return reply;
}

QCoro::Task<KYEngineStatus> SpeechEvalPlugin::getEngineStatus()
{
    const QVariant reply = co_await _invokeMethod(getEngineStatusMethod, QVariantMap());
    // A boolean true is refused too, since the reply has to be text. The comparison below is
    // exact, so "TRUE" counts as UNINITIALIZED.
    if (reply.typeId() != QMetaType::QString)
        throw fw::SpeechEvalChannelError(QStringLiteral("INVALID_REPLY"), QStringLiteral("引擎状态的回复不是文本"));
    co_return reply.toString() == QLatin1String("true") ? KYEngineStatus::INITIALIZED : KYEngineStatus::UNINITIALIZED;
}

QCoro::Task<> SpeechEvalPlugin::ensureEngine(
    QObject *context, std::function<void()> onReady, std::function<void()> onFailed)
{
    // Either object may be destroyed while the status call is pending, and a QPointer turns null
    // when that happens. A null `context` therefore ends the method after the status call with
    // neither callback run.
    QPointer<SpeechEvalPlugin> self(this);
    QPointer<QObject> owner(context);
    const KYEngineStatus status = co_await getEngineStatus();
    if (!self || !owner)
        co_return;
    // A running engine is not started again: onReady runs at once and the stored start-up listener
    // stays as it was.
    if (status == KYEngineStatus::INITIALIZED) {
        speechEvalRun(onReady);
        co_return;
    }
    // From here onReady waits for the engine's success event; the await below ends with the call's
    // reply, not with that event.
    OnInitEngineListener listener;
    listener.onInitEngineSuccess = std::move(onReady);
    listener.onInitEngineFailed = onFailed ? std::move(onFailed) : [] {};
    const KYEngineSetting setting;
    co_await initEngine(setting, listener);
}

QCoro::Task<QVariant> SpeechEvalPlugin::start(KYRecordSetting setting, OnRecordListener listener)
{
    // The new listener is stored before the old one is told, so onReplaced already runs with the
    // new one in place. A delivered score does not clear the listener, so onReplaced can also
    // reach one that has had its score.
    std::optional<OnRecordListener> replaced = std::exchange(m_recordListener, std::move(listener));
    if (replaced)
        speechEvalRun(replaced->onReplaced);
    QVariantMap arguments;
    // The setting travels as JSON text inside the map, whereas initEngine sends its setting as a
    // nested map.
    arguments.insert(QStringLiteral("setting"), setting.toJsonText());
    QVariant reply = co_await _invokeMethod(startMethod, arguments);
    co_return reply;
}

QCoro::Task<QVariant> SpeechEvalPlugin::stop()
{
    // The record listener stays stored, because the score arrives after the stop.
    QVariant reply = co_await _invokeMethod(stopMethod, QVariantMap());
    co_return reply;
}

// Events with other names are ignored, as are events for which no listener is stored.
void SpeechEvalPlugin::_handler(const QString &method, const QVariantMap &arguments)
{
    if (method == QLatin1String("onInitEngineSuccess")) {
        if (m_initListener)
            speechEvalRun(m_initListener->onInitEngineSuccess);
    } else if (method == QLatin1String("onInitEngineFailed")) {
        if (m_initListener)
            speechEvalRun(m_initListener->onInitEngineFailed);
    } else if (method == QLatin1String("onScore")) {
        // A missing "result" is told apart from one of the wrong type: without the key the event
        // is dropped, with it the listener is called.
        const auto result = arguments.constFind(QStringLiteral("result"));
        if (!m_recordListener || result == arguments.constEnd())
            return;
        // A score that is no text reaches the listener as an empty text, which it reports as unusable.
        const QString text = result->typeId() == QMetaType::QString ? result->toString() : QString();
        // Copied: the callback may start the next evaluation, which replaces the stored listener.
        const OnRecordListener listener = *m_recordListener;
        if (listener.onScore)
            listener.onScore(text);
    }
}
