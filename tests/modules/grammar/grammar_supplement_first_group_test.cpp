// The nine lists of the supplementary bank's first group share one form whose figures hold for the
// group as a whole (stem endings, translation stems, catch-all options); each list's own shape is in
// the manifest and checked by the data test.
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_bank_validator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Adds up figures over nine question lists and compares them with fixed totals, so a change to one
// list shows even if that list looks well formed by itself. Each question passes through a tally
// that sorts it by stem kind and looks for catch-all options. The same tally is then fed two
// hand-built questions, which shows that it can report the faults the real lists are expected not
// to have. A last test pins two entries of the plural list by position, id and answer.
const char *const kFirstGroupLists[] = { "noun_plural_forms", "adjective_short_forms", "adverbs", "verb_prefixes",
    "particles", "motion_verbs", "action_verbs", "emphasis_focus", "hypothetical_wishes" };

// The counters only grow, so each test starts with its own tally. The two lists hold ids rather
// than numbers, so a failed comparison names the question.
struct FirstGroupTally {
    int choice = 0;
    int choiceAsksForm = 0; ///< choice stems ending in "的正确表达是？"
    int translation = 0;
    int translationHint = 0; ///< a quoted phrase followed by a full-width hint
    int translationCatchAll = 0; ///< a catch-all among the last two options
    QStringList bareTranslations; ///< translation stems without a quoted phrase
    int catchAll = 0;
    int catchAllRight = 0;
    int catchAllLastButOne = 0;
    int beforeNoDifference = 0;
    QStringList catchAllMisplaced; ///< last but one, but not before "都不对" / "没有区别"

    // Sorts by stem kind first, then examines the options whatever the kind was. Needs at least
    // two options on a translation question, because the check steps back two from the end.
    void add(const GrammarQuestion &q)
    {
        static const QStringList catchAlls{ QStringLiteral("以上都可以"), QStringLiteral("以上都正确") };
        const QString kind = GrammarBankValidator::stemKind(q.question());
        const QStringList &o = q.options();
        if (kind == QStringLiteral("选择")) {
            ++choice;
            choiceAsksForm += q.question().endsWith(QStringLiteral("的正确表达是？")) ? 1 : 0;
        }
        if (kind == QStringLiteral("翻译")) {
            ++translation;
            // A bare stem goes no further: one that ends with a full-width bracket but has no
            // opening quote is listed as bare and not counted as hinted.
            if (!q.question().startsWith(QStringLiteral("翻译：\"")))
                bareTranslations << q.id();
            else if (q.question().endsWith(QStringLiteral("）")))
                ++translationHint;
            // Counts questions, not options: two catch-alls in the last two places still add one.
            translationCatchAll
                += std::any_of(o.end() - 2, o.end(), [](const QString &t) { return catchAlls.contains(t); }) ? 1 : 0;
        }
        // Counts options, so a question with two catch-alls adds two to the total.
        for (int i = 0; i < o.size(); ++i) {
            if (!catchAlls.contains(o[i]))
                continue;
            ++catchAll;
            catchAllRight += i == q.correctIndex() ? 1 : 0;
            // With four options this is index 2. A catch-all in any other place adds to the total
            // but is not tested for what follows it.
            if (i == o.size() - 2) {
                ++catchAllLastButOne;
                if (o.last() == QStringLiteral("没有区别"))
                    ++beforeNoDifference;
                else if (o.last() != QStringLiteral("都不对"))
                    catchAllMisplaced << q.id();
            }
        }
    }
};

} // namespace

