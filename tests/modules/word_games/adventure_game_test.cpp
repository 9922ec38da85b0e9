/*
 * Plays the adventure game against a test server and a hand-moved clock, and checks its level
 * tables, its turns and the way figures and buttons are drawn. A game test prepares the words,
 * brings up the hub, puts the game controller on top of it, fires attacks without awaiting them
 * and then moves the clock so the suspended coroutines go on. Results are read from the
 * controller's values, captured toasts and haptics, and the dialogs and page exits the fixture
 * records. Widget motion runs on a second clock stepped on its own, so a test that needs both has
 * to move both.
 */
#include "word_games_fixture.h"

#include "design/design_tokens.h"
#include "framework/platform/haptics.h"
#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/pages/adventure/adventure_game_page.h"
#include "modules/word_games/pages/adventure/game_entity.h"
#include "modules/word_games/pages/adventure/widgets/game_entity_widget.h"
#include "modules/word_games/views/word_games_style.h"
#include "support/frozen_animation_clock.h"
#include "support/test_env.h"

#include <QImage>

using namespace wordgamestest;

namespace {

// Stands in for the page around the game: the controller's callbacks write each end dialog to
// `dialogs` and count exits in `leaves`. Those callbacks capture the fixture, so a controller must
// not outlive it.
class AdventureGameTest : public WordGamesFixture {
protected:
    void SetUp() override
    {
        WordGamesFixture::SetUp();
        captureToastsWithoutWindow();
        // The game goes first and the hub second, because the game is built on top of the hub and
        // takes its words from there.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<AdventureGameController>({}, true);
            c.remove<WordGamesController>({}, true);
        });
        // The haptics object is one instance for the whole process, so requests left by an earlier
        // test would spoil an exact count made in a later one.
        fw::Haptics::instance().clearRequests();
    }

    /// The hub with book b1 and the adventure chosen, the words answering `words`.
    WordGamesController &hub(const QList<Word> &words)
    {
        // The reply is prepared before any controller exists, so it is already in place whichever
        // of them asks first.
        answerWords(words);
        auto opener = []() -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
        WordGamesController &c = fw::Container::instance().put<WordGamesController>(
            std::make_unique<WordGamesController>(nullptr, opener));
        // Book 0 is read right after this, so the list has to be filled by then; the loading flag
        // must also have dropped, or the selection would be made in the middle of a load.
        EXPECT_TRUE(testsupport::waitUntil([&] { return c.wordbooks.size() == 2 && !c.isLoading(); }));
        c.selectedWordbook.set(c.wordbooks()[0]);
        c.selectGameType(GameType::adventure);
        return c;
    }
    // Brings up the hub and a game on it, and returns once the first question is shown. The fixed
    // seed makes random choices repeat from run to run. With an empty word list no question ever
    // appears, so such a test has to build its controller itself.
    AdventureGameController &start(const QList<Word> &words)
    {
        hub(words);
        AdventureGameController::Dependencies d;
        d.seed = 11;
        d.leavePage = [this] { ++leaves; };
        d.endDialog = [this](QString title, QString message, QString confirm) -> QCoro::Task<std::optional<bool>> {
            dialogs << (title + QStringLiteral("|") + message + QStringLiteral("|") + confirm);
            // The answer is read when the dialog is asked for, so a test may change `dialogAnswer`
            // at any moment before the fight ends.
            co_return dialogAnswer;
        };
        AdventureGameController &a
            = fw::Container::instance().put<AdventureGameController>(std::make_unique<AdventureGameController>(d));
        EXPECT_TRUE(testsupport::waitUntil([&] { return a.currentWord().has_value(); }));
        return a;
    }
    /// Moves the clock on `ms` in steps, letting awaited sleeps resume.
    void advance(qint64 ms)
    {
        // One big jump would not do for chained waits: a sleep that begins when another ends is
        // only registered once the events have been spun, and it then counts from the current
        // clock. The time is rounded up to full steps, so 205 moves the clock by 210.
        for (qint64 done = 0; done < ms; done += 10) {
            clock->clock.advance(10);
            testsupport::spinEvents(0);
        }
    }
    // Attacks with the right option and returns just after the blow has landed. The wait before
    // the next question or level is not included, so a test can look at the answered turn first.
    // The extra 10 ms carry the clock past the end of the sleep.
    void answerRight(AdventureGameController &a)
    {
        fw::fireAndForget(a.attack(a.correctIndex()), QStringLiteral("test.attack"));
        advance(AdventureGameController::hitWaitMs + 10);
    }
    // Finds the first option that is neither right nor already tried in this turn, so repeated
    // calls after wrong answers give fresh options. Returns -1 when all wrong options are used up.
    int wrongIndex(const AdventureGameController &a) const
    {
        for (int i = 0; i < a.options().size(); ++i)
            if (i != a.correctIndex() && !a.wrongIndexes().contains(i))
                return i;
        return -1;
    }
    void answerWrong(AdventureGameController &a)
    {
        fw::fireAndForget(a.attack(wrongIndex(a)), QStringLiteral("test.attack"));
        advance(AdventureGameController::hitWaitMs + 10);
    }

    QStringList dialogs;
    // False is the answer of a player who declines another game, which makes the controller leave
    // the page; true asks for a retry.
    std::optional<bool> dialogAnswer = false;
    int leaves = 0;
};

} // namespace

