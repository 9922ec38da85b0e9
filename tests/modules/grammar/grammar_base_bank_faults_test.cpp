// The shapes of the shipped base-bank lists are tight enough to catch a slip in their data: one
// question moved, one answer flipped, one character changed in a shared question, and the check
// names the list, the question and the rule.
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_bank_validator.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using BaseBankLists = QMap<QString, GrammarQuestionList>;

// Builds a copy of `q` with a new stem, options and right index; the explanation carries over. An
// empty `id` or `topicId` means "keep the one in q", so this helper cannot produce a question with
// an empty id or topic.
GrammarQuestion baseBankWith(const GrammarQuestion &q, const QString &question, const QStringList &options,
    qint64 correctIndex, const QString &id = {}, const QString &topicId = {})
{
    return GrammarQuestion(id.isEmpty() ? q.id() : id, topicId.isEmpty() ? q.topicId() : topicId, question, options,
        correctIndex, q.explanation());
}

// One row of the fault table: `mutate` edits a private copy of the shipped lists, then `list` is
// checked and `expected` must occur inside the text of at least one reported problem.
struct BaseBankFault {
    const char *what;
    const char *list; ///< the list checked; the mutation may touch another one it is tied to
    std::function<void(BaseBankLists &)> mutate;
    const char *expected; ///< a part of one problem's text
};

QString baseBankName(const char *list)
{
    return QStringLiteral("grammar_test_bank/") + QLatin1String(list);
}

const QList<BaseBankFault> &baseBankFaults()
{
    static const QList<BaseBankFault> faults{
        { "two questions swapped", "complex_sentences",
            [](BaseBankLists &l) {
                GrammarQuestionList &q = l[baseBankName("complex_sentences")];
                // The copy is needed because q[1] is overwritten before its old content goes into
                // q[2]. Ids stay where they were, so the swap disturbs the order of the stems and
                // not the numbering.
                const GrammarQuestion second = q[1];
                q[1] = baseBankWith(q[1], q[2].question(), q[2].options(), q[2].correctIndex());
                q[2] = baseBankWith(q[2], second.question(), second.options(), second.correctIndex());
            },
            "list grammar_test_bank/complex_sentences question complex_2: stem kind cycle" },
        { "a choose question with two options", "mood_modality",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("mood_modality")][5];
                // Index 0 keeps the right answer inside the two options that remain, so the fault
                // is the option count and not an index out of range.
                q = baseBankWith(q, q.question(), q.options().mid(0, 2), 0);
            },
            "question mood_6: two options exactly on judgement stems" },
        { "a summing-up option moved first", "mood_modality",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("mood_modality")][8];
                QStringList options = q.options();
                options.move(3, 0);
                q = baseBankWith(q, q.question(), options, 0);
            },
            "question mood_9: catch-all options stand last" },
        { "an id out of order", "lexical_grammar",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("lexical_grammar")][6];
                // The seventh question should be numbered 7; the expected text names lexical_70
                // because the problem quotes the id the question carries now.
                q = baseBankWith(q, q.question(), q.options(), q.correctIndex(), QStringLiteral("lexical_70"));
            },
            "question lexical_70: ids are the prefix and a number counted in list order" },
        { "true and false swapped", "noun_cases",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("noun_cases")][2];
                q = baseBankWith(q, q.question(), { QStringLiteral("错误"), QStringLiteral("正确") }, 0);
            },
            "question noun_case_3: two-option pairs" },
        { "one character off in a question the prepositions share", "prepositions",
            [](BaseBankLists &l) {
                // The edit goes into noun_cases while the row checks prepositions: prep_9 repeats
                // this twelfth question, so the slip shows up only by comparing the two lists.
                GrammarQuestion &q = l[baseBankName("noun_cases")][11];
                QString stem = q.question();
                stem.chop(1);
                q = baseBankWith(q, stem + QStringLiteral("!"), q.options(), q.correctIndex());
            },
            "list grammar_test_bank/prepositions question prep_9: same as grammar_test_bank/noun_cases: question" },
        { "a true judgement answered false", "verb_aspects",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("verb_aspects")][4];
                // Flipping one answer leaves the question well formed, so the expected problem
                // speaks of the spread over the whole list and names no question.
                q = baseBankWith(q, q.question(), q.options(), 1);
            },
            "list grammar_test_bank/verb_aspects: spread of right answers (two options, index 0/1): list: 6/1" },
        { "a question under another topic", "adjective_agreement",
            [](BaseBankLists &l) {
                GrammarQuestion &q = l[baseBankName("adjective_agreement")][3];
                q = baseBankWith(q, q.question(), q.options(), q.correctIndex(), {}, QStringLiteral("adjectives"));
            },
            "question adj_agree_4: topic id of the block" },
    };
    return faults;
}

// Checks one list of `lists` and returns the problem texts. The shape comes from the repository
// and the data from the map, so an edited map is measured against the unedited rules.
QStringList baseBankCheck(const BaseBankLists &lists, const QString &name)
{
    // Other lists are looked up in the same map, so an edit to a tied list is seen. The pointers
    // stay valid because `lists` is const and outlives the check; an unknown name gives null.
    auto lookup = [&lists](const QString &other) -> const GrammarQuestionList * {
        auto it = lists.find(other);
        return it == lists.end() ? nullptr : &it.value();
    };
    QStringList texts;
    const QList<GrammarBankProblem> problems = GrammarBankValidator::checkShape(
        name + QStringLiteral(".json"), name, lists.value(name), GrammarBankRepository::instance().shape(name), lookup);
    for (const GrammarBankProblem &p : problems)
        texts << p.text();
    return texts;
}

} // namespace

TEST(GrammarBaseBankFaultsTest, ASlipInAShippedListIsNamedByListQuestionAndRule)
{
    GrammarBankRepository::useRootForTests({});
    GrammarBankRepository &repo = GrammarBankRepository::instance();
    BaseBankLists shipped;
    // Every list that a row checks or mutates has to be loaded here, noun_cases also as the
    // partner of prepositions. The mutations index without bounds checks, up to question 12, and
    // the size assertion of 30 covers them.
    for (const char *list : { "complex_sentences", "mood_modality", "lexical_grammar", "noun_cases", "verb_aspects",
             "adjective_agreement", "prepositions" }) {
        const QString name = baseBankName(list);
        ASSERT_FALSE(repo.isPending(name)) << list;
        shipped[name] = repo.list(name);
        ASSERT_EQ(shipped[name].size(), 30) << list;
    }
    for (const BaseBankFault &f : baseBankFaults()) {
        const QString name = baseBankName(f.list);
        // The unedited list must report nothing; otherwise the expected text could come from the
        // shipped data and not from the mutation.
        EXPECT_EQ(baseBankCheck(shipped, name), QStringList{}) << f.what << ": the shipped list is clean";
        // A fresh copy for each row keeps the faults apart: writing to `broken` detaches it and
        // leaves `shipped` as loaded.
        BaseBankLists broken = shipped;
        f.mutate(broken);
        const QStringList problems = baseBankCheck(broken, name);
        // One match is enough, since a single edit may break further rules as well.
        const bool named = std::any_of(
            problems.begin(), problems.end(), [&](const QString &t) { return t.contains(QLatin1String(f.expected)); });
        EXPECT_TRUE(named) << f.what << ": expected \"" << f.expected << "\" among:\n"
                           << problems.join(QLatin1Char('\n')).toStdString();
    }
}
