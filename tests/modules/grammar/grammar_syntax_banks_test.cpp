// Links 6 to 8 of the test chain: the three syntax dispatchers over the thirteen syntax topics,
// their hand-on, odd ids, fresh lists on every call, a bank file that cannot be read, and the
// text rules the banks of links 6 to 12 keep.
#include "modules/grammar/grammar_fixture.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_test_part_two.h"
#include "support/log_capture.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using SyntaxDispatcher = std::function<GrammarQuestionList(const QString &)>;

// Ties a topic id to the prefix of its question ids, which is often shorter: detached_adverbials
// numbers its questions detached_adv_1 to detached_adv_40. The part decides which dispatcher
// counts as the owner in the tests below.
struct SyntaxTopic {
    const char *topicId;
    const char *prefix;
    int part; ///< the class that owns the topic: 1 GrammarTestSyntax, 2 its Part2, 3 its Part3
};

// The thirteen topics in the order of the first dispatcher's comparisons.
const SyntaxTopic kSyntaxTopics[] = {
    { "parenthetical_words", "parenthetical", 1 },
    { "apposition", "apposition", 1 },
    { "detached_attributes", "detached_attr", 1 },
    { "detached_adverbials", "detached_adv", 1 },
    { "direct_indirect_speech", "direct_indirect", 1 },
    { "elliptical_sentences", "elliptical", 1 },
    { "inversion", "inversion", 1 },
    { "infinitive_sentences", "infinitive", 2 },
    { "nominative_sentences", "nominative", 2 },
    { "two_part_one_part_sentences", "two_one_part", 2 },
    { "comparative_structures", "comparative", 3 },
    { "negative_structures", "negative", 3 },
    { "conjunctions", "conjunction", 3 },
};

// The static functions are held as std::function values so that the tests can choose one by part
// or loop over all three.
const SyntaxDispatcher kSyntax = &GrammarTestSyntax::getSyntaxTests;
const SyntaxDispatcher kSyntax2 = &GrammarTestSyntaxPart2::getSyntaxPart2Tests;
const SyntaxDispatcher kSyntax3 = &GrammarTestSyntaxPart3::getSyntaxPart3Tests;

// Builds the repository's name for a topic's list, bank and topic id joined by a slash. For
// conjunctions, part 3, that is "grammar_test_syntax_part3/conjunctions".
QString syntaxListOf(const SyntaxTopic &t)
{
    // Slot 0 is only a filler that lets the part number index the array directly, so a topic's
    // part must stay between 1 and 3.
    static const char *const banks[]
        = { "", "grammar_test_syntax", "grammar_test_syntax_part2", "grammar_test_syntax_part3" };
    return QStringLiteral("%1/%2").arg(QLatin1String(banks[t.part]), QLatin1String(t.topicId));
}

// Compares two lists position by position, so the same questions in another order count as
// different.
bool syntaxSameContent(const GrammarQuestionList &a, const GrammarQuestionList &b)
{
    // The sizes must agree first, because the loop indexes b with a's positions.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].hasSameContent(b[i]))
            return false;
    }
    return true;
}

class GrammarSyntaxBanksTest : public ::testing::Test {
protected:
    // Runs before each test of this fixture class. These tests expect the forty-question lists,
    // not the small ones that syntaxWriteBanks makes further down.
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
    GrammarBankRepository &repo() { return GrammarBankRepository::instance(); }
};

} // namespace

