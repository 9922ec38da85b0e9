#pragma once

#include "global/services/tts/tts_engine_type.h"
#include "global/services/tts/tts_state.h"

#include <QString>
#include <QCoroTask>

#include <memory>
#include <optional>

/// What the playback queues need of the speech road: speak, wait, stop, pause, preload and the
/// rate settings. The app's form is `HybridSpeechPlayback`; tests hand the queues a fake.
class SpeechPlayback {
public:
    virtual ~SpeechPlayback() = default;

    virtual QCoro::Task<bool> speak(QString text, QString language, std::optional<double> customRate) = 0;
    /// True when playback ended within `timeoutMs` (or nothing plays), false on time-out.
    virtual QCoro::Task<bool> waitForCompletion(qint64 timeoutMs) = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<bool> preloadAudio(QString text, QString language, std::optional<QString> voice,
                                           std::optional<double> customRate) = 0;
    /// The stored speech rate (0 when none is stored).
    virtual double rate() const = 0;
    virtual QCoro::Task<bool> setRate(double rate) = 0;
    virtual QCoro::Task<bool> setPlaybackSpeed(double speed) = 0;
    /// The audio player's state.
    virtual TtsState ttsState() const = 0;
    /// The current engine; none before the speech services are up.
    virtual std::optional<TtsEngineType> engineType() const = 0;
    /// Whether the offline voice for `language` is installed; false without the offline service.
    virtual QCoro::Task<bool> isOfflineModelReady(QString language) = 0;
};

/// The speech road through the registered `HybridTtsService`, looked up on each use so a service
/// made before the speech stack still finds it later. Without it nothing is spoken.
std::shared_ptr<SpeechPlayback> makeHybridSpeechPlayback();
