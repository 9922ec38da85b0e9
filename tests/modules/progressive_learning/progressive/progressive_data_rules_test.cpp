/*
 * These tests pin three rules of ProgressiveLearningDataService: how a word list is cut into
 * groups, when a word counts as correctly answered, and which words of a run become records. They
 * need neither clock nor event loop, since each one feeds fixed words to the service and compares
 * the returned value. The last two rules build on each other, because a record carries the verdict
 * of the correctness rule.
 */
#include "modules/progressive_learning/progressive_test_words.h"
#include "modules/progressive_learning/services/progressive_learning_data_service.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

namespace {

using progressivetest::rated;
using progressivetest::word;
using Changes = ProgressiveLearningWord::Changes;

// The number in each id is the word's place in the list, so an expected position can be read
// straight from the id.
QList<LearningWordData> numberedWords(int n)
{
    QList<LearningWordData> words;
    for (int i = 0; i < n; ++i)
        words.append(
            word(QStringLiteral("w%1").arg(i), QStringLiteral("слово%1").arg(i), QStringLiteral("词%1").arg(i)));
    return words;
}

} // namespace

TEST(ProgressiveDataRules, WordsAreCutIntoGroupsInBookOrder)
{
    // The first dependency is null, so cutting groups has to work without it.
    ProgressiveLearningDataService service(nullptr, std::make_shared<EffectRandom>(1));
    struct Case {
        int words;
        int size;
        QList<int> sizes;
    };
    // The last group takes the remainder, as in 23 by 10 giving 10, 10 and 3. No words give no
    // groups at all, not one empty group.
    const Case cases[] = {
        { 23, 10, { 10, 10, 3 } }, { 20, 5, { 5, 5, 5, 5 } }, { 4, 5, { 4 } }, { 1, 20, { 1 } }, { 0, 5, {} },
        { 3, 0, { 1, 1, 1 } }, // a size below one never loops for ever
    };
    for (const Case &c : cases) {
        const QList<ProgressiveGroupPtr> groups = service.createGroups(numberedWords(c.words), c.size);
        QList<int> sizes;
        for (const ProgressiveGroupPtr &g : groups) {
            sizes.append(int(g->words.size()));
            EXPECT_EQ(g->currentStage, LearningStage::wordDetail);
            EXPECT_EQ(g->currentWordIndex, 0);
        }
        EXPECT_EQ(sizes, c.sizes) << c.words << " words by " << c.size;
    }
    // With groups of ten, the second starts at w10 and the third holds w20 to w22. This checks the
    // order, which the sizes alone would not show.
    const QList<ProgressiveGroupPtr> groups = service.createGroups(numberedWords(23), 10);
    EXPECT_EQ(groups.at(1)->words.first()->wordId(), QStringLiteral("w10"));
    EXPECT_EQ(groups.at(2)->words.last()->wordId(), QStringLiteral("w22"));
    EXPECT_FALSE(groups.at(0)->words.first()->userChoice.has_value()) << "new words are unrated";
}

TEST(ProgressiveDataRules, CorrectnessFollowsTheRatingThenTheResults)
{
    const LearningWordData data = word(QStringLiteral("x"), QStringLiteral("дом"), QStringLiteral("房子"));
    struct Case {
        const char *what;
        std::optional<UserChoice> choice;
        Changes results;
        bool correct;
    };
    // Each of these sets only the results its case is about. A result left unset must not count as
    // wrong, or the listening case below would fail on its missing choice, spelling and match.
    Changes mcWrong;
    mcWrong.multipleChoiceCorrect = false;
    Changes spellWrong;
    spellWrong.spellingCorrect = false;
    Changes matchWrong;
    matchWrong.matchingCorrect = false;
    Changes listeningWrong;
    listeningWrong.listeningCorrect = false;
    listeningWrong.sentenceFillCorrect = false;
    Changes allRight;
    allRight.multipleChoiceCorrect = true;
    allRight.spellingCorrect = true;
    allRight.matchingCorrect = true;
    // The rating is looked at first: without one the word is not correct whatever the results, and
    // know or vague makes it correct despite a wrong choice. Only unknown falls through to choice,
    // spelling and matching.
    const Case cases[] = {
        { "unrated", std::nullopt, allRight, false },
        { "know", UserChoice::know, mcWrong, true },
        { "vague with a wrong choice", UserChoice::vague, mcWrong, true },
        { "unknown, wrong choice", UserChoice::unknown, mcWrong, false },
        { "unknown, wrong spelling", UserChoice::unknown, spellWrong, false },
        { "unknown, wrong match", UserChoice::unknown, matchWrong, false },
        { "unknown, only listening and sentence wrong", UserChoice::unknown, listeningWrong, true },
        { "unknown, all right", UserChoice::unknown, allRight, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgressiveLearningDataService::isWordCorrectlyAnswered(*rated(data, c.choice, c.results)), c.correct)
            << c.what;
}

TEST(ProgressiveDataRules, RecordsHoldEachInteractedIdOnceInSessionOrder)
{
    Changes mcWrong;
    mcWrong.multipleChoiceCorrect = false;
    Changes listeningOnly;
    listeningOnly.listeningCorrect = true;
    listeningOnly.sentenceFillCorrect = true;
    Changes spelled;
    spelled.spellingCorrect = true;
    // "b" has only listening and sentence results, so it yields no record. "c" is unrated too, but
    // its spelling result counts as interaction, and it is recorded as false because an unrated
    // word is never correct.
    const auto first = std::make_shared<ProgressiveLearningGroup>(QList<ProgressiveWordPtr>{
        rated(word("a", "дом", "房子"), UserChoice::unknown, mcWrong),
        rated(word("b", "кот", "猫"), std::nullopt, listeningOnly),
        rated(word("", "пусто", "空"), UserChoice::know),
        rated(word("c", "сок", "果汁"), std::nullopt, spelled),
    });
    const auto second = std::make_shared<ProgressiveLearningGroup>(QList<ProgressiveWordPtr>{
        rated(word("a", "дом", "房子"), UserChoice::know),
        rated(word("d", "лес", "森林"), UserChoice::vague),
        rated(word("e", "мир", "世界"), std::nullopt),
    });
    // The null group has to be skipped. "a" comes again in the second group with a better rating,
    // but its earlier false record stands.
    const ProgressiveLearningDataService::RecordList records
        = ProgressiveLearningDataService::collectRecords({ first, second, nullptr });
    const ProgressiveLearningDataService::RecordList expected = { { "a", false }, { "c", false }, { "d", true } };
    EXPECT_EQ(records, expected) << "the first 'a' wins; listening and sentence results alone, empty ids and "
                                    "untouched words are left out";
}
