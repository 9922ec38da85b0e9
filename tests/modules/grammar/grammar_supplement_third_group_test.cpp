// The eleven supplementary lists on declension, gender and number, word order, gerunds, participles,
// conditionals, voice, agreement, numerals, pronouns and tenses: the figures that hold over the group
// as a whole, the closing statements, the order of a gerund question's forms, and the declension test.
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_bank_validator.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks eleven lists for their joint totals and for rules that tie a question's stem, options and
// explanation together. One helper examines the order of word forms in gerund questions and
// answers with a fault text, empty when there is none. It runs over the real gerund list and also
// over hand-built wrong orders, which shows that it reports the faults it is meant to find. The
// last test starts a declension test through the controller and checks how 30 questions and one
// default sample are stretched to 40.
const char *const kThirdGroupLists[] = { "noun_declension_types", "noun_gender_number", "word_order", "gerunds",
    "participles", "conditionals", "voice", "adjective_agreement", "numerals", "pronouns", "tenses" };

// Builds the repository key from a bare list name, as in "grammar_test_bank_supplement/gerunds".
QString thirdGroupList(const char *name)
{
    return QStringLiteral("grammar_test_bank_supplement/") + QLatin1String(name);
}

// Looked for with contains, so a longer run of underscores counts as a gap too.
const QString kThirdGroupGap = QStringLiteral("_____");

