/*
 * Speaks texts through the selected engine and moves on to other engines when that one fails. Each
 * speak call makes a shared Request holding its generation and one tried flag per fall-back
 * engine; _runEngineChain picks the first engine, and the step functions link Sherpa to Edge, Edge
 * to Qwen and Qwen back to Sherpa. _mayContinue guards each step, so the ring ends once an engine
 * comes up a second time or a newer speak or stop has raised the generation. The service pointers
 * are filled by _initServices, and the methods that use them have an answer for the time when they
 * are null. Settings are read from and written to the settings manager.
 */
#include "global/services/tts/hybrid_tts_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/tts/edge_tts_v2_handler.h"
#include "global/services/tts/sherpa_download_dialog.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_handlers_manager.h"
#include "global/services/tts/tts_preferences.h"
#include "global/services/tts/tts_settings_manager.h"
#include "utils/log_utils.h"

namespace {
qint64 hybridTtsServiceNowMs()
{
    return fw::Clock::instance().nowMs();
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Lets the setters below return a finished task when there is no settings manager, with the same
// type as the manager's own task.
QCoro::Task<bool> completedWith(bool value)
{
    co_return value;
}

// Covers the basic CJK Unified Ideographs block. The test sees single UTF-16 units, so ideographs
// stored as surrogate pairs do not match.
bool isIdeograph(char16_t c)
{
    return c >= 0x4E00 && c <= 0x9FFF;
}

// The main range runs from А to я without a gap, but Ё (0x0401) and ё (0x0451) lie outside it and
// need their own tests.
bool isCyrillicLetter(char16_t c)
{
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}
} // namespace

HybridTtsService::HybridTtsService(QObject *parent) : QObject(parent) {}

HybridTtsService::~HybridTtsService() = default;

// Static, so coroutines may still log after a co_await during which the service was destroyed.
void HybridTtsService::_log(const QString &message)
{
    LogUtils::printLog(QStringLiteral("HybridTtsService"), message);
}

// The task is not awaited here. A QCoro task runs at once up to its first suspension, so the
// service pointers are looked up before this returns, while the settings may still be loading;
// ready() waits for the end of that.
void HybridTtsService::onInit()
{
    fw::fireAndForget(_initServices(), QStringLiteral("HybridTtsService._initServices"));
}

// Takes back the callback registered in _initServices, so the settings manager stops pushing
// values into a closed service.
void HybridTtsService::onClose()
{
    if (m_settings)
        m_settings->setHybridApplier({});
}

// The completion is copied into the coroutine frame, so the wait does not reach through this
// object while it is suspended.
QCoro::Task<> HybridTtsService::ready() const
{
    SharedCompletion<bool> readiness = m_ready;
    auto awaiter = readiness.awaiter();
    co_await awaiter;
}

// Fills the service pointers, then loads the settings, then settles m_ready. A lookup that throws
// ends the sequence early: pointers found before it stay set, and the error goes to m_ready so
// that waiters do not hang.
QCoro::Task<> HybridTtsService::_initServices()
{
    QPointer<HybridTtsService> self(this);
    std::exception_ptr error;
    try {
        fw::Container &container = fw::Container::instance();
        m_factory = &container.find<TtsEngineFactory>();
        m_cache = &container.find<TtsCacheManager>();
        m_player = &container.find<TtsAudioPlayer>();
        m_settings = &container.find<TtsSettingsManager>();
        // The offline engine is optional: tryFind leaves the pointer null when it is not
        // registered, whereas a failure of the lookups above fails the whole start.
        m_sherpa = container.tryFind<SherpaOnnxTtsService>();
        // Registered before the load, so a call made during loading already finds it. The lambda
        // holds the service weakly and does nothing after its destruction.
        m_settings->setHybridApplier([self](double rate, double volume, double pitch, double playbackSpeed) {
            if (!self)
                return;
            fw::fireAndForget(self->setRate(rate), QStringLiteral("HybridTtsService.setRate"));
            fw::fireAndForget(self->setVolume(volume), QStringLiteral("HybridTtsService.setVolume"));
            fw::fireAndForget(self->setPitch(pitch), QStringLiteral("HybridTtsService.setPitch"));
            fw::fireAndForget(self->setPlaybackSpeed(playbackSpeed),
                              QStringLiteral("HybridTtsService.setPlaybackSpeed"));
        });
        QCoro::Task<> loading = m_settings->loadSettings();
        co_await std::move(loading);
        if (!self)
            co_return;
        m_ready.complete(true);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // m_ready is a member, so it may be touched only while the service still exists.
    if (!self)
        co_return;
    _log(QStringLiteral("初始化失败: ") + fw::describeException(error));
    m_ready.fail(error);
}

// Decides by script and answers only when exactly one of the two occurs. "Hi 你好" gives zh and
// "Привет" gives ru, while "你好 привет" has both, "hello" has neither, and both of these give none.
std::optional<QString> HybridTtsService::detectLanguage(const QString &text)
{
    bool ideograph = false;
    bool cyrillic = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        ideograph = ideograph || isIdeograph(c);
        cyrillic = cyrillic || isCyrillicLetter(c);
    }
    if (ideograph && !cyrillic)
        return QStringLiteral("zh");
    if (cyrillic && !ideograph)
        return QStringLiteral("ru");
    return std::nullopt;
}

// A language given by the caller wins without looking at the text. Otherwise the detected one is
// used, and the configured language only when detection gives none.
QString HybridTtsService::_resolveLanguage(const QString &text, const std::optional<QString> &language) const
{
    if (language)
        return *language;
    const std::optional<QString> detected = detectLanguage(text);
    if (detected == QLatin1String("zh"))
        _log(QStringLiteral("自动检测到中文文本，使用中文TTS"));
    else if (detected == QLatin1String("ru"))
        _log(QStringLiteral("自动检测到俄语文本，使用俄语TTS"));
    return detected.value_or(this->language());
}

// Without a factory the answer is system, which sends _runEngineChain to its last part, Qwen and
// then Edge.
TtsEngineType HybridTtsService::_engine() const
{
    return m_factory ? m_factory->currentEngine() : TtsEngineType::system;
}

TtsHandlerContext HybridTtsService::_makeContext(const RequestPtr &request) const
{
    TtsHandlerContext context;
    context.engineFactory = m_factory;
    context.cacheManager = m_cache;
    context.audioPlayer = m_player;
    context.settingsManager = m_settings;
    context.sherpaService = m_sherpa;
    // The request's own generation, also for fall-backs entered later: a newer
    // request must not make an overtaken one look current.
    context.playGeneration = request->generation;
    QPointer<const HybridTtsService> self(this);
    // Reads the live counter each time it is called, so a handler can compare it with the fixed
    // generation above after any wait. Once the service is gone it gives -1 instead of touching
    // the member.
    context.currentPlayGeneration = [self]() -> qint64 { return self ? self->_playGeneration : -1; };
    return context;
}

// The gate in front of each fall-back step. The existence test must come first because the next
// line reads a member. A step that passes marks its flag at once, before anything is awaited, so a
// second entry for the same request is refused even while the first is still running.
bool HybridTtsService::_mayContinue(const QPointer<HybridTtsService> &self, const RequestPtr &request, bool &tried,
                                    const QString &step)
{
    if (!self)
        return false;
    if (self->_playGeneration != request->generation) {
        _log(QStringLiteral("播放代次过期，停止回退: ") + step);
        return false;
    }
    if (tried) {
        _log(QStringLiteral("本次请求已尝试过") + step + QStringLiteral("，不再重复回退"));
        return false;
    }
    tried = true;
    return true;
}

// Binds a step to one request. The lambda shares ownership of the request, so the tried flags live
// as long as any handler may still call it, but holds the service only weakly.
TtsLanguageFallback HybridTtsService::_sherpaStep(const RequestPtr &request)
{
    QPointer<HybridTtsService> self(this);
    return [self, request](QString text, QString language, std::optional<double> rate) {
        return _fallbackToSherpa(self, request, std::move(text), std::move(language), rate);
    };
}

TtsVoiceFallback HybridTtsService::_edgeStep(const RequestPtr &request)
{
    QPointer<HybridTtsService> self(this);
    return [self, request](QString text, QString language, QString voice, std::optional<double> rate) {
        return _fallbackToEdgeTts(self, request, std::move(text), std::move(language), std::move(voice), rate);
    };
}

TtsVoiceFallback HybridTtsService::_qwenStep(const RequestPtr &request)
{
    QPointer<HybridTtsService> self(this);
    return [self, request](QString text, QString language, QString voice, std::optional<double> rate) {
        return _fallbackToQwenTts(self, request, std::move(text), std::move(language), std::move(voice), rate);
    };
}

// Takes the service as a QPointer and not through this, since a handler may call the step after
// the service is destroyed. No suspension lies between the gate and the use of self, and nothing
// of self is used after the co_await.
QCoro::Task<bool> HybridTtsService::_fallbackToSherpa(QPointer<HybridTtsService> self, RequestPtr request, QString text,
                                                      QString language, std::optional<double> rate)
{
    if (!_mayContinue(self, request, request->sherpaTried, QStringLiteral("离线TTS")))
        co_return false;
    QCoro::Task<bool> path = TtsHandlersManager::speakWithSherpa(text, language, rate, self->_makeContext(request),
                                                                 self->_edgeStep(request));
    const bool result = co_await std::move(path);
    co_return result;
}

// The next link handed on from here is Qwen. With Edge as the first engine the order can be Edge,
// Qwen, Sherpa; Sherpa then offers Edge again, which edgeTried refuses.
QCoro::Task<bool> HybridTtsService::_fallbackToEdgeTts(QPointer<HybridTtsService> self, RequestPtr request,
                                                       QString text, QString language, QString voice,
                                                       std::optional<double> rate)
{
    if (!_mayContinue(self, request, request->edgeTried, QStringLiteral("Edge TTS")))
        co_return false;
    QCoro::Task<bool> path = TtsHandlersManager::speakWithEdgeTts(
        text, language, voice, rate, self->_makeContext(request), self->_qwenStep(request));
    const bool result = co_await std::move(path);
    co_return result;
}

// Hands on to Sherpa and so closes the ring. The voice is dropped at that link, because the Sherpa
// step takes only text, language and rate.
QCoro::Task<bool> HybridTtsService::_fallbackToQwenTts(QPointer<HybridTtsService> self, RequestPtr request,
                                                       QString text, QString language, QString voice,
                                                       std::optional<double> rate)
{
    if (!_mayContinue(self, request, request->qwenTried, QStringLiteral("Qwen TTS")))
        co_return false;
    QCoro::Task<bool> path = TtsHandlersManager::speakWithQwenTts(
        text, language, voice, rate, self->_makeContext(request), self->_sherpaStep(request));
    const bool result = co_await std::move(path);
    co_return result;
}

// Runs in a fixed order: stop what is playing, drop quick repeats, take a new generation, then run
// the engines. False covers an empty text, an ignored repeat and an overtaken request as well as a
// real failure.
QCoro::Task<bool> HybridTtsService::speak(QString text, std::optional<QString> language, std::optional<QString> voice,
                                          std::optional<double> customRate)
{
    if (text.isEmpty())
        co_return false;
    QPointer<HybridTtsService> self(this);
    const bool playerPlaying = m_player && m_player->isPlaying();
    _log(QStringLiteral("🎵 [播放请求] 文本: \"") + text + QStringLiteral("\", _isSpeaking=") + flag(_isSpeaking)
         + QStringLiteral(", isPlaying=") + flag(playerPlaying));
    if (playerPlaying || _isSpeaking) {
        _log(QStringLiteral("🛑 "
                            "检测到正在播放或处理中，立即停止并取消之前的请求"));
        QCoro::Task<> stopping = stop();
        co_await std::move(stopping);
        if (!self)
            co_return false;
        // Gives the stopped player a moment before the next start. The service can vanish during
        // this wait as well, hence another check of self.
        QCoro::Task<> settle = fw::Clock::instance().sleep(stopSettleMs);
        co_await std::move(settle);
        if (!self)
            co_return false;
    }

    // Read after the stop and the pause, so the time they took counts towards the distance from
    // the last request.
    const qint64 now = hybridTtsServiceNowMs();
    // Only the same text is held back. The stored time changes for accepted requests alone, so a
    // series of ignored clicks does not stretch the window.
    if (m_lastRequestMs && m_lastRequestText == text && now - *m_lastRequestMs < repeatWindowMs) {
        _log(QStringLiteral("[防抖] 忽略快速重复点击 - 距离上次播放: %1ms, 文本: ").arg(now - *m_lastRequestMs) + text);
        co_return false;
    }
    _log(QStringLiteral("[性能追踪] speak() 开始 - 时间戳: ") + QString::number(now));
    _isSpeaking = true;
    m_lastRequestMs = now;
    m_lastRequestText = text;
    // From here on earlier requests see a different counter value and give up at their next check.
    ++_playGeneration;
    // Shared because the steps given to the handlers keep using the same flags as this call.
    auto request = std::make_shared<Request>();
    request->generation = _playGeneration;

    const double usedRate = customRate.value_or(rate());
    std::exception_ptr error;
    try {
        if (m_player) {
            // The player counts generations on its own. This must come before the engine chain,
            // since EdgeTtsV2Handler::speak reads the player's value at its start and passes it on
            // with the stream.
            m_player->incrementGeneration();
            m_player->setCurrentPlayingText(text);
        }
        _isSpeaking = false;
        const QString usedLanguage = _resolveLanguage(text, language);
        const QString usedVoice = voice.value_or(this->voice());
        _log(QStringLiteral("准备播放 - 当前引擎: ") + ttsEngineTypeText(_engine()) + QStringLiteral(", 语言: ")
             + usedLanguage + QStringLiteral(", 文本: ") + text.left(20) + QStringLiteral("..."));
        QCoro::Task<bool> chain = _runEngineChain(text, usedLanguage, usedVoice, usedRate, request, now);
        const bool result = co_await std::move(chain);
        co_return result;
    } catch (...) {
        // Only an exception leads to the last attempt below. A chain that merely returns false has
        // already been answered by the co_return above.
        error = std::current_exception();
    }
    if (!self)
        co_return false;
    _log(QStringLiteral("播放失败: ") + fw::describeException(error));
    _isSpeaking = false;
    _log(QStringLiteral("所有TTS引擎失败，尝试离线TTS作为最后回退"));
    const QString lastLanguage = language.value_or(this->language());
    // Goes through the same gate with the same request: if Sherpa was already tried before the
    // exception, or a newer request has begun, this returns false without speaking.
    QCoro::Task<bool> last = _fallbackToSherpa(self, request, text, lastLanguage, usedRate);
    const bool result = co_await std::move(last);
    co_return result;
}

// Chooses the first engine and what follows it. Edge, Qwen and Sherpa are entered through their
// fall-back functions even as first choice, so that their flags are set and the ring does not come
// back to them. The local self is passed on after each wait, and the gate copes with it being
// null.
QCoro::Task<bool> HybridTtsService::_runEngineChain(QString text, QString language, QString voice, double rate,
                                                    RequestPtr request, qint64 startedAtMs)
{
    QPointer<HybridTtsService> self(this);
    switch (_engine()) {
    case TtsEngineType::edgeTtsV2: {
        _log(QStringLiteral(" 使用 Edge TTS V2 播放（流式优化）"));
        const qint64 v2Start = hybridTtsServiceNowMs();
        QCoro::Task<bool> handler =
            EdgeTtsV2Handler::speak(text, language, voice, _makeContext(request), _sherpaStep(request), rate);
        const bool played = co_await std::move(handler);
        _log(QStringLiteral("[性能追踪] Edge TTS V2 播放流程耗时（流式优化）: %1ms")
                 .arg(hybridTtsServiceNowMs() - v2Start));
        if (played) {
            _log(QStringLiteral("[性能追踪] speak() 总耗时: %1ms").arg(hybridTtsServiceNowMs() - startedAtMs));
            co_return true;
        }
        _log(QStringLiteral("Edge TTS V2 播放失败，尝试离线 TTS 回退"));
        // The handler was already given the Sherpa step. If it used that, sherpaTried makes this
        // call return false; it speaks only when the handler failed without reaching the step.
        QCoro::Task<bool> offline = _fallbackToSherpa(self, request, text, language, rate);
        const bool result = co_await std::move(offline);
        co_return result;
    }
    case TtsEngineType::edgeTts: {
        _log(QStringLiteral("使用 Edge TTS 播放"));
        QCoro::Task<bool> edge = _fallbackToEdgeTts(self, request, text, language, voice, rate);
        const bool edgeOk = co_await std::move(edge);
        if (edgeOk)
            co_return true;
        _log(QStringLiteral("Edge TTS 播放失败，尝试离线 TTS 回退"));
        // Catches the case where the Edge path ended without going through Qwen to Sherpa.
        // Otherwise the flag stops it.
        QCoro::Task<bool> offline = _fallbackToSherpa(self, request, text, language, rate);
        const bool result = co_await std::move(offline);
        co_return result;
    }
    case TtsEngineType::qwenTts: {
        _log(QStringLiteral("使用 Qwen TTS 播放"));
        QCoro::Task<bool> cloud = _fallbackToQwenTts(self, request, text, language, voice, rate);
        const bool cloudOk = co_await std::move(cloud);
        if (cloudOk)
            co_return true;
        _log(QStringLiteral("Qwen TTS 播放失败，尝试 Edge TTS 回退"));
        // Qwen hands on to Sherpa and Sherpa to Edge, so Edge may have been tried already; this
        // call matters when that path broke off earlier.
        QCoro::Task<bool> edge = _fallbackToEdgeTts(self, request, text, language, voice, rate);
        const bool result = co_await std::move(edge);
        co_return result;
    }
    case TtsEngineType::sherpaOnnx: {
        _log(QStringLiteral("使用 Sherpa-ONNX 离线TTS 播放"));
        // No second call is needed here, because _fallbackToSherpa itself supplies Edge as the
        // next link.
        QCoro::Task<bool> offline = _fallbackToSherpa(self, request, text, language, rate);
        const bool result = co_await std::move(offline);
        co_return result;
    }
    // Leaves the switch for the shared end of the function, which starts with Qwen and then tries
    // Edge.
    case TtsEngineType::system:
        break;
    }
    _log(QStringLiteral("引擎类型为 system"));
    _log(QStringLiteral("系统TTS不可用"));
    _log(QStringLiteral("尝试 Qwen TTS"));
    QCoro::Task<bool> cloud = _fallbackToQwenTts(self, request, text, language, voice, rate);
    const bool cloudOk = co_await std::move(cloud);
    if (cloudOk)
        co_return true;
    _log(QStringLiteral("回退到 Edge TTS"));
    QCoro::Task<bool> edge = _fallbackToEdgeTts(self, request, text, language, voice, rate);
    const bool result = co_await std::move(edge);
    co_return result;
}

// The generation is raised before anything is awaited, and a QCoro task starts running when
// called, so requests under way are cancelled even if the player's own stop takes time or fails.
// The player's generation and text are reset ahead of its stop for the same reason. Failures are
// logged and not passed on.
QCoro::Task<> HybridTtsService::stop()
{
    QPointer<HybridTtsService> self(this);
    ++_playGeneration;
    QString failure;
    try {
        QPointer<TtsAudioPlayer> player = m_player;
        if (player) {
            player->incrementGeneration();
            player->setCurrentPlayingText(std::nullopt);
        }
        _isSpeaking = false;
        if (player) {
            QCoro::Task<> stopping = player->stop();
            co_await std::move(stopping);
        }
        _log(QStringLiteral("显式停止：重置进度并完成等待"));
        co_return;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("停止播放失败: ") + failure);
}

// Leaves the generation alone, unlike stop, so the paused request remains the current one and
// resume can carry on with it.
QCoro::Task<> HybridTtsService::pause()
{
    QString failure;
    try {
        QPointer<TtsAudioPlayer> player = m_player;
        if (player) {
            QCoro::Task<> pausing = player->pause();
            co_await std::move(pausing);
        }
        co_return;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("暂停播放失败: ") + failure);
}

QCoro::Task<> HybridTtsService::resume()
{
    QString failure;
    try {
        QPointer<TtsAudioPlayer> player = m_player;
        if (player) {
            QCoro::Task<> resuming = player->resume();
            co_await std::move(resuming);
        }
        _log(QStringLiteral("音频播放器已恢复"));
        co_return;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("继续播放失败: ") + failure);
}

// Without a player nothing can be sounding, so the wait counts as ended at once.
QCoro::Task<bool> HybridTtsService::waitForCompletion(qint64 timeoutMs)
{
    QPointer<TtsAudioPlayer> player = m_player;
    if (!player)
        co_return true;
    QCoro::Task<bool> waiting = player->waitForCompletion(timeoutMs);
    const bool ended = co_await std::move(waiting);
    co_return ended;
}

// Fetches the audio for a text into the cache without playing it and without touching the
// generation, so it never disturbs a running request. True means that nothing is left to do: the
// file was stored, was there already, or the engine needs no download.
QCoro::Task<bool> HybridTtsService::preloadAudio(QString text, std::optional<QString> language,
                                                 std::optional<QString> voice, std::optional<double> customRate)
{
    if (text.isEmpty())
        co_return false;
    QString failure;
    try {
        QPointer<TtsEngineFactory> factory = m_factory;
        QPointer<TtsCacheManager> cache = m_cache;
        const QString usedLanguage = language.value_or(this->language());
        const QString usedVoice = voice.value_or(this->voice());
        const double usedRate = customRate.value_or(rate());
        const TtsEngineType engine = _engine();
        _log(QStringLiteral(" [预加载请求] 文本: \"") + text + QStringLiteral("\", 引擎: ") + ttsEngineTypeText(engine)
             + QStringLiteral(", 语言: ") + usedLanguage);
        // Nothing is downloaded ahead for these two engines, so the request counts as done.
        if (engine == TtsEngineType::system || engine == TtsEngineType::sherpaOnnx)
            co_return true;
        if (!factory || !cache)
            co_return false;
        // A later speak with the second-generation voice finds this file only if text, language,
        // voice and rate all come out the same.
        const QString key = TtsCacheManager::generateCacheKey(text, usedLanguage, usedVoice, usedRate);
        QCoro::Task<bool> probe = cache->isCached(key);
        const bool probeOk = co_await std::move(probe);
        if (probeOk) {
            _log(QStringLiteral("✅ [缓存命中] 跳过预加载: ") + text);
            co_return true;
        }
        // Both may have been destroyed while the probe was suspended, and the download below goes
        // through the factory.
        if (!factory || !cache)
            co_return false;
        std::optional<QString> path;
        if (engine == TtsEngineType::qwenTts) {
            QCoro::Task<std::optional<QString>> download =
                factory->downloadAudioFromQwenTts(text, usedLanguage, usedVoice, key);
            path = co_await std::move(download);
        } else if (engine == TtsEngineType::edgeTts) {
            QCoro::Task<std::optional<QString>> download =
                factory->downloadAudioFromEdgeTts(text, usedLanguage, usedVoice, key, usedRate);
            path = co_await std::move(download);
        } else {
            // The tests above leave the second-generation engine for this branch.
            QCoro::Task<std::optional<QString>> download =
                factory->downloadAudioFromEdgeTtsV2(text, usedLanguage, usedVoice, key, usedRate);
            path = co_await std::move(download);
        }
        // A path alone is not enough for success: the file must also be recorded, or isCached
        // would not be told of it under this key.
        if (!path || !cache)
            co_return false;
        QCoro::Task<> record = cache->cacheAudio(key, *path);
        co_await std::move(record);
        co_return true;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("预加载失败: ") + failure);
    co_return false;
}

// Clears the online and the offline cache in separate try blocks, so that a failure in the first
// does not keep the second from being cleared.
QCoro::Task<> HybridTtsService::clearCache()
{
    QString failure;
    try {
        QPointer<TtsCacheManager> cache = m_cache;
        if (cache) {
            QCoro::Task<> clearing = cache->clearCache();
            co_await std::move(clearing);
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        _log(QStringLiteral("清理缓存失败: ") + failure);
    // Emptied before reuse, or an error from the first part would be logged again as one of
    // Sherpa's.
    failure.clear();
    try {
        // Looked up afresh instead of using m_sherpa, so a service registered after the start is
        // found too.
        QPointer<SherpaOnnxTtsService> sherpa = fw::Container::instance().tryFind<SherpaOnnxTtsService>();
        if (sherpa) {
            QCoro::Task<> clearing = sherpa->clearCache();
            co_await std::move(clearing);
            _log(QStringLiteral("Sherpa TTS 缓存已清理"));
        }
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        _log(QStringLiteral("清理Sherpa TTS缓存失败: ") + failure);
}

// Offers the download unless both the Russian and the Chinese model are ready; with ru present and
// zh absent the dialog still appears. It returns without waiting for the dialog to close.
QCoro::Task<> HybridTtsService::promptSherpaDownloadIfNeeded()
{
    QPointer<HybridTtsService> self(this);
    try {
        QPointer<SherpaOnnxTtsService> sherpa = m_sherpa ? m_sherpa.data() : SherpaOnnxTtsService::to();
        if (!sherpa)
            co_return;
        QCoro::Task<bool> ruAsk = sherpa->isModelReady(QStringLiteral("ru"));
        const bool ru = co_await std::move(ruAsk);
        // Two objects may have gone during the first question, and the second question needs the
        // engine again.
        if (!self || !sherpa)
            co_return;
        QCoro::Task<bool> zhAsk = sherpa->isModelReady(QStringLiteral("zh"));
        const bool zh = co_await std::move(zhAsk);
        if (!self || (ru && zh))
            co_return;
        fw::fireAndForget(self->_showSherpaDownloadDialog(),
                          QStringLiteral("HybridTtsService._showSherpaDownloadDialog"));
    } catch (...) {
        // Offering the download is a courtesy: nothing to report when it cannot be
        // shown.
    }
}

QCoro::Task<> HybridTtsService::_showSherpaDownloadDialog()
{
    if (m_dialogShown)
        co_return;
    // Set before the first suspension, so a second offer made while this dialog is opening returns
    // at the test above.
    m_dialogShown = true;
    QPointer<HybridTtsService> self(this);
    bool failed = false;
    try {
        SherpaOnnxTtsService *sherpa = m_sherpa ? m_sherpa.data() : SherpaOnnxTtsService::to();
        // Lets the dialog report its state back. It may be called after the service is gone, so it
        // holds only a weak pointer.
        std::function<void(bool)> setShown = [self](bool shown) {
            if (self)
                self->m_dialogShown = shown;
        };
        QCoro::Task<> showing = SherpaDownloadDialog::show(&downloadInProgress, setShown, sherpa);
        co_await std::move(showing);
    } catch (...) {
        failed = true;
    }
    // A dialog that never opened must not block the next offer.
    if (failed && self)
        m_dialogShown = false;
}

QCoro::Task<bool> HybridTtsService::testEdgeTtsConnection()
{
    QPointer<TtsEngineFactory> factory = m_factory;
    if (!factory)
        co_return false;
    QCoro::Task<bool> testing = factory->testEdgeTtsConnection();
    const bool ok = co_await std::move(testing);
    co_return ok;
}

// Hands out the factory's own observable and no copy, so observers see its changes. Null until
// _initServices has found the factory, so callers must check; the same holds for the next two with
// their owners.
const fw::Observable<TtsEngineType> *HybridTtsService::currentEngine() const
{
    return m_factory ? &m_factory->currentEngine : nullptr;
}

const fw::Observable<bool> *HybridTtsService::isSystemTtsAvailable() const
{
    return m_factory ? &m_factory->isSystemTtsAvailable : nullptr;
}

const fw::Observable<bool> *HybridTtsService::isPlaying() const
{
    return m_player ? &m_player->isPlaying : nullptr;
}

// The getters from here to autoPlay work before the settings manager is found. Language falls back
// to Russian and voice to an empty string, the others to the values read through ttsprefs.
QString HybridTtsService::language() const
{
    return m_settings ? m_settings->language() : QStringLiteral("ru");
}

QString HybridTtsService::voice() const
{
    return m_settings ? m_settings->voice() : QString();
}

double HybridTtsService::rate() const
{
    return m_settings ? m_settings->rate() : ttsprefs::rate();
}

double HybridTtsService::pitch() const
{
    return m_settings ? m_settings->pitch() : ttsprefs::pitch();
}

double HybridTtsService::volume() const
{
    return m_settings ? m_settings->volume() : ttsprefs::volume();
}

double HybridTtsService::playbackSpeed() const
{
    // Without a manager the stored preference is read directly, with 1.0 as the default handed to
    // the read.
    return m_settings ? m_settings->playbackSpeed()
                      : ttsprefs::readDouble(QStringLiteral("hybrid_tts_playback_speed"), 1.0);
}

bool HybridTtsService::autoPlay() const
{
    return m_settings ? m_settings->autoPlay() : ttsprefs::readBool(QStringLiteral("hybrid_tts_auto_play"), true);
}

// Without a settings manager the change is dropped silently. The void signature gives the caller
// no sign of it, unlike the task-returning setters below.
void HybridTtsService::setEngineType(TtsEngineType type)
{
    if (m_settings)
        m_settings->setEngineType(type);
}

void HybridTtsService::setVoice(const QString &voice)
{
    if (m_settings)
        m_settings->setVoice(voice);
}

// Not a coroutine itself: it passes on the manager's task, or a finished false when there is no
// manager. The setters that follow work the same way.
QCoro::Task<bool> HybridTtsService::setLanguage(QString language)
{
    return m_settings ? m_settings->setLanguage(std::move(language)) : completedWith(false);
}

QCoro::Task<bool> HybridTtsService::setRate(double rate)
{
    return m_settings ? m_settings->setRate(rate) : completedWith(false);
}

QCoro::Task<bool> HybridTtsService::setPitch(double pitch)
{
    return m_settings ? m_settings->setPitch(pitch) : completedWith(false);
}

QCoro::Task<bool> HybridTtsService::setVolume(double volume)
{
    return m_settings ? m_settings->setVolume(volume) : completedWith(false);
}

QCoro::Task<bool> HybridTtsService::setPlaybackSpeed(double speed)
{
    return m_settings ? m_settings->setPlaybackSpeed(speed) : completedWith(false);
}

QCoro::Task<bool> HybridTtsService::setAutoPlay(bool autoPlay)
{
    return m_settings ? m_settings->setAutoPlay(autoPlay) : completedWith(false);
}

// Both voice lists come from static functions, so they can be asked for before the services are
// ready. Edge voices belong to the factory, Qwen voices to the settings manager.
QMap<QString, QStringList> HybridTtsService::getAvailableEdgeTtsVoices()
{
    return TtsEngineFactory::getAvailableEdgeTtsVoices();
}

QMap<QString, QStringList> HybridTtsService::getAvailableQwenTtsVoices()
{
    return TtsSettingsManager::getAvailableQwenTtsVoices();
}
