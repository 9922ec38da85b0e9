/*
 * Runs a turn-based quiz battle in which right answers hurt the monster, and wrong answers or an
 * expired countdown hurt the hero. startNewGame loads the words and resets the run, then
 * _startLevel makes a monster and _nextQuestion picks a word and starts the countdown; attack and
 * _tick drive the turn from there until _levelClear, _victory or _gameOver. Hits land after a
 * wait, so coroutines keep the m_game number they began with and check it through _stillPlaying on
 * waking. Countdown shots carry a number of their own, m_timerGeneration. Both endings go through
 * _runEndDialog, which restarts the game or leaves the page.
 */
#include "modules/word_games/pages/adventure/adventure_game_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/haptics.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/word_games/word_games_controller.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <cmath>

namespace {

const QString adventureLogTag = QStringLiteral("AdventureGameController");

// Gives the monster observable a non-null value from construction on, so readers can dereference
// it while the first words are still loading. _startLevel replaces it.
std::shared_ptr<GameEntity> placeholderMonster()
{
    return std::make_shared<GameEntity>(QStringLiteral("m1"), QStringLiteral("史莱姆"), QStringLiteral("👾"), 50);
}

} // namespace

// A given seed makes the draws of words and option orders repeatable. Members are initialised in
// declaration order, so m_deps has to be declared ahead of random, which reads the seed from it.
AdventureGameController::AdventureGameController(Dependencies dependencies, QObject *parent)
    : BaseController(parent), monster(placeholderMonster()), m_deps(std::move(dependencies)),
      random(m_deps.seed ? EffectRandom(*m_deps.seed) : EffectRandom())
{
}

AdventureGameController::~AdventureGameController() = default;

// The emojis repeat every ten levels: level 1 gives index 0, level 10 index 9 and level 11 index 0
// again. Adding 10 before the second remainder keeps the index in range below level 1 too, where
// C++ yields a negative remainder: level 0 gives -1, then 9.
QString AdventureGameController::monsterEmojiFor(int level)
{
    static const QStringList emojis{ QStringLiteral("👾"), QStringLiteral("👻"), QStringLiteral("💀"), QStringLiteral("👹"),
        QStringLiteral("👺"), QStringLiteral("👽"), QStringLiteral("🤖"), QStringLiteral("🦖"), QStringLiteral("🐉"),
        QStringLiteral("🧟") };
    return emojis.at(((level - 1) % 10 + 10) % 10);
}

// Each level takes 0.2 s off the 5 s of level 1, down to a floor of 3 s: level 2 has 4.8 s, level
// 11 reaches 3 s and later levels stay there.
double AdventureGameController::countdownSeconds(int level)
{
    return std::max(3.0, 5.0 - (level - 1) * 0.2);
}

int AdventureGameController::tickPeriodMs(int level)
{
    // Whole milliseconds of a hundredth of the countdown; rounding first keeps 4.8 s at 48 ms.
    return int(std::llround(countdownSeconds(level) * 1000.0) / countdownTicks);
}

void AdventureGameController::onInit()
{
    BaseController::onInit();
    // The hero has to exist before startNewGame runs, which refills its hp without a null check.
    hero = std::make_unique<GameEntity>(
        QStringLiteral("hero"), QStringLiteral("勇者"), QStringLiteral("🧙‍♂️"), heroHp);
    shakeController = new QVariantAnimation(this);
    shakeController->setDuration(shakeMs);
    shakeController->setStartValue(0.0);
    shakeController->setEndValue(1.0);
    fw::fireAndForget(startNewGame(), QStringLiteral("AdventureGameController.start"));
}

void AdventureGameController::onClose()
{
    _stopAttackTimer();
    // Moving the game number on makes every hit or word load that is still waiting give up when it
    // resumes.
    ++m_game;
    if (shakeController)
        shakeController->stop();
    if (HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>())
        fw::fireAndForget(tts->stop(), QStringLiteral("AdventureGameController.stopSpeech"));
    BaseController::onClose();
}

// Asked after each wait within a turn. It is false once the page closed, another game began or
// this one ended, so a late hit can neither change a newer game nor end the same game twice.
// Callers check their QPointer first, since this reads members.
bool AdventureGameController::_stillPlaying(quint64 game) const
{
    return !closed() && game == m_game && !isGameOver() && !isVictory();
}

