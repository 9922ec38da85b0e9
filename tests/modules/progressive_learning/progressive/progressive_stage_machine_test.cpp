/*
 * Checks the rules that lead a group of words through the learning stages, without a server or a
 * controller. A ProgressiveLearningGroup picks the words its current stage asks, from their
 * ratings and results, and moveToNextStage() chooses the following stage from the same data.
 * ProgressiveLearningStageService then says whether a stage should be passed over, because it has
 * no words to ask or because a setting turns it off. Word objects are replaced and not edited,
 * which is why cached lists and copies get tests of their own.
 */
#include "support/controller_harness.h"

#include "global/user_manager.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/progressive_learning/progressive_test_words.h"
#include "modules/progressive_learning/services/progressive_learning_stage_service.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

namespace {

using progressivetest::rated;
using progressivetest::word;
using progressivetest::wordIdsOf;
using Changes = ProgressiveLearningWord::Changes;

const LearningWordData kA = word(QStringLiteral("a"), QStringLiteral("дом"), QStringLiteral("房子"));
const LearningWordData kB = word(QStringLiteral("b"), QStringLiteral("кот"), QStringLiteral("猫"));
const LearningWordData kC = word(QStringLiteral("c"), QStringLiteral("сок"), QStringLiteral("果汁"));

// Setting currentStage directly lets a test begin at any stage without playing up to it. The fixed
// seed makes the shuffles repeat from run to run, so expectations about a changed order cannot
// fail now and then by chance.
ProgressiveLearningGroup groupOf(QList<ProgressiveWordPtr> words, LearningStage stage, quint32 seed = 7)
{
    ProgressiveLearningGroup group(std::move(words), std::make_shared<EffectRandom>(seed));
    group.currentStage = stage;
    return group;
}

QSet<QString> idSet(const QList<ProgressiveWordPtr> &words)
{
    const QStringList ids = wordIdsOf(words);
    return QSet<QString>(ids.begin(), ids.end());
}

} // namespace

TEST(ProgressiveStageMachine, EachStageAsksTheWordsItsRuleSelects)
{
    Changes mcWrong;
    mcWrong.multipleChoiceCorrect = false;
    Changes spellWrong;
    spellWrong.spellingCorrect = false;
    // a: know, b: vague with a wrong choice, c: unrated with a wrong spelling.
    const QList<ProgressiveWordPtr> words
        = { rated(kA, UserChoice::know), rated(kB, UserChoice::vague, mcWrong), rated(kC, std::nullopt, spellWrong) };
    struct Case {
        LearningStage stage;
        QSet<QString> expected;
    };
    // Listening and spelling leave out a, the word rated know, and keep c, since a missing rating
    // does not count as know. The review stages look at results: b for its wrong choice, c for its
    // wrong spelling. Word detail, sentence and matching take all three whatever the rating.
    const Case cases[] = {
        { LearningStage::wordDetail, { "a", "b", "c" } },
        { LearningStage::listening, { "b", "c" } },
        { LearningStage::multipleChoice, { "c" } },
        { LearningStage::reviewWrong, { "b" } },
        { LearningStage::spelling, { "b", "c" } },
        { LearningStage::reviewSpellingWrong, { "c" } },
        { LearningStage::sentenceFill, { "a", "b", "c" } },
        { LearningStage::matching, { "a", "b", "c" } },
        { LearningStage::completed, {} },
    };
    for (const Case &c : cases) {
        // Each case needs a fresh group, because a group caches the word list of its stage.
        ProgressiveLearningGroup group = groupOf(words, c.stage);
        EXPECT_EQ(idSet(group.getWordsForCurrentStage()), c.expected) << learningStageText(c.stage).toStdString();
    }
}

