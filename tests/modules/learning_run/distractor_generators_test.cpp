/*
 * Feeds fixed candidate lists to two generators of wrong answers and checks which texts come back.
 * One generator works on plain strings and a seeded random source; the other works on word records
 * and weighs part of speech, the layout of the senses and the length. Results are mostly compared
 * as sets, because the order is left open. The second generator remembers what it has handed out,
 * so a test either uses a new one or clears it before asking for the same words again.
 */
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/learning_run/services/part_of_speech_distractor_generator.h"
#include "modules/progressive_learning/progressive_test_words.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using progressivetest::word;

// A set drops the order and also repeats, so a test that cares about repeats has to compare the
// size as well.
QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// The translation is also the first argument, so records with different translations differ there
// too, while the Russian word is the same in all of them.
LearningWordData posWord(const QString &translation, std::optional<QString> pos)
{
    LearningWordData w = word(translation, QStringLiteral("слово"), translation);
    w.setPartOfSpeech(std::move(pos));
    return w;
}

} // namespace

TEST(DistractorGenerator, TakesTheEarliestUsableTranslationsInRandomOrder)
{
    DistractorGeneratorService generator(std::make_shared<EffectRandom>(3));
    const LearningWordData house = word("1", "дом", "房子");
    struct Case {
        const char *what;
        QSet<QString> excluded;
        QStringList candidates;
        int count;
        QSet<QString> expected;
    };
    // The count is an upper limit: with 桌子 excluded, the four candidates leave one text for a
    // count of 3. In the fourth case " A" is kept with its blank, "a" falls out as its repeat and
    // the blank text is dropped.
    const Case cases[] = {
        { "answer and repeats skipped", {}, { "房子 ", "房间", "房间", "桌子" }, 3, { "房间", "桌子" } },
        { "excluded texts skipped", { "桌子" }, { "房子 ", "房间", "房间", "桌子" }, 3, { "房间" } },
        { "earliest first", {}, { "a", "b", "c", "d" }, 2, { "a", "b" } },
        { "case and blanks compare alike", {}, { " A", "a", "b", "   " }, 3, { " A", "b" } },
        { "count zero", {}, { "a", "b" }, 0, {} },
        { "no candidates", {}, {}, 3, {} },
    };
    for (const Case &c : cases) {
        const QStringList out = generator.generateDistractors(c.excluded, c.candidates, c.count, house);
        EXPECT_EQ(asSet(out), c.expected) << c.what;
        // The set comparison alone would let a repeated text through.
        EXPECT_EQ(out.size(), c.expected.size()) << c.what;
    }
    // The order is the random source's: two seeds may differ, one seed always gives the same.
    DistractorGeneratorService again(std::make_shared<EffectRandom>(3));
    // Five texts are asked for out of five, so the choice is fixed and just the order can differ.
    const QStringList candidates{ "a", "b", "c", "d", "e" };
    EXPECT_EQ(
        DistractorGeneratorService(std::make_shared<EffectRandom>(9)).generateDistractors({}, candidates, 5, house),
        DistractorGeneratorService(std::make_shared<EffectRandom>(9)).generateDistractors({}, candidates, 5, house));
}

TEST(PartOfSpeechDistractors, SameKindOfWordCloseInLengthFirst)
{
    PartOfSpeechDistractorGenerator generator;
    const LearningWordData asked = posWord("房子", "名词");
    // The verb fails on its part of speech and the asked word is excluded, which leaves exactly
    // the three nouns wanted, each tagged in a different way.
    const QList<LearningWordData> candidates = {
        posWord("猫", "noun"),
        posWord("三个字", "名词"),
        posWord("桌子", "n."),
        posWord("跑步", "动词"),
        asked,
    };
    const QStringList out = generator.generateDistractors(candidates, { "房子" }, 3, asked);
    // Stops here on a short list, because first() must not be called on an empty one.
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out.first(), QStringLiteral("桌子")) << "the two-character noun first";
    // One and three characters are equally far from two, so the order of these two is not fixed.
    EXPECT_EQ(asSet(out.mid(1)), (QSet<QString>{ "猫", "三个字" }));
    EXPECT_FALSE(out.contains(QStringLiteral("跑步"))) << "never another part of speech";

    // The three nouns are used up; the verb and the excluded answer are all that remain.
    EXPECT_TRUE(generator.generateDistractors(candidates, { "房子" }, 3, asked).isEmpty())
        << "what was handed out is not handed out again in the game";
    generator.clearSessionDistractors();
    EXPECT_EQ(generator.generateDistractors(candidates, { "房子" }, 1, posWord("床铺", "名词")).size(), 1);
}