// Walks the thirteen topics and asks each dispatcher for each id. Handing on runs from the first
// class to the second and third, so a class later than the owner must answer with an empty list.
TEST_F(GrammarSyntaxBanksTest, EachSyntaxIdIsAnsweredByItsClassAndHandedOnUnchanged)
{
    int written = 0;
    for (const SyntaxTopic &t : kSyntaxTopics) {
        const QString id = QString::fromLatin1(t.topicId);
        const bool pending = repo().isPending(syntaxListOf(t));
        const GrammarQuestionList viaFirst = kSyntax(id);
        // For part 1 the owner's answer is the first dispatcher's own result, so the comparison
        // below tells something new only for parts 2 and 3.
        const GrammarQuestionList own = t.part == 1 ? viaFirst : t.part == 2 ? kSyntax2(id) : kSyntax3(id);
        EXPECT_TRUE(syntaxSameContent(viaFirst, own)) << t.topicId << ": the first dispatcher hands the id on";
        if (t.part == 3)
            EXPECT_TRUE(syntaxSameContent(kSyntax2(id), own)) << t.topicId << ": the second class hands it on as well";
        if (t.part != 3)
            EXPECT_TRUE(kSyntax3(id).isEmpty()) << t.topicId;
        if (t.part == 1)
            EXPECT_TRUE(kSyntax2(id).isEmpty()) << t.topicId << ": no dispatcher hands back";
        // ASSERT leaves the whole test, so the first pending topic also ends the checks of the
        // topics after it.
        ASSERT_FALSE(pending) << t.topicId << ": no list is pending any more";
        ++written;
        // The loop below reads own[0] to own[39], so a shorter list has to stop the test here.
        ASSERT_EQ(own.size(), 40) << t.topicId;
        for (int n = 1; n <= 40; ++n) {
            // Question numbers start at 1 and list positions at 0, hence n - 1. This pins the
            // order as well as the ids.
            EXPECT_EQ(own[n - 1].id(), QStringLiteral("%1_%2").arg(QLatin1String(t.prefix)).arg(n)) << t.topicId;
            EXPECT_EQ(own[n - 1].topicId(), id);
        }
    }
    EXPECT_EQ(written, int(std::size(kSyntaxTopics))) << "every syntax list is written";
}

// Pins single answers and the layout of one whole list. Indexes are zero-based, so inversion[25]
// is the question with id inversion_26.
TEST_F(GrammarSyntaxBanksTest, TheNamedQuestionsOfTheFirstClassKeepTheirKeys)
{
    const GrammarQuestionList inversion = kSyntax(QStringLiteral("inversion"));
    ASSERT_EQ(inversion.size(), 40);
    EXPECT_EQ(inversion[25].correctIndex(), 1);
    EXPECT_EQ(inversion[6].correctIndex(), 0);
    // Question 7 offers the summary as its last option while its key is 0. A rule that took the
    // summary as right wherever it appears would break this question.
    EXPECT_EQ(inversion[6].options().last(), QStringLiteral("以上都可以")) << "the summary option is there and wrong";

    const GrammarQuestionList parenthetical = kSyntax(QStringLiteral("parenthetical_words"));
    ASSERT_EQ(parenthetical.size(), 40);
    // value() gives an empty string for an index outside the options, so a bad key shows up as a
    // failed comparison instead of an out-of-range access.
    EXPECT_EQ(parenthetical[23].options().value(int(parenthetical[23].correctIndex())), QStringLiteral("错误"));
    EXPECT_EQ(parenthetical[12].correctIndex(), 3);
    EXPECT_EQ(parenthetical[12].options().value(3), QStringLiteral("以上都可以"));
    for (const GrammarQuestion &q : parenthetical)
        EXPECT_EQ(q.options().size() == 2, q.question().startsWith(QStringLiteral("判断："))) << q.id().toStdString();

    const GrammarQuestionList apposition = kSyntax(QStringLiteral("apposition"));
    ASSERT_EQ(apposition.size(), 40);
    // Groups the positions 1 to 40 by the kind of their stem. They are added in rising order, so
    // the expected lists are sorted. The four lists hold 11, 10, 9 and 10 positions, which makes
    // 40 and leaves no room for a fifth kind.
    QMap<QString, QList<int>> kinds;
    for (int n = 1; n <= 40; ++n)
        kinds[GrammarBankValidator::stemKind(apposition[n - 1].question())] << n;
    EXPECT_EQ(kinds[QStringLiteral("选择")], (QList<int>{ 1, 3, 7, 11, 15, 19, 23, 27, 30, 34, 38 }));
    EXPECT_EQ(kinds[QStringLiteral("填空")], (QList<int>{ 2, 6, 10, 14, 18, 22, 26, 31, 35, 39 }));
    EXPECT_EQ(kinds[QStringLiteral("翻译")], (QList<int>{ 4, 8, 13, 17, 21, 25, 29, 33, 37 }));
    EXPECT_EQ(kinds[QStringLiteral("判断")], (QList<int>{ 5, 9, 12, 16, 20, 24, 28, 32, 36, 40 }));
    EXPECT_EQ(apposition[0].options().size(), 4);
    EXPECT_EQ(apposition[0].correctIndex(), 0);
}

