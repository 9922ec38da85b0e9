#pragma once

#include "base/base_controller.h"
#include "base/model/learning_words_response.h"
#include "modules/learning_run/services/part_of_speech_distractor_generator.h"
#include "modules/word_games/models/game_models.h"
#include "modules/word_games/pages/adventure/game_entity.h"
#include "widgets/effects/effect_random.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantAnimation>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

/// The adventure: a hero against one monster a level, ten levels. Each turn speaks a word and
/// offers four translations under a countdown; a right answer hits the monster, a wrong one or
/// the end of the countdown hits the hero. Waits and ticks go through the app's clock, and none
/// of them acts once the game they belong to has been replaced, has ended or has closed.
class AdventureGameController : public BaseController {
    Q_OBJECT
public:
    static constexpr int maxLevel = 10;
    static constexpr int wordsAsked = 30;
    static constexpr int heroHp = 100;
    static constexpr int healAmount = 20;
    static constexpr qint64 hitWaitMs = 200;
    static constexpr qint64 nextQuestionWaitMs = 300;
    static constexpr qint64 levelClearWaitMs = 500;
    static constexpr int shakeMs = 500;
    static constexpr int countdownTicks = 100;

    /// An end dialog: title, message, confirm text; true for the confirm button, false for "退出".
    using EndDialog = std::function<QCoro::Task<std::optional<bool>>(QString title, QString message, QString confirm)>;

    struct Dependencies {
        EndDialog endDialog; ///< empty: the app's confirm dialog, not dismissible by a tap outside
        std::function<void()> leavePage; ///< empty: back one route
        std::optional<quint32> seed; ///< none: entropy
    };

    explicit AdventureGameController(Dependencies dependencies = {}, QObject *parent = nullptr);
    ~AdventureGameController() override;

    static int monsterHpFor(int level) { return 30 * level + 20; }
    static QString monsterEmojiFor(int level);
    static int rightAnswerDamage(int combo) { return 5 * combo + 20; }
    static int monsterDamage(int level) { return 2 * level + 15; }
    static double countdownSeconds(int level);
    static int tickPeriodMs(int level);

    std::unique_ptr<GameEntity> hero;
    fw::Observable<std::shared_ptr<GameEntity>> monster;
    QVariantAnimation *shakeController = nullptr;
    fw::Observable<int> level{ 1 };
    fw::Observable<int> score{ 0 };
    fw::Observable<int> combo{ 0 };
    fw::Observable<bool> isGameOver{ false };
    fw::Observable<bool> isVictory{ false };
    fw::Observable<std::optional<GameWord>> currentWord;
    fw::Observable<QStringList> options;
    fw::Observable<int> correctIndex{ -1 };
    fw::Observable<QSet<int>> wrongIndexes;
    fw::Observable<bool> isAnswered{ false };
    fw::Observable<double> timeLeft{ 1.0 };
    QList<GameWord> words;
    PartOfSpeechDistractorGenerator distractorGenerator;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> startNewGame();
    QCoro::Task<> attack(int index);

    /// The options of a turn on `word` before they are shuffled: its translation, its own
    /// distractors, the generator's, other words' translations, then "选项n" fillers.
    QStringList _collectOptions(const GameWord &word);
    bool countdownRunning() const { return m_timerGeneration != 0; }
    int dialogsShown() const { return m_dialogsShown; }
    /// A new game's words are on their way: the shown turn belongs to no game and takes no taps.
    bool isLoadingWords() const { return m_loadingWords; }

private:
    void _startLevel();
    void _nextQuestion();
    void _startAttackTimer();
    void _stopAttackTimer();
    void _tick(quint64 generation);
    QCoro::Task<> _monsterAttack();
    void _levelClear();
    void _victory();
    void _gameOver();
    QCoro::Task<> _runEndDialog(QString title, QString message, QString confirm);
    void _leave();
    static LearningWordData _toLearningWordData(const GameWord &word);
    void _playWordAudio(const QString &text);
    void _shake();
    /// After a wait: whether the turn that waited may still go on.
    bool _stillPlaying(quint64 game) const;

    Dependencies m_deps;
    EffectRandom random;
    quint64 m_timerGeneration = 0;
    quint64 m_timerSeq = 0;
    int m_ticksLeft = countdownTicks;
    quint64 m_game = 0;
    bool m_loadingWords = false;
    int m_dialogsShown = 0;
};