// Checks the static level formulas without a controller. The rows follow straight lines: monster
// health is 50 + 30 for each level after the first, damage to the hero is 15 + 2 per level, and a
// tick lasts 52 - 2 per level. Level 4 thus gives 140, 23 and 44 ms.
TEST(AdventureRules, MonstersDamageAndTicksByLevel)
{
    struct Row {
        int level;
        const char *emoji;
        int hp;
        int heroDamage;
        int tickMs;
    } rows[] = {
        { 1, "👾", 50, 17, 50 },
        { 2, "👻", 80, 19, 48 },
        { 3, "💀", 110, 21, 46 },
        { 4, "👹", 140, 23, 44 },
        { 5, "👺", 170, 25, 42 },
        { 6, "👽", 200, 27, 40 },
        { 7, "🤖", 230, 29, 38 },
        { 8, "🦖", 260, 31, 36 },
        { 9, "🐉", 290, 33, 34 },
        { 10, "🧟", 320, 35, 32 },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(AdventureGameController::monsterEmojiFor(r.level), QString::fromUtf8(r.emoji)) << r.level;
        EXPECT_EQ(AdventureGameController::monsterHpFor(r.level), r.hp) << r.level;
        EXPECT_EQ(AdventureGameController::monsterDamage(r.level), r.heroDamage) << r.level;
        EXPECT_EQ(AdventureGameController::tickPeriodMs(r.level), r.tickMs) << r.level;
    }
    // Level 20 lies beyond the ten playable levels and is used only to reach the lower limit of
    // the countdown.
    EXPECT_DOUBLE_EQ(AdventureGameController::countdownSeconds(20), 3.0) << "the floor of 3 s";
    // Each pair is a combo and its damage, 20 + 5 per combo: the sixth right answer in a row deals
    // 50.
    const int combos[][2] = { { 1, 25 }, { 2, 30 }, { 3, 35 }, { 6, 50 } };
    for (const auto &c : combos)
        EXPECT_EQ(AdventureGameController::rightAnswerDamage(c[0]), c[1]);
}

TEST_F(AdventureGameTest, OptionsFillFromDistractorsGeneratorOtherWordsThenFillers)
{
    // The word's own distractors contain its translation again. It must be dropped, which leaves
    // 房子 and 猫 and two places to fill; the fillers take the numbers 3 and 4 from the places they
    // stand in.
    AdventureGameController &a = start({ { QStringLiteral("1"), QStringLiteral("дом"), QStringLiteral("房子"),
        QStringList{ QStringLiteral("房子"), QStringLiteral("猫") } } });
    const GameWord only = a.words.first();
    EXPECT_EQ(a._collectOptions(only),
        (QStringList{ QStringLiteral("房子"), QStringLiteral("猫"), QStringLiteral("选项3"), QStringLiteral("选项4") }))
        << "own distractors without repeats, then the fillers numbered by position";
    ASSERT_EQ(a.options().size(), 4);
    // The right answer is looked up through its index, as its place among the shown options is not
    // fixed.
    EXPECT_EQ(a.options()[a.correctIndex()], QStringLiteral("房子"));

    // With other words: the server's distractors first, then what the generator offers, then the
    // other words' translations; never a text twice.
    a.words = gameWords(
        { { QStringLiteral("1"), QStringLiteral("дом"), QStringLiteral("房子"), QStringList{ QStringLiteral("楼") } },
            { QStringLiteral("2"), QStringLiteral("кот"), QStringLiteral("猫") },
            { QStringLiteral("3"), QStringLiteral("пёс"), QStringLiteral("房子") },
            { QStringLiteral("4"), QStringLiteral("лес"), QStringLiteral("森林") } });
    // Clears what the generator remembers from the first question, so that only the new word list
    // bears on the result.
    a.distractorGenerator.clearSessionDistractors();
    const QStringList options = a._collectOptions(a.words.first());
    ASSERT_EQ(options.size(), 4);
    EXPECT_EQ(options[0], QStringLiteral("房子"));
    EXPECT_EQ(options[1], QStringLiteral("楼"));
    // The last two places are compared as a set because either text may come first. Word 3 has the
    // same translation as the asked word, so it can't supply an option, and 猫 and 森林 are the only
    // ones left.
    EXPECT_EQ(QSet<QString>(options.begin() + 2, options.end()),
        (QSet<QString>{ QStringLiteral("猫"), QStringLiteral("森林") }));
    EXPECT_EQ(QSet<QString>(options.begin(), options.end()).size(), 4);
}

