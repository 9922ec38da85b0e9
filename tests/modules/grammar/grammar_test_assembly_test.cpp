/*
 * Checks how the controller's startTest puts together a test of forty questions: first from twelve
 * chain links, then from fall-back questions, then by repeating the list from its head. AsmChain
 * replaces the links with ones that return numbered questions and count their calls, so the tests
 * see both the result and how far the chain was asked. asmIds and asmRun reduce result and
 * expectation to id lists that can be compared directly. The last test goes on to answer the
 * questions and reads the progress of the topic.
 */
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"

#include <gtest/gtest.h>

namespace {

// Makes questions whose right answer is always index 1, under the topic id that was asked for. A
// count of 0 gives an empty list, the answer of a link that does not know the topic.
GrammarQuestionList asmQuestions(const QString &prefix, int count, const QString &topicId)
{
    GrammarQuestionList out;
    for (int n = 1; n <= count; ++n)
        out.append(
            GrammarQuestion(QStringLiteral("%1_%2").arg(prefix).arg(n), topicId, QStringLiteral("选择：%1").arg(n),
                { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") }, 1,
                QStringLiteral("e")));
    return out;
}

/// Twelve links; link i (1-based) gives `sizes[i-1]` questions "l<i>_<n>" and counts its calls.
struct AsmChain {
    // calls gets its twelve slots here, before any link runs, because the links increment them by
    // index.
    explicit AsmChain(QList<int> sizes) : sizes(std::move(sizes)) { calls.fill(0, 12); }

    // Each link captures this chain by pointer, so the chain must outlive the controller that
    // holds the links and must not be moved.
    QList<GrammarController::Link> links()
    {
        QList<GrammarController::Link> out;
        for (int i = 0; i < 12; ++i)
            out.append([this, i](const QString &topicId) {
                ++calls[i];
                // value(i) gives 0 past the end of sizes, so a case lists only the leading links
                // and the rest answer empty.
                return asmQuestions(QStringLiteral("l%1").arg(i + 1), sizes.value(i), topicId);
            });
        return out;
    }

    QList<int> sizes;
    QList<int> calls;
};

QStringList asmIds(const GrammarQuestionList &qs)
{
    QStringList out;
    for (const GrammarQuestion &q : qs)
        out << q.id();
    return out;
}

// Appends prefix_from to prefix_to, both included, to the given ids. Nesting the calls builds the
// expectation link by link. With the default range of 1 to 0 nothing is added.
QStringList asmRun(QStringList ids, int from = 1, int to = 0, const QString &prefix = {})
{
    for (int n = from; n <= to; ++n)
        ids << QStringLiteral("%1_%2").arg(prefix).arg(n);
    return ids;
}

class GrammarTestAssemblyTest : public ::testing::Test {
protected:
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }

    // The controller ends with this function, but the question list is returned by value and the
    // chain belongs to the caller, who can still read the counts.
    GrammarQuestionList assemble(AsmChain &chain, const QString &topicId)
    {
        GrammarController controller({}, chain.links());
        controller.startTest(topicId);
        return controller.testQuestions.value();
    }
};

} // namespace

TEST_F(GrammarTestAssemblyTest, FortyFromTheChainThenTheFallBacksThenTheHeadAgain)
{
    struct Case {
        const char *what;
        QString topicId;
        QList<int> sizes;
        QStringList expected;
        // Links are asked in order until forty questions are reached. Sizes 30 and 30 stop after
        // two links; 20, 0 and 11 reach only 31, so all twelve are asked.
        int linksCalled;
    };
    const QStringList l1_30 = asmRun({}, 1, 30, QStringLiteral("l1"));
    const QStringList l1_first9 = l1_30.mid(0, 9);
    const Case cases[] = {
        { "30 + 10 cut, later links not asked", QStringLiteral("noun_cases"), { 30, 30 },
            asmRun(l1_30, 1, 10, QStringLiteral("l2")), 2 },
        { "30 + the sample + the first 9", QStringLiteral("adverbs"), { 30 },
            QStringList(l1_30) << QStringLiteral("q_default") << l1_first9, 12 },
        { "30 + two fall-backs + the first 8", QStringLiteral("verb_aspects"), { 30 },
            QStringList(l1_30) << QStringLiteral("q1_verb") << QStringLiteral("q2_verb") << l1_30.mid(0, 8), 12 },
        { "31 + one fall-back + the first 8", QStringLiteral("voice"), { 20, 0, 11 },
            [] {
                // 20 from the first link, 11 from the third and one fall-back make 32. The first 8
                // ids, l1_1 to l1_8, then fill the list to 40.
                QStringList head = asmRun(asmRun({}, 1, 20, QStringLiteral("l1")), 1, 11, QStringLiteral("l3"));
                head << QStringLiteral("q1_voice");
                return head + head.mid(0, 8);
            }(),
            12 },
        { "one link of 50 is cut to 40", QStringLiteral("tenses"), { 0, 50 }, asmRun({}, 1, 40, QStringLiteral("l2")),
            2 },
        { "40 from the links: no fall-back although the table has the id", QStringLiteral("noun_cases"),
            { 10, 10, 10, 10 },
            asmRun(asmRun(asmRun(asmRun({}, 1, 10, QStringLiteral("l1")), 1, 10, QStringLiteral("l2")), 1, 10,
                       QStringLiteral("l3")),
                1, 10, QStringLiteral("l4")),
            4 },
        { "a late link passing 40 is kept whole before the cut", QStringLiteral("x"),
            { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45 }, asmRun({}, 1, 40, QStringLiteral("l12")), 12 },
    };
    for (const Case &c : cases) {
        AsmChain chain(c.sizes);
        const GrammarQuestionList test = assemble(chain, c.topicId);
        EXPECT_EQ(asmIds(test), c.expected) << c.what;
        // Checks the links that must stay unasked as well, and that no link was asked twice.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(chain.calls[i], i < c.linksCalled ? 1 : 0) << c.what << ": link " << i + 1;
    }
}

