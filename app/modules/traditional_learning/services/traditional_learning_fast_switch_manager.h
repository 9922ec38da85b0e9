#pragma once

#include <QObject>

#include <functional>
#include <optional>

class TraditionalLearningAudioService;

/// Notices moves to the next question faster than every 300 ms: drops queued speech work and
/// speaks only after 500 ms without a further move. Also holds the busy flags of the
/// controller's next step and pending-speech step, and the next-word preload's generation.
class TraditionalLearningFastSwitchManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 fastSwitchMs = 300;
    static constexpr qint64 debounceMs = 500;

    explicit TraditionalLearningFastSwitchManager(TraditionalLearningAudioService *audio, QObject *parent = nullptr);

    bool isFastSwitching = false;
    bool isProcessing = false;
    bool isHandlingAudio = false;

    bool detectFastSwitch();
    void markFastSwitchingStart();
    void markProcessingStart() { isProcessing = true; }
    void markProcessingEnd() { isProcessing = false; }
    void markHandlingAudioStart() { isHandlingAudio = true; }
    void markHandlingAudioEnd() { isHandlingAudio = false; }
    void setDebounceTimer(std::function<int()> currentIndex, std::function<void()> action, int targetIndex);
    int incrementPreloadGeneration() { return ++m_preloadGeneration; }
    bool isPreloadGenerationValid(int generation) const;
    void dispose();

private:
    TraditionalLearningAudioService *m_audio;
    std::optional<qint64> m_lastSwitchTime;
    int m_preloadGeneration = 0;
    // A fired timer whose generation is not the latest does nothing: cancelling is moving it on.
    int m_debounceGeneration = 0;
};