TEST(ProgressiveStageMachine, TransitionsFollowTheResultsOfTheWords)
{
    Changes mcWrong;
    mcWrong.multipleChoiceCorrect = false;
    Changes mcRight;
    mcRight.multipleChoiceCorrect = true;
    Changes spellWrong;
    spellWrong.spellingCorrect = false;
    const QList<ProgressiveWordPtr> allKnow = { rated(kA, UserChoice::know), rated(kB, UserChoice::know) };
    const QList<ProgressiveWordPtr> knowAndVague = { rated(kA, UserChoice::know), rated(kB, UserChoice::vague) };
    const QList<ProgressiveWordPtr> oneWrongChoice
        = { rated(kA, UserChoice::know), rated(kB, UserChoice::unknown, mcWrong) };
    // This word separates two rules: the rating, and not the wrong answer, decides about spelling.
    // After the review the group therefore goes straight to the sentence stage.
    const QList<ProgressiveWordPtr> knowWithWrongChoice = { rated(kA, UserChoice::know, mcWrong) };
    const QList<ProgressiveWordPtr> oneWrongSpelling = { rated(kA, UserChoice::unknown, spellWrong) };
    const QList<ProgressiveWordPtr> unrated = { rated(kA, std::nullopt, mcRight) };
    struct Case {
        const char *what;
        QList<ProgressiveWordPtr> words;
        LearningStage from;
        LearningStage to;
    };
    // With all words known, listening still leads to multiple choice although that stage has
    // nothing to ask; passing it over is left to shouldSkipStage(). When b is unknown and its
    // choice wrong, the way is multiple choice, reviewWrong, spelling.
    const Case cases[] = {
        { "detail to listening", allKnow, LearningStage::wordDetail, LearningStage::listening },
        { "listening to choice", allKnow, LearningStage::listening, LearningStage::multipleChoice },
        { "all know skip spelling", allKnow, LearningStage::multipleChoice, LearningStage::sentenceFill },
        { "vague still spells", knowAndVague, LearningStage::multipleChoice, LearningStage::spelling },
        { "unrated still spells", unrated, LearningStage::multipleChoice, LearningStage::spelling },
        { "a wrong choice is reviewed", oneWrongChoice, LearningStage::multipleChoice, LearningStage::reviewWrong },
        { "review then spelling", oneWrongChoice, LearningStage::reviewWrong, LearningStage::spelling },
        { "review then sentence when all know", knowWithWrongChoice, LearningStage::reviewWrong,
            LearningStage::sentenceFill },
        { "a wrong spelling is reviewed", oneWrongSpelling, LearningStage::spelling,
            LearningStage::reviewSpellingWrong },
        { "right spelling to sentence", knowAndVague, LearningStage::spelling, LearningStage::sentenceFill },
        { "spelling review to sentence", oneWrongSpelling, LearningStage::reviewSpellingWrong,
            LearningStage::sentenceFill },
        { "sentence to matching", allKnow, LearningStage::sentenceFill, LearningStage::matching },
        { "matching to completed", allKnow, LearningStage::matching, LearningStage::completed },
        { "completed stays", allKnow, LearningStage::completed, LearningStage::completed },
    };
    for (const Case &c : cases) {
        ProgressiveLearningGroup group = groupOf(c.words, c.from);
        // A start value other than 0 makes the reset visible. Without the reset a new stage could
        // begin in the middle of its list or past its end.
        group.currentWordIndex = 3;
        group.moveToNextStage();
        EXPECT_EQ(group.currentStage, c.to) << c.what;
        EXPECT_EQ(group.currentWordIndex, 0) << c.what;
    }
}

TEST(ProgressiveStageMachine, StageListsAreStableWithinAStageAndReshuffledForTheNext)
{
    QList<ProgressiveWordPtr> words;
    // All words are unknown, so listening and multiple choice pick the same 12. That leaves the
    // order as the sole difference between the two lists.
    for (int i = 0; i < 12; ++i)
        words.append(rated(word(QString::number(i), QStringLiteral("слово") + QString::number(i), QStringLiteral("词")),
            UserChoice::unknown));
    ProgressiveLearningGroup group = groupOf(words, LearningStage::listening, 11);
    const QStringList first = wordIdsOf(group.getWordsForCurrentStage());
    EXPECT_EQ(wordIdsOf(group.getWordsForCurrentStage()), first) << "the cached list keeps its order";
    EXPECT_NE(first, wordIdsOf(words)) << "a non-detail stage is shuffled";
    group.moveToNextStage(); // multiple choice
    const QStringList next = wordIdsOf(group.getWordsForCurrentStage());
    EXPECT_EQ(QSet<QString>(next.begin(), next.end()), QSet<QString>(first.begin(), first.end()));
    EXPECT_NE(next, first) << "the next stage is shuffled afresh";

    ProgressiveLearningGroup detail = groupOf(words, LearningStage::wordDetail);
    EXPECT_EQ(wordIdsOf(detail.getWordsForCurrentStage()), wordIdsOf(words)) << "word detail keeps book order";
    // A rating replaces the word: the detail stage sees it at once, a cached stage list keeps the old one.
    Changes know;
    know.userChoice = UserChoice::know;
    const ProgressiveWordPtr replacement = words.first()->copyWith(know);
    ASSERT_TRUE(detail.replace(words.first(), replacement));
    EXPECT_EQ(detail.currentWord(), replacement);
    // Multiple choice leaves out words rated know, so a list built again would hold 11 ids.
    // Finding all 12 in the same order shows that the cached list stays in use within the stage.
    group.replace(group.words.at(0), replacement);
    EXPECT_EQ(wordIdsOf(group.getWordsForCurrentStage()), next);
}

