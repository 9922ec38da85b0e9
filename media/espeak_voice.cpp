#include "espeak_voice.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace fw {

namespace {

// espeak-ng is one global synthesiser: initialisation, voice choice and synthesis share this lock.
std::mutex &espeakLock()
{
    static std::mutex lock;
    return lock;
}

bool g_initialized = false;
int g_sampleRate = 0;
// Where the callback collects the samples of the synthesis running under the lock.
std::vector<float> *g_sink = nullptr;

int collectSamples(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0 && g_sink) {
        g_sink->reserve(g_sink->size() + std::size_t(count));
        for (int i = 0; i < count; ++i)
            g_sink->push_back(float(wav[i]) / 32768.0f);
    }
    return 0;
}

QString espeakVoiceFor(const QString &language)
{
    // The plain "cmn" voice reads Han characters poorly; the pinyin voice is the usable Mandarin one.
    return language.startsWith(QLatin1String("zh")) ? QStringLiteral("cmn-latn-pinyin") : QStringLiteral("ru");
}

class Voice : public OfflineTtsEngine {
public:
    explicit Voice(QString voice) : m_voice(std::move(voice)) { }

    GeneratedAudio generate(const QString &text, int /*speakerId*/, double speed) override
    {
        GeneratedAudio audio;
        const QByteArray utf8 = text.toUtf8();
        // The engine's normal pace is espeak-ng's normal rate; learners' speeds stay in its range.
        const int rate
            = std::clamp(int(std::lround(espeakRATE_NORMAL * speed)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);

        std::lock_guard<std::mutex> guard(espeakLock());
        if (!g_initialized)
            throw std::runtime_error("espeak-ng 未初始化");
        if (espeak_SetVoiceByName(m_voice.toUtf8().constData()) != EE_OK)
            throw std::runtime_error(("无法选择语音: " + m_voice).toStdString());
        espeak_SetParameter(espeakRATE, rate, 0);
        audio.sampleRate = g_sampleRate;
        if (utf8.trimmed().isEmpty())
            return audio;
        g_sink = &audio.samples;
        const espeak_ERROR result = espeak_Synth(
            utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        g_sink = nullptr;
        if (result != EE_OK)
            throw std::runtime_error("espeak-ng 合成失败");
        return audio;
    }

private:
    QString m_voice;
};

} // namespace

void EspeakVoice::initialize()
{
    std::lock_guard<std::mutex> guard(espeakLock());
    if (g_initialized)
        return;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0)
        throw std::runtime_error("espeak-ng 初始化失败");
    espeak_SetSynthCallback(collectSamples);
    g_sampleRate = rate;
    g_initialized = true;
}

bool EspeakVoice::initialized()
{
    std::lock_guard<std::mutex> guard(espeakLock());
    return g_initialized;
}

std::unique_ptr<OfflineTtsEngine> EspeakVoice::create(const QString &language)
{
    return std::make_unique<Voice>(espeakVoiceFor(language));
}

} // namespace fw