/// Why a gerund question with four Reroror options does not list, in this order, the right gerund,
/// the other aspect's gerund, a past active participle and a present passive participle; empty when
/// it does, or when its options are not forms.
QString gerundFormOrderFault(const GrammarQuestion &q)
{
    // One Chinese character in any option is enough to treat the question as not asking for forms.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // The Unicode option is needed for Cyrillic: without it \w and \b know only ASCII word
    // characters and no Russian word would match. "прочитав" matches through its final "в",
    // "читая" through its "я".
    static const QRegularExpression gerund(
        QStringLiteral("^(\\w+(а|я|ясь|ась|в|вши|вшись))\\b"), QRegularExpression::UseUnicodePropertiesOption);
    // -ш- after a consonant (шедший, нёсший), so that слушая and решая stay gerunds.
    static const QRegularExpression pastActive(
        QStringLiteral("^\\w*(вш|[бгджзклмнпрстфхцчщ]ш)(ий|ая|ее|ие|ийся|аяся|иеся)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    // "читаемый" matches as "чита", "ем" and "ый".
    static const QRegularExpression presentPassive(
        QStringLiteral("^\\w+(ем|им|ом)(ый|ая|ое|ые)\\b"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList &o = q.options();
    // A question that is left out gives the same empty answer as a correct one, so a caller that
    // must know how many were examined has to count them itself.
    if (o.size() != 4 || std::any_of(o.begin(), o.end(), [](const QString &t) { return chinese.match(t).hasMatch(); }))
        return {};
    // Comes before the checks on form, so a wrong index is reported first even if the words are
    // out of order too.
    if (q.correctIndex() != 0)
        return QStringLiteral("the right gerund is not first");
    // Reduces an option to its first word, in lower case and without commas: "Прочитав книгу, я
    // пошёл спать" becomes "прочитав". The patterns are anchored at the start and list lower-case
    // endings only, so they rely on this.
    auto lead = [](const QString &t) { return t.section(QLatin1Char(' '), 0, 0).toLower().remove(QLatin1Char(',')); };
    for (int i : { 0, 1 }) {
        const QString word = lead(o[i]);
        // The second test is needed because a feminine participle such as "читавшая" ends in "я"
        // and would pass as a gerund.
        if (!gerund.match(word).hasMatch() || pastActive.match(word).hasMatch())
            return QStringLiteral("option %1 \"%2\" is not a gerund").arg(i).arg(word);
    }
    // Compares the two first words only: the same word twice cannot be a pair of aspects.
    if (lead(o[0]) == lead(o[1]))
        return QStringLiteral("options 0 and 1 are not of two aspects");
    if (!pastActive.match(lead(o[2])).hasMatch())
        return QStringLiteral("option 2 \"%1\" is not a past active participle").arg(lead(o[2]));
    if (!presentPassive.match(lead(o[3])).hasMatch())
        return QStringLiteral("option 3 \"%1\" is not a present passive participle").arg(lead(o[3]));
    return {};
}

// Sets the root of the shared repository before each test that reads the real lists; the
// hand-built questions below need no fixture.
class GrammarSupplementThirdGroupTest : public ::testing::Test {
protected:
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
    GrammarBankRepository &repo() { return GrammarBankRepository::instance(); }
};

} // namespace

TEST_F(GrammarSupplementThirdGroupTest, TheGroupAddsUpAcrossItsElevenLists)
{
    int questions = 0;
    int four = 0;
    int two = 0;
    int gaps = 0;
    int gapsInFillIns = 0;
    QSet<QString> ids;
    for (const char *name : kThirdGroupLists) {
        // Ends the test at the first pending list, so the totals are not compared with an
        // incomplete sum.
        ASSERT_FALSE(repo().isPending(thirdGroupList(name))) << name;
        for (const GrammarQuestion &q : repo().list(thirdGroupList(name))) {
            ++questions;
            EXPECT_FALSE(ids.contains(q.id())) << q.id().toStdString() << " repeats within the group";
            ids.insert(q.id());
            const bool gap = q.question().contains(kThirdGroupGap);
            gaps += gap ? 1 : 0;
            // The whole condition before the question mark decides the count, and the stem kind is
            // looked up only for a question that has a gap.
            gapsInFillIns += gap && GrammarBankValidator::stemKind(q.question()) == QStringLiteral("填空") ? 1 : 0;
            if (q.options().size() == 4) {
                ++four;
                continue;
            }
            ++two;
            // "对"/"错" answers a stem asking "对吗？"; the other pairs follow a statement or "吗？".
            const bool asks = q.question().endsWith(QStringLiteral("对吗？"));
            // Works both ways: a stem ending in "对吗？" must offer "对" and "错" in that order, and
            // any other stem must not.
            EXPECT_EQ(asks, q.options() == QStringList({ QStringLiteral("对"), QStringLiteral("错") }))
                << q.id().toStdString();
        }
    }
    // 217 + 73 = 290, and 81 - 75 leaves six gaps in stems of another kind than "填空".
    EXPECT_EQ(questions, 290);
    EXPECT_EQ(four, 217);
    EXPECT_EQ(two, 73);
    EXPECT_EQ(gaps, 81);
    EXPECT_EQ(gapsInFillIns, 75);
}

TEST_F(GrammarSupplementThirdGroupTest, TheSixClosingStatementsKeepTheirCycleStemAndAreTrue)
{
    struct Closing {
        const char *list;
        // Counted from 1, so 30 is read at index 29.
        int position;
        const char *kind;
    };
    const Closing closings[]
        = { { "noun_declension_types", 30, "填空" }, { "gerunds", 25, "选择" }, { "gerunds", 30, "填空" },
              { "participles", 30, "填空" }, { "conditionals", 25, "选择" }, { "conditionals", 30, "填空" } };
    for (const Closing &c : closings) {
        const GrammarQuestionList qs = repo().list(thirdGroupList(c.list));
        // Protects the index below if a list is shorter than the place asked for.
        ASSERT_GE(qs.size(), c.position) << c.list;
        const GrammarQuestion &q = qs[c.position - 1];
        const std::string where = q.id().toStdString();
        EXPECT_EQ(GrammarBankValidator::stemKind(q.question()), QString::fromUtf8(c.kind)) << where;
        EXPECT_EQ(q.options(), QStringList({ QStringLiteral("正确"), QStringLiteral("错误") })) << where;
        EXPECT_EQ(q.correctIndex(), 0) << where;
        EXPECT_FALSE(q.question().contains(kThirdGroupGap)) << where;
        // The kind's two characters and the full-width colon make three, so cutting three leaves
        // the bare statement.
        EXPECT_EQ(q.explanation(), q.question().mid(3)) << where << ": the explanation repeats the statement";
    }
}

TEST_F(GrammarSupplementThirdGroupTest, GerundFormQuestionsListTheirFormsInOneOrder)
{
    // The fault text is empty for skipped questions as well, so this count shows that the order
    // check really met forms.
    int forms = 0;
    for (const GrammarQuestion &q : repo().list(thirdGroupList("gerunds"))) {
        const QString fault = gerundFormOrderFault(q);
        EXPECT_TRUE(fault.isEmpty()) << q.id().toStdString() << ": " << fault.toStdString();
        // Uses the same range of characters as the helper, so the count covers the questions the
        // helper does not skip.
        const bool chinese = std::any_of(q.options().begin(), q.options().end(),
            [](const QString &o) { return o.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))); });
        forms += q.options().size() == 4 && !chinese ? 1 : 0;
    }
    EXPECT_GE(forms, 15) << "most four-option gerund questions ask for a form";
}

