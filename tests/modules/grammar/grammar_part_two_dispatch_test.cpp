// The four dispatchers of sound, style, vocabulary and the other topics: each answers its own
// topic ids, exactly as written, with the topic's 40 questions, and anything else with nothing.
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_test_part_two.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using PartTwoDispatcher = std::function<GrammarQuestionList(const QString &)>;

// `bank` is the key that joins a dispatcher to its rows in kPartTwoTopics. The tests compare it
// with qstrcmp, because equal literals need not share one address.
struct PartTwoClass {
    const char *bank;
    PartTwoDispatcher dispatch;
};

// The list is built on the first call and then lives until the process ends, so the element
// pointer kept in EveryCallHandsOutAListOfItsOwn stays valid.
const QList<PartTwoClass> &partTwoClasses()
{
    static const QList<PartTwoClass> classes{
        { "grammar_test_phonetics", &GrammarTestPhonetics::getPhoneticsTests },
        { "grammar_test_style", &GrammarTestStyle::getStyleTests },
        { "grammar_test_vocabulary", &GrammarTestVocabulary::getVocabularyTests },
        { "grammar_test_others", &GrammarTestOthers::getOthersTests },
    };
    return classes;
}

// `prefix` is the stem of the question ids and differs from the topic id: topic "stress_patterns"
// with prefix "stress" has the ids "stress_1" to "stress_40".
struct PartTwoTopic {
    const char *bank;
    const char *topicId;
    const char *prefix;
};

// A new topic needs a row here under the bank of the class that answers it. A bank that matches no
// class shows up as a wrong `checked` count in the first test.
const PartTwoTopic kPartTwoTopics[] = {
    { "grammar_test_phonetics", "phonetic_assimilation", "phonetic_assim" },
    { "grammar_test_phonetics", "stress_patterns", "stress" },
    { "grammar_test_phonetics", "intonation_patterns", "intonation" },
    { "grammar_test_phonetics", "pronunciation_techniques", "pronunciation" },
    { "grammar_test_style", "formal_style", "formal" },
    { "grammar_test_style", "colloquial_features", "colloquial" },
    { "grammar_test_style", "written_standards", "written" },
    { "grammar_test_style", "register_differences", "register" },
    { "grammar_test_vocabulary", "word_collocations", "collocation" },
    { "grammar_test_vocabulary", "synonyms_analysis", "synonym" },
    { "grammar_test_vocabulary", "semantic_classification", "semantic" },
    { "grammar_test_vocabulary", "terminology_idioms", "terminology" },
    { "grammar_test_others", "collective_numerals", "collective" },
    { "grammar_test_others", "fractional_numerals", "fractional" },
    { "grammar_test_others", "verb_mood_detailed", "mood_detailed" },
    { "grammar_test_others", "verb_voice_detailed", "voice_detailed" },
    { "grammar_test_others", "interjections", "interjection" },
};

class GrammarPartTwoDispatchTest : public ::testing::Test {
protected:
    // The root override is static, so it is set to empty before each test; otherwise a root left
    // by another test in the same process would still apply.
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }

    static bool written(const PartTwoTopic &t)
    {
        // The repository key is bank and topic joined by a slash, for example
        // "grammar_test_style/formal_style". The stress mark test builds the same key for list().
        return !GrammarBankRepository::instance().isPending(
            QStringLiteral("%1/%2").arg(QLatin1String(t.bank), QLatin1String(t.topicId)));
    }
};

} // namespace

TEST_F(GrammarPartTwoDispatchTest, EachTopicIdGetsItsFortyQuestionsFromItsOwnClassOnly)
{
    // Counts the topics that met their own class. Without it, a row with a misspelt bank would
    // take only the empty-list branch below and could pass with its questions never looked at.
    int checked = 0;
    for (const PartTwoTopic &t : kPartTwoTopics) {
        SCOPED_TRACE(t.topicId);
        const QString topicId = QString::fromLatin1(t.topicId);
        for (const PartTwoClass &c : partTwoClasses()) {
            const GrammarQuestionList got = c.dispatch(topicId);
            // Each topic is put to all four classes: three must return nothing, and only the owner
            // goes on to the checks of the questions.
            if (qstrcmp(c.bank, t.bank) != 0) {
                EXPECT_TRUE(got.isEmpty()) << c.bank << " answers a topic of another class";
                continue;
            }
            ASSERT_TRUE(written(t)) << "no list is pending any more";
            ++checked;
            ASSERT_EQ(got.size(), 40);
            for (int i = 0; i < got.size(); ++i) {
                // Ids count from 1 and the list from 0, so got[0] is "stress_1" and got[39] is
                // "stress_40". This pins the order of the questions as well as their number.
                EXPECT_EQ(got[i].id(), QStringLiteral("%1_%2").arg(QLatin1String(t.prefix)).arg(i + 1));
                EXPECT_EQ(got[i].topicId(), topicId) << got[i].id().toStdString();
            }
        }
    }
    EXPECT_EQ(checked, int(std::size(kPartTwoTopics))) << "every topic of the four classes";
}

