// The nine supplementary lists the dispatcher compares first (clauses, mood, government, phonetics,
// style, cases, aspect, prepositions, verbs of motion): the figures that hold over the group as a
// whole, the two lists that end with another topic's block, and the tests they make through the chain.
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_bank_validator.h"
#include "modules/grammar/services/grammar_test_bank_supplement.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Checks nine lists in two ways: read straight from the repository, and as they come out of the
// dispatcher and the controller. The direct reading gives the group's totals and the exceptions by
// id. The dispatcher's answers are compared in full, ids and topics in order, because two lists
// carry a second block with another topic. The controller's tests are then checked for length, for
// their closing questions and for a single topic throughout. The fixture sets the repository root
// before each test, and the tests first make sure that no list is pending.
const char *const kFourthGroupLists[] = { "complex_sentences", "mood_modality", "lexical_grammar", "phonetic_grammar",
    "stylistic_grammar", "noun_cases", "verb_aspects", "prepositions", "verbs_of_motion" };

// Turns a bare name into the repository's key: "noun_cases" becomes
// "grammar_test_bank_supplement/noun_cases".
QString fourthGroupList(const char *name)
{
    return QStringLiteral("grammar_test_bank_supplement/") + QLatin1String(name);
}

/// "<prefix>_<from>" … "<prefix>_<to>".
QStringList fourthGroupIds(const char *prefix, int from, int to)
{
    QStringList ids;
    // Both ends are included, so 31 to 50 gives 20 ids; a start above the end gives an empty list.
    for (int n = from; n <= to; ++n)
        ids << QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(n);
    return ids;
}

class GrammarSupplementFourthGroupTest : public ::testing::Test {
protected:
    // The repository is one shared instance, so the root is set again before each test.
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
    GrammarBankRepository &repo() { return GrammarBankRepository::instance(); }

    /// Every list of the group is written: none is pending any more.
    ::testing::AssertionResult allWritten()
    {
        // Returns a result instead of asserting here, so that the caller's ASSERT_TRUE ends the
        // test itself. The first pending list is the one named.
        for (const char *name : kFourthGroupLists) {
            if (repo().isPending(fourthGroupList(name)))
                return ::testing::AssertionFailure() << name << " is pending";
        }
        return ::testing::AssertionSuccess();
    }

    // Keeps order and repeats, so comparing two results checks sequence and length at once.
    static QStringList idsOf(const GrammarQuestionList &qs)
    {
        QStringList ids;
        for (const GrammarQuestion &q : qs)
            ids << q.id();
        return ids;
    }
};

} // namespace

TEST_F(GrammarSupplementFourthGroupTest, TheGroupAddsUpAcrossItsNineLists)
{
    ASSERT_TRUE(allWritten());
    int questions = 0;
    int four = 0;
    int two = 0;
    QSet<QString> ids;
    QStringList secondRight; // two-option questions whose right option is the negative one
    QStringList twoOffJudgement; // two-option questions on another kind of stem
    for (const char *name : kFourthGroupLists) {
        for (const GrammarQuestion &q : repo().list(fourthGroupList(name))) {
            ++questions;
            EXPECT_FALSE(ids.contains(q.id())) << q.id().toStdString() << " repeats within the group";
            ids.insert(q.id());
            // Four-option questions leave the loop here; the lists below therefore hold ids from
            // the remaining questions only.
            if (q.options().size() == 4) {
                ++four;
                continue;
            }
            ++two;
            // Index 1 is the second of the two options.
            if (q.correctIndex() == 1)
                secondRight << q.id();
            if (GrammarBankValidator::stemKind(q.question()) != QStringLiteral("判断"))
                twoOffJudgement << q.id();
        }
    }
    // The two option counts add up to this total: 259 + 49 = 308.
    EXPECT_EQ(questions, 308);
    EXPECT_EQ(four, 259);
    EXPECT_EQ(two, 49);
    // The comparison is ordered, so the ids stand in the order of the group's lists and, within a
    // list, in the order of its questions.
    EXPECT_EQ(secondRight,
        (QStringList{ QStringLiteral("complex_sup_7"), QStringLiteral("complex_sup_15"),
            QStringLiteral("complex_sup_19"), QStringLiteral("stylistic_sup_39"), QStringLiteral("prep_sup_3") }));
    EXPECT_EQ(twoOffJudgement, QStringList{ QStringLiteral("phonetic_sup_32") });
}