// Ids must match exactly: case, surrounding blanks and added characters all count. The cases also
// include a question id and a full list name, which look like valid keys but are not topic ids.
TEST_F(GrammarSyntaxBanksTest, AnyOtherIdGivesAnEmptyListFromEveryDispatcher)
{
    const QString huge = QString(10000, QLatin1Char('i'));
    // "inversion" has 9 characters, so 9991 blanks bring it to 10000. It would match if the lookup
    // trimmed its input or compared only the beginning.
    const QString longInversion = QStringLiteral("inversion") + QString(9991, QLatin1Char(' '));
    // The last case carries a trailing null character. QString counts it in the length, so the id
    // differs from "inversion", though a comparison of C strings would stop before it and see them
    // as equal.
    const QString cases[] = { QStringLiteral("Inversion"), QStringLiteral("inversion "), QStringLiteral(" inversion"),
        QString(), QStringLiteral("stress_patterns"), QStringLiteral("noun_cases"), QStringLiteral("CONJUNCTIONS"),
        QStringLiteral("conjunctions\n"), QStringLiteral("inversion_1"),
        QStringLiteral("grammar_test_syntax/inversion"), huge, longInversion, QStringLiteral("inversion") + QChar(0) };
    ASSERT_EQ(longInversion.size(), 10000);
    for (const QString &id : cases) {
        for (const SyntaxDispatcher &d : { kSyntax, kSyntax2, kSyntax3 })
            EXPECT_TRUE(d(id).isEmpty()) << '"' << id.left(40).toStdString() << "\" (" << id.size() << " characters)";
    }
}

// Changes one returned list in several ways and asks again each time. A list shared between
// callers would let one test session alter the questions of the next.
TEST_F(GrammarSyntaxBanksTest, EveryCallGivesAListOfItsOwn)
{
    GrammarQuestionList first = kSyntax(QStringLiteral("detached_adverbials"));
    ASSERT_EQ(first.size(), 40);
    // Fetched before any edit, this list is the reference that later answers are compared with.
    const GrammarQuestionList kept = kSyntax(QStringLiteral("detached_adverbials"));

    QStringList options = first[0].options();
    options[0] = QStringLiteral("changed");
    // Replaces the whole first element with a question that differs only in option 0, so the edit
    // touches the content and not just the length of the list.
    first[0] = GrammarQuestion(first[0].id(), first[0].topicId(), first[0].question(), options, first[0].correctIndex(),
        first[0].explanation());
    first.removeLast();
    GrammarQuestionList second = kSyntax(QStringLiteral("detached_adverbials"));
    ASSERT_EQ(second.size(), 40);
    EXPECT_TRUE(syntaxSameContent(second, kept)) << "editing one list leaves the next call unchanged";
    first.clear();
    EXPECT_TRUE(syntaxSameContent(kSyntax(QStringLiteral("detached_adverbials")), kept));
    // Editing the second list matters too: it shows that a later call's list is as independent as
    // the first one's.
    second.removeFirst();
    EXPECT_EQ(kSyntax(QStringLiteral("detached_adverbials")).size(), 40);
}

