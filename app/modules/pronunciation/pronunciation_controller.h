#pragma once

#include "base/base_controller.h"
#include "framework/completion.h"
#include "framework/observable.h"
#include "modules/pronunciation/models/pronunciation_models.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class PronunciationService;
class SpeechPlayback;
namespace fw {
class AssetAudioPlayer;
}

/// The state of the pronunciation hub's three tabs: the syllable table and its playback, the
/// rules with their filters, and the listening quiz. Every pronunciation screen is a view of it.
///
/// Sounds come from the app's assets first and from speech in Reroror otherwise. Each sound
/// started gets a new generation number: the end of an older one (a completion that arrives late,
/// or never, after a stop) never clears the state of a later one, and a stopped play-all sequence
/// plays nothing more.
class PronunciationController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 playAllPauseMs = 300;
    static constexpr qint64 resultShowMs = 2000;
    static constexpr int ttsStartPolls = 20;
    static constexpr qint64 ttsStartPollMs = 100;
    static constexpr qint64 ttsCompletionTimeoutMs = 30'000;

    /// `speech` null: the app's speech road.
    explicit PronunciationController(std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);
    ~PronunciationController() override;

    fw::Observable<int> currentTab{ 0 };
    fw::ObservableList<PronunciationCombination> combinations;
    fw::ObservableList<PronunciationRule> rules;
    fw::ObservableList<PronunciationQuestion> questions;
    fw::Observable<RuleCategory> selectedRuleCategory{ RuleCategory::basic };
    fw::Observable<int> selectedDifficulty{ 0 };
    fw::Observable<PracticeProgress> practiceProgress;
    fw::Observable<std::optional<PronunciationQuestion>> currentQuestion;
    fw::Observable<std::optional<QString>> selectedAnswer;
    fw::Observable<std::optional<QString>> expandedRuleId;
    fw::Observable<bool> showResult{ false };
    fw::Observable<bool> isPlayingAudio{ false };
    fw::Observable<QString> currentPlayingText;
    fw::Observable<bool> isPlayingAll{ false };
    fw::Observable<int> currentPlayingIndex{ 0 };

    void onInit() override;
    void onClose() override;

    QCoro::Task<> playPronunciation(QString text);
    QCoro::Task<> playLetterPronunciation(QString letter);
    QCoro::Task<> playAllCombinations();
    QCoro::Task<> stopAllPlayback();
    QCoro::Task<> stopAudio();

    void switchTab(int index) { currentTab.set(index); }
    void switchRuleCategory(RuleCategory category) { selectedRuleCategory.set(category); }
    void switchDifficulty(int level) { selectedDifficulty.set(level); }
    void expandRule(const QString &id) { expandedRuleId.set(id); }
    void collapseRule() { expandedRuleId.set(std::nullopt); }
    void selectAnswer(const QString &optionId) { selectedAnswer.set(optionId); }
    void submitAnswer();
    void resetPractice();

    QList<PronunciationRule> filteredRules() const;
    /// The first rule with `id`; none for an unknown or empty id.
    std::optional<PronunciationRule> ruleById(const QString &id) const;

    /// What the quiz's play button speaks for a question: the Reroror word it quotes, else the
    /// syllable of its correct option.
    static QString questionTarget(const PronunciationQuestion &question);
    /// "正确率: " text of a progress: right answers among those counted, one decimal, "0.0" before any.
    static QString accuracyText(const PracticeProgress &progress);
    /// The distinct consonants and vowels of the table, in order of first appearance.
    static QStringList tableRows(const QList<PronunciationCombination> &combinations);
    static QStringList tableColumns(const QList<PronunciationCombination> &combinations);

    fw::AssetAudioPlayer *audioPlayer() const { return _audioPlayer.get(); }

private:
    void _loadData();
    QCoro::Task<> _playWithTts(QString text);
    QCoro::Task<> _waitForTtsCompletion(quint64 generation);
    void _setNextQuestion();
    void _onPlayerCompleted();
    void _clearPlaying();
    QCoro::Task<> _stopPlayer();
    /// Makes `path` the current sound, whose end logs `endText` under `op` and clears the playing
    /// state. Throws when the player fails; false when the controller went away meanwhile.
    QCoro::Task<bool> _startAssetSound(QString path, QString op, QString endText);
    QCoro::Task<bool> _awaitSyllableEnd();
    void _wakeSyllableWaiter(bool played);

    PronunciationService *_service = nullptr;
    std::unique_ptr<fw::AssetAudioPlayer> _audioPlayer;
    std::shared_ptr<SpeechPlayback> _ttsService;

    // The sound whose end clears the playing state; replaced by every new sound.
    struct PendingEnd {
        quint64 generation;
        QString path;
        QString logTag;
        QString logText;
    };
    quint64 m_generation = 0;
    std::optional<PendingEnd> m_pendingEnd;
    bool m_stoppingPlayer = false;
    quint64 m_playAllRun = 0;
    std::optional<fw::Completion<bool>> m_syllableEnd;
    // Holds the quiz's pending step to the next question; deleting it cancels the step.
    std::unique_ptr<QObject> m_quizStepScope;
};