TEST(PartOfSpeechDistractors, TheShapeOfTheAnswerMustMatch)
{
    struct Case {
        const char *what;
        QString answer;
        QStringList candidates;
        QStringList expected;
    };
    // Numbering with "1." and with "1、" counts as the same shape, but the number of senses has to
    // agree: one numbered sense or three comma senses do not match an answer with two.
    const Case cases[] = {
        { "two numbered senses", "1. 房子 2. 家", { "猫", "1. 猫 2. 狗", "1. 鱼", "1、鸟 2、虫" },
            { "1. 猫 2. 狗", "1、鸟 2、虫" } },
        { "two comma senses", "房子，家", { "猫", "猫，狗", "猫，狗，鱼" }, { "猫，狗" } },
        { "one sense", "房子", { "猫，狗", "1. 鱼", "桌子" }, { "桌子" } },
    };
    for (const Case &c : cases) {
        // A new generator for each case keeps one case's words from being held back in the next.
        PartOfSpeechDistractorGenerator generator;
        QList<LearningWordData> words;
        for (const QString &t : c.candidates)
            words.append(posWord(t, std::nullopt));
        // Four is at least the length of each candidate list, so a word is missing because of its
        // shape and not because of the count.
        const QStringList out = generator.generateDistractors(words, { c.answer }, 4, posWord(c.answer, std::nullopt));
        EXPECT_EQ(asSet(out), asSet(c.expected)) << c.what;
    }
}

TEST(PartOfSpeechDistractors, LengthWindowAndPartOfSpeechAliases)
{
    PartOfSpeechDistractorGenerator generator;
    // Ten characters put the candidates of 7 and 13 on the two edges of the window, with 2 and 20
    // outside.
    const LearningWordData asked = posWord(QString(10, QChar(u'字')), std::nullopt);
    const QList<LearningWordData> words
        = { posWord(QString(20, QChar(u'长')), std::nullopt), posWord(QString(7, QChar(u'七')), std::nullopt),
              posWord(QString(13, QChar(u'三')), std::nullopt), posWord(QString(2, QChar(u'短')), std::nullopt) };
    const QStringList out = generator.generateDistractors(words, {}, 2, asked);
    EXPECT_EQ(asSet(out), (QSet<QString>{ QString(7, QChar(u'七')), QString(13, QChar(u'三')) }))
        << "lengths 7 to 13 before the rest";

    struct Alias {
        QString a;
        QString b;
        bool same;
    };
    const Alias aliases[] = {
        { "adv.", "v.", true },
        { "名词", "noun", true },
        { "名词", "动词", false },
        { "ADJ.", "形容词", true },
        { "", "", true },
    };
    // The texts are converted because QString has no output to a standard stream.
    for (const Alias &c : aliases)
        EXPECT_EQ(PartOfSpeechDistractorGenerator::_isSamePartOfSpeech(c.a, c.b), c.same)
            << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(PartOfSpeechDistractors, TooFewOfTheSameKindGiveWhatThereIs)
{
    PartOfSpeechDistractorGenerator generator;
    // The noun must not fill the gap: one verb comes back although three words are asked for.
    const QList<LearningWordData> words = { posWord("跑步", "动词"), posWord("猫", "名词") };
    EXPECT_EQ(generator.generateDistractors(words, {}, 3, posWord("走路", "verb")), QStringList{ "跑步" });
}