TEST(GrammarSupplementFirstGroupTest, TheNineListsTogetherKeepTheFiguresOfTheirForm)
{
    GrammarBankRepository::useRootForTests({});
    GrammarBankRepository &repo = GrammarBankRepository::instance();
    FirstGroupTally tally;
    int questions = 0;
    for (const char *name : kFirstGroupLists) {
        const QString list = QStringLiteral("grammar_test_bank_supplement/") + QLatin1String(name);
        // Stops at the first pending list, so the totals below are never compared with a partial
        // sum.
        ASSERT_FALSE(repo.isPending(list)) << name;
        const GrammarQuestionList qs = repo.list(list);
        questions += int(qs.size());
        for (const GrammarQuestion &q : qs)
            tally.add(q);
    }
    // A stem has one kind, so 235 - 72 - 46 leaves 117 questions that are neither choice nor
    // translation.
    EXPECT_EQ(questions, 235);
    EXPECT_EQ(tally.choice, 72);
    EXPECT_EQ(tally.choiceAsksForm, 46);
    EXPECT_EQ(tally.translation, 46);
    EXPECT_EQ(tally.bareTranslations, QStringList{ QStringLiteral("prefix_sup_28") });
    EXPECT_EQ(tally.translationHint, 6);
    EXPECT_EQ(tally.translationCatchAll, 10);
    EXPECT_EQ(tally.catchAll, 71);
    EXPECT_EQ(tally.catchAllRight, 27);
    // Of these 17, one stands before "没有区别"; as none is misplaced, the other 16 stand before
    // "都不对".
    EXPECT_EQ(tally.catchAllLastButOne, 17);
    EXPECT_EQ(tally.beforeNoDifference, 1);
    EXPECT_EQ(tally.catchAllMisplaced, QStringList{});
}

TEST(GrammarSupplementFirstGroupTest, TheTallyTellsAMisplacedCatchAllAndABareTranslation)
{
    FirstGroupTally tally;
    // Has no quote after the colon, so it is bare. Its catch-all at index 2 is followed by "Шли",
    // so it is misplaced, and the right index 0 keeps it out of the right ones.
    tally.add(GrammarQuestion(QStringLiteral("a_1"), QStringLiteral("t"), QStringLiteral("翻译：我们走吧"),
        { QStringLiteral("Пойдём"), QStringLiteral("Идти"), QStringLiteral("以上都可以"), QStringLiteral("Шли") }, 0,
        QStringLiteral("e")));
    // Quoted and closed by a bracket, so it counts as hinted. Its catch-all is at index 2, which
    // is also the right index, and "没有区别" follows, so it is not misplaced.
    tally.add(GrammarQuestion(QStringLiteral("a_2"), QStringLiteral("t"), QStringLiteral("翻译：\"城市\"（复数）"),
        { QStringLiteral("города"), QStringLiteral("городы"), QStringLiteral("以上都正确"),
            QStringLiteral("没有区别") },
        2, QStringLiteral("e")));
    EXPECT_EQ(tally.bareTranslations, QStringList{ QStringLiteral("a_1") });
    EXPECT_EQ(tally.catchAllMisplaced, QStringList{ QStringLiteral("a_1") });
    EXPECT_EQ(tally.translationHint, 1);
    EXPECT_EQ(tally.translationCatchAll, 2);
    EXPECT_EQ(tally.catchAllRight, 1);
    EXPECT_EQ(tally.beforeNoDifference, 1);
}

TEST(GrammarSupplementFirstGroupTest, ThePluralListOpensWithItsQuotedQuestions)
{
    GrammarBankRepository::useRootForTests({});
    const GrammarQuestionList qs
        = GrammarBankRepository::instance().list(QStringLiteral("grammar_test_bank_supplement/noun_plural_forms"));
    ASSERT_EQ(qs.size(), 30);
    const struct {
        // Counted from 0, while the ids count from 1: place 2 holds plural_sup_3.
        int at;
        const char *id;
        int options;
        int correct;
        const char *answer;
    } cases[] = {
        { 0, "plural_sup_1", 4, 2, "эти столы" },
        { 2, "plural_sup_3", 2, 0, "正确" },
    };
    for (const auto &c : cases) {
        const GrammarQuestion &q = qs[c.at];
        EXPECT_EQ(q.id(), QString::fromLatin1(c.id));
        ASSERT_EQ(q.options().size(), c.options) << c.id;
        EXPECT_EQ(q.correctIndex(), c.correct) << c.id;
        // Checks the text as well as the index, so reordered options fail even if the index stays
        // the same.
        EXPECT_EQ(q.options().at(q.correctIndex()), QString::fromUtf8(c.answer)) << c.id;
    }
}
