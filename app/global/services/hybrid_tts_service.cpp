/*
 * Collects the speech collaborators from the container and forwards playback, cache and settings
 * calls to them. onInit runs the set-up synchronously and stores its outcome in a shared
 * completion, which ready() passes on to its callers. The collaborators are held as guarded
 * pointers that the forwarding methods test first, so a call made before the set-up, or after a
 * collaborator is gone, skips that part. speak drops blank and repeated text and picks a language,
 * then logs and returns false.
 */
#include "global/services/hybrid_tts_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/global_tts_request_throttle.h"
#include "global/services/sherpa_onnx_tts_service.h"
#include "global/services/tts_audio_player.h"
#include "global/services/tts_cache_manager.h"
#include "global/services/tts_engine_factory.h"
#include "global/services/tts_settings_manager.h"
#include "utils/log_utils.h"

#include <stdexcept>

namespace {
const QString kTag = QStringLiteral("HybridTtsService");

bool isCjk(QChar c)
{
    // One QChar is one UTF-16 unit, so an ideograph beyond U+FFFF arrives as two surrogates and
    // neither matches.
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}
bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}
} // namespace

HybridTtsService::HybridTtsService(QObject *parent) : QObject(parent) {}

HybridTtsService &HybridTtsService::to()
{
    return fw::Container::instance().find<HybridTtsService>();
}

void HybridTtsService::onInit()
{
    // Nobody may be waiting yet: the failure is kept for `ready`, whose awaiter reports it.
    try {
        _setUp();
        m_ready.complete(true);
    } catch (...) {
        m_ready.fail(std::current_exception());
    }
}

void HybridTtsService::_setUp()
{
    fw::Container &container = fw::Container::instance();
    // The result is dropped; the lookup makes the set-up fail when the throttle is not registered.
    container.find<GlobalTtsRequestThrottle>();
    TtsEngineFactory &factory = container.find<TtsEngineFactory>();
    m_cache = &container.find<TtsCacheManager>();
    m_player = &container.find<TtsAudioPlayer>();
    m_settings = &container.find<TtsSettingsManager>();
    m_offline = &container.find<SherpaOnnxTtsService>();
    m_settings->loadSettings();
    factory.currentEngine.set(m_settings->engineType());
    // Assigned last: isReady and engineFactory test this pointer, so a throw in an earlier step
    // leaves both in the not-set-up state even though other pointers may already be filled.
    m_factory = &factory;
}

QCoro::Task<> HybridTtsService::ready()
{
    // The copy lives in the coroutine frame, so nothing of the service is touched after the wait.
    SharedCompletion<bool> ready = m_ready;
    auto awaiter = ready.awaiter();
    co_await awaiter;
}

TtsEngineFactory &HybridTtsService::engineFactory() const
{
    if (!m_factory)
        throw std::logic_error("HybridTtsService: the engine factory is not set up");
    return *m_factory;
}

QString HybridTtsService::detectLanguage(const QString &text, const QString &fallback)
{
    bool chinese = false;
    bool cyrillic = false;
    for (QChar c : text) {
        chinese = chinese || isCjk(c);
        cyrillic = cyrillic || isCyrillic(c);
    }
    if (chinese && !cyrillic)
        return QStringLiteral("zh");
    if (cyrillic && !chinese)
        return QStringLiteral("ru");
    return fallback;
}

QCoro::Task<bool> HybridTtsService::speak(QString text, QString language, QString voice, std::optional<double> rate)
{
    Q_UNUSED(voice)
    Q_UNUSED(rate)
    if (text.trimmed().isEmpty())
        co_return false;
    const qint64 now = fw::Clock::instance().nowMs();
    // Rejected repeats do not renew the stamp: with the same text at 1000, 1300 and 1600 ms, the
    // second is dropped (300 < 500) and the third passes (600).
    if (text == m_lastText && now - m_lastTextAtMs < repeatWindowMs)
        co_return false;
    m_lastText = text;
    m_lastTextAtMs = now;
    const QString fallback = m_settings ? m_settings->language() : TtsSettingsManager::defaultLanguage;
    const QString lang = language.isEmpty() ? detectLanguage(text, fallback) : language;
    LogUtils::printLog(kTag, QStringLiteral("没有可用的语音引擎，未朗读 (%1): %2").arg(lang, text.left(80)));
    co_return false;
}

QCoro::Task<> HybridTtsService::stop()
{
    if (m_player)
        m_player->stop();
    co_return;
}

QCoro::Task<> HybridTtsService::clearCache()
{
    if (m_cache)
        m_cache->clear();
    if (m_offline)
        m_offline->clearCache();
    co_return;
}

void HybridTtsService::setEngineType(TtsEngineType type)
{
    // The factory switches at once, while the setting is stored in a detached task that the caller
    // does not wait for.
    if (m_factory)
        m_factory->currentEngine.set(type);
    if (m_settings)
        fw::fireAndForget(m_settings->setEngineType(type), QStringLiteral("HybridTtsService.setEngineType"));
}

QCoro::Task<> HybridTtsService::setLanguage(QString language)
{
    if (m_settings) {
        const bool stored = co_await m_settings->setLanguage(language);
        if (!stored)
            LogUtils::printLog(kTag, QStringLiteral("语音语言保存失败: ") + language, {}, LogLevel::warn);
    }
}

QCoro::Task<bool> HybridTtsService::testEdgeTtsConnection()
{
    LogUtils::printLog(kTag, QStringLiteral("Edge TTS连接测试失败: 未配置语音合成服务器"), {}, LogLevel::warn);
    co_return false;
}
