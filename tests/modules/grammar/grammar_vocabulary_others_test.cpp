// Links 11 and 12 of the test chain, the vocabulary and the numeral, voice, mood and interjection
// banks: which ids they answer, where their "all of the above" answers stand, the question every
// topic asks at position 19, and the tests the course builds from them.
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_test_part_two.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// answerIndexThree lists the positions, counted from 1, whose right answer is option index 3.
// Every other position of the topic must have key 0.
struct VocabOthersTopic {
    const char *topicId;
    const char *prefix;
    const char *title; ///< the course title, which position 19 of the numeral-bank topics repeats
    bool vocabulary; ///< answered by getVocabularyTests, else by getOthersTests
    QList<int> answerIndexThree;
};

// Shared by eight of the nine topics. collective_numerals has its own list without 5 and 34, so
// there the positions 5 and 34 have key 0.
const QList<int> kVocabOthersNineThrees{ 5, 11, 15, 19, 23, 27, 30, 34, 38 };

// The table is built on the first call and then shared, so callers get a reference that stays
// valid for the whole run.
const QList<VocabOthersTopic> &vocabOthersTopics()
{
    static const QList<VocabOthersTopic> topics{
        { "word_collocations", "collocation", "词汇搭配", true, kVocabOthersNineThrees },
        { "synonyms_analysis", "synonym", "同义词辨析", true, kVocabOthersNineThrees },
        { "semantic_classification", "semantic", "词汇语义分类", true, kVocabOthersNineThrees },
        { "terminology_idioms", "terminology", "专业术语和习语", true, kVocabOthersNineThrees },
        { "collective_numerals", "collective", "集合数词", false, { 11, 15, 19, 23, 27, 30, 38 } },
        { "fractional_numerals", "fractional", "分数表达", false, kVocabOthersNineThrees },
        { "verb_mood_detailed", "mood_detailed", "动词式", false, kVocabOthersNineThrees },
        { "verb_voice_detailed", "voice_detailed", "动词态", false, kVocabOthersNineThrees },
        { "interjections", "interjection", "感叹词", false, kVocabOthersNineThrees },
    };
    return topics;
}

// Picks the bank by flag and not by topic, so a test can pass the opposite flag to ask the bank
// that must not know the id.
GrammarQuestionList vocabOthersAsk(bool vocabulary, const QString &topicId)
{
    return vocabulary ? GrammarTestVocabulary::getVocabularyTests(topicId) : GrammarTestOthers::getOthersTests(topicId);
}

QStringList vocabOthersIds(const GrammarQuestionList &qs)
{
    QStringList ids;
    for (const GrammarQuestion &q : qs)
        ids << q.id();
    return ids;
}

// Expected ids from prefix_from to prefix_to, both ends included.
QStringList vocabOthersRun(const QString &prefix, int from, int to)
{
    QStringList ids;
    for (int n = from; n <= to; ++n)
        ids << QStringLiteral("%1_%2").arg(prefix).arg(n);
    return ids;
}

class GrammarVocabularyOthersTest : public ::testing::Test {
protected:
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
};

} // namespace

TEST_F(GrammarVocabularyOthersTest, EachTopicIdGivesItsFortyInOrderAndOnlyFromItsOwnBank)
{
    for (const VocabOthersTopic &t : vocabOthersTopics()) {
        SCOPED_TRACE(t.topicId);
        const QString topicId = QString::fromLatin1(t.topicId);
        const GrammarQuestionList qs = vocabOthersAsk(t.vocabulary, topicId);
        // Comparing whole id lists checks the count, the order and the prefix in one step.
        EXPECT_EQ(vocabOthersIds(qs), vocabOthersRun(QString::fromLatin1(t.prefix), 1, 40));
        for (const GrammarQuestion &q : qs)
            EXPECT_EQ(q.topicId(), topicId) << q.id().toStdString();
        // Unlike the syntax classes, these two banks do not hand ids on to each other, so the
        // opposite one must answer empty.
        EXPECT_TRUE(vocabOthersAsk(!t.vocabulary, topicId).isEmpty()) << "the other bank has no such topic";
    }
}

TEST_F(GrammarVocabularyOthersTest, AnyOtherIdGivesAnEmptyList)
{
    // Includes near misses such as a wrong case, a blank before or after, a shortened id and a
    // question id, next to ids of topics that belong elsewhere. Both banks must refuse every one
    // of them.
    const QStringList odd{ QStringLiteral("lexical_grammar"), QStringLiteral("numerals"), QStringLiteral("voice"),
        QStringLiteral("Interjections"), QStringLiteral("WORD_COLLOCATIONS"), QStringLiteral(" synonyms_analysis"),
        QStringLiteral("collective_numerals "), QStringLiteral("terminology"), QStringLiteral("stress_patterns"),
        QStringLiteral("inversion"), QStringLiteral("collocation_1"), QString(), QString(10000, QLatin1Char('a')) };
    for (const QString &id : odd) {
        SCOPED_TRACE(id.left(40).toStdString());
        EXPECT_TRUE(GrammarTestVocabulary::getVocabularyTests(id).isEmpty());
        EXPECT_TRUE(GrammarTestOthers::getOthersTests(id).isEmpty());
    }
}

