/*
 * Checks that the level providers hand out their stored levels with the options shuffled by an
 * injected random source. A table pairs each data file with a factory and the level ids expected
 * from it; several tests loop over that table, build a new provider per seed and compare its
 * levels with the records QuestLevelRepository holds for the same file. The conversation levels
 * from index 5 on are generated from question and answer pairs, so their options are checked by
 * properties over many seeds instead. Two fixtures open private steps of the conversation and
 * vocabulary providers for level numbers out of range and for pairs made up in a test.
 */
#include "modules/quest_learning/services/providers/levels_alphabet_provider.h"
#include "modules/quest_learning/services/providers/levels_basics_provider.h"
#include "modules/quest_learning/services/providers/levels_conversation_provider.h"
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider.h"
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider_wrapper.h"
#include "modules/quest_learning/services/providers/levels_intro_provider.h"
#include "modules/quest_learning/services/providers/levels_vocabulary_provider.h"
#include "modules/quest_learning/services/providers/quest_stored_level.h"
#include "modules/quest_learning/services/quest_level_repository.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Must stay large enough for the test that expects all 19 wrong answers of a question to turn up.
// With three drawn evenly per seed, a given answer is missed by one seed with chance 16/19, and by
// 200 seeds with a chance of about 1 in 10^15.
constexpr quint32 kProvSeeds = 200;

QStringList provSorted(QStringList list)
{
    // Sorting drops the order but keeps repeats, so two lists compare equal just when they hold
    // the same options equally often.
    std::sort(list.begin(), list.end());
    return list;
}

QStringList provIds(const QList<QuestLevelModel> &levels)
{
    QStringList out;
    for (const QuestLevelModel &l : levels)
        out << l.levelId;
    return out;
}

// Both ends are included: provRange(3, 4) gives level_3 and level_4. The ids come out in rising
// order, which the comparison with a provider's levels relies on.
QStringList provRange(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QStringLiteral("level_%1").arg(n);
    return out;
}

std::shared_ptr<EffectRandom> provSeeded(quint32 seed)
{
    // A new source per call, so two providers given the same seed share no state and each starts
    // its sequence from the beginning.
    return std::make_shared<EffectRandom>(seed);
}

/// The stored options of every question with stored options, by level id and question id.
QHash<QString, QStringList> provStoredOptions(const QString &file)
{
    QHash<QString, QStringList> out;
    // The level id is part of the key, as in "level_0/q_0_5", because question ids are required to
    // be unique just within their level. Generated questions get no entry here, and the shuffle
    // test takes a missing key as the sign of one.
    for (const QuestStoredLevel &level : QuestLevelRepository::instance().levels(file)) {
        for (const QuestionModel &q : level.questions)
            out.insert(level.levelId + QLatin1Char('/') + q.questionId, q.options);
    }
    return out;
}

// One row of the table: the data file by its repository name, a factory that builds a new provider
// around the given random source, and the level ids the provider must return, in order.
struct ProvProviderCase {
    const char *file;
    std::function<std::unique_ptr<QuestDataProvider>(std::shared_ptr<EffectRandom>)> make;
    QStringList levels;
};

// The order of the rows matters, since the first test matches descriptions to them by index. The
// conversation and grammar ranges overlap from level_21 to level_32, so a level id names one level
// only together with its file; lookups therefore have to stay within one file.
std::vector<ProvProviderCase> provLiteralProviders()
{
    return {
        { "intro.json", [](auto r) { return std::make_unique<IntroLevelsProvider>(r); }, provRange(0, 2) },
        { "alphabet.json", [](auto r) { return std::make_unique<AlphabetLevelsProvider>(r); }, provRange(3, 4) },
        { "basics.json", [](auto r) { return std::make_unique<BasicsLevelsProvider>(r); }, provRange(5, 8) },
        { "vocabulary.json", [](auto r) { return std::make_unique<VocabularyLevelsProvider>(r); }, provRange(9, 17) },
        { "conversation.json", [](auto r) { return std::make_unique<ConversationLevelsProvider>(r); },
            provRange(18, 32) },
        { "grammar.json", [](auto r) { return std::make_unique<GrammarDeepLevelsProvider>(r); }, provRange(21, 35) },
    };
}

} // namespace

