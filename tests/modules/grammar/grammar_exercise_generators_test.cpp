/*
 * Checks which questions come out for a topic id when a mixed or comprehensive exercise is
 * generated, and in what order. Questions are reduced to their ids, so the expected values are
 * plain string lists. Exact order is asserted only where no shuffle is involved or where a seed
 * has just been set; shuffled results are compared sorted or as sets. Every test starts from the
 * built-in bank data, because the fixture resets the repository root first.
 */
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_exercise_advanced.h"
#include "modules/grammar/services/grammar_exercise_types.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QStringList genIds(const GrammarQuestionList &qs)
{
    QStringList out;
    for (const GrammarQuestion &q : qs)
        out << q.id();
    return out;
}

// Takes the list by value, so sorting leaves the caller's copy in its original order.
QStringList genSorted(QStringList ids)
{
    ids.sort();
    return ids;
}

class GrammarExerciseGeneratorsTest : public ::testing::Test {
protected:
    // An empty root selects the built-in data, so a folder installed by an earlier test cannot
    // leak into these expectations.
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
};

} // namespace

TEST_F(GrammarExerciseGeneratorsTest, MixedExercisesJoinEveryGeneratorAndKeepAtMostTen)
{
    struct Case {
        QString topicId;
        QStringList joined; // in joined order
    };
    // Numbering starts at 1 and includes `to`: range("sort", 3) gives sort_1, sort_2, sort_3.
    auto range = [](const char *prefix, int to) {
        QStringList out;
        for (int n = 1; n <= to; ++n)
            out << QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(n);
        return out;
    };
    // The sizes fall on both sides of the limit of ten: complex_sentences joins 1+2+3+3 = 9 and is
    // kept whole, while word_order joins 13 and verb_aspects 19, so both are cut. The capitalised
    // "Verb_aspects" shows that topic ids match case-sensitively, and an unknown or empty topic
    // yields nothing.
    const Case cases[] = {
        { QStringLiteral("complex_sentences"),
            QStringList{ QStringLiteral("order_complex_1") } + range("analysis", 2) + range("sort", 3)
                + range("build", 3) },
        { QStringLiteral("adjective_agreement"), range("analysis", 2) + range("error", 3) },
        { QStringLiteral("numerals"), range("context", 3) + range("error", 3) },
        { QStringLiteral("lexical_grammar"), range("syn", 2) },
        { QStringLiteral("verb_aspects"),
            QStringList{ QStringLiteral("infl_verb_1") } + range("context", 3) + range("syn", 2) + range("sort", 3)
                + QStringList{ QStringLiteral("match_verb_1") } + range("cloze", 3) + range("build", 3)
                + range("error", 3) },
        { QStringLiteral("word_order"),
            range("order", 2) + range("context", 3) + range("analysis", 2) + range("sort", 3) + range("build", 3) },
        { QStringLiteral("impersonal_sentences"), {} },
        { QStringLiteral("Verb_aspects"), {} },
        { QString(), {} },
    };
    for (const Case &c : cases) {
        // Concatenates the output of each generator in the order generatorNames() returns them.
        // The comparison below is unsorted, so reordering the generators fails here even if their
        // questions stay the same.
        QStringList joined;
        for (const QString &generator :
            GrammarBankRepository::instance().generatorNames(QStringLiteral("grammar_exercise_types")))
            joined += genIds(GrammarBankRepository::instance().generate(
                QStringLiteral("grammar_exercise_types"), generator, c.topicId));
        EXPECT_EQ(joined, c.joined) << c.topicId.toStdString();
        const GrammarQuestionList mixed = GrammarExerciseTypes::generateMixedExercises(c.topicId);
        const QStringList ids = genIds(mixed);
        // The template argument is spelled out because the literal 10 is an int while size() is a
        // qsizetype, and std::min cannot deduce one type from both.
        EXPECT_EQ(ids.size(), std::min<qsizetype>(10, c.joined.size())) << c.topicId.toStdString();
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "no question twice";
        for (const GrammarQuestion &q : mixed) {
            EXPECT_TRUE(c.joined.contains(q.id())) << q.id().toStdString();
            EXPECT_EQ(q.topicId(), c.topicId);
        }
        // Exact membership is known only when nothing was cut. Above ten the selection is random,
        // so the checks above settle for size, uniqueness and origin.
        if (c.joined.size() <= 10)
            EXPECT_EQ(genSorted(ids), genSorted(c.joined)) << c.topicId.toStdString() << ": all of them";
    }
}