TEST_F(GrammarVocabularyOthersTest, TheSummaryAnswersStandExactlyWhereEachTopicPutsThem)
{
    for (const VocabOthersTopic &t : vocabOthersTopics()) {
        SCOPED_TRACE(t.topicId);
        const GrammarQuestionList qs = vocabOthersAsk(t.vocabulary, QString::fromLatin1(t.topicId));
        ASSERT_EQ(qs.size(), 40);
        QList<int> threes;
        for (int p = 1; p <= 40; ++p) {
            const GrammarQuestion &q = qs[p - 1];
            // The keys 1 and 2 must not occur at all. The positions with key 3 are collected and
            // compared as a whole afterwards, so both a missing and an extra one fail.
            if (q.correctIndex() == 3)
                threes << p;
            else
                EXPECT_EQ(q.correctIndex(), 0) << q.id().toStdString();
            // With two options the order is fixed, 正确 first. Key 0 on such a question therefore
            // means that the statement is true.
            if (q.options().size() == 2)
                EXPECT_EQ(q.options(), (QStringList{ QStringLiteral("正确"), QStringLiteral("错误") }))
                    << q.id().toStdString();
        }
        EXPECT_EQ(threes, t.answerIndexThree);
    }
}

TEST_F(GrammarVocabularyOthersTest, PositionNineteenAsksHowTheTopicIsUnderstood)
{
    const QStringList options{ QStringLiteral("需要结合语境"), QStringLiteral("可以从上下文推断"),
        QStringLiteral("不影响理解"), QStringLiteral("以上都正确") };
    for (const VocabOthersTopic &t : vocabOthersTopics()) {
        SCOPED_TRACE(t.topicId);
        const GrammarQuestionList qs = vocabOthersAsk(t.vocabulary, QString::fromLatin1(t.topicId));
        ASSERT_EQ(qs.size(), 40);
        // Index 18 is position 19. It belongs to every topic's answerIndexThree list, which agrees
        // with the key 3 expected here.
        const GrammarQuestion &q = qs[18];
        EXPECT_EQ(q.options(), options);
        EXPECT_EQ(q.correctIndex(), 3);
        if (t.vocabulary)
            continue; // the vocabulary bank words its stems and explanations per topic
        const QString title = QString::fromUtf8(t.title);
        // The stem and the explanation are put together from the title. For interjections the stem
        // must read 选择正确的感叹词理解：.
        EXPECT_EQ(q.question(), QStringLiteral("选择正确的") + title + QStringLiteral("理解："));
        EXPECT_EQ(q.explanation(), title + QStringLiteral("的理解需要结合语境和上下文。"));
    }
}

TEST_F(GrammarVocabularyOthersTest, EveryCallHandsOutAListOfItsOwn)
{
    GrammarQuestionList first = GrammarTestVocabulary::getVocabularyTests(QStringLiteral("terminology_idioms"));
    ASSERT_EQ(first.size(), 40);
    // Leaves only the fortieth question in this copy; the next call must still return all forty.
    first.remove(0, 39);
    EXPECT_EQ(GrammarTestVocabulary::getVocabularyTests(QStringLiteral("terminology_idioms")).size(), 40);

    GrammarQuestionList others = GrammarTestOthers::getOthersTests(QStringLiteral("interjections"));
    others.clear();
    // Asks again after clear(), which would show up as an empty answer if the list were shared.
    const GrammarQuestionList again = GrammarTestOthers::getOthersTests(QStringLiteral("interjections"));
    ASSERT_EQ(again.size(), 40);
    EXPECT_EQ(again.first().id(), QStringLiteral("interjection_1"));
}

// Follows the ids through the controller and not just the bank. Two topics get two extra questions
// ahead of their own forty, and the cut to forty then drops the last two.
TEST_F(GrammarVocabularyOthersTest, TheCourseOpensTwoTopicsWithTheSynonymExercisesAndCutsTheirLastTwo)
{
    struct Case {
        const char *topicId;
        const char *prefix;
        bool synonymExercisesFirst;
    };
    const Case cases[] = {
        { "synonyms_analysis", "synonym", true },
        { "word_collocations", "collocation", true },
        { "terminology_idioms", "terminology", false },
        { "semantic_classification", "semantic", false },
        { "interjections", "interjection", false },
        { "collective_numerals", "collective", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topicId);
        // A new controller for each case keeps the questions of one topic out of the next. No
        // links are passed in, so its default chain is used.
        GrammarController controller;
        controller.startTest(QString::fromLatin1(c.topicId));
        const QStringList ids = vocabOthersIds(controller.testQuestions.value());
        ASSERT_EQ(ids.size(), 40);
        const QString prefix = QString::fromLatin1(c.prefix);
        if (!c.synonymExercisesFirst) {
            // The topic's bank already fills the test, so its forty questions must appear alone
            // and in order.
            EXPECT_EQ(ids, vocabOthersRun(prefix, 1, 40));
            continue;
        }
        // A set is used because the order of the two synonym exercises is left open; they only
        // have to take the first two places.
        const QSet<QString> head{ ids[0], ids[1] };
        EXPECT_EQ(head, (QSet<QString>{ QStringLiteral("syn_1"), QStringLiteral("syn_2") }));
        // Two exercises and 38 own questions make 40, so the topic's questions 39 and 40 fall off
        // the end.
        EXPECT_EQ(ids.mid(2), vocabOthersRun(prefix, 1, 38));
        // syn_1 and syn_2 open the tests of both topics, so they must carry the id that was asked
        // for and not a fixed one.
        for (const GrammarQuestion &q : controller.testQuestions.value())
            EXPECT_EQ(q.topicId(), QString::fromLatin1(c.topicId)) << q.id().toStdString();
    }
}
