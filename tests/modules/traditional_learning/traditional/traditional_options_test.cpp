/*
 * Checks how the traditional learning mode makes its answer options and questions and how it keeps
 * score. The tests go from the bottom up: look-alike spellings of a Russian word, then translation
 * options merged from server texts, other words of the run and fillers, then the data service that
 * turns words into questions and records answers. Generators are seeded where results depend on
 * chance, and most option texts are compared as sets because their order is not part of the
 * contract. The data service tests sign a user in first, since the spelling switch is stored under
 * the user's id.
 */
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/traditional_learning/services/learning_options_builder_service.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/utils/letter_replacement_helper.h"
#include "support/controller_harness.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Builds a word whose one option is its translation, marked correct. Leaving out the distractors
// stores nullopt, which stands for a word that came without any.
LearningWordData traditionalWord(const QString &id, const QString &word, const QString &translation,
    std::optional<QStringList> distractors = std::nullopt)
{
    LearningWordData w;
    w.setWordId(id);
    w.setWord(word);
    w.setTranslation(translation);
    w.setDistractors(std::move(distractors));
    w.setOptions({ LearningOption{ translation, true, QStringLiteral("词性: 名词"), std::nullopt } });
    return w;
}

// Keeps order and repeats, so a caller can compare the list's size with that of a set to find
// duplicates.
QStringList traditionalTexts(const QList<LearningOption> &options)
{
    QStringList out;
    for (const LearningOption &o : options)
        out.append(o.text);
    return out;
}

} // namespace

TEST(LetterReplacementHelperTest, TablesHoldTheLettersAndEndings)
{
    // 33 is the number of letters in the Russian alphabet. The sizes are pinned so that an entry
    // lost or added by accident shows up here.
    EXPECT_EQ(LetterReplacementHelper::confusionTable().size(), 33);
    EXPECT_EQ(LetterReplacementHelper::endings().size(), 14);
    EXPECT_EQ(LetterReplacementHelper::confusionTable().value(u'ъ'), QStringLiteral("ь"));
}

TEST(LetterReplacementHelperTest, VariantsKeepTheFirstLetterAndAreFixedPerSeed)
{
    const QString word = QStringLiteral("дом");
    QSet<QString> seen;
    for (int seed = 1; seed <= 200; ++seed) {
        const QString v = LetterReplacementHelper::generateWordVariant(word, seed);
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v.at(0), word.at(0)) << "seed " << seed;
        // The second call must not depend on what the first one drew: word and seed alone decide
        // the form.
        EXPECT_EQ(v, LetterReplacementHelper::generateWordVariant(word, seed)) << "one form per word and seed";
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 3) << "different seeds give different forms";
    // Two letters are too short for a variant. The result is an empty string, which callers have
    // to expect.
    EXPECT_EQ(LetterReplacementHelper::generateWordVariant(QStringLiteral("он"), 7), QString());
}

TEST(LetterReplacementHelperTest, CapitalsStayCapital)
{
    for (int seed = 1; seed <= 50; ++seed) {
        const QString v = LetterReplacementHelper::generateWordVariant(QStringLiteral("ИКРА"), seed);
        // A replacement letter must take the case of the letter it stands in for; one lower-case
        // letter would make the two sides differ.
        EXPECT_EQ(v, v.toUpper()) << v.toStdString();
        EXPECT_EQ(v.at(0), QChar(u'И'));
    }
}

TEST(LetterReplacementHelperTest, OptionsHoldTheWordAndThreeOthers)
{
    EffectRandom random(5);
    // A two-letter word has no variants, so the other options come from adding а, о or у to the
    // word itself.
    const QStringList two = LetterReplacementHelper::generateOptionsWithVariants(QStringLiteral("он"), &random);
    EXPECT_EQ(QSet<QString>(two.begin(), two.end()),
        (QSet<QString>{ QStringLiteral("он"), QStringLiteral("она"), QStringLiteral("оно"), QStringLiteral("ону") }));
    const QStringList four = LetterReplacementHelper::generateOptionsWithVariants(QStringLiteral("книга"), &random);
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four.count(QStringLiteral("книга")), 1);
    // Spellings that differ only in case would fall together in this set and bring its size below
    // four.
    QSet<QString> lower;
    for (const QString &o : four) {
        EXPECT_EQ(o.at(0), QChar(u'к'));
        lower.insert(o.toLower());
    }
    EXPECT_EQ(lower.size(), 4) << "no two options alike ignoring case";
}

