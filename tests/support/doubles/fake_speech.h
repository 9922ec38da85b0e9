#pragma once

#include <stdexcept>

#include "framework/clock.h"
#include "global/services/speech_playback.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <QCoroTimer>

#include <optional>

/// A speech road whose playback lasts `itemMs` of clock time. Records what it was asked.
class FakeSpeech : public SpeechPlayback {
public:
    struct Spoken {
        QString text;
        QString language;
        std::optional<double> rate;
    };
    struct Preloaded {
        QString text;
        QString language;
        std::optional<QString> voice;
    };

    QCoro::Task<bool> speak(QString text, QString language, std::optional<double> customRate) override
    {
        spoken.append({ text, language, customRate });
        if (throwOnSpeak)
            throw std::runtime_error("speech engine failed");
        if (failSpeak)
            co_return false;
        ++m_generation;
        if (!startsPlaying) {
            state = TtsState::stopped;
            co_return true;
        }
        state = TtsState::playing;
        _scheduleEnd(m_generation, itemMs);
        co_return true;
    }
    QCoro::Task<bool> waitForCompletion(qint64 timeoutMs) override
    {
        const qint64 start = fw::Clock::instance().nowMs();
        while (state == TtsState::playing || state == TtsState::paused) {
            if (fw::Clock::instance().nowMs() - start >= timeoutMs)
                co_return false;
            co_await fw::Clock::instance().sleep(10);
        }
        co_return true;
    }
    QCoro::Task<> stop() override
    {
        ++stopCalls;
        ++m_generation;
        if (stopMs > 0)
            co_await fw::Clock::instance().sleep(stopMs);
        state = TtsState::stopped;
        if (!holdNextStop)
            co_return;
        // The speech is silent now; the call itself returns only when the test says so.
        holdNextStop = false;
        m_stopGate.setSingleShot(true);
        m_stopGate.start(std::chrono::hours(24));
        co_await m_stopGate;
    }
    /// A stop held by `holdNextStop` is waiting for `releaseStop`.
    bool stopHeld() const { return m_stopGate.isActive(); }
    /// Lets the held stop return on the next event-loop turn.
    void releaseStop()
    {
        if (m_stopGate.isActive())
            m_stopGate.start(0);
    }
    QCoro::Task<> pause() override
    {
        ++pauseCalls;
        if (state == TtsState::playing)
            state = TtsState::paused;
        co_return;
    }
    QCoro::Task<> resume() override
    {
        ++resumeCalls;
        if (state == TtsState::paused)
            state = TtsState::playing;
        co_return;
    }
    QCoro::Task<bool> preloadAudio(
        QString text, QString language, std::optional<QString> voice, std::optional<double>) override
    {
        preloads.append({ text, language, voice });
        if (preloadMs > 0)
            co_await fw::Clock::instance().sleep(preloadMs);
        if (throwOnPreload)
            throw std::runtime_error("speech server failed");
        co_return preloadResult;
    }
    double rate() const override { return storedRate; }
    QCoro::Task<bool> setRate(double rate) override
    {
        storedRate = rate;
        co_return true;
    }
    QCoro::Task<bool> setPlaybackSpeed(double speed) override
    {
        playbackSpeed = speed;
        co_return true;
    }
    TtsState ttsState() const override { return state; }
    std::optional<TtsEngineType> engineType() const override
    {
        if (throwOnEngine)
            throw std::runtime_error("speech engine unreadable");
        return engine;
    }
    QCoro::Task<bool> isOfflineModelReady(QString language) override { co_return readyModels.contains(language); }

    QStringList spokenTexts() const
    {
        QStringList texts;
        for (const Spoken &s : spoken)
            texts.append(s.text);
        return texts;
    }
    QStringList preloadedTexts() const
    {
        QStringList texts;
        for (const Preloaded &p : preloads)
            texts.append(p.text);
        return texts;
    }

    qint64 itemMs = 300;
    bool failSpeak = false;
    /// `speak` throws, as an engine that breaks mid-call does.
    bool throwOnSpeak = false;
    /// The next stop silences the speech but returns only at `releaseStop`.
    bool holdNextStop = false;
    bool startsPlaying = true;
    TtsState state = TtsState::stopped;
    double storedRate = 0.0;
    double playbackSpeed = 1.0;
    std::optional<TtsEngineType> engine = TtsEngineType::edgeTtsV2;
    QSet<QString> readyModels;
    qint64 preloadMs = 0;
    /// Clock time a stop takes before it completes.
    qint64 stopMs = 0;
    bool preloadResult = true;
    /// `preloadAudio` throws, as a failing speech server does.
    bool throwOnPreload = false;
    /// `engineType` throws, as a speech stack that cannot say which engine it runs does.
    bool throwOnEngine = false;
    int stopCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    QList<Spoken> spoken;
    QList<Preloaded> preloads;

private:
    // A paused item finishes only after it is resumed.
    void _scheduleEnd(quint64 generation, qint64 ms)
    {
        fw::Clock::instance().singleShot(ms, &m_context, [this, generation] {
            if (generation != m_generation)
                return;
            if (state == TtsState::paused)
                _scheduleEnd(generation, 50);
            else if (state == TtsState::playing)
                state = TtsState::stopped;
        });
    }

    QObject m_context;
    QTimer m_stopGate;
    quint64 m_generation = 0;
};