/// Reaches the conversation provider's private steps.
class ConversationLevelsProviderTest : public ::testing::Test {
protected:
    // TEST_F bodies are subclasses of the fixture, and C++ friendship is not inherited, so private
    // calls have to go through forwarders in the fixture itself.
    static QuestStoredLevel levelData(const ConversationLevelsProvider &p, int n) { return p._getLevelData(n); }
    static QuestStoredLevel basicLevel(const ConversationLevelsProvider &p, const QList<QuestQuestionPair> &pairs)
    {
        // The number 99 lies outside the provider's own 18 to 32, so an id such as kp_99_1 in the
        // result must have come from this argument and not from stored data.
        return p._createBasicLevel(99, QStringLiteral("测试"), 0xE5F9, 0xFFFFD700u, pairs);
    }
};

/// Reaches the vocabulary provider's private lookup.
class VocabularyLevelsProviderTest : public ::testing::Test {
protected:
    // The lookup is static, so no provider and no random source are needed to call it.
    static const QuestStoredLevel &levelData(int n) { return VocabularyLevelsProvider::_getLevelData(n); }
};

TEST(QuestLevelProvidersTest, EachProviderReturnsItsLevelsInOrderWithItsDescription)
{
    const std::vector<ProvProviderCase> cases = provLiteralProviders();
    const QStringList descriptions = { QStringLiteral("入门关卡（0-2关）"), QStringLiteral("字母关卡（3-4关）"),
        QStringLiteral("基础知识关卡（5-8关）"), QStringLiteral("词汇关卡（9-17关）"),
        QStringLiteral("会话关卡（18-32关）"),
        QStringLiteral("语法深入学习关卡（21-"
                       "35关）：六格详解、重音规律、动词变位、动词体、形容词变格、比较级、数词、代词、否定句式") };
    // Cases and descriptions are paired by position. A provider added to the table needs its
    // description at the same index, or this loop compares the wrong texts or reads past the end
    // of the list.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const auto provider = cases[i].make(provSeeded(1));
        EXPECT_EQ(provIds(provider->getLevels()), cases[i].levels);
        EXPECT_EQ(provider->getDescription(), descriptions[int(i)]);
    }
}

TEST(QuestLevelProvidersTest, EveryShuffleKeepsEachQuestionsOptionsOverManySeeds)
{
    for (const ProvProviderCase &c : provLiteralProviders()) {
        SCOPED_TRACE(c.file);
        // Read once per file, outside the seed loop, because the stored side does not depend on
        // the seed.
        const QHash<QString, QStringList> stored = provStoredOptions(QLatin1String(c.file));
        // Steps of 7 take 29 seeds, from 1 to 197, which keeps the run over all six files short.
        for (quint32 seed = 1; seed <= kProvSeeds; seed += 7) {
            for (const QuestLevelModel &level : c.make(provSeeded(seed))->getLevels()) {
                for (const QuestionModel &q : level.questions) {
                    const auto it = stored.constFind(level.levelId + QLatin1Char('/') + q.questionId);
                    if (it == stored.constEnd())
                        continue; // a generated question: its own property test below
                    // Both sides are sorted, so a new order passes while a lost, repeated or
                    // foreign option fails.
                    ASSERT_EQ(provSorted(q.options), provSorted(*it)) << q.questionId.toStdString() << " seed " << seed;
                }
            }
        }
    }
}

