#pragma once

#include "base/model/learning_words_response.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SpeechPlayback;

/// The traditional run's speech: a question's word spoken automatically (the app-wide switch, the
/// question mute and simultaneous speech, a 300 ms same-word debounce), words and examples on
/// request, preloads into the speech cache, and stopping everything.
class TraditionalLearningAudioService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 sameWordDebounceMs = 300;
    static constexpr qint64 wordResetMs = 3000;
    static constexpr qint64 exampleResetMs = 5000;

    /// `autoPlay` reads the app-wide automatic-speech switch at each use.
    TraditionalLearningAudioService(
        std::shared_ptr<SpeechPlayback> speech, std::function<bool()> autoPlay, QObject *parent = nullptr);

    fw::Observable<bool> isPlayingAudio{ false };
    fw::Observable<QString> currentPlayingText;

    QCoro::Task<> autoPlayWord(QString word, QString language, bool checkTraditionalMute = true);
    QCoro::Task<> playWordAudio(QString text, QString language);
    QCoro::Task<> playExampleAudio(QString sentence);
    QCoro::Task<> stopAudio();
    void cancelPendingAutoPlay();
    void cancelAllPreloadTasks();
    QCoro::Task<> preloadFirstWordImmediately(LearningWordData word);
    void startImmediatePreloading(const QList<LearningWordData> &words);
    void dispose();

    bool autoPlayEnabled() const { return m_autoPlay && m_autoPlay(); }
    std::shared_ptr<SpeechPlayback> speech() const { return m_speech; }
    std::optional<double> rate() const;
    int preloadGeneration() const { return m_preloadGeneration; }

    static bool userSwitch(const QString &name);

private:
    QCoro::Task<> _play(QString text, QString language, qint64 resetMs);

    std::shared_ptr<SpeechPlayback> m_speech;
    std::function<bool()> m_autoPlay;
    int m_preloadGeneration = 0;
    std::optional<qint64> m_lastAutoPlayTime;
    std::optional<QString> m_lastAutoPlayWord;
    bool m_isAutoPlaying = false;
    // Which call holds `m_isAutoPlaying`: a stop or a newer call takes it away.
    quint64 m_autoPlayTicket = 0;
};