// With no questions from links or table, the sample is the whole head and fills all forty places.
// "Noun_cases" shows that case matters, since the table knows noun_cases.
TEST_F(GrammarTestAssemblyTest, UnknownIdsGetFortyTimesTheSampleUnderTheAskedId)
{
    for (const QString &id : { QStringLiteral("all"), QString(), QStringLiteral("Noun_cases") }) {
        AsmChain chain({});
        const GrammarQuestionList test = assemble(chain, id);
        ASSERT_EQ(test.size(), 40) << id.toStdString();
        for (const GrammarQuestion &q : test) {
            EXPECT_EQ(q.id(), QStringLiteral("q_default"));
            EXPECT_EQ(q.topicId(), id);
            EXPECT_EQ(q.question(), QStringLiteral("这是一道示例题目"));
            EXPECT_EQ(q.options(),
                (QStringList{ QStringLiteral("选项A"), QStringLiteral("选项B"), QStringLiteral("选项C"),
                    QStringLiteral("选项D") }));
            EXPECT_EQ(q.correctIndex(), 0);
            EXPECT_TRUE(q.isSameRecord(test[0])) << "the top-up repeats the record, it does not copy it";
        }
    }
}

TEST_F(GrammarTestAssemblyTest, TwoFallBacksAlternateTwentyTimesEachWithTheAskedTopic)
{
    AsmChain chain({});
    const GrammarQuestionList test = assemble(chain, QStringLiteral("verb_aspects"));
    ASSERT_EQ(test.size(), 40);
    for (int i = 0; i < 40; ++i) {
        // The head holds two questions, so the top-up repeats them in turn: even positions get the
        // first and odd ones the second.
        EXPECT_EQ(test[i].id(), i % 2 == 0 ? QStringLiteral("q1_verb") : QStringLiteral("q2_verb")) << i;
        EXPECT_EQ(test[i].topicId(), QStringLiteral("verb_aspects"));
    }
    EXPECT_EQ(test[1].correctIndex(), 1);
    EXPECT_EQ(test[1].options().value(1), QStringLiteral("прочитать"));
}

// If answers were stored per question id or record, the wrong answer at 21 would overwrite the
// right one at 0, or the right one would count twice.
TEST_F(GrammarTestAssemblyTest, TheSameRecordTwiceIsGradedByPosition)
{
    AsmChain chain({ 20 });
    GrammarTopic topic;
    topic.id = QStringLiteral("nowhere");
    // The topic source supplies one topic, so that the finished test has an entry whose progress
    // can be read.
    GrammarController controller([topic] { return QList<GrammarTopic>{ topic }; }, chain.links());
    controller.onInit();
    controller.startTest(QStringLiteral("nowhere"));
    const GrammarQuestionList test = controller.testQuestions.value();
    ASSERT_EQ(test.size(), 40);
    // The links give 20 questions, positions 0 to 19. The sample follows at 20 and the head starts
    // again at 21, so position 21 repeats position 0.
    EXPECT_EQ(test[20].id(), QStringLiteral("q_default"));
    ASSERT_TRUE(test[21].isSameRecord(test[0])) << "after the sample, the head again";
    // Right at position 0 only; its repeat at 21 is answered wrong.
    for (int i = 0; i < 40; ++i) {
        // Adding 1 modulo 4 always gives a wrong but valid option: the link questions move from 1
        // to 2 and the sample from 0 to 1.
        controller.submitAnswer(i == 0 ? test[i].correctIndex() : (test[i].correctIndex() + 1) % 4);
        controller.nextQuestion();
    }
    EXPECT_FALSE(controller.isTestMode.value());
    // One right answer among forty positions. Counting the repeat at 21 as right too would give
    // 2/40.
    EXPECT_DOUBLE_EQ(controller.topics.value()[0].progress, 1.0 / 40);
}