TEST(QuestLevelProvidersTest, ShufflesMoveAnswersToEveryPlaceAndReplayWithTheSameSeed)
{
    for (const ProvProviderCase &c : provLiteralProviders()) {
        SCOPED_TRACE(c.file);
        QSet<qsizetype> places;
        int first = 0, total = 0;
        for (quint32 seed = 1; seed <= 20; ++seed) {
            for (const QuestLevelModel &level : c.make(provSeeded(seed))->getLevels()) {
                for (const QuestionModel &q : level.questions) {
                    // An answer missing from its options gives -1. That would count as a fifth
                    // place beside 0 to 3 and break the size check below.
                    const qsizetype at = q.options.indexOf(q.correctAnswer);
                    places.insert(at);
                    first += at == 0 ? 1 : 0;
                    ++total;
                }
            }
        }
        EXPECT_EQ(places.size(), 4);
        // A uniform shuffle puts the answer first about a quarter of the time.
        EXPECT_GT(first, total / 8);
        // For the grammar file, 120 questions over 20 seeds make a total of 2400, so the count
        // must lie strictly between 300 and 900, where an even shuffle expects about 600. The wide
        // margin lets the bounds hold for the smaller files too.
        EXPECT_LT(first, total * 3 / 8);

        // Two separate providers, each with its own source started at 77. Equal options show that
        // the order depends on the seed and on no state shared between builds.
        const QList<QuestLevelModel> a = c.make(provSeeded(77))->getLevels();
        const QList<QuestLevelModel> b = c.make(provSeeded(77))->getLevels();
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            for (int j = 0; j < a[i].questions.size(); ++j)
                EXPECT_EQ(a[i].questions[j].options, b[i].questions[j].options);
        }
    }
}

TEST(QuestLevelProvidersTest, GrammarAnswersAreNotAlwaysFirstButStayFirstInStoredOrder)
{
    int first = 0, total = 0;
    for (const QuestLevelModel &level : GrammarDeepLevelsProvider(provSeeded(3)).getLevels()) {
        for (const QuestionModel &q : level.questions) {
            first += q.options.first() == q.correctAnswer ? 1 : 0;
            ++total;
        }
    }
    EXPECT_EQ(total, 120);
    // An even shuffle would leave about 30 of the 120 answers in first place; a provider that
    // skipped the shuffle would leave all 120 there.
    EXPECT_LT(first, 60);
    // This path takes no random source and gives the stored order, in which the answer comes
    // first. Together with the loop above it shows that the reordering belongs to
    // GrammarDeepLevelsProvider.
    for (const QuestLevelModel &level : LevelsGrammarDeepProvider::getAllLevels()) {
        for (const QuestionModel &q : level.questions)
            EXPECT_EQ(q.options.first(), q.correctAnswer);
    }
}

TEST(QuestLevelProvidersTest, GeneratedQuestionsOfferTheirAnswerAndThreeOtherAnswersOfTheLevel)
{
    QHash<QString, QSet<QString>> wrongSeen; // level/question → wrong options met over the seeds
    for (quint32 seed = 1; seed <= kProvSeeds; ++seed) {
        const QList<QuestLevelModel> levels = ConversationLevelsProvider(provSeeded(seed)).getLevels();
        ASSERT_EQ(levels.size(), 15);
        // The list starts at level_18, so skipping five leaves the ten generated levels, level_23
        // to level_32.
        for (const QuestLevelModel &level : levels.mid(5)) {
            QSet<QString> answers;
            for (const QuestionModel &q : level.questions)
                answers.insert(q.correctAnswer);
            // A repeated answer would shrink this set, and the count of 19 wrong options expected
            // below could not be reached.
            ASSERT_EQ(answers.size(), 20) << level.levelId.toStdString();
            for (const QuestionModel &q : level.questions) {
                ASSERT_EQ(q.options.size(), 4);
                // The set folds repeats together, so a size of 4 means the four options are all
                // different.
                ASSERT_EQ(QSet<QString>(q.options.begin(), q.options.end()).size(), 4);
                ASSERT_EQ(q.options.count(q.correctAnswer), 1);
                for (const QString &o : q.options) {
                    ASSERT_TRUE(answers.contains(o)) << o.toStdString();
                    if (o != q.correctAnswer)
                        wrongSeen[level.levelId + QLatin1Char('/') + q.questionId].insert(o);
                }
            }
        }
    }
    // Every other answer of the level turns up as a wrong option of every question.
    ASSERT_EQ(wrongSeen.size(), 200);
    // The 200 entries are 10 levels of 20 questions. Each expects 19 wrong options: the level's 20
    // answers less the question's own.
    for (auto it = wrongSeen.cbegin(); it != wrongSeen.cend(); ++it)
        EXPECT_EQ(it->size(), 19) << it.key().toStdString();
}

