/*
 * The tests play the matching game through ProgressiveMatchingHelper by tapping cards, with a
 * seeded shuffle, a fake speech and a manual clock. Cards are tapped by position while the tests
 * think in pair numbers, so the fixture translates between the two through the game's order lists.
 * A join needs a left tap and then a right tap; the outcome shows in the game data, the spoken
 * texts, the haptic requests and the timed removal of wrong joins.
 */
#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "modules/progressive_learning/helpers/progressive_matching_helper.h"
#include "modules/progressive_learning/progressive_test_words.h"
#include "support/doubles/fake_speech.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

namespace {

using progressivetest::word;

class ProgressiveMatchingTest : public ::testing::Test {
protected:
    // The haptics object is shared by the whole process, so requests left by an earlier test would
    // spoil the counts here.
    void SetUp() override { fw::Haptics::instance().clearRequests(); }

    /// A group at its matching stage over `words`, and a game prepared on it.
    void start(QList<LearningWordData> words)
    {
        QList<ProgressiveWordPtr> members;
        for (const LearningWordData &w : words)
            members.append(ProgressiveLearningWord::create(w));
        group = std::make_shared<ProgressiveLearningGroup>(members, random);
        group->currentStage = LearningStage::matching;
        helper.prepareGame(*group);
        ASSERT_TRUE(helper.gameData.value());
    }
    // Reads the helper's current value on each call and dereferences it, so a game must have been
    // prepared first.
    const MatchingGameData &game() const { return *helper.gameData.value(); }
    /// Card positions showing pair `p` on each side.
    int leftOf(int p) const { return int(game().rerororOrder.indexOf(p)); }
    int rightOf(int p) const { return int(game().chineseOrder.indexOf(p)); }
    // Returns the answer of the second tap, which is true only once every pair is rightly joined.
    // False therefore does not mean the join was wrong.
    bool join(int rPair, int cPair)
    {
        helper.handleSelection(leftOf(rPair), true);
        return helper.handleSelection(rightOf(cPair), false);
    }

    fw::ScopedManualClock clock;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    std::shared_ptr<EffectRandom> random = std::make_shared<EffectRandom>(5);
    ProgressiveMatchingHelper helper{ speech, random };
    ProgressiveGroupPtr group;
};

} // namespace

TEST_F(ProgressiveMatchingTest, WordsWithTheSameTranslationMatchEitherWay)
{
    // Pairs 0 and 1 share the translation 家, so joining 0 with 1 and 1 with 0 is right both ways.
    // Correctness goes by the translation, not the pair number.
    start({ word("1", "дом", "家"), word("2", "дома", "家"), word("3", "кот", "猫") });
    EXPECT_FALSE(join(0, 1)) << "right, but not finished";
    EXPECT_TRUE(game().isCorrectJoin(0, 1));
    EXPECT_FALSE(join(1, 0));
    EXPECT_TRUE(join(2, 2)) << "every pair joined rightly";
    EXPECT_EQ(speech->spokenTexts(), (QStringList{ "дом", "дома", "кот" })) << "each right join speaks its word";
    EXPECT_EQ(fw::Haptics::instance().requests().count(fw::Haptics::Kind::mediumImpact), 3);

    // Returns the number of right pairs and also writes the result into each word of the group.
    EXPECT_EQ(helper.checkResults(*group), 3);
    for (const ProgressiveWordPtr &w : group->words)
        EXPECT_EQ(w->matchingCorrect, true) << w->text().toStdString();
}

TEST_F(ProgressiveMatchingTest, AWrongJoinComesApartByItselfOrByATap)
{
    start({ word("1", "дом", "房子"), word("2", "кот", "猫") });
    QList<QPair<int, int>> wrongCalls;
    helper.onWrongMatchCallback = [&](int r, int c) { wrongCalls.append({ r, c }); };

    EXPECT_FALSE(join(0, 1));
    // The callback reports card positions, not pair numbers, hence the conversion.
    EXPECT_EQ(wrongCalls, (QList<QPair<int, int>>{ { leftOf(0), rightOf(1) } }));
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{ fw::Haptics::Kind::heavyImpact });
    EXPECT_EQ(game().matchOf(0), 1) << "shown as wrong for a while";
    EXPECT_EQ(helper.selectedRerororIndex.value(), -1) << "the selection is cleared after a join";
    clock.clock.advance(1199);
    EXPECT_EQ(game().matchOf(0), 1);
    clock.clock.advance(1);
    EXPECT_EQ(game().matchOf(0), -1) << "gone after 1.2 s";

    // A tap on the wrong pair's card clears it at once; the timer then finds nothing.
    EXPECT_FALSE(join(1, 0));
    // One tap does two things here: it takes the wrong pair apart and selects the tapped card.
    helper.handleSelection(leftOf(1), true);
    EXPECT_EQ(game().matchOf(1), -1);
    EXPECT_EQ(helper.selectedRerororKey.value(), QStringLiteral("кот|") + QString::number(leftOf(1)));
    clock.clock.advance(1200);
    EXPECT_EQ(game().matchOf(1), -1);
}

TEST_F(ProgressiveMatchingTest, ARightJoinWithinTheClearingTimeStays)
{
    // The wrong join at 0 ms is due to be cleared at 1200 ms. Pair 0 is joined rightly at 600 ms,
    // so the first timer fires while a newer join is in its place and must not remove it.
    start({ word("1", "дом", "房子"), word("2", "кот", "猫") });
    EXPECT_FALSE(join(0, 1));
    clock.clock.advance(600);
    EXPECT_FALSE(join(0, 0));
    clock.clock.advance(600);
    EXPECT_EQ(game().matchOf(0), 0) << "the late clearing leaves the newer join alone";
    EXPECT_TRUE(join(1, 1));
}

TEST_F(ProgressiveMatchingTest, TapsOutsideTheGameAreIgnored)
{
    EXPECT_FALSE(helper.handleSelection(0, true)) << "no game yet";
    start({ word("1", "дом", "房子") });
    // With one pair, position 0 is the only valid one on either side, so 1 is already past the
    // end.
    EXPECT_FALSE(helper.handleSelection(-1, true));
    EXPECT_FALSE(helper.handleSelection(1, true));
    EXPECT_FALSE(helper.handleSelection(5, false));
    EXPECT_EQ(helper.selectedRerororIndex.value(), -1);
    EXPECT_TRUE(join(0, 0)) << "a one-word game ends with its one join";

    ProgressiveLearningGroup empty({}, random);
    empty.currentStage = LearningStage::matching;
    const MatchingGamePtr before = helper.gameData.value();
    helper.prepareGame(empty);
    // Compares pointers: the very same game object has to remain, not an equal new one.
    EXPECT_EQ(helper.gameData.value(), before) << "an empty stage keeps the old game";
}
