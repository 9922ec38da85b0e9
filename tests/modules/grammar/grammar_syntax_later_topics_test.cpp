// The six syntax topics answered by the second and third syntax banks: every dispatcher that hands
// an id on gives the same forty questions, the questions a learner is most likely to get wrong
// answer as the topics teach, and the lists keep the stem forms of their banks (the manifest holds
// each list's shape; these forms hold across the six).
#include "modules/grammar/services/grammar_bank_validator.h"
#include "modules/grammar/services/grammar_test_part_two.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using LaterDispatcher = std::function<GrammarQuestionList(const QString &)>;

// One topic with the prefix of its question ids. thirdBank names the owner: true for the third
// syntax bank, false for the second.
struct LaterTopic {
    const char *topicId;
    const char *prefix;
    bool thirdBank;
};

const LaterTopic kLaterTopics[] = {
    { "infinitive_sentences", "infinitive", false },
    { "nominative_sentences", "nominative", false },
    { "two_part_one_part_sentences", "two_one_part", false },
    { "comparative_structures", "comparative", true },
    { "negative_structures", "negative", true },
    { "conjunctions", "conjunction", true },
};

/// The dispatchers that answer a topic: its own bank and every bank that hands it on.
QList<std::pair<const char *, LaterDispatcher>> laterDispatchersOf(const LaterTopic &t)
{
    // The first two dispatchers answer all six topics, either as owner or by handing on. The third
    // is added only for topics it owns, so conjunctions gets three entries and
    // infinitive_sentences two. The names serve the failure messages.
    QList<std::pair<const char *, LaterDispatcher>> out{ { "getSyntaxTests", &GrammarTestSyntax::getSyntaxTests },
        { "getSyntaxPart2Tests", &GrammarTestSyntaxPart2::getSyntaxPart2Tests } };
    if (t.thirdBank)
        out.append({ "getSyntaxPart3Tests", &GrammarTestSyntaxPart3::getSyntaxPart3Tests });
    return out;
}

// Asks the owning class directly. The result is the reference for what the other dispatchers must
// return.
GrammarQuestionList laterOwnList(const LaterTopic &t)
{
    return t.thirdBank ? GrammarTestSyntaxPart3::getSyntaxPart3Tests(QString::fromLatin1(t.topicId))
                       : GrammarTestSyntaxPart2::getSyntaxPart2Tests(QString::fromLatin1(t.topicId));
}

// Returns a pointer into the caller's list, or null when the id is missing. The pointer is valid
// only while that list lives unchanged, so callers keep the list in a named variable and never
// pass a temporary.
const GrammarQuestion *laterFind(const GrammarQuestionList &qs, const QString &id)
{
    for (const GrammarQuestion &q : qs) {
        if (q.id() == id)
            return &q;
    }
    return nullptr;
}

} // namespace

// Checks each owner's list first and then compares every dispatcher with it, including the owner
// itself on a second call.
TEST(GrammarSyntaxLaterTopicsTest, EveryDispatcherThatHandsAnIdOnGivesTheTopicsFortyQuestions)
{
    for (const LaterTopic &t : kLaterTopics) {
        const GrammarQuestionList own = laterOwnList(t);
        // Without this stop, a list that is empty everywhere would pass the comparisons below,
        // since there would be nothing to compare.
        ASSERT_EQ(own.size(), 40) << t.topicId;
        for (int i = 0; i < own.size(); ++i) {
            EXPECT_EQ(own[i].id(), QStringLiteral("%1_%2").arg(QLatin1String(t.prefix)).arg(i + 1)) << t.topicId;
            EXPECT_EQ(own[i].topicId(), QLatin1String(t.topicId));
        }
        for (const auto &[name, dispatch] : laterDispatchersOf(t)) {
            const GrammarQuestionList got = dispatch(QString::fromLatin1(t.topicId));
            // Equal sizes are required before own[i] is read with positions of got.
            ASSERT_EQ(got.size(), own.size()) << name << " " << t.topicId;
            for (int i = 0; i < got.size(); ++i)
                EXPECT_TRUE(got[i].hasSameContent(own[i])) << name << " " << t.topicId << " position " << i + 1;
        }
    }
    // Handing on runs towards the third bank only.
    EXPECT_TRUE(GrammarTestSyntaxPart3::getSyntaxPart3Tests(QStringLiteral("infinitive_sentences")).isEmpty());
    // inversion belongs to the first class, so the second must not answer it or pass it back.
    EXPECT_TRUE(GrammarTestSyntaxPart2::getSyntaxPart2Tests(QStringLiteral("inversion")).isEmpty());
}