TEST_F(GrammarPartTwoDispatchTest, AnyOtherIdGetsAnEmptyListFromEveryClass)
{
    // A null and an empty string, real ids of other banks, and near misses in case, surrounding
    // white space, prefix, suffix and path. A dispatcher that trimmed, folded case or matched by
    // prefix would answer one of them.
    const QStringList unknown{
        QString(),
        QStringLiteral(""),
        QStringLiteral("tenses"), // link 1
        QStringLiteral("noun_cases"),
        QStringLiteral("lexical_grammar"), // a vocabulary topic of the course that no list here holds
        QStringLiteral("phonetic_grammar"), // link 2's sound topic
        QStringLiteral("parenthetical_words"), // the syntax banks
        QStringLiteral("conjunctions"),
        QStringLiteral("Stress_patterns"),
        QStringLiteral("FORMAL_STYLE"),
        QStringLiteral("Word_collocations"),
        QStringLiteral("Interjections"),
        QStringLiteral(" stress_patterns"),
        QStringLiteral("formal_style "),
        QStringLiteral("\tinterjections"),
        QStringLiteral("synonyms_analysis\n"),
        QStringLiteral("stress"), // an id prefix, not a topic id
        QStringLiteral("stress_patterns_"),
        QStringLiteral("formal_style/formal_1"),
        QStringLiteral("grammar_test_style/formal_style"),
    };
    for (const QString &id : unknown) {
        for (const PartTwoClass &c : partTwoClasses())
            EXPECT_TRUE(c.dispatch(id).isEmpty()) << c.bank << " answers \"" << id.toStdString() << '"';
    }
}

TEST_F(GrammarPartTwoDispatchTest, EveryCallHandsOutAListOfItsOwn)
{
    for (const PartTwoTopic &t : kPartTwoTopics) {
        if (!written(t))
            continue;
        SCOPED_TRACE(t.topicId);
        const PartTwoClass *owner = nullptr;
        for (const PartTwoClass &c : partTwoClasses()) {
            if (qstrcmp(c.bank, t.bank) == 0)
                owner = &c;
        }
        ASSERT_NE(owner, nullptr);
        const QString topicId = QString::fromLatin1(t.topicId);
        GrammarQuestionList first = owner->dispatch(topicId);
        ASSERT_EQ(first.size(), 40);
        // Both values are copied before the list is changed, since first.first() is another
        // question once the list is reversed.
        const QString firstId = first.first().id();
        const QStringList firstOptions = first.first().options();
        // A caller that reorders, cuts and extends its list leaves the next caller's untouched.
        std::reverse(first.begin(), first.end());
        // The reversed list runs from 40 down to 1. Dropping question 1 and appending question 40
        // again keeps the size at 40, so the size check alone could not tell a shared list; the
        // first id can, as it would be 40 instead of 1.
        first.removeLast();
        first.append(first.first());
        const GrammarQuestionList second = owner->dispatch(topicId);
        ASSERT_EQ(second.size(), 40);
        EXPECT_EQ(second.first().id(), firstId);
        EXPECT_EQ(second.first().options(), firstOptions);
        EXPECT_EQ(second.last().id(), QStringLiteral("%1_40").arg(QLatin1String(t.prefix)));
    }
}

TEST_F(GrammarPartTwoDispatchTest, StressMarksStandOnlyWhereTheSoundListsPlaceThem)
{
    // The combining acute follows its vowel in these texts and in no other of the eight lists.
    const QStringList marked{ QStringLiteral("stress_4 question"), QStringLiteral("stress_8 question"),
        QStringLiteral("stress_18 question"), QStringLiteral("stress_22 question"),
        QStringLiteral("stress_31 explanation"), QStringLiteral("stress_32 explanation"),
        QStringLiteral("phonetic_assim_32 explanation") };
    // Unicode has no ready-made Cyrillic vowel with an acute, so the mark is a character of its
    // own and a plain search finds it.
    const QChar acute(0x0301);
    QStringList found;
    for (const PartTwoTopic &t : kPartTwoTopics) {
        // Leaves the four sound and four style lists, the eight meant above.
        if (qstrcmp(t.bank, "grammar_test_vocabulary") == 0 || qstrcmp(t.bank, "grammar_test_others") == 0)
            continue;
        ASSERT_TRUE(written(t)) << t.topicId;
        const GrammarQuestionList qs = GrammarBankRepository::instance().list(
            QStringLiteral("%1/%2").arg(QLatin1String(t.bank), QLatin1String(t.topicId)));
        for (const GrammarQuestion &q : qs) {
            // A text is noted once however many marks it holds, so `found` names texts and does
            // not count marks.
            if (q.question().contains(acute))
                found << q.id() + QStringLiteral(" question");
            if (q.explanation().contains(acute))
                found << q.id() + QStringLiteral(" explanation");
            for (const QString &o : q.options())
                EXPECT_FALSE(o.contains(acute)) << q.id().toStdString() << ": " << o.toStdString();
            // A mark never opens a text or follows anything but a Cyrillic vowel.
            for (const QString &text : { q.question(), q.explanation() }) {
                // Visits each mark in turn. In "молоко́" the mark has index 6 and the vowel before
                // it index 5. The assertion on `i` must come first, as a mark at index 0 would
                // make text[i - 1] read before the string.
                for (qsizetype i = text.indexOf(acute); i >= 0; i = text.indexOf(acute, i + 1)) {
                    ASSERT_GT(i, 0) << q.id().toStdString();
                    EXPECT_TRUE(QStringLiteral("аеёиоуыэюя").contains(text[i - 1]))
                        << q.id().toStdString() << ": after \"" << QString(text[i - 1]).toStdString() << '"';
                }
            }
        }
    }
    // The texts are found in topic order, while sorting goes by characters and puts "stress_18"
    // before "stress_4". Both lists are therefore sorted before they are compared.
    std::sort(found.begin(), found.end());
    QStringList want = marked;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
    // The second of the two words of stress_4 carries the only mark.
    const GrammarQuestionList stress = GrammarTestPhonetics::getPhoneticsTests(QStringLiteral("stress_patterns"));
    // Guards the index below: stress[3] is question stress_4.
    ASSERT_EQ(stress.size(), 40);
    EXPECT_EQ(stress[3].question().count(acute), 1);
    // The unmarked spelling matches only where no acute stands inside the word.
    EXPECT_TRUE(stress[3].question().contains(QStringLiteral("город的")));
}