TEST(LearningOptionsBuilderServiceTest, OptionsFromServerFallbackAndFillers)
{
    const LearningWordData other1 = traditionalWord("o1", QStringLiteral("кот"), QStringLiteral("猫"));
    const LearningWordData other2 = traditionalWord("o2", QStringLiteral("лес"), QStringLiteral("森林"));
    // A translation of spaces only: it must not be offered as an option even though the run still
    // has room for one.
    const LearningWordData blank = traditionalWord("o3", QStringLiteral("нос"), QStringLiteral("  "));
    struct Case {
        const char *name;
        std::optional<QStringList> distractors;
        QList<LearningWordData> others;
        QSet<QString> expected;
    };
    // Server texts come first, then translations of other words in the run, then fillers up to
    // four options; more than three server texts are not cut. A filler's number equals the count
    // of options already there: 房子 and 甲 make two, so the fillers are 选项2 and 选项3. In the last
    // case дом has another id and another meaning, yet is left out because its spelling matches
    // the word asked.
    const QList<Case> cases = {
        { "three server texts", QStringList{ "甲", "乙", "丙" }, {}, { "房子", "甲", "乙", "丙" } },
        { "five server texts are all kept", QStringList{ "甲", "乙", "丙", "丁", "戊" }, {},
            { "房子", "甲", "乙", "丙", "丁", "戊" } },
        { "nothing at all: fillers", std::nullopt, {}, { "房子", "选项1", "选项2", "选项3" } },
        { "translation, lower-case copy and repeats dropped", QStringList{ "房子", "甲", "甲" }, {},
            { "房子", "甲", "选项2", "选项3" } },
        { "one server text and two from the run", QStringList{ "甲" }, { other1, other2, blank },
            { "房子", "甲", "猫", "森林" } },
        { "the same word elsewhere in the run is not a candidate", std::nullopt,
            { traditionalWord("dup", QStringLiteral("дом"), QStringLiteral("家")), other1 },
            { "房子", "猫", "选项2", "选项3" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and shared by both services, so no case depends on the draws of
        // an earlier one.
        auto random = std::make_shared<EffectRandom>(11);
        LearningOptionsBuilderService builder(std::make_shared<DistractorGeneratorService>(random), random);
        const LearningWordData word
            = traditionalWord("w", QStringLiteral("дом"), QStringLiteral("房子"), c.distractors);
        QList<LearningWordData> run = c.others;
        // The run holds the asked word too, so the builder has to keep it from becoming its own
        // distractor.
        run.prepend(word);
        const QList<LearningOption> options = builder.buildOptionsForWord(run, word);
        const QStringList texts = traditionalTexts(options);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()), c.expected);
        // The set comparison hides repeats; the equal size shows that no text is offered twice.
        EXPECT_EQ(texts.size(), c.expected.size());
        int correct = 0;
        for (const LearningOption &o : options)
            correct += o.isCorrect ? 1 : 0;
        EXPECT_EQ(correct, 1);
    }
}

TEST(LearningOptionsBuilderServiceTest, AWordWithoutACorrectOptionGetsItsTranslation)
{
    LearningOptionsBuilderService builder;
    LearningWordData word = traditionalWord("w", QStringLiteral("дом"), QStringLiteral("房子"));
    // Takes away the correct option that the helper put in, so the builder has to make one from
    // the translation and the part of speech.
    word.setOptions({});
    word.setPartOfSpeech(QStringLiteral("名词"));
    const QList<LearningOption> options = builder.buildOptionsForWord(QList<LearningWordData>{ word }, word);
    // The translation and three fillers: there are no distractors, and the run holds no other word
    // to borrow from.
    ASSERT_EQ(options.size(), 4);
    for (const LearningOption &o : options)
        if (o.isCorrect)
            EXPECT_EQ(o.explanation, QStringLiteral("词性: 名词"));
}

class TraditionalDataServiceTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        // This id has to match the prefix that setSwitch puts before the key.
        signIn({ .userId = QStringLiteral("u-1") });
    }
    // The key is the user id directly followed by the name, with no separator. Two turns of the
    // event loop pass before returning, so that work queued during the first turn is also done
    // before the caller converts words.
    void setSwitch(const QString &name, bool on)
    {
        fw::Container::instance().find<SpService>().setBool(QStringLiteral("u-1") + name, on);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
};

TEST_F(TraditionalDataServiceTest, QuestionsFollowTheWordAndTheSpellingSwitch)
{
    TraditionalLearningDataService data(nullptr, std::make_shared<EffectRandom>(3));
    // Two Cyrillic words around a Latin one, so the direction of each question can be told from
    // the script of its word.
    data.learningWords.set({ traditionalWord("w1", QStringLiteral("дом"), QStringLiteral("房子")),
        traditionalWord("w2", QStringLiteral("hello"), QStringLiteral("你好")),
        traditionalWord("w3", QStringLiteral("кот"), QStringLiteral("猫")) });
    QList<LearningQuestion> plain = data.convertWordsToQuestions();
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain.at(0).title, QStringLiteral("选择正确的中文翻译"));
    // The language is that of the prompt, not of the answers: a Russian word is shown and a
    // Chinese meaning chosen. For hello it is the reverse, hence zh.
    EXPECT_EQ(plain.at(0).language, QStringLiteral("ru"));
    EXPECT_FALSE(plain.at(0).answerWord);
    EXPECT_EQ(plain.at(1).title, QStringLiteral("选择正确的俄语单词"));
    EXPECT_EQ(plain.at(1).language, QStringLiteral("zh"));
    EXPECT_EQ(plain.at(2).wordId, QStringLiteral("w3"));

    // Set while the data service exists, so the same object must follow the switch at its next
    // conversion.
    setSwitch(QStringLiteral("traditionalLetterReplacementEnabled"), true);
    const QList<LearningQuestion> spelling = data.convertWordsToQuestions();
    EXPECT_EQ(spelling.at(0).title, QStringLiteral("选择正确的俄语拼写"));
    EXPECT_EQ(spelling.at(0).prompt, QStringLiteral("房子"));
    EXPECT_EQ(spelling.at(0).language, QStringLiteral("zh"));
    EXPECT_EQ(spelling.at(0).answerWord, QStringLiteral("дом"));
    const int c = spelling.at(0).correctIndex();
    // Stops the test before a negative index could be used on the options.
    ASSERT_GE(c, 0);
    EXPECT_EQ(spelling.at(0).options.at(c).text, QStringLiteral("дом"));
    // In a spelling question the roles are swapped: the option text is the Russian word and the
    // translation becomes its explanation.
    EXPECT_EQ(spelling.at(0).options.at(c).explanation, QStringLiteral("房子"));
    EXPECT_EQ(spelling.at(1).title, QStringLiteral("选择正确的俄语单词")) << "no Cyrillic: never a spelling question";
}