TEST(QuestLevelProvidersTest, GeneratedLevelsComposeTheirTextsAndTakeExamplesFromTheFirstSixPairs)
{
    const QList<QuestLevelModel> levels = ConversationLevelsProvider(provSeeded(5)).getLevels();
    const QuestLevelModel &level32 = levels.last();
    ASSERT_EQ(level32.levelId, QStringLiteral("level_32"));
    // The texts are composed around the level's topic: 综合应用 stands inside this description and
    // again inside the title and content of the knowledge point below.
    EXPECT_EQ(level32.description, QStringLiteral("学习综合应用场景的常用表达"));
    ASSERT_EQ(level32.knowledgePoints.size(), 1);
    const KnowledgePointModel &p = level32.knowledgePoints.first();
    // The point id carries 30 although the level is level_32, so the one cannot be worked out from
    // the other.
    EXPECT_EQ(p.pointId, QStringLiteral("kp_30_1"));
    EXPECT_EQ(p.title, QStringLiteral("综合应用常用词汇"));
    EXPECT_EQ(p.content, QStringLiteral("掌握综合应用场景中最常用的俄语词汇和短语"));
    ASSERT_EQ(p.examples.size(), 6);
    EXPECT_EQ(p.examples.first().reroror, QStringLiteral("Понимать"));
    EXPECT_EQ(p.examples.first().chinese, QStringLiteral("理解"));
    EXPECT_EQ(p.examples.last().reroror, QStringLiteral("Как по-русски...?"));
    EXPECT_EQ(p.examples.last().chinese, QStringLiteral("用俄语怎么说...？"));
    // Index 5 is the first generated level, so both ends of the generated range are checked.
    const QuestLevelModel &level23 = levels[5];
    EXPECT_EQ(level23.description, QStringLiteral("学习住宿与酒店场景的常用表达"));
    EXPECT_EQ(level23.knowledgePoints.first().title, QStringLiteral("住宿与酒店常用词汇"));
}

TEST_F(ConversationLevelsProviderTest, FewAnswersAreFilledUpAndUnquotedPromptsGiveNumberedExamples)
{
    const ConversationLevelsProvider provider(provSeeded(9));
    // Two pairs leave just one wrong answer per question, so the filler words 单词 and 短语 bring the
    // options up to four.
    const QuestStoredLevel two = basicLevel(provider,
        { { QStringLiteral("\"Да\"的中文意思是？"), QStringLiteral("X") },
            { QStringLiteral("\"Нет\"的中文意思是？"), QStringLiteral("Y") } });
    ASSERT_EQ(two.questions.size(), 2);
    EXPECT_EQ(provSorted(two.questions[0].options),
        provSorted({ QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("单词"), QStringLiteral("短语") }));
    // Here 单词 is already an answer of the level. The filler must pass over it and go on to 短语 and
    // 表达, or the options would hold a repeat.
    const QuestStoredLevel filler = basicLevel(provider,
        { { QStringLiteral("\"Да\"的中文意思是？"), QStringLiteral("X") },
            { QStringLiteral("\"Нет\"的中文意思是？"), QStringLiteral("单词") } });
    EXPECT_EQ(provSorted(filler.questions[0].options),
        provSorted({ QStringLiteral("X"), QStringLiteral("单词"), QStringLiteral("短语"), QStringLiteral("表达") }));

    // These prompts have no quoted part to take an example text from, so the examples fall back to
    // numbered names beside the answers. Five pairs give four such examples, not five.
    QList<QuestQuestionPair> bare;
    for (int i = 1; i <= 5; ++i)
        bare.append({ QStringLiteral("第%1句的意思是？").arg(i), QStringLiteral("答案%1").arg(i) });
    const QuestStoredLevel unquoted = basicLevel(provider, bare);
    ASSERT_EQ(unquoted.knowledgePoints.size(), 1);
    QStringList examples;
    for (const ExampleModel &e : unquoted.knowledgePoints.first().examples)
        examples << e.reroror + QLatin1Char('=') + e.chinese;
    EXPECT_EQ(examples,
        (QStringList{ QStringLiteral("例句1=答案1"), QStringLiteral("例句2=答案2"), QStringLiteral("例句3=答案3"),
            QStringLiteral("例句4=答案4") }));
    EXPECT_EQ(unquoted.knowledgePoints.first().pointId, QStringLiteral("kp_99_1"));
}