TEST_F(GrammarExerciseGeneratorsTest, TheShuffleVariesAndAFixedSeedRepeatsIt)
{
    // The seed must be set right before `first` is drawn, because each later call moves the random
    // sequence on. Setting 7 again after the loop returns to the same starting point, which is why
    // the last draw can be compared with `first` in exact order.
    GrammarExerciseTypes::reseedRandomForTests(7);
    const QStringList first = genIds(GrammarExerciseTypes::generateMixedExercises(QStringLiteral("verb_aspects")));
    QSet<QString> chosen(first.begin(), first.end());
    // Holds whole lists, so two draws of the same ten questions in a different order count as two
    // entries. With `first` included there are 31 draws, of which at least 21 must be distinct.
    QSet<QStringList> orders{ first };
    for (int i = 0; i < 30; ++i) {
        const QStringList next = genIds(GrammarExerciseTypes::generateMixedExercises(QStringLiteral("verb_aspects")));
        orders.insert(next);
        chosen.unite(QSet<QString>(next.begin(), next.end()));
    }
    EXPECT_GT(orders.size(), 20) << "orders vary from call to call";
    // Each draw shows ten of the 19, so the union reaches 19 only if the cut happens after the
    // shuffle; always keeping the first ten joined would leave it at 10.
    EXPECT_EQ(chosen.size(), 19) << "every one of the 19 can be among the ten";
    GrammarExerciseTypes::reseedRandomForTests(7);
    EXPECT_EQ(genIds(GrammarExerciseTypes::generateMixedExercises(QStringLiteral("verb_aspects"))), first);

    GrammarExerciseAdvanced::reseedRandomForTests(3);
    // This topic has six questions, fewer than ten, so the variety comes from order alone: 6! =
    // 720 arrangements, and 30 calls must hit at least 11.
    QSet<QStringList> advancedOrders;
    for (int i = 0; i < 30; ++i)
        advancedOrders.insert(
            genIds(GrammarExerciseAdvanced::generateComprehensiveTests(QStringLiteral("verbs_of_motion"))));
    EXPECT_GT(advancedOrders.size(), 10);
}

TEST_F(GrammarExerciseGeneratorsTest, AdvancedExercisesPerTopic)
{
    struct Case {
        QString topicId;
        QStringList ids;
    };
    const Case cases[] = {
        { QStringLiteral("verbs_of_motion"),
            { QStringLiteral("transform_motion_1"), QStringLiteral("transform_motion_2"),
                QStringLiteral("error_motion_1"), QStringLiteral("context_motion_1"),
                QStringLiteral("context_motion_2"), QStringLiteral("compare_motion_1") } },
        { QStringLiteral("reported_speech"),
            { QStringLiteral("transform_reported_1"), QStringLiteral("analysis_reported_1") } },
        { QStringLiteral("impersonal_sentences"),
            { QStringLiteral("error_impersonal_1"), QStringLiteral("context_impersonal_1") } },
        { QStringLiteral("emphasis_focus"), { QStringLiteral("analysis_emphasis_1") } },
        { QStringLiteral("hypothetical_wishes"), { QStringLiteral("compare_hypo_1") } },
        { QStringLiteral("noun_cases"), {} },
        { QStringLiteral("Verbs_of_motion"), {} },
    };
    for (const Case &c : cases) {
        const GrammarQuestionList got = GrammarExerciseAdvanced::generateComprehensiveTests(c.topicId);
        // Both sides are sorted because the comprehensive list arrives shuffled.
        EXPECT_EQ(genSorted(genIds(got)), genSorted(c.ids)) << c.topicId.toStdString();
        for (const GrammarQuestion &q : got)
            EXPECT_EQ(q.topicId(), c.topicId);
    }
    // Compared unsorted, since only the combined lists are shuffled. The extra parentheses around
    // the expected list keep the macro from splitting it at the commas inside the braces.
    EXPECT_EQ(genIds(GrammarExerciseAdvanced::generateContextualTests(QStringLiteral("verbs_of_motion"))),
        (QStringList{ QStringLiteral("context_motion_1"), QStringLiteral("context_motion_2") }))
        << "a generator alone keeps its order";
    EXPECT_EQ(genIds(GrammarExerciseTypes::generateSortingTests(QStringLiteral("tenses"))),
        (QStringList{ QStringLiteral("sort_1"), QStringLiteral("sort_2"), QStringLiteral("sort_3") }));
}
