#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/progressive_learning/helpers/progressive_matching_helper.h"
#include "modules/progressive_learning/helpers/progressive_spelling_helper.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/progressive_learning/models/progressive_questions.h"
#include "modules/progressive_learning/services/progressive_learning_audio_service.h"
#include "modules/progressive_learning/services/progressive_learning_data_service.h"
#include "modules/progressive_learning/services/progressive_learning_question_service.h"
#include "modules/progressive_learning/services/progressive_learning_stage_service.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;
class SpeechPlayback;

/// What a progressive run talks to; empty members take the app's own.
struct ProgressiveLearningDependencies {
    std::shared_ptr<SpeechPlayback> speech;
    /// The learner's auto-play setting, read at each use.
    std::function<bool()> autoPlay;
    /// Every shuffle and draw of the session; entropy-seeded when empty.
    std::shared_ptr<EffectRandom> random;
    HttpUtils *http = nullptr;
    /// Asks before a word is slashed (true: go ahead); the app's slash dialog when empty.
    std::function<QCoro::Task<std::optional<bool>>(QString word)> confirmSlash;
};

/// The page controller of a progressive run: loads the day's words, cuts them into groups, runs
/// each group's stages, records ratings and answers, and saves the results at the end, when the
/// page is left early and when the app goes to the background (only what the server has not
/// confirmed yet).
///
/// Every delayed step carries the session's step number, which a restart, a slash and the close
/// move on: a step from before only releases the busy flag it held. Its operations live in four
/// source files beside this one (lifecycle, stage, navigation, questions).
class ProgressiveLearningController : public BaseController {
    Q_OBJECT
public:
    using Dependencies = ProgressiveLearningDependencies;

    static constexpr int answerPauseMs = 1500;
    static constexpr int sentencePauseMs = 1800;
    static constexpr int matchingCheckDelayMs = 1500;
    static constexpr int groupCloseDelayMs = 2000;
    static constexpr int navigationSettleMs = 50;
    static constexpr int navigationReleaseMs = 300;

    ProgressiveLearningController(
        bool isReviewMode, QString vocabularyBookId, Dependencies dependencies = {}, QObject *parent = nullptr);
    ~ProgressiveLearningController() override;

    const QString vocabularyBookId;

    fw::Observable<bool> isReviewMode{ false };
    fw::Observable<bool> isPracticeMode{ false };
    fw::ObservableList<ProgressiveGroupPtr> groups;
    fw::Observable<int> currentGroupIndex{ 0 };
    fw::Observable<bool> isCompleted{ false };
    fw::Observable<LearningStage> currentStage{ LearningStage::wordDetail };
    fw::Observable<int> currentWordIndex{ 0 };
    fw::Observable<std::optional<LearningEmptyReason>> emptyReason;
    fw::Observable<ListeningQuestionPtr> listeningQuestion;
    fw::Observable<int> selectedListeningIndex{ -1 };
    fw::Observable<MultipleChoiceQuestionPtr> multipleChoiceQuestion;
    fw::Observable<int> selectedChoiceIndex{ -1 };
    fw::Observable<SentenceQuestionPtr> sentenceQuestion;

    /// Word moves and the listening, four-choice and sentence answers exclude each other.
    bool isProcessing = false;
    int dailyGoal = 20;
    int wordsPerGroup = 5;

    ProgressiveLearningAudioService &audioService() { return *m_audioService; }
    ProgressiveLearningDataService &dataService() { return *m_dataService; }
    ProgressiveLearningQuestionService &questionService() { return *m_questionService; }
    ProgressiveSpellingHelper &spellingHelper() { return *m_spellingHelper; }
    ProgressiveMatchingHelper &matchingHelper() { return *m_matchingHelper; }

    ProgressiveGroupPtr currentGroup() const;
    ProgressiveWordPtr currentWord() const;
    /// Moves on with every restart, slash and the close.
    quint64 sessionStep() const { return m_step; }

    void onInit() override;
    void onClose() override;
    void didChangeAppLifecycleState(AppLifecycleState state);

    // Word detail.
    /// Rates `shownWord`, the word the screen showed; a rating for a word that is no longer the
    /// current one (a second click) is dropped.
    void handleWordDetailChoice(UserChoice choice, const ProgressiveWordPtr &shownWord);
    QCoro::Task<bool> ensureWordAudioReady(ProgressiveWordPtr word);

    // Answers.
    void handleListeningAnswer(int index);
    void handleMultipleChoiceAnswer(int index);
    void handleSentenceReconstructionAnswer(QStringList words);
    void submitSpellingAnswer();
    void skipSpellingWord();
    void retrySpelling();
    void handleMatchingSelection(int position, bool isReroror);
    void setOnWrongMatchCallback(std::function<void(int, int)> callback);

    // Navigation, restarts and slashing.
    QCoro::Task<> goToPreviousWord();
    QCoro::Task<> goToNextWord();
    void skipCurrentWord();
    QCoro::Task<> restartLearningPractice();
    QCoro::Task<> restartReview();
    void restartLearning();
    QCoro::Task<> slashCurrentWord();

    static int _getWordsPerGroupFromSettings();

Q_SIGNALS:
    /// The page's cue to rebuild after a step.
    void refreshed();

private:
    // Lifecycle.
    QCoro::Task<> _loadLearningWords();
    void _clearAllData();
    void _emitLearningCompletedEvent();
    void _saveOnAppBackground();
    static void _showEmptyToast(LearningEmptyReason reason);

    // Stage.
    void _updateCurrentStage();
    void _syncCurrentWordIndex(const ProgressiveLearningGroup &group);
    void _autoPlayIfStageSupports(int delayMs = 100);
    void _refresh() { Q_EMIT refreshed(); }
    void _prepareQuestionForStage(LearningStage stage);

    // Navigation.
    void _handleGroupCompletion();
    void _startSave();
    static QCoro::Task<> _saveLearningRecord(QCoro::Task<bool> save, QString wordbookId);
    QCoro::Task<> _navigateToWord(bool forward);
    QCoro::Task<> _restartAsPractice(bool review);

    // Questions.
    void _prepareListeningQuestion();
    void _prepareMultipleChoiceQuestion();
    void _prepareSentenceReconstructionQuestion();
    void _skipUnpreparedWord(ProgressiveLearningGroup &group);
    void _handleChoiceAnswer(int index, bool listening);
    void _moveToNextSpellingWord();
    void _checkMatchingResults();

    // The session step and the busy flag's owner.
    void _nextStep() { ++m_step; }
    /// Runs `fn` after `ms` if the step is still the same; `onStale` runs instead otherwise.
    void _later(int ms, std::function<void()> fn, std::function<void()> onStale = {});
    quint64 _beginProcessing();
    void _endProcessing(quint64 token);

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<EffectRandom> m_random;
    HttpUtils *m_http;
    std::function<QCoro::Task<std::optional<bool>>(QString)> m_confirmSlash;
    std::unique_ptr<ProgressiveLearningDataService> m_dataService;
    ProgressiveLearningAudioService *m_audioService;
    ProgressiveLearningQuestionService *m_questionService;
    ProgressiveLearningStageService m_stageService;
    ProgressiveSpellingHelper *m_spellingHelper;
    ProgressiveMatchingHelper *m_matchingHelper;
    quint64 m_step = 0;
    quint64 m_processingToken = 0;
    bool m_closed = false;
    fw::Worker m_lifecycleWorker;
    // The group whose finished game is already being closed, and in which step.
    std::weak_ptr<ProgressiveLearningGroup> m_matchingClosedGroup;
    quint64 m_matchingClosedStep = 0;
};