TEST_F(ConversationLevelsProviderTest, ALevelNumberOutsideTheRangeIsUnknown)
{
    const ConversationLevelsProvider provider(provSeeded(1));
    // 17 and 33 are the nearest numbers on either side of the range 18 to 32; -1 covers a negative
    // number.
    for (int n : { 17, 33, -1 }) {
        try {
            levelData(provider, n);
            // Records the failure without leaving the loop, so the remaining numbers are still
            // tried. The try block is used because the message of the exception is checked as
            // well.
            ADD_FAILURE() << n << " was found";
        } catch (const QuestUnknownLevel &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Unknown level: %1").arg(n));
        }
    }
    // One stored level and one generated level: the same lookup has to serve both kinds.
    EXPECT_EQ(levelData(provider, 18).levelName, QStringLiteral("自我介绍"));
    EXPECT_EQ(levelData(provider, 23).description, QStringLiteral("学习住宿与酒店场景的常用表达"));
}

TEST_F(VocabularyLevelsProviderTest, ALevelNumberOutsideTheRangeIsUnknown)
{
    // The vocabulary range is 9 to 17, so these are its two neighbours. 18 is a level of the
    // conversation provider, but must be unknown here.
    for (int n : { 8, 18 }) {
        try {
            levelData(n);
            ADD_FAILURE() << n << " was found";
        } catch (const QuestUnknownLevel &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Unknown level: %1").arg(n));
        }
    }
    EXPECT_EQ(levelData(9).levelName, QStringLiteral("问候与礼貌"));
}

TEST(QuestLevelProvidersTest, EachBuildMakesNewRecordsButSharesTheStoredKnowledgePoints)
{
    for (const ProvProviderCase &c : provLiteralProviders()) {
        SCOPED_TRACE(c.file);
        const auto provider = c.make(provSeeded(11));
        QList<QuestLevelModel> a = provider->getLevels();
        // Both builds use one provider and one random source, which may have moved on in between.
        // The options can therefore differ in order and are left out of the comparison below.
        const QList<QuestLevelModel> b = provider->getLevels();
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].toJson()["levelName"], b[i].toJson()["levelName"]);
            ASSERT_EQ(a[i].questions.size(), b[i].questions.size());
            for (int j = 0; j < a[i].questions.size(); ++j) {
                EXPECT_EQ(a[i].questions[j].question, b[i].questions[j].question);
                EXPECT_EQ(a[i].questions[j].correctAnswer, b[i].questions[j].correctAnswer);
            }
            // Qt lists share their buffer until one copy is changed, so equal constData pointers
            // mean that both builds hold the same stored list. constData is used because data() on
            // the non-const side would detach it and make the pointers differ.
            const bool generated = QLatin1String(c.file) == QStringLiteral("conversation.json") && i >= 5;
            // Stored points are the loaded constants; generated ones are made anew.
            EXPECT_EQ(a[i].knowledgePoints.constData() == b[i].knowledgePoints.constData(), !generated)
                << a[i].levelId.toStdString();
        }
        // Changing one build's record leaves the next build alone.
        a[0].questions[0].question = QStringLiteral("changed");
        a[0].levelName = QStringLiteral("changed");
        // A third build, made after the change, shows whether the edit reached the records the
        // provider builds from.
        const QList<QuestLevelModel> c2 = provider->getLevels();
        EXPECT_NE(c2[0].questions[0].question, QStringLiteral("changed"));
        EXPECT_NE(c2[0].levelName, QStringLiteral("changed"));
    }
}
