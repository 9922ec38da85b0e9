#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace fw {

/// One VITS voice model on disk, as a neural engine would be given it.
struct OfflineTtsVitsModelConfig {
    QString model;   ///< the ".onnx" file
    QString lexicon; ///< empty when the voice has none
    QString tokens;  ///< "tokens.txt"
    QString dataDir; ///< the phoneme-data folder, empty when none
    QString dictDir;
    float noiseScale = 0.667f;
    float noiseScaleW = 0.8f;
    float lengthScale = 1.0f;
};

/// What an engine is created from.
struct OfflineTtsConfig {
    OfflineTtsVitsModelConfig vits;
    /// "ru" or "zh": the language the voice speaks.
    QString language = QStringLiteral("ru");
    int numThreads = 1;
    bool debug = false;
    QString provider = QStringLiteral("cpu");
    QString ruleFsts;
    QString ruleFars;
    int maxNumSentences = 1;
    float silenceScale = 0.35f;
};

/// Float samples in [-1, 1] and their rate.
struct GeneratedAudio {
    std::vector<float> samples;
    int sampleRate = 0;
};

/// The offline neural voice. The model files are checked as a VITS engine would need them; the
/// sound itself comes from espeak-ng (voice "ru" for Reroror, "cmn-latn-pinyin" for Chinese),
/// so a real neural engine can later replace this layer without touching its callers.
///
/// espeak-ng keeps global state: every generate call of every engine is serialised on one lock,
/// so engines may be used from worker threads, one synthesis at a time.
class OfflineTtsEngine {
public:
    virtual ~OfflineTtsEngine() = default;

    /// Loads the native library's data once per process. Throws std::runtime_error on failure.
    static void initBindings();
    static bool bindingsInitialized();

    /// An engine for `config`. Throws std::runtime_error when the bindings are not initialised
    /// or the model or tokens file is missing.
    static std::unique_ptr<OfflineTtsEngine> create(const OfflineTtsConfig &config);

    /// Speaks `text` (speed 1.0 is the voice's normal pace). Blocking; thread-safe. Throws
    /// std::runtime_error when synthesis fails.
    virtual GeneratedAudio generate(const QString &text, int speakerId, double speed) = 0;
};

/// Builds engines; tests replace it to observe what the voice is asked.
using OfflineTtsEngineFactory = std::function<std::unique_ptr<OfflineTtsEngine>(const OfflineTtsConfig &)>;

} // namespace fw