QCoro::Task<> AdventureGameController::startNewGame()
{
    QPointer<AdventureGameController> self(this);
    // The old countdown must not hit the hero while the new words load, and the old turn takes
    // no taps: until the new game begins, there is no game to play.
    _stopAttackTimer();
    // Turns of the previous game that are still waiting become stale here, before the load, and
    // not only when the new game begins.
    const quint64 game = ++m_game;
    m_loadingWords = true;
    WordGamesController *hub = fw::Container::instance().tryFind<WordGamesController>();
    if (!hub) {
        m_loadingWords = false;
        _leave();
        co_return;
    }
    QPointer<WordGamesController> hubGuard(hub);
    QCoro::Task<bool> start = hub->startGame(wordsAsked);
    const bool started = co_await std::move(start);
    // A load overtaken by a newer one returns without clearing m_loadingWords, because the flag
    // then belongs to the newer load and still has to block taps.
    if (!self || closed() || game != m_game)
        co_return;
    m_loadingWords = false;
    if (!started || !hubGuard) {
        _leave();
        co_return;
    }
    words = hubGuard->gameWords();
    distractorGenerator.clearSessionDistractors();
    level.set(1);
    score.set(0);
    combo.set(0);
    // The end flags stay raised during the load and drop only now, with the new words in place.
    // _startLevel comes last because it reads the level and starts the countdown.
    isGameOver.set(false);
    isVictory.set(false);
    hero->hp.set(hero->maxHp());
    _startLevel();
}

void AdventureGameController::_startLevel()
{
    const int l = level();
    monster.set(std::make_shared<GameEntity>(
        QStringLiteral("m_%1").arg(l), QStringLiteral("怪物 Lv.%1").arg(l), monsterEmojiFor(l), monsterHpFor(l)));
    _nextQuestion();
}

// Repackages a game word as the type the distractor generator takes. GameWord holds no options or
// learning progress, so those get blank values.
LearningWordData AdventureGameController::_toLearningWordData(const GameWord &word)
{
    LearningWordData data;
    data.setWordId(word.id);
    data.setWord(word.word);
    data.setTranslation(word.translation);
    data.setPronunciation(word.pronunciation);
    data.setPartOfSpeech(word.partOfSpeech);
    data.setDistractors(word.distractors);
    data.setOptions({});
    data.isLearned = false;
    data.reviewCount = 0;
    return data;
}

// Builds four options with the right translation first, going on to the next source only while
// some are missing: the word's own distractors, the generator, translations of other words, then
// numbered fillers. Duplicates from the first three are skipped, so the right answer appears once.
// For translation A with distractors B and A, the list is A, B and the generator is asked for two
// more.
QStringList AdventureGameController::_collectOptions(const GameWord &word)
{
    QStringList list{ word.translation };
    if (word.distractors && !word.distractors->isEmpty()) {
        distractorGenerator.registerUsedDistractors(*word.distractors);
        for (const QString &text : *word.distractors) {
            if (list.size() >= 4)
                break;
            if (!list.contains(text))
                list << text;
        }
    }
    if (list.size() < 4) {
        QList<LearningWordData> all;
        all.reserve(words.size());
        for (const GameWord &w : words)
            all << _toLearningWordData(w);
        const QSet<QString> excluded{ word.translation };
        const QStringList generated
            = distractorGenerator.generateDistractors(all, excluded, int(4 - list.size()), _toLearningWordData(word));
        for (const QString &text : generated) {
            if (list.size() >= 4)
                break;
            if (!list.contains(text))
                list << text;
        }
    }
    if (list.size() < 4) {
        QList<GameWord> others;
        for (const GameWord &w : words)
            if (w.id != word.id)
                others << w;
        shuffleWith(others, random);
        for (const GameWord &w : others) {
            if (list.size() >= 4)
                break;
            if (!list.contains(w.translation))
                list << w.translation;
        }
    }
    // Ensures four options even with a tiny word list. With two entries present, the fillers are
    // numbered 3 and 4.
    while (list.size() < 4)
        list << QStringLiteral("选项%1").arg(list.size() + 1);
    return list;
}