namespace {

/// The three syntax bank files in a fixture folder: the first class hands "b_topic" on to the
/// second and "c_topic" straight to the third; the second hands "c_topic" on.
void syntaxWriteBanks(GrammarFixtureBanks &f)
{
    // A row with "forwardedTo" names the class that owns the topic, and "list" names the list in
    // that class's bank. The row for a_topic has no "forwardedTo" because the first class answers
    // it itself.
    f.writeBank("grammar_test_syntax",
        Json{ { "dispatch",
            { { { "topicId", "a_topic" }, { "list", "grammar_test_syntax/a_topic" } },
                { { "topicId", "b_topic" }, { "forwardedTo", "GrammarTestSyntaxPart2" },
                    { "list", "grammar_test_syntax_part2/b_topic" } },
                { { "topicId", "c_topic" }, { "forwardedTo", "GrammarTestSyntaxPart3" },
                    { "list", "grammar_test_syntax_part3/c_topic" } } } } });
    f.writeBank("grammar_test_syntax_part2",
        Json{ { "dispatch",
            { { { "topicId", "b_topic" }, { "list", "grammar_test_syntax_part2/b_topic" } },
                { { "topicId", "c_topic" }, { "forwardedTo", "GrammarTestSyntaxPart3" },
                    { "list", "grammar_test_syntax_part3/c_topic" } } } } });
    f.writeBank("grammar_test_syntax_part3",
        Json{ { "dispatch", { { { "topicId", "c_topic" }, { "list", "grammar_test_syntax_part3/c_topic" } } } } });
    // The lists have 3, 2 and 4 questions, so the size of an answer alone tells which list it came
    // from.
    f.writeList("grammar_test_syntax/a_topic", GrammarFixtureBanks::questions("a", 3, "a_topic"));
    f.writeList("grammar_test_syntax_part2/b_topic", GrammarFixtureBanks::questions("b", 2, "b_topic"));
    f.writeList("grammar_test_syntax_part3/c_topic", GrammarFixtureBanks::questions("c", 4, "c_topic"));
}

} // namespace

TEST(GrammarSyntaxFixtureTest, TheHandOnReachesTheOwningClassInOneStep)
{
    GrammarFixtureBanks f;
    syntaxWriteBanks(f);
    // The fixture has to validate without problems before its answers mean anything. The later
    // tests add one defect each to this same set of files.
    EXPECT_EQ(f.install().validateAll().size(), 0);
    struct Case {
        const char *id;
        int first, second, third;
    };
    // Expected list sizes per dispatcher, where 0 means that the class does not know the id.
    // b_topic gives 2, 2, 0: the first class hands it on, the second owns it and the third has no
    // row for it.
    const Case cases[] = { { "a_topic", 3, 0, 0 }, { "b_topic", 2, 2, 0 }, { "c_topic", 4, 4, 4 } };
    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(kSyntax(id).size(), c.first) << c.id;
        EXPECT_EQ(kSyntax2(id).size(), c.second) << c.id;
        EXPECT_EQ(kSyntax3(id).size(), c.third) << c.id;
    }
    EXPECT_TRUE(syntaxSameContent(kSyntax(QStringLiteral("c_topic")), kSyntax3(QStringLiteral("c_topic"))));
    EXPECT_EQ(kSyntax(QStringLiteral("c_topic")).first().topicId(), QStringLiteral("c_topic"));
}

