// The module's entry: app.so finds it with dlsym and takes the media interface from it.
#include "espeak_voice.h"
#include "qt_audio_backend.h"
#include "qt_audio_recorder.h"
#include "qt_stream_player.h"

#include "framework/platform/media_module.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <stdexcept>

namespace fw {
namespace {

// Holds no state of its own, so a single instance can serve the whole process.
class QtMediaModule : public MediaModule {
public:
    QStringList audioOutputs() override
    {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        // With no outputs there is no default device to describe, so the list stays empty instead
        // of holding a blank name.
        if (outputs.isEmpty())
            return {};
        const QAudioDevice preferred = QMediaDevices::defaultAudioOutput();
        // The default output goes first and the loop skips it by id, so another device with the
        // same description is still listed. With B as default among A, B and C, the result is B,
        // A, C.
        QStringList descriptions{ preferred.description() };
        for (const QAudioDevice &output : outputs) {
            if (output.id() != preferred.id())
                descriptions.append(output.description());
        }
        return descriptions;
    }

    bool hasAudioInput() override { return !QMediaDevices::audioInputs().isEmpty(); }

    std::unique_ptr<AudioBackend> createAudioBackend(QObject *parent) override
    {
        return std::make_unique<QtAudioBackend>(parent);
    }

    std::unique_ptr<AudioRecorder> createAudioRecorder(QObject *parent) override
    {
        return std::make_unique<QtAudioRecorder>(parent);
    }

    std::unique_ptr<StreamPlayer> createStreamPlayer(StreamPlayer::Role role, QObject *parent) override
    {
        return std::make_unique<QtStreamPlayer>(role, parent);
    }

    void initSpeech() override { EspeakVoice::initialize(); }
    bool speechInitialized() override { return EspeakVoice::initialized(); }

    std::unique_ptr<OfflineTtsEngine> createVoice(const QString &language) override
    {
        // Makes a missing initSpeech() show up at creation instead of at the first generate().
        if (!EspeakVoice::initialized())
            throw std::runtime_error("espeak-ng 未初始化");
        return EspeakVoice::create(language);
    }
};

} // namespace
} // namespace fw

extern "C" __attribute__((visibility("default"))) fw::MediaModule *zorvik_media_module(int version)
{
    // A caller built against another interface version gets null, not an object whose layout may
    // differ from what it expects.
    if (version != fw::MediaModule::version)
        return nullptr;
    static fw::QtMediaModule module;
    return &module;
}
