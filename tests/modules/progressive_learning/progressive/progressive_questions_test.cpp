/*
 * Checks the questions built from a learning word and the check of a typed spelling, calling the
 * code directly without a page. Expected results stand in tables of cases; options are compared as
 * sets, and the right one is looked up through correctIndex. The service and its distractor source
 * draw from one seeded generator, so a run repeats. A word that can't make a given question yields
 * a null pointer, which has to be tested before use.
 */
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/progressive_learning/helpers/progressive_spelling_helper.h"
#include "modules/progressive_learning/progressive_test_words.h"
#include "modules/progressive_learning/services/progressive_learning_question_service.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using progressivetest::rated;
using progressivetest::word;
using Service = ProgressiveLearningQuestionService;

class ProgressiveQuestionsTest : public ::testing::Test {
protected:
    // Has to stay above service, whose initializer reads it: members are built in the order of
    // declaration. Each test gets a new fixture and so starts again from seed 42, whatever ran
    // before it.
    std::shared_ptr<EffectRandom> random = std::make_shared<EffectRandom>(42);
    Service service{ nullptr, std::make_shared<DistractorGeneratorService>(random), random };

    ProgressiveWordPtr asWord(const LearningWordData &data) { return ProgressiveLearningWord::create(data); }
};

// Drops order and repeats, so comparing its size with the list's shows duplicates that a set
// comparison alone would hide.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

TEST_F(ProgressiveQuestionsTest, LookAlikeSpellingsAreFixedBySeed)
{
    struct Case {
        QString text;
        int seed;
        QString variant;
    };
    // Seed 1 turns молоко into мёлого: the first о becomes ё and the к becomes г. The one- and
    // two-letter words here give an empty string, yet щщщ comes back unchanged, so a result that
    // isn't empty may still equal the word and has to be compared with it.
    const Case cases[] = {
        { QStringLiteral(u"молоко"), 1, QStringLiteral(u"мёлого") },
        { QStringLiteral(u"молоко"), 2, QStringLiteral(u"молоке") },
        { QStringLiteral(u"молоко"), 3, QStringLiteral(u"мёлеко") },
        { QStringLiteral(u"Москва"), 1, QStringLiteral(u"Мёскфа") }, // the first letter never changes
        { QStringLiteral(u"МОЛОКО"), 2, QStringLiteral(u"МОЛОКЕ") }, // capitals stay capitals
        { QStringLiteral(u"он"), 1, QString() }, { QStringLiteral(u"я"), 4, QString() },
        { QStringLiteral(u"щщщ"), 1, QStringLiteral(u"щщщ") }, // no letter with look-alikes
    };
    for (const Case &c : cases)
        EXPECT_EQ(Service::_generateWordVariant(c.text, c.seed), c.variant) << c.text.toStdString() << " " << c.seed;
}

TEST_F(ProgressiveQuestionsTest, ListeningAlwaysOffersFourDistinctSpellings)
{
    struct Case {
        QString text;
        QSet<QString> options; // empty: only count and distinctness are checked
    };
    // The three wrong spellings of молоко are the variants of seeds 1, 2 and 3 from the test
    // above. Neither он nor щщщ has a usable variant, so endings are added instead: а, о and у
    // turn он into она, оно and ону.
    const Case cases[] = {
        { QStringLiteral(u"молоко"),
            { QStringLiteral(u"молоко"), QStringLiteral(u"мёлого"), QStringLiteral(u"молоке"),
                QStringLiteral(u"мёлеко") } },
        { QStringLiteral(u"он"),
            { QStringLiteral(u"он"), QStringLiteral(u"она"), QStringLiteral(u"оно"), QStringLiteral(u"ону") } },
        { QStringLiteral(u"щщщ"),
            { QStringLiteral(u"щщщ"), QStringLiteral(u"щщща"), QStringLiteral(u"щщщо"), QStringLiteral(u"щщщу") } },
        { QStringLiteral(u"а"), {} },
        { QString(200, QChar(u'о')), {} },
        { QStringLiteral(u"достопримечательность"), {} },
    };
    for (const Case &c : cases) {
        const ListeningQuestionPtr q = service.prepareListeningQuestion(asWord(word("1", c.text, "词")));
        ASSERT_TRUE(q) << c.text.toStdString();
        EXPECT_EQ(q->options.size(), 4);
        EXPECT_EQ(setOf(q->options).size(), 4) << "no two options alike";
        ASSERT_GE(q->correctIndex, 0);
        EXPECT_EQ(q->options.at(q->correctIndex), c.text);
        if (!c.options.isEmpty())
            EXPECT_EQ(setOf(q->options), c.options) << c.text.toStdString();
    }
}

