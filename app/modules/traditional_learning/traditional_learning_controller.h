#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/traditional_learning/models/learning_question.h"
#include "modules/traditional_learning/models/sentence_reconstruction_data.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;
class SpeechPlayback;
class TraditionalLearningAudioPreloader;
class TraditionalLearningAudioService;
class TraditionalLearningDataService;
class TraditionalLearningFastSwitchManager;
class TraditionalLearningSentenceService;

/// What a traditional run talks to; empty members take the app's own.
struct TraditionalLearningDependencies {
    std::shared_ptr<SpeechPlayback> speech;
    /// The app-wide automatic-speech switch, read at each use.
    std::function<bool()> autoPlay;
    /// Option orders, exercise kinds and blanks; entropy-seeded when empty.
    std::shared_ptr<EffectRandom> random;
    HttpUtils *http = nullptr;
    /// Asks before a word is slashed; the app's slash dialog when empty.
    std::function<QCoro::Task<std::optional<bool>>(QString word)> confirmSlash;
    /// Leaves the route; the navigator's back when empty.
    std::function<void()> leaveRoute;
};

/// The page controller of a traditional run: one four-option question per word, an optional
/// sentence exercise, a result page, an optional pass over the wrong words and the completion.
///
/// Uploads go through the data service, which sends only what the server has not stored yet;
/// the first pass's answers stay due across the wrong-word pass until one upload stores them.
/// The end of a pass runs once: "next" and slash do nothing while it waits for its upload.
class TraditionalLearningController : public BaseController {
    Q_OBJECT
public:
    using Dependencies = TraditionalLearningDependencies;

    static constexpr qint64 loadTimeoutMs = 45'000;
    static constexpr qint64 nextDebounceMs = 200;
    static constexpr qint64 slashSettleMs = 300;
    static constexpr qint64 wrongPassSpeakMs = 300;
    static constexpr qint64 milestoneDelayMs = 500;
    static constexpr qint64 answerClearMs = 100;

    TraditionalLearningController(std::optional<QString> bookId, bool isReviewMode, int dailyGoal,
        Dependencies dependencies = {}, QObject *parent = nullptr);
    ~TraditionalLearningController() override;

    fw::Observable<int> currentQuestionIndex{ 0 };
    fw::Observable<std::optional<int>> selectedAnswerIndex;
    fw::Observable<bool> showResult{ false };
    fw::Observable<std::optional<int>> correctAnswerIndex;
    fw::ObservableList<LearningQuestion> questions;
    int learningGoal;
    const std::optional<QString> bookId;
    fw::Observable<bool> isCompleted{ false };
    fw::Observable<std::optional<LearningEmptyReason>> emptyReason;
    fw::Observable<bool> isProcessingNext{ false };
    fw::Observable<std::optional<QString>> resultPageWordId;

    const fw::Observable<bool> &isReviewMode() const;
    const fw::ObservableList<LearningWordData> &learningWords() const;
    const fw::Observable<bool> &showSentenceReconstruction() const;
    const fw::Observable<std::optional<SentenceReconstructionData>> &currentSentenceData() const;
    std::optional<LearningQuestion> currentQuestion() const;
    bool canGoBack() const { return currentQuestionIndex.value() > 0; }
    /// Whether the pick, the verdict and the sentence exercise were given for the question now
    /// current. After a move they still hold the previous question's until they are cleared
    /// (`answerClearMs` later), and the page shows the new question unanswered meanwhile.
    bool answerStateIsCurrent() const;
    /// The pick of the current question: none while the pick is the previous question's.
    std::optional<int> currentSelection() const;
    /// The end of a pass is running (its upload awaited).
    bool isEndingPass() const { return m_endingPass; }

    TraditionalLearningDataService &dataService() { return *m_dataService; }
    TraditionalLearningSentenceService &sentenceService() { return *m_sentenceService; }
    TraditionalLearningAudioService &audioService() { return *m_audioService; }
    TraditionalLearningFastSwitchManager &fastSwitchManager() { return *m_fastSwitchManager; }