TEST_F(TraditionalDataServiceTest, LookupsAndExplanations)
{
    TraditionalLearningDataService data;
    LearningWordData noun = traditionalWord("w1", QStringLiteral("дом"), QStringLiteral("房子"));
    noun.setPartOfSpeech(QStringLiteral("名词"));
    LearningWordData described = traditionalWord("w2", QStringLiteral("кот"), QStringLiteral("猫"));
    described.setDescription(QStringLiteral("描述"));
    described.setExplanation(QStringLiteral("解释"));
    LearningWordData explained = traditionalWord("w3", QStringLiteral("лес"), QStringLiteral("森林"));
    explained.setExplanation(QStringLiteral("解释"));
    const LearningWordData bare = traditionalWord("w4", QStringLiteral("нос"), QStringLiteral("鼻子"));
    data.learningWords.set({ noun, described, explained, bare });
    // The description wins over the explanation, as кот has both. A word with just a part of
    // speech gets a sentence made from that and its translation. нос is in the list with none of
    // these and нет is not in the list at all, yet both end at the same fallback text.
    const QList<QPair<QString, QString>> cases = {
        { QStringLiteral("дом"), QStringLiteral("这是一个名词，表示\"房子\"。") },
        { QStringLiteral("кот"), QStringLiteral("描述") },
        { QStringLiteral("лес"), QStringLiteral("解释") },
        { QStringLiteral("нос"), QStringLiteral("暂无详细解释") },
        { QStringLiteral("нет"), QStringLiteral("暂无详细解释") },
    };
    for (const auto &[word, expected] : cases)
        EXPECT_EQ(data.getExplanationFromAPI(word), expected) << word.toStdString();
    EXPECT_EQ(data.getPartOfSpeechFromAPI(QStringLiteral("дом")), QStringLiteral("名词"));
    EXPECT_FALSE(data.getPronunciationFromAPI(QStringLiteral("нет")));
    EXPECT_EQ(data.getCurrentWordId(3), QStringLiteral("w4"));
    // Four words give the indexes 0 to 3. One past the end yields an empty id and a negative index
    // an empty optional, so neither reads outside the list.
    EXPECT_EQ(data.getCurrentWordId(4), QString());
    EXPECT_FALSE(data.getCurrentWordData(-1));
}

TEST_F(TraditionalDataServiceTest, AnswerRulesStatisticsAndWrongWords)
{
    struct Case {
        bool review;
        QList<bool> answers;
        bool expected;
    };
    // In review one wrong answer settles the word: wrong then right stays wrong, and right then
    // wrong turns wrong. Outside review the last answer counts, so the same two sequences give
    // true and false.
    const QList<Case> cases = {
        { true, { false, true }, false },
        { true, { true, false }, false },
        { true, { true, true }, true },
        { false, { false, true }, true },
        { false, { true, false }, false },
    };
    for (const Case &c : cases) {
        TraditionalLearningDataService data;
        data.isReviewMode.set(c.review);
        for (bool a : c.answers)
            data.recordAnswerResult(QStringLiteral("w1"), a);
        // Answering the same word again updates its entry instead of adding one.
        EXPECT_EQ(data.answeredWordIds.size(), 1);
        EXPECT_EQ(data.answerResults.value().value(0), c.expected) << "review " << c.review;
    }

    TraditionalLearningDataService data;
    data.learningWords.set({ traditionalWord("w1", QStringLiteral("дом"), QStringLiteral("房子")),
        traditionalWord("w2", QStringLiteral("кот"), QStringLiteral("猫")) });
    // With no answers yet the accuracy is 0, not the result of a division by zero.
    EXPECT_EQ(data.getLearningStatistics(2).value(QStringLiteral("accuracy")).toDouble(), 0.0);
    data.recordAnswerResult(QStringLiteral("w2"), false);
    data.recordAnswerResult(QStringLiteral("w1"), true);
    // An id that belongs to no loaded word is still recorded and counts as answered further down.
    data.recordAnswerResult(QStringLiteral("ghost"), false);
    const QList<LearningWordData> wrong = data.getWrongAnsweredWords();
    ASSERT_EQ(wrong.size(), 1) << "an id without a word is skipped";
    EXPECT_EQ(wrong.first().wordId(), QStringLiteral("w2"));
    // Freezes the first pass at one correct answer, the one for w1. The right answer for w2 on the
    // next line comes too late to raise that count.
    data.saveFirstLearningStatistics(4);
    data.recordAnswerResult(QStringLiteral("w2"), true);
    const QVariantMap stats = data.getLearningStatistics(4);
    // w2, w1 and ghost make three; the second answer for w2 adds none. Progress divides this by
    // the total passed in, not by the two words loaded: 3 / 4 = 0.75.
    EXPECT_EQ(stats.value(QStringLiteral("totalAnswered")).toInt(), 3);
    EXPECT_EQ(stats.value(QStringLiteral("correctCount")).toInt(), 1) << "frozen after the first pass";
    EXPECT_DOUBLE_EQ(stats.value(QStringLiteral("progress")).toDouble(), 0.75);
}