// Tries three kinds of bad file: JSON that breaks off, valid JSON with an array where the banks
// have an object, and an empty file.
TEST(GrammarSyntaxFixtureTest, ABankFileThatCannotBeReadLogsOneLineAndAnswersEmpty)
{
    for (const QByteArray &bytes : { QByteArray("{\"dispatch\": [ {\"topicId\": "), QByteArray("[]"), QByteArray() }) {
        GrammarFixtureBanks f;
        syntaxWriteBanks(f);
        // Written after syntaxWriteBanks, so it replaces only the first bank and leaves the other
        // two readable.
        f.writeRaw(QStringLiteral("grammar_test_syntax.json"), bytes);
        f.install();
        // The capture begins after install, so it counts only lines logged from here on, while the
        // lookups run.
        LogCapture log(QStringLiteral("GrammarBankRepository"));
        // Two rounds over three ids make six lookups, yet one line is expected. The failure must
        // therefore be remembered and not reported on every call.
        for (int round = 0; round < 2; ++round) {
            for (const char *id : { "a_topic", "b_topic", "c_topic" })
                EXPECT_TRUE(kSyntax(QString::fromLatin1(id)).isEmpty()) << id << " / " << bytes.toStdString();
        }
        ASSERT_EQ(log.lines.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(log.lines[0].secTag, QStringLiteral("grammar_test_syntax.json"));
        EXPECT_EQ(log.lines[0].level, LogLevel::error);
        // b_topic was empty through the first class because the row that hands it on sits in the
        // unreadable file. Asked directly, its owner still finds both questions.
        EXPECT_EQ(kSyntax2(QStringLiteral("b_topic")).size(), 2) << "the other classes still answer";
        EXPECT_EQ(kSyntax3(QStringLiteral("c_topic")).size(), 4);
    }
}

TEST(GrammarSyntaxFixtureTest, TheTextRulesOfABankHoldForEachOfItsLists)
{
    GrammarFixtureBanks f;
    syntaxWriteBanks(f);
    // Rules under "bankRules" are keyed by bank, so they reach a_topic but not the lists of the
    // other two banks.
    f.manifest["bankRules"]["grammar_test_syntax"]
        = Json{ { "scriptPureWords", true }, { "fillInBlankOnce", true }, { "explanationEnd", "。" } };
    Json broken = GrammarFixtureBanks::questions("a", 3, "a_topic");
    for (Json &q : broken)
        q["explanation"] = "解释。";
    // Only index 1, the question a_2, loses the closing mark. The other two satisfy the rule, so
    // exactly one problem must come out.
    broken[1]["explanation"] = "没有句号";
    f.writeList("grammar_test_syntax/a_topic", broken);
    f.writeList("grammar_test_syntax_part2/b_topic", GrammarFixtureBanks::questions("b", 2, "b_topic"));
    GrammarBankRepository &repo = f.install();
    QStringList texts;
    for (const GrammarBankProblem &p : repo.validateAll())
        texts << p.text();
    // The message quotes just the end of the offending text: the explanation has four characters
    // and the last three appear here.
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "grammar_test_syntax/a_topic.json list grammar_test_syntax/a_topic question a_2: explanations end in \"。\": "
        "ends in \"有句号\"")))
        << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(texts.size(), 1) << "b_topic's explanations lack it too, but its bank asks nothing: "
                               << texts.join(QLatin1Char('\n')).toStdString();
    // shape() returns the rules that apply to one list, with those of its bank already merged in.
    EXPECT_EQ(repo.shape(QStringLiteral("grammar_test_syntax/a_topic")).value("explanationEnd", std::string()), "。");
    EXPECT_FALSE(repo.shape(QStringLiteral("grammar_test_syntax_part2/b_topic")).contains("explanationEnd"));

    // The same a_2 still lacks the mark, so zero problems can only come from the list's entry
    // replacing the bank's rule.
    f.manifest["lists"]["grammar_test_syntax/a_topic"]["explanationEnd"] = "";
    EXPECT_EQ(f.install().validateAll().size(), 0) << "the list's own entry wins over its bank's rules";
}

TEST(GrammarSyntaxFixtureTest, ABankRuleWithATypoIsReported)
{
    GrammarFixtureBanks f;
    syntaxWriteBanks(f);
    // The key lacks the final s of "scriptPureWords", the spelling used in the test above.
    f.manifest["bankRules"]["grammar_test_syntax"] = Json{ { "scriptPureWord", true } };
    QStringList texts;
    for (const GrammarBankProblem &p : f.install().validateAll())
        texts << p.text();
    // Comparing the whole list demands exactly one problem. It is reported under a_topic, the list
    // that takes over the bank's rules, and not under the bank's name.
    EXPECT_EQ(texts,
        (QStringList{ QStringLiteral("bank_shapes.json list grammar_test_syntax/a_topic: known manifest "
                                     "keys only: unknown key \"scriptPureWord\"") }));
}
