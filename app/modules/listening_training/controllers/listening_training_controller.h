#pragma once

#include "base/optimized_base_controller.h"
#include "framework/observable.h"
#include "modules/listening_training/models/listening_training_models.h"
#include "modules/study_plan/data_source_type.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ListeningTrainingService;
class SpeechPlayback;

/// What the controller talks to; empty members take the app's own.
struct ListeningTrainingControllerDependencies {
    std::shared_ptr<SpeechPlayback> speech;
    /// The study setting that keeps questions from being spoken on their own.
    std::function<bool()> isMeaningMode;
    /// Shows the end-of-run summary (its six lines); completes with "restart", "done" or nothing
    /// when dismissed. The app's dialog when empty.
    std::function<QCoro::Task<std::optional<QString>>(QStringList lines)> showSummary;
    /// Leaves the training page; the navigator's back when empty.
    std::function<void()> leavePage;
};

/// Drives the dictation: the wordbooks and choices of the selection page, then the run of the
/// training page (speaking, answering, retrying, skipping) and the summary at its end. One
/// controller serves both pages of the route.
class ListeningTrainingController : public OptimizedBaseController {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("ListeningTrainingController");
    static constexpr qint64 autoPlayDelayMs = 500;
    static constexpr qint64 speakPauseMs = 50;
    /// Longest answer taken from the field: far beyond any word or sentence of a run.
    static constexpr int maxAnswerLength = 500;

    using Dependencies = ListeningTrainingControllerDependencies;

    /// `service` null: the one registered in the container.
    explicit ListeningTrainingController(
        ListeningTrainingService *service = nullptr, Dependencies dependencies = {}, QObject *parent = nullptr);
    ~ListeningTrainingController() override;

    fw::ObservableList<UserWordbook> wordbooks;
    /// The last load of the wordbooks failed (offline): the page offers a retry, not the store.
    fw::Observable<bool> wordbooksLoadFailed{ false };
    fw::Observable<std::optional<UserWordbook>> selectedWordbook;
    fw::Observable<ListeningQuestionType> questionType{ ListeningQuestionType::word };
    fw::Observable<DataSourceType> dataSource{ DataSourceType::newWords };
    fw::Observable<ListeningInputMode> inputMode{ ListeningInputMode::keyboard };
    fw::Observable<std::optional<ListeningTrainingSession>> currentSession;
    fw::Observable<std::optional<ListeningQuestion>> currentQuestion;
    fw::Observable<int> currentQuestionIndex{ 0 };
    fw::Observable<QString> userAnswer;
    fw::Observable<int> playCount{ 0 };
    fw::Observable<bool> isAnswered{ false };
    fw::Observable<std::optional<ListeningAnswerStatus>> answerStatus;
    fw::Observable<bool> showWordDetails{ false };

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QCoro::Task<> refreshWordbooks();
    void selectWordbook(const UserWordbook &wordbook);
    void setQuestionType(ListeningQuestionType type);
    void setDataSource(DataSourceType source);
    /// Completes with whether this start created a new run.
    QCoro::Task<bool> startTraining();
    QCoro::Task<> playAudio();
    QCoro::Task<> replayAudio() { return playAudio(); }
    /// What the answer field typed (the field's every change lands here); cut at maxAnswerLength.
    void setAnswerText(const QString &text);
    void submitAnswer();
    void retryAnswer();
    void clearAnswer();
    void skipCurrentQuestion();
    void nextQuestion();
    void toggleInputMode();
    void toggleWordDetails();
    QCoro::Task<> stopAudio();
    QCoro::Task<> preloadAllAudios();
    QCoro::Task<> preloadNextAudio();

    bool canStartTraining() const { return selectedWordbook().has_value() && !wordbooks.isEmpty(); }
    bool isTraining() const { return currentSession().has_value() && currentQuestion().has_value(); }
    bool isSelectionMode() const { return inputMode() == ListeningInputMode::selection; }
    bool canSubmitAnswer() const { return !userAnswer().trimmed().isEmpty() && !isAnswered(); }
    bool canRetry() const { return isAnswered() && answerStatus() == ListeningAnswerStatus::incorrect; }
    int totalQuestions() const { return currentSession() ? currentSession()->questionCount() : 0; }
    int currentQuestionNumber() const { return currentQuestionIndex() + 1; }
    double currentAccuracy() const { return currentSession() ? currentSession()->accuracy() : 0.0; }
    bool isDisposed() const { return m_disposed; }

    /// The summary's six lines for `session`.
    static QStringList summaryLines(const ListeningTrainingSession &session);
    /// The success toast's accuracy: for a correct answer the likeness of the normalised texts that
    /// judged it; otherwise the raw accuracy clamped to 0…1.
    static double shownAccuracy(const ListeningAnswer &answer);

Q_SIGNALS:
    /// The answer field should take the focus.
    void answerFocusRequested();

private:
    QCoro::Task<> _loadUserWordbooks();
    void _clearTrainingData();
    void _startFirstQuestion();
    void _resetQuestionState();
    void _scheduleAutoPlay();
    void _submit(const QString &answer);
    QCoro::Task<> _finishTraining();
    void _resetTraining();
    void _emptyAnswer();

    ListeningTrainingService *m_service;
    Dependencies m_deps;
    std::optional<QDateTime> m_answerStartTime;
    bool m_disposed = false;
    quint64 m_autoPlayQuestion = 0;
};