TEST_F(GrammarSupplementFourthGroupTest, TwoListsEndWithABlockOfAnotherTopic)
{
    ASSERT_TRUE(allWritten());
    struct Block {
        const char *topicId; ///< the id the dispatcher is asked
        const char *prefix;
        int from;
        int to;
        const char *blockTopicId;
    };
    // One inner list for each topic asked, with its blocks in the order they must come back. The
    // lengths are 30 + 20 = 50, 28 + 20 = 48, and 30. The id prefix and the topic are given
    // separately because ids 31 to 50 start with verb_aspect_sup or noun_sup while the dispatcher
    // is asked for another topic.
    const QList<QList<Block>> lists{
        { { "noun_cases", "noun_sup", 1, 30, "noun_cases" },
            { "noun_cases", "verb_aspect_sup", 31, 50, "verb_aspects" } },
        { { "complex_sentences", "complex_sup", 1, 28, "complex_sentences" },
            { "complex_sentences", "noun_sup", 31, 50, "noun_cases" } },
        { { "verb_aspects", "verb_sup", 1, 30, "verb_aspects" } },
    };
    for (const QList<Block> &blocks : lists) {
        // Only the first block's topic is asked for; later blocks repeat it for the reader.
        const QString topicId = QString::fromLatin1(blocks.first().topicId);
        SCOPED_TRACE(blocks.first().topicId);
        const GrammarQuestionList qs = GrammarTestBankSupplement::getSupplementTests(topicId);
        QStringList expectedIds;
        QStringList expectedTopics;
        for (const Block &b : blocks) {
            expectedIds += fourthGroupIds(b.prefix, b.from, b.to);
            // Adds one topic for each id, so the two expected lists stay in step.
            for (int n = b.from; n <= b.to; ++n)
                expectedTopics << QString::fromLatin1(b.blockTopicId);
        }
        QStringList topics;
        for (const GrammarQuestion &q : qs)
            topics << q.topicId();
        EXPECT_EQ(idsOf(qs), expectedIds);
        EXPECT_EQ(topics, expectedTopics);
    }
    // Drops the first question and appends another to the caller's list, then asks the dispatcher
    // again to see that its answer still has 50.
    GrammarQuestionList changed = GrammarTestBankSupplement::getSupplementTests(QStringLiteral("noun_cases"));
    changed.removeFirst();
    changed.append(changed.first());
    EXPECT_EQ(GrammarTestBankSupplement::getSupplementTests(QStringLiteral("noun_cases")).size(), 50)
        << "a caller's change to its list leaves the next answer whole";
}

TEST_F(GrammarSupplementFourthGroupTest, PhoneticsAndStyleAreTheirWholeListsAndCasesNeverReachTheAspectBlock)
{
    ASSERT_TRUE(allWritten());
    struct Expected {
        const char *topicId;
        const char *prefix; ///< the last questions of the test, numbered from 1
        int count;
    };
    const Expected cases[] = {
        { "phonetic_grammar", "phonetic_sup", 40 },
        { "stylistic_grammar", "stylistic_sup", 40 },
        { "noun_cases", "noun_sup", 10 },
        { "verbs_of_motion", "motion_verb_sup", 10 },
        { "complex_sentences", "complex_sup", 10 },
        { "verb_aspects", "verb_sup", 10 },
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.topicId);
        // A new controller for each topic, so nothing carries over from the test started before.
        GrammarController controller;
        controller.startTest(QString::fromLatin1(c.topicId));
        const GrammarQuestionList test = controller.testQuestions.value();
        // The length must hold before the tail is cut, since the start of the tail is worked out
        // from 40.
        ASSERT_EQ(test.size(), 40);
        // With a count of 40 the tail starts at 0 and is the whole test. With 10 it starts at
        // index 30, so places 31 to 40 must carry ids 1 to 10 again; for noun_cases that is where
        // the aspect block would otherwise begin.
        EXPECT_EQ(idsOf(test.mid(40 - c.count)), fourthGroupIds(c.prefix, 1, c.count));
        // Covers all 40 questions, so one from another topic's block fails here wherever it
        // stands.
        for (const GrammarQuestion &q : test)
            EXPECT_EQ(q.topicId(), QString::fromLatin1(c.topicId)) << q.id().toStdString();
    }
    // The ids of verbs_of_motion repeat those of the motion_verbs list, on other questions.
    const GrammarQuestionList motion = repo().list(fourthGroupList("verbs_of_motion"));
    const GrammarQuestionList other = repo().list(QStringLiteral("grammar_test_bank_supplement/motion_verbs"));
    // Keeps the index into the other list in range; that list may be longer.
    ASSERT_GE(other.size(), motion.size());
    for (int i = 0; i < motion.size(); ++i) {
        // The same id at the same place stands for two different questions, so an id alone does
        // not identify a question across lists.
        EXPECT_EQ(motion[i].id(), other[i].id());
        EXPECT_NE(motion[i].question(), other[i].question()) << motion[i].id().toStdString();
        EXPECT_NE(motion[i].topicId(), other[i].topicId()) << motion[i].id().toStdString();
    }
}