TEST(ProgressiveStageMachine, IndexMovesAndCopiesKeepTheirBounds)
{
    ProgressiveLearningGroup group
        = groupOf({ rated(kA, std::nullopt), rated(kB, std::nullopt) }, LearningStage::wordDetail);
    group.moveToPreviousWord();
    EXPECT_EQ(group.currentWordIndex, 0);
    // Two moves take the index to 2, one past the last word. That position is allowed and marks
    // the end of the stage, so a caller of currentWord() has to expect null there.
    group.moveToNextWord();
    group.moveToNextWord();
    EXPECT_EQ(group.currentWord(), nullptr);
    EXPECT_TRUE(group.isCurrentStageCompleted());

    Changes wrong;
    wrong.multipleChoiceCorrect = false;
    const ProgressiveWordPtr answered = rated(kA, UserChoice::unknown, wrong);
    const ProgressiveWordPtr copy = answered->copyWith(Changes{});
    EXPECT_EQ(copy->multipleChoiceCorrect, false) << "an empty value never clears a result";
    EXPECT_EQ(copy->wordData, answered->wordData) << "the record is shared";
    EXPECT_NE(copy, answered);
}

// The skip rule depends on stored settings of the current user, so these tests need the harness
// with its sp store and runTask(), unlike the plain tests above.
class ProgressiveSkipRuleTest : public ControllerHarness { };

TEST_F(ProgressiveSkipRuleTest, AllKnownWordsGoFromChoiceStraightToTheSentenceStage)
{
    ProgressiveLearningStageService rule;
    ProgressiveLearningGroup group
        = groupOf({ rated(kA, UserChoice::know), rated(kB, UserChoice::know) }, LearningStage::listening);
    QList<LearningStage> passed;
    // The rule judges and the group moves, in turn, until a stage is to be played. Listening and
    // multiple choice have no words when both are known, and leaving multiple choice then goes
    // past spelling, so spelling does not appear in passed.
    while (rule.shouldSkipStage(group.currentStage, group)) {
        passed.append(group.currentStage);
        group.moveToNextStage();
    }
    EXPECT_EQ(passed, (QList<LearningStage>{ LearningStage::listening, LearningStage::multipleChoice }));
    EXPECT_EQ(group.currentStage, LearningStage::sentenceFill);
}

TEST_F(ProgressiveSkipRuleTest, SettingsSkipSpellingAndSentenceEvenWithWordsToAsk)
{
    ProgressiveLearningStageService rule;
    ProgressiveLearningGroup group = groupOf({ rated(kA, UserChoice::unknown) }, LearningStage::spelling);
    EXPECT_FALSE(rule.shouldSkipStage(LearningStage::spelling, group));
    EXPECT_FALSE(rule.shouldSkipStage(LearningStage::wordDetail, group));
    const QString user = UserManager::instance().getUserid();
    // The keys start with the user id, so a setting holds for one user. Spelling was not skipped a
    // moment ago with the same unknown word, so the setting alone makes the difference.
    runTask(sp->setBool(user + QStringLiteral("progressiveSpellingSkipped"), true));
    runTask(sp->setBool(user + QStringLiteral("progressiveSentenceReconstructionSkipped"), true));
    EXPECT_TRUE(rule.shouldSkipStage(LearningStage::spelling, group));
    group.currentStage = LearningStage::sentenceFill;
    EXPECT_TRUE(rule.shouldSkipStage(LearningStage::sentenceFill, group));
    EXPECT_FALSE(rule.shouldSkipStage(LearningStage::matching, group));
}
