#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/quest_learning/models/quest_level_model.h"

#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <memory>
#include <optional>

class EffectRandom;
class QuestProgressService;
class SpeechPlayback;

/// The score of one run of a level's test.
struct QuestStats {
    int correctCount = 0;
    int totalCount = 0;
    int accuracy = 0; ///< percent, rounded half away from zero
    int score = 0;    ///< equal to `accuracy`

    /// {"correctCount", "totalCount", "accuracy", "score"}.
    Json toJson() const;
};

/// One visit of a level: its knowledge points, then its test, then the result. Records the visit
/// and each passed test in the progress store; made per visit by the route's binding.
class QuestLearningController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 playingHoldMs = 500;

    /// `arguments`: the route's map {"level": QuestLevelPtr}. `speech` and `random` null: the app's
    /// speech road and a fresh EffectRandom.
    explicit QuestLearningController(QVariant arguments, std::shared_ptr<SpeechPlayback> speech = {},
                                     std::shared_ptr<EffectRandom> random = {}, QObject *parent = nullptr);
    ~QuestLearningController() override;

    QuestLevelPtr currentLevel;
    QuestProgressService *progressService = nullptr;

    fw::Observable<QString> currentMode{QStringLiteral("knowledge")};
    fw::Observable<int> currentKnowledgeIndex{0};
    fw::Observable<int> currentQuestionIndex{0};
    fw::ObservableList<QuestionModel> questions;
    fw::ObservableList<std::optional<QString>> userAnswers;
    fw::Observable<bool> isAnswered{false};
    fw::Observable<bool> isAnswerCorrect{false};
    fw::Observable<bool> isPlaying{false};

    void onInit() override;

    const KnowledgePointModel *currentKnowledge() const;
    double knowledgeProgress() const;
    void nextKnowledge();
    void previousKnowledge();
    void startTest();

    const QuestionModel *currentQuestion() const;
    double testProgress() const;
    void selectAnswer(const QString &answer);
    void nextQuestion();
    void showResult();
    QuestStats calculateStats() const;
    bool isPassed() const;

    void retryTest();
    void restartLearning();

    QCoro::Task<> playAudio(std::optional<QString> text);

private:
    void _initData();
    void _shuffleQuestions();
    void _clearAnswers();
    QCoro::Task<> _holdPlaying();

    QVariant m_arguments;
    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<EffectRandom> m_random;
};