// Words are drawn with replacement, so one can come up again, even twice in a row. With no words
// there is neither a question nor a countdown.
void AdventureGameController::_nextQuestion()
{
    if (words.isEmpty())
        return;
    wrongIndexes.set({});
    isAnswered.set(false);
    const GameWord word = words.at(random.nextInt(int(words.size())));
    currentWord.set(word);
    _playWordAudio(word.word);
    QStringList list = _collectOptions(word);
    shuffleWith(list, random);
    options.set(list);
    // The position is looked up after the shuffle, since _collectOptions always puts the right
    // answer first.
    correctIndex.set(int(list.indexOf(word.translation)));
    _startAttackTimer();
}

void AdventureGameController::_playWordAudio(const QString &text)
{
    try {
        if (HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>())
            fw::fireAndForget(tts->speak(text, QStringLiteral("ru")), QStringLiteral("AdventureGameController.speak"));
    } catch (const std::exception &) {
        // The turn goes on without sound.
    }
}

void AdventureGameController::_startAttackTimer()
{
    _stopAttackTimer();
    m_ticksLeft = countdownTicks;
    timeLeft.set(1.0);
    // A fresh number per countdown tells its shots from those of an earlier one that are still
    // scheduled; without it, two chains of ticks would drain the same counter.
    const quint64 generation = ++m_timerSeq;
    m_timerGeneration = generation;
    QPointer<AdventureGameController> self(this);
    fw::Clock::instance().singleShot(tickPeriodMs(level()), this, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

// Nothing is unscheduled: a pending shot still fires, but _tick finds its number no longer current
// and neither acts nor schedules another.
void AdventureGameController::_stopAttackTimer()
{
    m_timerGeneration = 0;
}

void AdventureGameController::_tick(quint64 generation)
{
    if (generation != m_timerGeneration || closed())
        return;
    if (isGameOver() || isVictory()) {
        _stopAttackTimer();
        return;
    }
    --m_ticksLeft;
    // The remaining share of the countdown, not seconds: with 100 ticks, the first one takes it
    // from 1.0 to 0.99.
    timeLeft.set(double(m_ticksLeft) / countdownTicks);
    if (m_ticksLeft <= 0) {
        _stopAttackTimer();
        fw::fireAndForget(_monsterAttack(), QStringLiteral("AdventureGameController.monsterAttack"));
        return;
    }
    QPointer<AdventureGameController> self(this);
    fw::Clock::instance().singleShot(tickPeriodMs(level()), this, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

void AdventureGameController::_shake()
{
    if (!shakeController)
        return;
    // Stopping first lets a second hit restart the shake, as start() does nothing on an animation
    // that is already running.
    shakeController->stop();
    shakeController->setCurrentTime(0);
    shakeController->start();
}

// The penalty for letting the countdown run out. It ends the combo at once, but the damage waits
// until the blow lands. A hero who survives gets a full new countdown on the same question, with
// wrong options still marked.
QCoro::Task<> AdventureGameController::_monsterAttack()
{
    if (isGameOver() || isVictory())
        co_return;
    QPointer<AdventureGameController> self(this);
    const quint64 game = m_game;
    combo.set(0);
    _shake();
    monster()->attack();
    QCoro::Task<> hitLands = fw::Clock::instance().sleep(hitWaitMs);
    co_await std::move(hitLands);
    if (!self || !_stillPlaying(game))
        co_return;
    hero->takeDamage(monsterDamage(level()));
    if (hero->hp() > 0)
        _startAttackTimer();
    else
        _gameOver();
}

// Resolves a tap on an option. Taps are ignored while words load, after the game ended, once the
// question is answered, on an option already found wrong and on an index out of range.
QCoro::Task<> AdventureGameController::attack(int index)
{
    if (m_loadingWords || isGameOver() || isVictory() || isAnswered() || wrongIndexes().contains(index) || index < 0
        || index >= options().size())
        co_return;
    QPointer<AdventureGameController> self(this);
    const quint64 game = m_game;
    if (index == correctIndex()) {
        _stopAttackTimer();
        // Raised before the first wait, so a second tap during the strike cannot score the same
        // question again.
        isAnswered.set(true);
        combo.set(combo() + 1);
        // The combo already counts this answer, and the damage is fixed before the wait, so a
        // later combo reset does not change it.
        const int damage = rightAnswerDamage(combo());
        hero->attack();
        QCoro::Task<> strikeLands = fw::Clock::instance().sleep(hitWaitMs);
        co_await std::move(strikeLands);
        if (!self || !_stillPlaying(game))
            co_return;
        monster()->takeDamage(damage);
        score.set(score() + damage);
        const bool cleared = monster()->hp() <= 0;
        QCoro::Task<> pause = fw::Clock::instance().sleep(cleared ? levelClearWaitMs : nextQuestionWaitMs);
        co_await std::move(pause);
        if (!self || !_stillPlaying(game))
            co_return;
        if (cleared)
            _levelClear();
        else
            _nextQuestion();
        co_return;
    }
    // A wrong option is barred for the rest of this question, but the question stays open and its
    // countdown is not stopped.
    wrongIndexes.update([index](QSet<int> &set) { set.insert(index); });
    combo.set(0);
    _shake();
    try {
        fw::Haptics::instance().perform(fw::Haptics::Kind::heavyImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(
            adventureLogTag, QStringLiteral("震动失败: ") + QString::fromUtf8(e.what()), QStringLiteral("haptics"));
    }
    monster()->attack();
    QCoro::Task<> counterLands = fw::Clock::instance().sleep(hitWaitMs);
    co_await std::move(counterLands);
    if (!self || !_stillPlaying(game))
        co_return;
    hero->takeDamage(monsterDamage(level()));
    if (hero->isDead()) {
        _stopAttackTimer();
        _gameOver();
    }
}

// The level goes up before _startLevel, which takes the new monster's name, emoji and hp from it.
// The hero is healed between levels rather than refilled, and never above maxHp.
void AdventureGameController::_levelClear()
{
    if (level() >= maxLevel) {
        _victory();
        return;
    }
    level.set(level() + 1);
    ToastUtils::showSuccess(QStringLiteral("击败怪物！进入下一层"));
    hero->hp.set(qMin(hero->maxHp(), hero->hp() + healAmount));
    _startLevel();
}

void AdventureGameController::_victory()
{
    if (isVictory() || isGameOver())
        return;
    _stopAttackTimer();
    // Set before the dialog opens: the flag refuses further taps and makes hits still waiting give
    // up while the dialog is shown.
    isVictory.set(true);
    fw::fireAndForget(_runEndDialog(QStringLiteral("通关胜利！"),
                          QStringLiteral("你击败了所有怪物！\n最终得分: %1").arg(score()), QStringLiteral("再来一局")),
        QStringLiteral("AdventureGameController.victory"));
}

void AdventureGameController::_gameOver()
{
    if (isGameOver() || isVictory())
        return;
    _stopAttackTimer();
    isGameOver.set(true);
    fw::fireAndForget(_runEndDialog(QStringLiteral("游戏结束"),
                          QStringLiteral("勇者倒下了...\n最终得分: %1\n到达层数: %2").arg(score()).arg(level()),
                          QStringLiteral("重试")),
        QStringLiteral("AdventureGameController.gameOver"));
}

// The texts are taken by value because the coroutine outlives the caller's temporaries. Only an
// explicit true restarts; a dialog that closes without a choice counts as leaving.
QCoro::Task<> AdventureGameController::_runEndDialog(QString title, QString message, QString confirm)
{
    QPointer<AdventureGameController> self(this);
    ++m_dialogsShown;
    std::optional<bool> choice;
    if (m_deps.endDialog) {
        QCoro::Task<std::optional<bool>> shown = m_deps.endDialog(title, message, confirm);
        choice = co_await std::move(shown);
    } else {
        QCoro::Task<std::optional<bool>> shown
            = DialogUtils::showConfirmDialog(confirm, message, {}, title, QStringLiteral("退出"), false, false);
        choice = co_await std::move(shown);
    }
    if (!self || closed())
        co_return;
    if (choice.value_or(false)) {
        QCoro::Task<> restart = startNewGame();
        co_await std::move(restart);
    } else {
        _leave();
    }
}

// A leavePage callback, when given, replaces the navigator's back step entirely.
void AdventureGameController::_leave()
{
    if (m_deps.leavePage) {
        m_deps.leavePage();
        return;
    }
    fw::Navigator::instance().back();
}