TEST_F(AdventureGameTest, RightAnswersComboAndClearALevelWithTheHealCapped)
{
    AdventureGameController &a = start(someWords(6));
    EXPECT_EQ(a.monster()->name, QStringLiteral("怪物 Lv.1"));
    EXPECT_EQ(a.monster()->hp(), 50);
    // Set to 95 so that the heal of 20 at the end of the level would reach 115 and has to be cut.
    a.hero->hp.set(95);
    answerRight(a);
    EXPECT_EQ(a.combo(), 1);
    EXPECT_EQ(a.monster()->hp(), 25);
    EXPECT_EQ(a.score(), 25);
    EXPECT_TRUE(a.isAnswered());
    EXPECT_FALSE(a.countdownRunning()) << "a right answer stops the countdown";
    advance(AdventureGameController::nextQuestionWaitMs + 10);
    EXPECT_FALSE(a.isAnswered()) << "the next turn";
    answerRight(a);
    EXPECT_EQ(a.combo(), 2);
    // The second hit deals 30 to a monster with 25 left, so health stops at 0 instead of going to
    // -5. The score still takes the full 30.
    EXPECT_EQ(a.monster()->hp(), 0);
    EXPECT_EQ(a.score(), 55) << "25 + 30";
    // The next level starts only after its own wait, which is why level, monster and heal are
    // checked after this step and not with the final blow.
    advance(AdventureGameController::levelClearWaitMs + 10);
    EXPECT_EQ(a.level(), 2);
    EXPECT_EQ(a.monster()->hp(), 80);
    EXPECT_EQ(a.monster()->emoji, QStringLiteral("👻"));
    EXPECT_EQ(a.hero->hp(), 100) << "95 + 20 is capped at the maximum";
    EXPECT_EQ(toastsSaying(QStringLiteral("击败怪物！进入下一层")), 1);
}

TEST_F(AdventureGameTest, AWrongAnswerHitsTheHeroKeepsTheCountdownAndResetsTheCombo)
{
    AdventureGameController &a = start(someWords(6));
    // A right answer first brings the combo to 1, otherwise the reset to 0 below would prove
    // nothing.
    answerRight(a);
    advance(AdventureGameController::nextQuestionWaitMs + 10);
    const double before = a.timeLeft();
    const int wrong = wrongIndex(a);
    answerWrong(a);
    EXPECT_EQ(a.combo(), 0);
    EXPECT_EQ(a.hero->hp(), 100 - 17);
    EXPECT_TRUE(a.wrongIndexes().contains(wrong));
    EXPECT_TRUE(a.countdownRunning()) << "the countdown is not restarted";
    EXPECT_LT(a.timeLeft(), before);
    // One hit, one heavy impact. This is read before the second try, so it covers the first wrong
    // answer alone.
    EXPECT_EQ(fw::Haptics::instance().requests().count(fw::Haptics::Kind::heavyImpact), 1);
    fw::fireAndForget(a.attack(wrong), QStringLiteral("test.again"));
    advance(AdventureGameController::hitWaitMs + 10);
    EXPECT_EQ(a.hero->hp(), 83) << "a wrong option is inert for the rest of the turn";
    answerRight(a);
    // Had the combo survived, the last answer would have dealt 30 and the score would be 55.
    EXPECT_EQ(a.score(), 25 + 25) << "after a wrong answer the combo starts again";
}