    void onInit() override;
    void onClose() override;
    void didChangeAppLifecycleState(AppLifecycleState state);

    // Question page.
    void selectAnswer(int index);
    void checkAnswer();
    QCoro::Task<> previousQuestion();
    QCoro::Task<> playAudio();
    QCoro::Task<> slashCurrentWord();
    void backAndSaveRecords();

    // Result page.
    void handleNextFromResult();
    QCoro::Task<> nextQuestion();
    QCoro::Task<> playExampleAudio();
    QCoro::Task<> autoPlayOnResultPageIfNeeded();
    void startResultPageIndexListener();
    void stopResultPageIndexListener();
    void _ensureAnswerStateIntegrity();
    QString getCurrentWordId() const;
    std::optional<QString> getPronunciationFromAPI(const QString &word) const;
    std::optional<QString> getPartOfSpeechFromAPI(const QString &word) const;
    QString getExplanationFromAPI(const QString &word) const;
    std::optional<QString> getExampleSentenceFromAPI(const QString &word) const;
    std::optional<QString> getExampleTranslationFromAPI(const QString &word) const;

    // Sentence exercise.
    void onSentenceReconstructionCompleted(SentenceReconstructionResult result);
    void skipSentenceReconstruction();
    void playSentenceAudio();

    // Completion.
    QVariantMap getLearningStatistics() const;
    /// The words this run studied: a word asked again in the wrong-word pass counts once.
    int sessionWordCount() const;
    QCoro::Task<> saveLearningRecords();
    QCoro::Task<> restartReview();
    QCoro::Task<> restartPractice();
    QCoro::Task<> shareTraditionalLearningAchievement(int totalWords, int correctCount, bool isReview, double accuracy);
    void displayCompletionPage();
    /// The completion view's main action: the upload, then the route is left (review: only when
    /// there is a page to go back to; new words: the completion flag is raised first).
    void finishFromCompletion(bool canGoBack);

private:
    QCoro::Task<> _loadLearningWords();
    QCoro::Task<> _preloadFirstFewWordsDuringLoading();
    void _autoPlayQuestion(int index);
    void _resetQuestionState();
    void _clearAnswerState();
    void _stampAnswerState();
    void _startSentenceReconstructionAfterAnswer();
    QCoro::Task<> _handlePendingAudioRequests();
    QCoro::Task<> _preloadNextTwoWords();
    QCoro::Task<> _completeLearning();
    QCoro::Task<> _startWrongWordPass(QList<LearningWordData> wrong);
    void _saveOnAppBackground();
    void _startUpload(const QString &where);
    int _indexOfQuestion(const LearningQuestion &question, int hint) const;
    static void _raiseLearningCompleted();

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<EffectRandom> m_random;
    HttpUtils *m_http;
    std::function<QCoro::Task<std::optional<bool>>(QString)> m_confirmSlash;
    std::function<void()> m_leaveRoute;
    TraditionalLearningAudioService *m_audioService;
    TraditionalLearningDataService *m_dataService;
    TraditionalLearningSentenceService *m_sentenceService;
    TraditionalLearningFastSwitchManager *m_fastSwitchManager;
    std::unique_ptr<TraditionalLearningAudioPreloader> m_audioPreloader;
    int m_lastResultPageIndex = -1;
    // The question the answer state was given for, and a count of the times it was given.
    std::optional<LearningQuestion> m_answeredQuestion;
    int m_answeredIndex = -1;
    quint64 m_answerStamp = 0;
    fw::Worker m_resultPageIndexWorker;
    fw::Worker m_lifecycleWorker;
    quint64 m_nextTimerGeneration = 0;
    quint64 m_loadGeneration = 0;
    bool m_endingPass = false;
    bool m_closed = false;
};
