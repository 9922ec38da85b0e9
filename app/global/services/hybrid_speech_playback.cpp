/*
 * Adapts the SpeechPlayback interface to the speech services registered in the container. The
 * adapter has no state of its own: each call looks the service up, forwards the arguments and
 * passes the result back. When the service is missing, calls don't fail but return a neutral
 * answer, which differs from method to method.
 */
#include "global/services/speech_playback.h"

#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"

namespace {

class HybridSpeechPlayback : public SpeechPlayback {
public:
    // Text and language are taken by value because a coroutine keeps its parameters in its own
    // frame; references could dangle once it suspends.
    QCoro::Task<bool> speak(QString text, QString language, std::optional<double> customRate) override
    {
        QPointer<HybridTtsService> tts = service();
        if (!tts)
            co_return false;
        const std::optional<QString> lang = language;
        const bool spoken = co_await tts->speak(text, lang, std::nullopt, customRate);
        co_return spoken;
    }
    QCoro::Task<bool> waitForCompletion(qint64 timeoutMs) override
    {
        QPointer<HybridTtsService> tts = service();
        if (!tts)
            co_return true;
        const bool done = co_await tts->waitForCompletion(timeoutMs);
        co_return done;
    }
    QCoro::Task<> stop() override
    {
        if (QPointer<HybridTtsService> tts = service())
            co_await tts->stop();
    }
    QCoro::Task<> pause() override
    {
        if (QPointer<HybridTtsService> tts = service())
            co_await tts->pause();
    }
    QCoro::Task<> resume() override
    {
        if (QPointer<HybridTtsService> tts = service())
            co_await tts->resume();
    }
    QCoro::Task<bool> preloadAudio(QString text, QString language, std::optional<QString> voice,
                                   std::optional<double> customRate) override
    {
        QPointer<HybridTtsService> tts = service();
        if (!tts)
            co_return false;
        const std::optional<QString> lang = language;
        const bool done = co_await tts->preloadAudio(text, lang, voice, customRate);
        co_return done;
    }
    // 0.0 means that no service is registered, so check for it before using the value as a speed.
    double rate() const override
    {
        HybridTtsService *tts = service();
        return tts ? tts->rate() : 0.0;
    }
    QCoro::Task<bool> setRate(double rate) override
    {
        QPointer<HybridTtsService> tts = service();
        if (!tts)
            co_return false;
        const bool done = co_await tts->setRate(rate);
        co_return done;
    }
    QCoro::Task<bool> setPlaybackSpeed(double speed) override
    {
        QPointer<HybridTtsService> tts = service();
        if (!tts)
            co_return false;
        const bool done = co_await tts->setPlaybackSpeed(speed);
        co_return done;
    }
    TtsState ttsState() const override
    {
        HybridTtsService *tts = service();
        // The player can be missing even when the service is there; both cases count as stopped.
        TtsAudioPlayer *player = tts ? tts->audioPlayer() : nullptr;
        return player ? player->ttsState.value() : TtsState::stopped;
    }
    std::optional<TtsEngineType> engineType() const override
    {
        HybridTtsService *tts = service();
        // Two levels can be absent, the service and its observable; either gives no engine instead
        // of a made-up default.
        const fw::Observable<TtsEngineType> *engine = tts ? tts->currentEngine() : nullptr;
        if (!engine)
            return std::nullopt;
        return engine->value();
    }
    QCoro::Task<bool> isOfflineModelReady(QString language) override
    {
        // Asks the offline engine's service directly, so the answer doesn't depend on the hybrid
        // service being registered.
        QPointer<SherpaOnnxTtsService> sherpa = fw::Container::instance().tryFind<SherpaOnnxTtsService>();
        if (!sherpa)
            co_return false;
        const bool ready = co_await sherpa->isModelReady(language);
        co_return ready;
    }

private:
    // Looked up anew on each call, so a service registered after this object was created is still
    // found. The result may be null, and every caller tests it.
    static HybridTtsService *service() { return fw::Container::instance().tryFind<HybridTtsService>(); }
};

} // namespace

// Can be called before the speech services are registered, since construction touches none of
// them.
std::shared_ptr<SpeechPlayback> makeHybridSpeechPlayback()
{
    return std::make_shared<HybridSpeechPlayback>();
}
