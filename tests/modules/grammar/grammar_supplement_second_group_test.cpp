// The nine supplementary lists on reported speech, impersonal sentences, comparison, prepositions,
// numerals and pronouns: the figures that hold over the group as a whole (no list's manifest entry
// can see them), and the comparison test, the one of the nine that needs its fall-backs.
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const char *const kSecondGroupLists[]
    = { "reported_speech", "impersonal_sentences", "comparison", "compound_prepositions", "preposition_semantics",
          "numeral_special_usage", "ordinal_numerals", "demonstrative_pronouns", "pronoun_declension" };

QString secondGroupList(const char *name)
{
    return QStringLiteral("grammar_test_bank_supplement/") + QLatin1String(name);
}

class GrammarSupplementSecondGroupTest : public ::testing::Test {
protected:
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
    GrammarBankRepository &repo() { return GrammarBankRepository::instance(); }

    /// Every list of the group is written: none is pending any more.
    ::testing::AssertionResult allWritten()
    {
        for (const char *name : kSecondGroupLists) {
            if (repo().isPending(secondGroupList(name)))
                return ::testing::AssertionFailure() << name << " is pending";
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(GrammarSupplementSecondGroupTest, TheGroupAddsUpAcrossItsNineLists)
{
    ASSERT_TRUE(allWritten());
    int questions = 0;
    int four = 0;
    int two = 0;
    int repeated = 0;
    int catchAll = 0;
    QList<int> correct{ 0, 0, 0, 0 };
    QSet<QString> ids;
    for (const char *name : kSecondGroupLists) {
        for (const GrammarQuestion &q : repo().list(secondGroupList(name))) {
            ++questions;
            EXPECT_FALSE(ids.contains(q.id())) << q.id().toStdString() << " repeats within the group";
            ids.insert(q.id());
            ++correct[int(q.correctIndex())];
            if (q.options().size() == 4) {
                ++four;
                catchAll += q.options().contains(QStringLiteral("以上都可以")) ? 1 : 0;
                continue;
            }
            ++two;
            EXPECT_EQ(q.correctIndex(), 0) << q.id().toStdString() << ": every statement offered is true";
            // "判断：" or "填空：" and the statement the explanation may repeat word for word.
            repeated += q.explanation() == q.question().mid(3) ? 1 : 0;
        }
    }
    EXPECT_EQ(questions, 270);
    EXPECT_EQ(four, 212);
    EXPECT_EQ(two, 58);
    EXPECT_EQ(correct, (QList<int>{ 241, 19, 5, 5 }));
    EXPECT_EQ(catchAll, 14);
    EXPECT_EQ(repeated, 31) << "explanations that repeat their statement";
}

TEST_F(GrammarSupplementSecondGroupTest, TheComparisonTestIsItsThirtyThenBothFallBacksThenTheFirstEight)
{
    ASSERT_FALSE(repo().isPending(secondGroupList("comparison")));
    GrammarController controller;
    controller.startTest(QStringLiteral("comparison"));
    const GrammarQuestionList test = controller.testQuestions.value();
    QStringList expected;
    for (int n = 1; n <= 30; ++n)
        expected << QStringLiteral("comparison_%1").arg(n);
    expected << QStringLiteral("q1_comp") << QStringLiteral("q2_comp");
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("comparison_%1").arg(n);
    QStringList ids;
    for (const GrammarQuestion &q : test) {
        ids << q.id();
        EXPECT_EQ(q.topicId(), QStringLiteral("comparison")) << q.id().toStdString();
    }
    EXPECT_EQ(ids, expected);
    ASSERT_EQ(test.size(), 40);
    EXPECT_EQ(test[30].question(), QStringLiteral("\"更快\"的俄语表达是？"));
    EXPECT_EQ(test[31].question(), QStringLiteral("最高级的构成方式是？"));
    for (int i = 32; i < 40; ++i)
        EXPECT_TRUE(test[i].hasSameContent(test[i - 32])) << "position " << i + 1 << " repeats " << i - 31;
}