TEST(GrammarSyntaxLaterTopicsTest, TheQuestionsLearnersMissMostAnswerAsTheTopicsTeach)
{
    // Each row pins the zero-based key and the text it points at. Reordering the options without
    // moving the key, or moving the key alone, therefore fails.
    struct Case {
        const char *topicId;
        const char *id;
        qint64 correctIndex;
        const char *rightOption;
    };
    const Case cases[] = {
        { "two_part_one_part_sentences", "two_one_part_39", 1, "单部" },
        { "two_part_one_part_sentences", "two_one_part_35", 1, "单部" },
        { "two_part_one_part_sentences", "two_one_part_31", 0, "双部" },
        { "two_part_one_part_sentences", "two_one_part_1", 0, "正确" },
        { "infinitive_sentences", "infinitive_39", 2, "不可能" },
        { "infinitive_sentences", "infinitive_35", 1, "建议" },
        { "infinitive_sentences", "infinitive_31", 2, "与格" },
        { "conjunctions", "conjunction_21", 1, "错误" },
        { "conjunctions", "conjunction_11", 2, "两者都正确" },
        { "conjunctions", "conjunction_31", 1, "а" },
        { "negative_structures", "negative_39", 1, "времени" },
        { "negative_structures", "negative_18", 0, "времени" },
        // The mended rows: one right rendering each, or a summary that is right throughout.
        { "infinitive_sentences", "infinitive_3", 0, "Молчать!" },
        { "negative_structures", "negative_3", 0, "Я не читаю эту книгу." },
        { "comparative_structures", "comparative_3", 3, "以上都可以" },
    };
    for (const Case &c : cases) {
        // All rows go through the first dispatcher, so they also cover the hand-on to the second
        // and third classes. The list needs its own variable because q points into it.
        const GrammarQuestionList qs = GrammarTestSyntax::getSyntaxTests(QString::fromLatin1(c.topicId));
        const GrammarQuestion *q = laterFind(qs, QString::fromLatin1(c.id));
        ASSERT_NE(q, nullptr) << c.id;
        EXPECT_EQ(q->correctIndex(), c.correctIndex) << c.id;
        // The expected texts are Chinese or Russian, so they must be read as UTF-8; fromLatin1,
        // which is enough for the ids, would garble them.
        EXPECT_EQ(q->options().value(int(q->correctIndex())), QString::fromUtf8(c.rightOption)) << c.id;
    }
    const GrammarQuestionList comparative
        = GrammarTestSyntaxPart3::getSyntaxPart3Tests(QStringLiteral("comparative_structures"));
    const GrammarQuestion *mended = laterFind(comparative, QStringLiteral("comparative_3"));
    ASSERT_NE(mended, nullptr);
    // The key of comparative_3 is the summary, so one wrong sentence among the other options would
    // make that key wrong.
    EXPECT_FALSE(mended->options().contains(QStringLiteral("Он выше, чем меня."))) << "чем takes the nominative";
    const GrammarQuestionList infinitive
        = GrammarTestSyntaxPart2::getSyntaxPart2Tests(QStringLiteral("infinitive_sentences"));
    // These three stems must end by naming the infinitive sentence, which narrows the answer to
    // that form.
    for (const char *id : { "infinitive_3", "infinitive_25", "infinitive_33" }) {
        const GrammarQuestion *q = laterFind(infinitive, QString::fromLatin1(id));
        ASSERT_NE(q, nullptr) << id;
        EXPECT_TRUE(q->question().endsWith(QStringLiteral("（不定式句）"))) << id << ": the imperatives are right too";
    }
}

// Applies rules by stem kind to all 240 questions, six lists of forty. A stem may meet several of
// the blocks below; the explanation rules at the end hold for every kind.
TEST(GrammarSyntaxLaterTopicsTest, TheSixListsKeepTheStemFormsOfTheirBanks)
{
    // The texts that count as a summary option. The loop further down looks for them in every
    // place but the last, and its bound i + 1 also copes with an empty option list.
    static const QStringList summaries{ QStringLiteral("以上都可以"), QStringLiteral("以上都正确"),
        QStringLiteral("以上都不对") };
    for (const LaterTopic &t : kLaterTopics) {
        const GrammarQuestionList qs = laterOwnList(t);
        ASSERT_EQ(qs.size(), 40) << t.topicId;
        for (int p = 1; p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            const QString kind = GrammarBankValidator::stemKind(q.question());
            const std::string where = q.id().toStdString();
            if (kind == QStringLiteral("选择")) {
                // Position 1 is the exception among the choice questions: text must follow its
                // colon, whereas the later ones must end with the colon.
                if (p == 1) {
                    // The first choice quotes its Reroror example after the colon.
                    const qsizetype colon = q.question().indexOf(QStringLiteral("："));
                    // indexOf gives -1 when there is no full-width colon, so colon > 0 rejects
                    // both a missing and a leading one. The second condition asks for at least one
                    // character after it.
                    EXPECT_TRUE(colon > 0 && colon + 1 < q.question().size()) << where;
                } else {
                    // Position 30 asks for all the correct ones, so its opening differs from that
                    // of the other choice questions.
                    EXPECT_TRUE(q.question().startsWith(
                        p == 30 ? QStringLiteral("选择所有正确的") : QStringLiteral("选择正确的")))
                        << where;
                    EXPECT_TRUE(q.question().endsWith(QStringLiteral("："))) << where;
                }
            }
            if (kind == QStringLiteral("翻译")) {
                // The check that follows calls last(), which must not be used on an empty list.
                ASSERT_EQ(q.options().size(), 4) << where;
                EXPECT_EQ(q.options().last(), QStringLiteral("以上都可以")) << where;
            }
            // For true-or-false stems 0 stands for 正确 and 1 for 错误. conjunction_21 is the one
            // false statement in the six lists.
            if (kind == QStringLiteral("判断"))
                EXPECT_EQ(q.correctIndex(), q.id() == QStringLiteral("conjunction_21") ? 1 : 0) << where;
            // A summary option never stands before the last place.
            for (int i = 0; i + 1 < q.options().size(); ++i)
                EXPECT_FALSE(summaries.contains(q.options()[i])) << where << " option " << i;
            EXPECT_FALSE(q.explanation().isEmpty()) << where;
            EXPECT_TRUE(q.explanation().endsWith(QStringLiteral("。"))) << where;
        }
    }
}