TEST_F(AdventureGameTest, TheCountdownRunsOutOnItsHundredthTickAndTheMonsterHits)
{
    AdventureGameController &a = start(someWords(4));
    const GameWord asked = *a.currentWord();
    // At level 1 a tick is 50 ms and takes one hundredth of the countdown, so 99 ticks leave 0.01
    // and the hero is still unhurt. The hundredth tick is given separately to pin the exact
    // moment.
    clock->clock.advance(50 * 99);
    testsupport::spinEvents(0);
    EXPECT_NEAR(a.timeLeft(), 0.01, 1e-9);
    EXPECT_EQ(a.hero->hp(), 100);
    clock->clock.advance(50);
    testsupport::spinEvents(0);
    advance(AdventureGameController::hitWaitMs + 10);
    EXPECT_EQ(a.hero->hp(), 83);
    EXPECT_EQ(*a.currentWord(), asked) << "the same question with a full countdown";
    // The refilled countdown may already have lost a few ticks while the clock moved through the
    // hit, so the bound lies a little below 1.
    EXPECT_GT(a.timeLeft(), 0.9);
}

TEST_F(AdventureGameTest, AFightEndsInOneDialogAndRetryReloadsThirtyWords)
{
    AdventureGameController &a = start(someWords(5));
    // Less than the 17 points of a level 1 hit, so either of the two blows alone is deadly.
    a.hero->hp.set(10);
    // The countdown runs out inside the 200 ms of a wrong answer: two hits, one end.
    clock->clock.advance(50 * 98);
    testsupport::spinEvents(0);
    fw::fireAndForget(a.attack(wrongIndex(a)), QStringLiteral("test.attack"));
    advance(400);
    // After 98 ticks only 100 ms are left, while the wrong answer is still waiting to land. Moving
    // on by 400 ms lets both paths reach the end of the fight, and exactly one dialog may come out
    // of it.
    EXPECT_TRUE(a.isGameOver());
    ASSERT_EQ(dialogs.size(), 1) << dialogs.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(dialogs[0], QStringLiteral("游戏结束|勇者倒下了...\n最终得分: 0\n到达层数: 1|重试"));
    EXPECT_EQ(leaves, 1) << "退出 leaves the page";

    dialogAnswer = true;
    a.hero->hp.set(10);
    // Forgets the requests of the first game, so the wait below can only be met by the one the
    // restart sends.
    server->clearRequests();
    answerWrong(a); // ignored: the game is over
    EXPECT_EQ(a.hero->hp(), 10);
    fw::fireAndForget(a.startNewGame(), QStringLiteral("test.restart"));
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !a.isGameOver() && a.hero->hp() == 100; }));
    EXPECT_EQ(Json::parse(server->lastRequest().body.toStdString())["learningGoal"], 30);
    EXPECT_EQ(a.level(), 1);
    EXPECT_EQ(a.score(), 0);
}

TEST_F(AdventureGameTest, LevelTenClearedIsAVictory)
{
    AdventureGameController &a = start(someWords(4));
    // Only the level number is changed; the level 1 monster stays, so its health is set to 25,
    // exactly what a first right answer deals.
    a.level.set(10);
    a.monster()->hp.set(25);
    answerRight(a);
    advance(AdventureGameController::levelClearWaitMs + 10);
    EXPECT_TRUE(a.isVictory());
    // No eleventh level is entered: clearing the tenth ends the game with the level unchanged.
    EXPECT_EQ(a.level(), 10);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("通关胜利！|你击败了所有怪物！\n最终得分: 25|再来一局")));
    EXPECT_FALSE(a.countdownRunning());
}

TEST_F(AdventureGameTest, NoWordsFromTheHubLeavesThePage)
{
    // Built by hand because the usual start waits for a first question, which never comes with an
    // empty list.
    hub({});
    AdventureGameController::Dependencies d;
    d.leavePage = [this] { ++leaves; };
    fw::Container::instance().put<AdventureGameController>(std::make_unique<AdventureGameController>(d));
    ASSERT_TRUE(testsupport::waitUntil([&] { return leaves == 1; }));
}

TEST_F(AdventureGameTest, NothingRunsAfterTheControllerClosed)
{
    AdventureGameController &a = start(someWords(4));
    fw::fireAndForget(a.attack(a.correctIndex()), QStringLiteral("test.attack"));
    // The attack is suspended in its hit wait when its controller is destroyed, so `a` must not be
    // touched from here on. The time that follows would wake the attack, the countdown and any
    // later step if they were still alive.
    fw::Container::instance().remove<AdventureGameController>({}, true);
    advance(2000);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(leaves, 0);
}