TEST(GrammarSupplementThirdGroupFixtureTest, TheFormOrderCheckTellsEachMisplacedForm)
{
    const QString stem = QStringLiteral("选择：\"读完书后，我去睡觉\"的正确表达是？");
    // One option for each place the helper checks: "прочитав", "читая", "читавший" and "читаемый".
    const QStringList right{ QStringLiteral("Прочитав книгу, я пошёл спать"),
        QStringLiteral("Читая книгу, я пошёл спать"), QStringLiteral("Читавший книгу, я пошёл спать"),
        QStringLiteral("Читаемый книгу, я пошёл спать") };
    const GrammarQuestion good(QStringLiteral("g_1"), QStringLiteral("gerunds"), stem, right, 0, QStringLiteral("e。"));
    EXPECT_EQ(gerundFormOrderFault(good), QString());
    struct Case {
        QList<int> order; // which of the right options stands at each place
        int correct;
        const char *fault;
    };
    // Each row breaks one rule and leaves the earlier ones intact, because the helper reports only
    // the first fault. The order 0, 2, 1, 3 puts "читавший" at place 1, and 0, 1, 3, 2 puts
    // "читаемый" at place 2.
    const Case cases[] = {
        { { 1, 0, 2, 3 }, 1, "the right gerund is not first" },
        { { 0, 2, 1, 3 }, 0, "option 1 \"читавший\" is not a gerund" },
        { { 0, 1, 3, 2 }, 0, "option 2 \"читаемый\" is not a past active participle" },
        { { 0, 0, 2, 3 }, 0, "options 0 and 1 are not of two aspects" },
    };
    for (const Case &c : cases) {
        QStringList options;
        // A repeated option gets a trailing space, so the two texts differ while their first word
        // stays "прочитав"; that is what the last row needs.
        for (int i : c.order)
            options << right[i] + (options.contains(right[i]) ? QStringLiteral(" ") : QString());
        const GrammarQuestion q(
            QStringLiteral("g_1"), QStringLiteral("gerunds"), stem, options, c.correct, QStringLiteral("e。"));
        EXPECT_EQ(gerundFormOrderFault(q).toStdString(), c.fault);
    }
    // Has four options, but they are Chinese, so the helper returns before it looks at any form.
    const GrammarQuestion chinese(QStringLiteral("g_2"), QStringLiteral("gerunds"), stem,
        { QStringLiteral("逗号"), QStringLiteral("句号"), QStringLiteral("分号"), QStringLiteral("以上都可以") }, 0,
        QStringLiteral("e。"));
    EXPECT_EQ(gerundFormOrderFault(chinese), QString()) << "options that are not forms are not checked";
}

TEST_F(GrammarSupplementThirdGroupTest, TheDeclensionTestIsItsThirtyThenTheDefaultSampleThenTheFirstNine)
{
    GrammarController controller;
    controller.startTest(QStringLiteral("noun_declension_types"));
    const GrammarQuestionList test = controller.testQuestions.value();
    QStringList expected;
    for (int n = 1; n <= 30; ++n)
        expected << QStringLiteral("declension_sup_%1").arg(n);
    // Stands at index 30, between the 30 questions and their repeats: 30 + 1 + 9 = 40.
    expected << QStringLiteral("q_default");
    for (int n = 1; n <= 9; ++n)
        expected << QStringLiteral("declension_sup_%1").arg(n);
    QStringList ids;
    for (const GrammarQuestion &q : test) {
        ids << q.id();
        // Holds for the default sample too, which must carry the topic that was asked for.
        EXPECT_EQ(q.topicId(), QStringLiteral("noun_declension_types")) << q.id().toStdString();
    }
    EXPECT_EQ(ids, expected);
    // The comparison of ids does not stop the test when it fails, so the length is asserted before
    // the loop indexes up to 39.
    ASSERT_EQ(test.size(), 40);
    // Index 31 is compared with 0 and index 39 with 8. This looks past the ids, which the
    // comparison above has already matched.
    for (int i = 31; i < 40; ++i)
        EXPECT_TRUE(test[i].hasSameContent(test[i - 31])) << "position " << i + 1 << " repeats " << i - 30;
}
