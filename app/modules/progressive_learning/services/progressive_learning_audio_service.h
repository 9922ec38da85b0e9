#pragma once

#include "base/model/learning_words_response.h"
#include "framework/completion.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

class SpeechPlayback;

/// Keeps the session's speech ready before it is needed and speaks the current word: preloads
/// the first words while the session is built, a whole group when it starts, the next word after
/// an answer; makes a swiped-to word's audio ready (one load shared by all callers, cancellable)
/// and auto-plays when the learner's setting is on. Adds no cache of its own.
class ProgressiveLearningAudioService : public QObject {
    Q_OBJECT
public:
    /// `autoPlay` reads the learner's auto-play setting at each use.
    ProgressiveLearningAudioService(
        std::shared_ptr<SpeechPlayback> speech, std::function<bool()> autoPlay, QObject *parent = nullptr);
    ~ProgressiveLearningAudioService() override;

    /// "ru" when the text holds a Cyrillic letter, else "zh".
    static QString languageOf(const QString &text);
    static QString wordKey(const LearningWordData &word);
    /// Empty when the word has no example sentence.
    static QString exampleKey(const LearningWordData &word);

    void preloadHeadWordsDuringLoading(const QList<LearningWordData> &words);
    void preloadCurrentGroupAudios(const ProgressiveLearningGroup &group);
    void preloadFirstWordImmediately(const ProgressiveLearningGroup &group);
    void preloadNextWordAudio(const ProgressiveLearningWord &word);
    /// True once the word's audio (and its example's) is cached, or when another caller's load
    /// for it ended without an error; false when it was cancelled.
    QCoro::Task<bool> ensureWordAudioReady(ProgressiveWordPtr word);
    void cancelAudioRequest(const ProgressiveLearningWord &word);
    void clearCancelledRequests() { m_cancelledRequests.clear(); }
    QCoro::Task<> autoPlayCurrentWord(ProgressiveWordPtr word);
    QCoro::Task<> stopAudio();
    /// The session's speech road, which the stage screens' play buttons speak through too.
    std::shared_ptr<SpeechPlayback> speech() const { return m_speech; }

    /// The learner's auto-play setting as of now.
    bool autoPlayEnabled() const { return m_autoPlay && m_autoPlay(); }
    bool isLoading(const QString &key) const { return m_loadingRequests.contains(key); }
    bool isCancelled(const QString &key) const { return m_cancelledRequests.contains(key); }

private:
    struct SharedLoad {
        std::optional<bool> result;
        QList<fw::Completion<bool>> waiters;
    };
    QCoro::Task<bool> _performLoadAudio(ProgressiveWordPtr word, QString wordKey, QString exampleKey, QString language);
    std::optional<double> currentRate() const;

    std::shared_ptr<SpeechPlayback> m_speech;
    std::function<bool()> m_autoPlay;
    QHash<QString, std::shared_ptr<SharedLoad>> m_loadingRequests;
    QSet<QString> m_cancelledRequests;
};