TEST_F(AdventureGameTest, FiguresMoveToTheirAttackAndHitPosesAndBackOverTwoHundredMs)
{
    const int half = GameEntityWidget::motionMs / 2;
    const struct {
        bool hero;
        bool attack;
        qreal shift;
        qreal scale;
    } cases[]
        = { { true, true, 30, 1.2 }, { false, true, -30, 1.2 }, { true, false, -10, 1.0 }, { false, false, 10, 1.0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.hero ? "hero " : "monster ") + (c.attack ? "attacks" : "is hit"));
        GameEntity entity(QStringLiteral("e"), QStringLiteral("勇者"), QStringLiteral("🦸"), 100);
        // The figure takes a shared pointer, but the entity lives on the stack, so the deleter
        // does nothing. The entity is declared first and is therefore destroyed after the figure
        // that refers to it.
        GameEntityWidget figure(std::shared_ptr<GameEntity>(&entity, [](GameEntity *) {}), c.hero);
        testsupport::SteppedAnimationClock animations;
        c.attack ? entity.attack() : entity.takeDamage(5);
        // A step of 0 gives the new animation its starting point on the stepped clock, so the next
        // step counts from there.
        animations.step(0);
        EXPECT_EQ(figure.shiftX(), 0) << "no jump";
        EXPECT_EQ(figure.scale(), 1.0);
        animations.step(half);
        // Halfway is the plain mean of both ends: an attacking hero stands at 15 with scale 1.1, a
        // hero being hit at -5 with scale 1.
        EXPECT_NEAR(figure.shiftX(), c.shift / 2, 0.01);
        EXPECT_NEAR(figure.scale(), (1 + c.scale) / 2, 0.001);
        animations.step(half);
        EXPECT_EQ(figure.shiftX(), c.shift);
        EXPECT_EQ(figure.scale(), c.scale);
        // The effect ends on the app's clock; the figure goes back over the same time.
        advance(GameEntity::effectMs);
        animations.step(0);
        EXPECT_EQ(figure.shiftX(), c.shift);
        animations.step(half);
        EXPECT_NEAR(figure.shiftX(), c.shift / 2, 0.01);
        animations.step(half);
        EXPECT_EQ(figure.shiftX(), 0);
        EXPECT_EQ(figure.scale(), 1.0);
    }

    // A hit in the middle of an attack moves back from where the figure stands, keeping the scale.
    GameEntity hero(QStringLiteral("h"), QStringLiteral("勇者"), QStringLiteral("🦸"), 100);
    GameEntityWidget figure(std::shared_ptr<GameEntity>(&hero, [](GameEntity *) {}), true);
    testsupport::SteppedAnimationClock animations;
    // The attack is cut at its middle, at shift 15 and scale 1.1. The hit aims at -10, while the
    // scale goes on to the 1.2 of the attack that is still in effect. Halfway through the new
    // motion this gives 2.5 and 1.15.
    hero.attack();
    animations.step(0);
    animations.step(half);
    hero.takeDamage(5);
    animations.step(0);
    EXPECT_NEAR(figure.shiftX(), 15, 0.01);
    animations.step(half);
    EXPECT_NEAR(figure.shiftX(), (15 + -10) / 2.0, 0.01);
    EXPECT_NEAR(figure.scale(), (1.1 + 1.2) / 2, 0.001);
    animations.step(half);
    EXPECT_EQ(figure.shiftX(), -10);
    EXPECT_EQ(figure.scale(), 1.2);
}

