// The extended bank as a learner meets it: six questions a topic, one true-or-false item fourth
// (none in the emphasis list), and no wrong option that a teacher would also accept.
#include "modules/grammar/services/grammar_test_extended.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const char *const kExtendedTopics[]
    = { "noun_cases", "verbs_of_motion", "prepositions", "tenses", "adjective_agreement", "numerals",
          "impersonal_sentences", "reported_speech", "hypothetical_wishes", "emphasis_focus" };

// The returned pointer refers to an element of `qs`, so the caller must keep that list alive and
// unmodified while using it. Returns nullptr when no id matches, and the first match if an id
// occurs twice.
const GrammarQuestion *extendedFind(const GrammarQuestionList &qs, const QString &id)
{
    for (const GrammarQuestion &q : qs) {
        if (q.id() == id)
            return &q;
    }
    return nullptr;
}

} // namespace

TEST(GrammarExtendedBankTest, EachTopicHasSixQuestionsWithTheTrueOrFalseItemFourth)
{
    // Compared as a list, so the order counts too: "正确" has to be the first option.
    const QStringList trueFalse{ QStringLiteral("正确"), QStringLiteral("错误") };
    int total = 0;
    for (const char *topic : kExtendedTopics) {
        const GrammarQuestionList qs = GrammarTestExtended::getAllExtendedTests(QString::fromLatin1(topic));
        // Stops the whole test on a wrong count, so the positions checked below always refer to a
        // list of six.
        ASSERT_EQ(qs.size(), 6) << topic;
        total += int(qs.size());
        const bool emphasis = QLatin1String(topic) == QLatin1String("emphasis_focus");
        // `p` counts from 1 to match the wording "fourth", hence qs[p - 1]: p == 4 reads qs[3]. In
        // emphasis_focus the fourth question falls through to the four-option checks like the
        // others.
        for (int p = 1; p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            EXPECT_EQ(q.topicId(), QLatin1String(topic));
            if (p == 4 && !emphasis) {
                EXPECT_EQ(q.options(), trueFalse) << q.id().toStdString();
                // A true-or-false item has two options, so it must skip the four-option checks;
                // its explanation is not checked either.
                continue;
            }
            ASSERT_EQ(q.options().size(), 4) << q.id().toStdString();
            // A set drops repeats, so a size of 4 means that no two options share the same text.
            EXPECT_EQ(QSet<QString>(q.options().begin(), q.options().end()).size(), 4) << q.id().toStdString();
            EXPECT_FALSE(q.explanation().isEmpty()) << q.id().toStdString();
        }
    }
    // Each topic already has exactly six, so this pins the number of topics: removing one from the
    // table would give 54.
    EXPECT_EQ(total, 60);
}

TEST(GrammarExtendedBankTest, NoWrongOptionIsAlsoRight)
{
    // Each of these would complete its stem as well as the keyed answer.
    struct Case {
        const char *topic;
        const char *id;
        QStringList alsoRight;
    };
    // Each entry names one question and the words that must not appear among its wrong options.
    // The words are matched case-sensitively, so "Надо" at the start of a sentence has to be
    // listed with its capital.
    const Case cases[] = {
        { "hypothetical_wishes", "hypo_6", { QStringLiteral("Надо"), QStringLiteral("Необходимо") } },
        { "hypothetical_wishes", "hypo_2", { QStringLiteral("Возможно"), QStringLiteral("Наверное") } },
        { "hypothetical_wishes", "hypo_3", { QStringLiteral("предлагаю") } },
        { "prepositions", "prep_ext_5", { QStringLiteral("в") } },
        { "impersonal_sentences", "impersonal_6", { QStringLiteral("дождливо") } },
        { "impersonal_sentences", "impersonal_5", { QStringLiteral("Когда") } },
        { "emphasis_focus", "emphasis_3", { QStringLiteral("Неужели") } },
        { "emphasis_focus", "emphasis_6", { QStringLiteral("то...то"), QStringLiteral("и...и") } },
        { "tenses", "tense_ext_5", { QStringLiteral("почитаю") } },
        { "verbs_of_motion", "motion_3", { QStringLiteral("в деревню") } },
        { "reported_speech", "reported_6", { QStringLiteral("читает") } },
        { "numerals", "num_ext_5", { QStringLiteral("второго") } },
    };
    for (const Case &c : cases) {
        const GrammarQuestionList qs = GrammarTestExtended::getAllExtendedTests(QString::fromLatin1(c.topic));
        // `q` points into `qs`, which therefore has to stay a named local for the whole iteration.
        const GrammarQuestion *q = extendedFind(qs, QString::fromLatin1(c.id));
        ASSERT_NE(q, nullptr) << c.id;
        for (int i = 0; i < q->options().size(); ++i) {
            // The keyed answer is exempt, as it may itself contain one of the listed words.
            if (i == q->correctIndex())
                continue;
            // The word must start the option or follow whitespace, and end at the option's end,
            // whitespace or one of . , ! ? characters. So "в деревню" is caught for "в". Escaping
            // makes the dots in "то...то" match only real dots.
            for (const QString &right : c.alsoRight) {
                // As a word of the option, so "в" does not match inside "вторая".
                const QRegularExpression word(
                    QStringLiteral("(^|\\s)%1($|[\\s.,!?])").arg(QRegularExpression::escape(right)));
                EXPECT_FALSE(word.match(q->options()[i]).hasMatch())
                    << c.id << " option " << i << ": " << q->options()[i].toStdString();
            }
        }
    }
}

TEST(GrammarExtendedBankTest, TheAgeQuestionHasOneOptionThatTakesLet)
{
    const GrammarQuestionList qs = GrammarTestExtended::getAllExtendedTests(QStringLiteral("numerals"));
    // Guards the fixed index below: qs[5] exists only if the list really has six questions.
    ASSERT_EQ(qs.size(), 6);
    const GrammarQuestion &age = qs[5];
    EXPECT_EQ(age.id(), QStringLiteral("num_ext_6"));
    EXPECT_EQ(age.question(), QStringLiteral("填空：Ему _____ лет."));
    // value() yields an empty string for an index out of range, so a bad key shows up as a failed
    // comparison here.
    EXPECT_EQ(age.options().value(int(age.correctIndex())), QStringLiteral("пять"));
    // The others take "года", as the explanation teaches.
    QStringList others = age.options();
    others.removeAt(int(age.correctIndex()));
    // Sorting makes the check independent of how the options are arranged. The expected list is
    // therefore written in code-point order, д before т before ч, which here coincides with 2, 3,
    // 4.
    others.sort();
    EXPECT_EQ(others, (QStringList{ QStringLiteral("два"), QStringLiteral("три"), QStringLiteral("четыре") }));
    // The explanation has to spell out the completed phrase with the keyed numeral, so changing
    // the answer means changing this text as well.
    EXPECT_TRUE(age.explanation().contains(QStringLiteral("ему пять лет")));
}