TEST_F(ProgressiveQuestionsTest, FourChoicesComeFromTheServerThenTheRunThenPlaceholders)
{
    const auto groupWith = [](QList<LearningWordData> words) {
        QList<ProgressiveWordPtr> members;
        for (const LearningWordData &w : words)
            members.append(ProgressiveLearningWord::create(w));
        return std::make_shared<ProgressiveLearningGroup>(members);
    };
    struct Case {
        const char *what;
        LearningWordData asked;
        QList<LearningWordData> others;
        QSet<QString> options;
    };
    // Placeholders are numbered by their place among the three wrong options: after 猫 come 选项2 and
    // 选项3. Three is no upper limit, as four server distractors are all kept. In the last case the
    // second entry spelled дом and the one with a blank translation are passed over, which leaves
    // 森林 and 世界.
    const Case cases[] = {
        { "alone, nothing from the server", word("1", "дом", "房子"), {}, { "房子", "选项1", "选项2", "选项3" } },
        { "four server distractors give five options",
            word("1", "дом", "房子", {}, QStringList{ "猫", "狗", "鱼", "鸟" }), {},
            { "房子", "猫", "狗", "鱼", "鸟" } },
        { "a server distractor equal to the answer is dropped",
            word("1", "дом", "房子", {}, QStringList{ "房子", "猫" }), {}, { "房子", "猫", "选项2", "选项3" } },
        { "the run fills in after the server", word("1", "дом", "房子", {}, QStringList{ "猫" }),
            { word("2", "лес", "森林"), word("3", "дом", "别的房子"), word("4", "сок", "  "),
                word("5", "мир", "世界") },
            { "房子", "猫", "森林", "世界" } },
    };
    for (const Case &c : cases) {
        // The asked word is in the group as well, as in a real run, so its own translation must
        // not come back as a wrong option.
        QList<LearningWordData> all{ c.asked };
        all += c.others;
        const MultipleChoiceQuestionPtr q = service.prepareMultipleChoiceQuestion(asWord(c.asked), { groupWith(all) });
        ASSERT_TRUE(q) << c.what;
        EXPECT_EQ(setOf(q->options), c.options) << c.what;
        EXPECT_EQ(q->options.size(), c.options.size()) << c.what;
        EXPECT_EQ(q->options.at(q->correctIndex), c.asked.translation()) << c.what;
    }
    EXPECT_FALSE(service.prepareMultipleChoiceQuestion(asWord(word("1", "дом", "")), {}))
        << "no translation, no question";
}

TEST_F(ProgressiveQuestionsTest, SentencesSplitIntoRunsOfLetters)
{
    struct Case {
        QString sentence;
        QStringList words;
    };
    // A hyphen ends a word, so Кто-то splits in two, and the digit 3 vanishes. The combining
    // accent U+0301 is a mark and not a letter, so it breaks the stressed word into моло and ко.
    const Case cases[] = {
        { QStringLiteral(u"Я люблю тебя."),
            { QStringLiteral(u"Я"), QStringLiteral(u"люблю"), QStringLiteral(u"тебя") } },
        { QStringLiteral(u"Кто-то пришёл, 3 раза!"),
            { QStringLiteral(u"Кто"), QStringLiteral(u"то"), QStringLiteral(u"пришёл"), QStringLiteral(u"раза") } },
        { QStringLiteral(u"моло\u0301ко"), { QStringLiteral(u"моло"), QStringLiteral(u"ко") } },
        { QStringLiteral(u"  ...  "), {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Service::_extractWordsFromSentence(c.sentence), c.words) << c.sentence.toStdString();

    const SentenceQuestionPtr q = service.prepareSentenceReconstructionQuestion(
        asWord(word("1", "тебя", "你", QStringLiteral(u"Я очень люблю тебя."))));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->correctOrder,
        (QStringList{
            QStringLiteral(u"Я"), QStringLiteral(u"очень"), QStringLiteral(u"люблю"), QStringLiteral(u"тебя") }));
    EXPECT_EQ(setOf(q->shuffledWords), setOf(q->correctOrder));
    EXPECT_NE(q->shuffledWords, q->correctOrder) << "offered out of order";
    EXPECT_FALSE(service.prepareSentenceReconstructionQuestion(asWord(word("1", "да", "是", QStringLiteral(u"Да!")))));
    EXPECT_FALSE(service.prepareSentenceReconstructionQuestion(asWord(word("1", "да", "是"))));
    // Each order of three equal words looks like the original, so a search for a different order
    // can't succeed and has to be bounded.
    const SentenceQuestionPtr same
        = service.prepareSentenceReconstructionQuestion(asWord(word("1", "да", "是", QStringLiteral(u"да да да"))));
    ASSERT_TRUE(same) << "equal words still make a question; the reshuffles give up";
    EXPECT_EQ(same->shuffledWords, same->correctOrder);
}

TEST(ProgressiveSpellingCheck, OnlyCasePunctuationAndBlanksAreForgiven)
{
    struct Case {
        QString input;
        QString word;
        bool right;
    };
    // Marks are removed without leaving a blank, which is why по-русски matches порусски, while a
    // run of blanks counts as one. The em dash and the stress accent are kept, and ё and е stay
    // different letters. The expected word is cleaned too: !? becomes empty and so equals an empty
    // input.
    const Case cases[] = {
        { QStringLiteral(u"  МОЛОКО! "), QStringLiteral(u"молоко"), true },
        { QStringLiteral(u"добрый    день"), QStringLiteral(u"добрый день"), true },
        { QStringLiteral(u"«по-русски»"), QStringLiteral(u"порусски"), true },
        { QStringLiteral(u"елка"), QStringLiteral(u"ёлка"), false },
        { QStringLiteral(u"молоко"), QStringLiteral(u"моло\u0301ко"), false },
        { QStringLiteral(u""), QStringLiteral(u"молоко"), false },
        { QStringLiteral(u""), QStringLiteral(u"!?"), true },
        { QStringLiteral(u"молоко—"), QStringLiteral(u"молоко"), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgressiveSpellingHelper::isSpelledRight(c.input, c.word), c.right)
            << c.input.toStdString() << " / " << c.word.toStdString();
    EXPECT_EQ(ProgressiveSpellingHelper::_cleanInput(QStringLiteral(u" a,b.  c (d) ")), QStringLiteral(u"ab c d"));
}