TEST_F(AdventureGameTest, AnswerButtonsBlendToTheirNewColoursOverTwoHundredMs)
{
    AdventureGameController &a = start(someWords(6));
    AdventureGamePage page;
    page.resize(700, 900);
    // Only created once the page is up, so it steps the blends set off by the attacks below.
    testsupport::SteppedAnimationClock animations;
    const QColor white = WordGamesStyle::white();
    const QColor border = DesignTokens::getThemeBorderColor(false);
    ASSERT_EQ(page.optionButtons().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sameColour(page.optionLook(i).fill, white)) << "a new question shows its buttons at once";

    const int wrong = wrongIndex(a);
    fw::fireAndForget(a.attack(wrong), QStringLiteral("test.attack"));
    animations.step(0);
    EXPECT_TRUE(sameColour(page.optionLook(wrong).fill, white)) << "no jump";
    // Half of the 200 ms blend, so each colour has to be the even mix of its old and new value.
    animations.step(100);
    EXPECT_TRUE(sameColour(page.optionLook(wrong).fill, SelectionBlend::mix(white, WordGamesStyle::red(), 0.5)));
    EXPECT_TRUE(sameColour(
        page.optionLook(wrong).text, SelectionBlend::mix(WordGamesStyle::darkSlate(), WordGamesStyle::white(), 0.5)));
    EXPECT_TRUE(sameColour(page.optionLook(wrong).border, WordGamesStyle::withAlpha(border, 0.5 * border.alphaF())))
        << "the border fades out in its own colour";
    animations.step(100);
    EXPECT_TRUE(sameColour(page.optionLook(wrong).fill, WordGamesStyle::red()));
    // Lets the first attack finish on the app's clock before the second is fired; the stepped
    // clock alone would leave it waiting.
    advance(AdventureGameController::hitWaitMs + 10);

    // The right answer: it turns green, every other button grey, each over the same time.
    const int right = a.correctIndex();
    int other = -1;
    for (int i = 0; i < 4; ++i)
        if (i != right && i != wrong)
            other = i;
    fw::fireAndForget(a.attack(right), QStringLiteral("test.attack"));
    animations.step(0);
    animations.step(100);
    EXPECT_TRUE(sameColour(page.optionLook(right).fill, SelectionBlend::mix(white, WordGamesStyle::green(), 0.5)));
    EXPECT_TRUE(sameColour(page.optionLook(other).fill, SelectionBlend::mix(white, WordGamesStyle::lightGrey(), 0.5)));
    // The button tried before starts from its red and not from white, so a blend begins at the
    // colour currently shown.
    EXPECT_TRUE(sameColour(
        page.optionLook(wrong).fill, SelectionBlend::mix(WordGamesStyle::red(), WordGamesStyle::lightGrey(), 0.5)));
    animations.step(100);
    EXPECT_TRUE(sameColour(page.optionLook(right).fill, WordGamesStyle::green()));
    EXPECT_TRUE(sameColour(page.optionLook(other).fill, WordGamesStyle::lightGrey()));
    EXPECT_TRUE(sameColour(page.optionLook(other).border, border));
    // The hit's shake ends too, so no animation outlives the stepped clock.
    animations.step(1000);
}

TEST_F(AdventureGameTest, AFigureHalfwayThroughItsAttackIsDrawnMovedAndLarger)
{
    GameEntity hero(QStringLiteral("h"), QStringLiteral("勇者"), QStringLiteral("🦸"), 100);
    GameEntityWidget figure(std::shared_ptr<GameEntity>(&hero, [](GameEntity *) {}), true);
    // The ink of the figure as drawn now.
    auto inkBox = [&] {
        // Drawn without a window background, so only the figure leaves ink.
        QImage image(figure.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        figure.render(&image, {}, {}, QWidget::DrawChildren);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    box |= QRect(x, y, 1, 1);
        return std::pair{ box, image };
    };
    const auto [rest, restImage] = inkBox();
    ASSERT_FALSE(rest.isEmpty());
    testsupport::SteppedAnimationClock animations;
    hero.attack();
    animations.step(0);
    animations.step(GameEntityWidget::motionMs / 2);
    const auto [halfway, image] = inkBox();
    testenv::savePng(image,
        testenv::artefactDir(QStringLiteral("word_games")) + QStringLiteral("/adventure_hero_attack_halfway.png"));
    // Halfway: 15 px towards the monster, 1.1 times the size about the top-left corner.
    EXPECT_NEAR(halfway.left() - rest.left(), 15 + (rest.left() - GameEntityWidget::padding) * 0.1, 2);
    EXPECT_NEAR(double(halfway.width()) / rest.width(), 1.1, 0.03);
    EXPECT_NEAR(double(halfway.height()) / rest.height(), 1.1, 0.03);
    animations.step(GameEntityWidget::motionMs / 2);
    const auto [full, fullImage] = inkBox();
    // A figure cut by its widget would reach the edge.
    EXPECT_LT(full.right(), figure.width() - 1) << "nothing is cut at full size";
    EXPECT_LT(full.bottom(), figure.height() - 1) << "nothing is cut at full size";
}
