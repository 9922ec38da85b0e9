/*
 * Pins the built-in quest catalogue, from level headers down to single code points, so that a
 * change in the course data shows up as a failing test. One QuestDataManager is built for the
 * whole suite under a fixed random seed, and most tests read its merged level list. The references
 * are the table of rows below, the quoted JSON from questGolden(), and the records held by
 * QuestLevelRepository. The merged list shows options shuffled, so it is compared after sorting,
 * while stored option order is checked on data taken from beneath the manager. Levels are looked
 * up by provider and id together, because some ids occur under two providers.
 */
#include "modules/quest_learning/quest_level_texts.h"
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_level_repository.h"
#include "modules/quest_learning/views/test_view.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

/// One record of the catalogue as the course fixes it: its place, id, provider, header values,
/// counts and the numbers its question and knowledge point ids carry.
struct CatCatalogueRow {
    // Index into the manager's merged level list. record() returns whatever level sits at this
    // index without comparing ids, so the first test, which checks the id at each position, is
    // what makes the other lookups meaningful.
    int pos;
    const char *levelId;
    const char *provider;
    int order;
    int requiredAccuracy;
    bool isUnlocked;
    int knowledgePoints;
    int examples;
    int questions;
    // The middle part of the ids, which need not equal the level's own number. Row 5 is level_6
    // with 8 in both columns, so its questions run from q_8_1 to q_8_25 and its points from kp_8_1
    // to kp_8_3. Level_8 uses the same ids, so a question or point id identifies something only
    // within one level.
    int questionNumber;
    int pointNumber;
};

// Rows follow the merged list, which is ascending by order but not by level id: level_6 (order 6)
// stands before level_5 (order 7). Order values also tie. At 21 to 31 the conversation level
// precedes the grammar level, at 32 it is the other way round, so the position has to be written
// out and cannot be worked out from the order column.
const CatCatalogueRow kCatCatalogue[] = {
    { 0, "level_0", "intro", 0, 60, true, 4, 12, 15, 0, 0 },
    { 1, "level_1", "intro", 1, 65, true, 4, 12, 15, 1, 1 },
    { 2, "level_2", "intro", 2, 65, true, 4, 17, 15, 2, 2 },
    { 3, "level_3", "alphabet", 3, 70, true, 3, 15, 25, 3, 3 },
    { 4, "level_4", "alphabet", 4, 70, false, 3, 14, 25, 4, 4 },
    { 5, "level_6", "basics", 6, 70, false, 3, 10, 25, 8, 8 },
    { 6, "level_5", "basics", 7, 70, false, 3, 12, 25, 7, 7 },
    { 7, "level_7", "basics", 7, 70, false, 3, 9, 25, 7, 7 },
    { 8, "level_8", "basics", 8, 70, false, 4, 11, 25, 8, 8 },
    { 9, "level_9", "vocabulary", 9, 70, false, 2, 11, 20, 9, 7 },
    { 10, "level_10", "vocabulary", 10, 70, false, 2, 16, 20, 10, 8 },
    { 11, "level_11", "vocabulary", 11, 70, false, 2, 12, 20, 11, 9 },
    { 12, "level_12", "vocabulary", 12, 70, false, 2, 8, 20, 12, 10 },
    { 13, "level_13", "vocabulary", 13, 70, false, 2, 10, 20, 13, 11 },
    { 14, "level_14", "vocabulary", 14, 70, false, 2, 5, 20, 14, 12 },
    { 15, "level_15", "vocabulary", 15, 70, false, 2, 8, 20, 15, 13 },
    { 16, "level_16", "vocabulary", 16, 70, false, 2, 7, 20, 16, 14 },
    { 17, "level_17", "vocabulary", 17, 70, false, 2, 5, 20, 17, 15 },
    { 18, "level_18", "conversation", 18, 70, false, 1, 4, 20, 18, 16 },
    { 19, "level_19", "conversation", 19, 70, false, 1, 4, 20, 19, 17 },
    { 20, "level_20", "conversation", 20, 70, false, 1, 4, 20, 20, 18 },
    { 21, "level_21", "conversation", 21, 70, false, 1, 4, 20, 21, 19 },
    { 22, "level_21", "grammar", 21, 75, false, 3, 10, 8, 21, 21 },
    { 23, "level_22", "conversation", 22, 70, false, 1, 4, 20, 22, 20 },
    { 24, "level_22", "grammar", 22, 75, false, 3, 11, 8, 22, 22 },
    { 25, "level_23", "conversation", 23, 70, false, 1, 6, 20, 23, 21 },
    { 26, "level_23", "grammar", 23, 75, false, 3, 11, 8, 23, 23 },
    { 27, "level_24", "conversation", 24, 70, false, 1, 6, 20, 24, 22 },
    { 28, "level_24", "grammar", 24, 75, false, 3, 10, 8, 24, 24 },
    { 29, "level_25", "conversation", 25, 70, false, 1, 6, 20, 25, 23 },
    { 30, "level_25", "grammar", 25, 75, false, 3, 11, 8, 25, 25 },
    { 31, "level_26", "conversation", 26, 70, false, 1, 6, 20, 26, 24 },
    { 32, "level_26", "grammar", 26, 75, false, 3, 11, 8, 26, 26 },
    { 33, "level_27", "conversation", 27, 70, false, 1, 6, 20, 27, 25 },
    { 34, "level_27", "grammar", 27, 75, false, 3, 8, 8, 27, 27 },
    { 35, "level_28", "conversation", 28, 70, false, 1, 6, 20, 28, 26 },
    { 36, "level_28", "grammar", 28, 75, false, 2, 5, 8, 28, 28 },
    { 37, "level_29", "conversation", 29, 70, false, 1, 6, 20, 29, 27 },
    { 38, "level_29", "grammar", 29, 75, false, 2, 5, 8, 29, 29 },
    { 39, "level_30", "conversation", 30, 70, false, 1, 6, 20, 30, 28 },
    { 40, "level_30", "grammar", 30, 75, false, 3, 8, 8, 30, 30 },
    { 41, "level_31", "conversation", 31, 70, false, 1, 6, 20, 31, 29 },
    { 42, "level_31", "grammar", 31, 75, false, 1, 3, 8, 31, 31 },
    { 43, "level_32", "grammar", 32, 75, false, 3, 7, 8, 32, 32 },
    { 44, "level_32", "conversation", 32, 70, false, 1, 6, 20, 32, 30 },
    { 45, "level_33", "grammar", 33, 75, false, 2, 6, 8, 33, 33 },
    { 46, "level_34", "grammar", 34, 75, false, 2, 5, 8, 34, 34 },
    { 47, "level_35", "grammar", 35, 75, false, 3, 9, 8, 35, 35 },
};

// Maps the provider names used in the table and the golden data to the file names the repository
// is keyed by. A provider added to the golden questions needs an entry here, or its stored level
// cannot be found.
const QHash<QString, QString> kCatProviderFiles = { { QStringLiteral("intro"), QStringLiteral("intro.json") },
    { QStringLiteral("alphabet"), QStringLiteral("alphabet.json") },
    { QStringLiteral("basics"), QStringLiteral("basics.json") },
    { QStringLiteral("vocabulary"), QStringLiteral("vocabulary.json") },
    { QStringLiteral("conversation"), QStringLiteral("conversation.json") },
    { QStringLiteral("grammar"), QStringLiteral("grammar.json") } };

// Takes the list by value, so sorting leaves the caller's options in their own order. Comparing
// two sorted lists ignores position but still notices a missing, extra or repeated option.
QStringList catSorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

class QuestCatalogueDataTest : public ::testing::Test {
protected:
    // Runs once for the suite, so all tests share one manager and one shuffled catalogue and must
    // treat it as read-only. The seed has to be set before the manager is constructed, since the
    // random source may be taken up at that point.
    static void SetUpTestSuite()
    {
        EffectRandom::setTestSeed(4711u);
        manager = new QuestDataManager(builtInQuestProviders);
        manager->initialize();
        manager->getAllLevels();
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        // Lifts the fixed seed again, so that suites running later in the same process do not
        // inherit it.
        EffectRandom::setTestSeed(std::nullopt);
    }

    // Returns a reference to the manager's own list, valid only between suite set-up and
    // tear-down.
    static const QuestLevelList &levels() { return manager->getAllLevels(); }

    /// The catalogue record a golden entry belongs to: its provider's record of that id.
    static const QuestLevelModel *record(const QString &provider, const QString &levelId)
    {
        // Matches provider and id together: level_21 to level_32 each exist once under
        // conversation and once under grammar, so the id alone would be ambiguous. value() hands
        // back a temporary smart pointer, and the raw pointer taken from it stays valid because
        // the manager's list still owns the level. If the position is past the end, value() yields
        // an empty pointer and the caller sees null.
        for (std::size_t i = 0; i < std::size(kCatCatalogue); ++i) {
            if (QLatin1String(kCatCatalogue[i].provider) == provider
                && QLatin1String(kCatCatalogue[i].levelId) == levelId)
                return levels().value(kCatCatalogue[i].pos).get();
        }
        // No row has this pair. Callers assert on null before they use the result, so a misspelt
        // golden entry is reported and not dereferenced.
        return nullptr;
    }

    // Searches one level only, because question ids repeat between levels: q_7_4 exists in both
    // level_5 and level_7. The returned pointer refers into the level's own list and lives as long
    // as that level.
    static const QuestionModel *question(const QuestLevelModel &level, const QString &id)
    {
        for (const QuestionModel &q : level.questions) {
            if (q.questionId == id)
                return &q;
        }
        return nullptr;
    }

    // Works like question(), and needs the level for the same reason: kp_7_1 occurs in level_5,
    // level_7 and level_9.
    static const KnowledgePointModel *point(const QuestLevelModel &level, const QString &id)
    {
        for (const KnowledgePointModel &p : level.knowledgePoints) {
            if (p.pointId == id)
                return &p;
        }
        return nullptr;
    }

    // Owned by the suite through set-up and tear-down. It is null outside that span, so the
    // helpers must not be called from static initialisers.
    static inline QuestDataManager *manager = nullptr;
};

TEST_F(QuestCatalogueDataTest, EveryRecordHasItsPlaceHeaderCountsAndIds)
{
    // Stops the test at once on a wrong size, because the loop below indexes with at(row.pos),
    // which requires a position inside the list.
    ASSERT_EQ(levels().size(), qsizetype(std::size(kCatCatalogue)));
    for (const CatCatalogueRow &row : kCatCatalogue) {
        SCOPED_TRACE(QStringLiteral("%1 %2 (position %3)").arg(row.provider, row.levelId).arg(row.pos).toStdString());
        const QuestLevelModel &level = *levels().at(row.pos);
        EXPECT_EQ(level.levelId, QLatin1String(row.levelId));
        EXPECT_EQ(level.order, row.order);
        EXPECT_EQ(level.requiredAccuracy, row.requiredAccuracy);
        EXPECT_EQ(level.isUnlocked, row.isUnlocked);
        // The catalogue must start without progress: no level is completed, and score and
        // completion time are absent, not zero or empty.
        EXPECT_FALSE(level.isCompleted);
        EXPECT_FALSE(level.score.has_value());
        EXPECT_FALSE(level.completedAt.has_value());
        // These two are assertions, not expectations: with a wrong count the numbered ids below
        // would produce a long run of follow-up failures.
        ASSERT_EQ(level.knowledgePoints.size(), row.knowledgePoints);
        ASSERT_EQ(level.questions.size(), row.questions);
        qsizetype examples = 0;
        for (int i = 0; i < level.knowledgePoints.size(); ++i) {
            const KnowledgePointModel &p = level.knowledgePoints[i];
            // Ids count from 1 without gaps in list order, hence i + 1. For level_9, whose point
            // number is 7, the expected ids are kp_7_1 and kp_7_2, while its questions start at
            // q_9_1.
            EXPECT_EQ(p.pointId, QStringLiteral("kp_%1_%2").arg(row.pointNumber).arg(i + 1));
            EXPECT_EQ(p.type, QStringLiteral("text"));
            EXPECT_FALSE(p.audioUrl || p.imageUrl || p.videoUrl) << p.pointId.toStdString();
            EXPECT_FALSE(p.examples.isEmpty()) << p.pointId.toStdString();
            examples += p.examples.size();
        }
        EXPECT_EQ(examples, row.examples);
        for (int i = 0; i < level.questions.size(); ++i) {
            const QuestionModel &q = level.questions[i];
            SCOPED_TRACE(q.questionId.toStdString());
            EXPECT_EQ(q.questionId, QStringLiteral("q_%1_%2").arg(row.questionNumber).arg(i + 1));
            EXPECT_EQ(q.type, QuestionType::choice);
            EXPECT_EQ(q.options.size(), 4);
            // A set drops repeats, so a size below 4 means that two options read the same.
            // Together with the next check this leaves exactly one correct choice on screen.
            EXPECT_EQ(QSet<QString>(q.options.begin(), q.options.end()).size(), 4) << "options repeat";
            EXPECT_EQ(q.options.count(q.correctAnswer), 1);
            EXPECT_FALSE(q.question.trimmed().isEmpty());
            // Tests whether the optional fields hold a value at all. An empty hint or an isCorrect
            // of false would also fail, since both count as present.
            EXPECT_FALSE(q.audioUrl || q.imageUrl || q.hint || q.userAnswer || q.isCorrect);
        }
    }
}

TEST_F(QuestCatalogueDataTest, TheWholeCatalogueCountsFortyEightRecordsAndItsTotals)
{
    qsizetype questions = 0, points = 0, examples = 0;
    QSet<QString> ids;
    for (const QuestLevelPtr &level : levels()) {
        questions += level->questions.size();
        points += level->knowledgePoints.size();
        for (const KnowledgePointModel &p : level->knowledgePoints)
            examples += p.examples.size();
        ids.insert(level->levelId);
    }
    EXPECT_EQ(levels().size(), 48);
    EXPECT_EQ(questions, 795);
    EXPECT_EQ(points, 103);
    EXPECT_EQ(examples, 394);
    // 48 records share 36 ids, because the twelve ids level_21 to level_32 are each used by two
    // providers: 48 - 12 = 36. Code that keys levels by id alone would therefore lose twelve
    // records.
    EXPECT_EQ(ids.size(), 36);

    const Json stats = manager->getStatistics();
    EXPECT_EQ(stats["totalLevels"], 48);
    EXPECT_EQ(stats["totalQuestions"], 795);
    EXPECT_EQ(stats["totalKnowledgePoints"], 103);
    EXPECT_EQ(stats["providers"], 6);
    std::vector<int> counts;
    for (const Json &p : stats["providerDetails"])
        counts.push_back(p["levelCount"].get<int>());
    // Levels per provider, in the order the manager lists them: intro 3, alphabet 2, basics 4,
    // vocabulary 9, conversation 15 and grammar 15, which adds up to 48. Reordering the providers
    // breaks this check even if no level changes.
    EXPECT_EQ(counts, (std::vector<int>{ 3, 2, 4, 9, 15, 15 }));
}

TEST_F(QuestCatalogueDataTest, HeadersMatchTheQuotedValuesByteForByte)
{
    const Json &golden = questGolden();
    ASSERT_EQ(golden["levels"].size(), 48u);
    for (const Json &h : golden["levels"]) {
        const QString provider = goldenText(h, "provider");
        const QString id = goldenText(h, "levelId");
        SCOPED_TRACE((provider + QLatin1Char(' ') + id).toStdString());
        const QuestLevelModel *level = record(provider, id);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelName, goldenText(h, "levelName"));
        EXPECT_EQ(level->description, goldenText(h, "description"));
        EXPECT_EQ(level->iconCode, h["iconCode"].get<int>());
        // The golden colour is text. Its first two characters are dropped and the rest is read as
        // hexadecimal, so "0xFF6366F1" would become 0xFF6366F1. Text that does not parse turns
        // into 0 and shows up as a mismatch.
        EXPECT_EQ(level->color, goldenText(h, "color").mid(2).toUInt(nullptr, 16));
        EXPECT_EQ(level->order, h["order"].get<int>());
        EXPECT_EQ(level->requiredAccuracy, h["requiredAccuracy"].get<int>());
        EXPECT_EQ(level->isUnlocked, h["isUnlocked"].get<bool>());
    }
}

TEST_F(QuestCatalogueDataTest, KnowledgePointsMatchTheQuotedTextsByteForByte)
{
    const Json &golden = questGolden();
    // Equals the number of points in the whole catalogue, so a point added to the course needs a
    // golden entry as well as new totals.
    ASSERT_EQ(golden["knowledgePoints"].size(), 103u);
    for (const Json &k : golden["knowledgePoints"]) {
        const QString id = goldenText(k, "pointId");
        SCOPED_TRACE((goldenText(k, "provider") + QLatin1Char(' ') + goldenText(k, "levelId") + QLatin1Char(' ') + id)
                         .toStdString());
        const QuestLevelModel *level = record(goldenText(k, "provider"), goldenText(k, "levelId"));
        ASSERT_NE(level, nullptr);
        const KnowledgePointModel *p = point(*level, id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->title, goldenText(k, "title"));
        // Golden entries may quote a point only in part. Each optional key is looked up with
        // contains() first, and a key that is absent means that this part is not compared for the
        // point.
        if (k.contains("content")) {
            EXPECT_EQ(p->content, goldenText(k, "content"));
        }
        QList<QPair<QString, QString>> examples;
        for (const ExampleModel &e : p->examples)
            examples.append({ e.reroror, e.chinese });
        // Examples can be pinned in three strengths. "examples" demands the full list in order,
        // "exampleCount" only the number, and "someExamples" only that the quoted pairs occur
        // somewhere.
        if (k.contains("examples")) {
            QList<QPair<QString, QString>> want;
            for (const Json &e : k["examples"])
                want.append({ toQString(e[0].get<std::string>()), toQString(e[1].get<std::string>()) });
            EXPECT_EQ(examples, want);
        }
        if (k.contains("exampleCount")) {
            EXPECT_EQ(examples.size(), k["exampleCount"].get<int>());
        }
        if (k.contains("someExamples")) {
            QList<QPair<QString, QString>> some;
            for (const Json &e : k["someExamples"])
                some.append({ toQString(e[0].get<std::string>()), toQString(e[1].get<std::string>()) });
            for (const auto &e : some)
                EXPECT_TRUE(examples.contains(e)) << e.first.toStdString();
            // With this flag the first and last quoted pairs must also be the first and last
            // examples of the point, which fixes both ends of a long list without quoting its
            // middle. It needs at least one quoted pair.
            if (k.value("firstLast", false)) {
                ASSERT_FALSE(examples.isEmpty());
                EXPECT_EQ(examples.first(), some.first());
                EXPECT_EQ(examples.last(), some.last());
            }
        }
    }
}

TEST_F(QuestCatalogueDataTest, QuestionsMatchTheQuotedTextsAndTheirStoredOrder)
{
    const Json &golden = questGolden();
    // A sample of the 795 questions. Each entry must name a level whose questions are stored with
    // options, because the stored copy is looked up further down.
    ASSERT_EQ(golden["questions"].size(), 125u);
    for (const Json &g : golden["questions"]) {
        const QString provider = goldenText(g, "provider");
        const QString levelId = goldenText(g, "levelId");
        const QString id = goldenText(g, "questionId");
        SCOPED_TRACE((provider + QLatin1Char(' ') + levelId + QLatin1Char(' ') + id).toStdString());
        const QuestLevelModel *level = record(provider, levelId);
        ASSERT_NE(level, nullptr);
        const QuestionModel *q = question(*level, id);
        ASSERT_NE(q, nullptr);
        const QStringList options = goldenList(g["options"]);
        EXPECT_EQ(q->question, goldenText(g, "question"));
        EXPECT_EQ(q->correctAnswer, goldenText(g, "correctAnswer"));
        // The level comes from the manager, where options are shuffled, so only their content can
        // be compared here. The exact order is checked on the stored copy.
        EXPECT_EQ(catSorted(q->options), catSorted(options));
        // The stored order, as the data file keeps it (the catalogue shows it shuffled).
        const QuestStoredLevel *stored
            = QuestLevelRepository::instance().level(kCatProviderFiles.value(provider), levelId);
        ASSERT_NE(stored, nullptr);
        const auto it = std::find_if(stored->questions.begin(), stored->questions.end(),
            [&](const QuestionModel &s) { return s.questionId == id; });
        // Must precede the dereference below: find_if returns the end iterator when the stored
        // level lacks this id.
        ASSERT_NE(it, stored->questions.end());
        EXPECT_EQ(it->options, options);
    }
}

TEST_F(QuestCatalogueDataTest, QuestionPairsMatchTheQuotedPromptsAndAnswers)
{
    const Json &golden = questGolden();
    // Pairs quote just a prompt and its answer, so no options are compared. Entries carry no
    // provider; they are always looked up under conversation, which matters because most
    // conversation level ids also exist under grammar.
    ASSERT_EQ(golden["pairs"].size(), 80u);
    for (const Json &g : golden["pairs"]) {
        const QString id = goldenText(g, "questionId");
        SCOPED_TRACE(id.toStdString());
        const QuestLevelModel *level = record(QStringLiteral("conversation"), goldenText(g, "levelId"));
        ASSERT_NE(level, nullptr);
        const QuestionModel *q = question(*level, id);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->question, goldenText(g, "question"));
        EXPECT_EQ(q->correctAnswer, goldenText(g, "correctAnswer"));
    }
}

TEST_F(QuestCatalogueDataTest, StoredOptionsPutTheAnswerFirstExceptInOneQuestion)
{
    int first = 0, elsewhere = 0;
    for (const QString &file : QuestLevelRepository::fileNames()) {
        for (const QuestStoredLevel &level : QuestLevelRepository::instance().levels(file)) {
            for (const QuestionModel &q : level.questions) {
                // indexOf gives -1 when the answer is not among the options, so the comparison
                // with 0 catches a missing answer as well as a misplaced one.
                const qsizetype at = q.options.indexOf(q.correctAnswer);
                if (q.questionId == QStringLiteral("q_4_21")) {
                    EXPECT_EQ(at, 2) << "q_4_21 keeps its answer third";
                    ++elsewhere;
                } else {
                    EXPECT_EQ(at, 0) << (level.levelId + QLatin1Char(' ') + q.questionId).toStdString();
                    ++first;
                }
            }
        }
    }
    // Stored options: 45 + 150 + 180 + 100 + 120 questions; the 200 generated ones have none.
    EXPECT_EQ(first + elsewhere, 595);
    // Guards the exception itself: if q_4_21 were renamed or a second question took that id, the
    // count would no longer be 1.
    EXPECT_EQ(elsewhere, 1);
    // Asks the provider directly and not through the manager, so the options are seen before any
    // shuffle has moved the answer away from the front.
    for (const QuestLevelModel &level : LevelsGrammarDeepProvider::getAllLevels()) {
        for (const QuestionModel &q : level.questions)
            EXPECT_EQ(q.options.first(), q.correctAnswer) << q.questionId.toStdString();
    }
}

TEST_F(QuestCatalogueDataTest, TextsKeepTheirCodePoints)
{
    for (const CatCatalogueRow &row : kCatCatalogue) {
        const QuestLevelModel &level = *levels().at(row.pos);
        const QString provider = QLatin1String(row.provider);
        // Says whether the level is one of those where accents are expected. The grammar case
        // names its provider because conversation has a level_27 too, which must not get the
        // exception.
        const bool accents = level.levelId == QStringLiteral("level_6") || level.levelId == QStringLiteral("level_7")
            || (provider == QStringLiteral("grammar") && level.levelId == QStringLiteral("level_27"));
        // Places, written as an id and a field, where a combining acute (U+0301) stands without a
        // letter beneath it. The checks after the loop show them: at the start of an answer, after
        // a Chinese character, and after a space.
        const QStringList bare = level.levelId == QStringLiteral("level_7")
            ? QStringList{ QStringLiteral("q_7_4 option"), QStringLiteral("q_7_15 question"),
                  QStringLiteral("kp_7_2 content") }
            : QStringList{};
        // Places that contain the precomposed Latin letter U+00F3. The ids carry the number 8
        // although the level is level_6, as in the table.
        const QStringList acuteO = level.levelId == QStringLiteral("level_6")
            ? QStringList{ QStringLiteral("kp_8_2 reroror"), QStringLiteral("q_8_13 question") }
            : QStringList{};
        const QStringList faults
            = questCodePointFaults(level, accents, bare, acuteO, level.levelId == QStringLiteral("level_3"));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    // The places themselves hold what the rules let them hold.
    const QuestLevelModel *level6 = record(QStringLiteral("basics"), QStringLiteral("level_6"));
    const QuestLevelModel *level7 = record(QStringLiteral("basics"), QStringLiteral("level_7"));
    const QuestLevelModel *level3 = record(QStringLiteral("alphabet"), QStringLiteral("level_3"));
    // The checks below dereference all three levels, so the test stops here if one is missing.
    ASSERT_TRUE(level6 && level7 && level3);
    int acute = 0;
    for (const QuestLevelText &t : questLevelTexts(*level6))
        acute += int(t.text.count(QChar(0x00F3)));
    // An exact count, so both a new U+00F3 elsewhere in the level and the normalising of an
    // existing one are noticed.
    EXPECT_EQ(acute, 4);
    EXPECT_TRUE(question(*level7, QStringLiteral("q_7_4"))->correctAnswer.startsWith(QChar(0x0301)));
    EXPECT_TRUE(question(*level7, QStringLiteral("q_7_15"))->question.contains(QStringLiteral("号\u0301")));
    EXPECT_TRUE(point(*level7, QStringLiteral("kp_7_2"))->content.contains(QStringLiteral(" \u0301（")));
    const QString kp32 = point(*level3, QStringLiteral("kp_3_2"))->content;
    // U+0268 here and U+025B in the next check are phonetic symbols, neither Cyrillic nor plain
    // Latin letters, which is why level_3 is passed to the fault search with its own flag.
    EXPECT_TRUE(kp32.contains(QChar(0x0268)));
    EXPECT_TRUE(point(*level3, QStringLiteral("kp_3_3"))->content.contains(QChar(0x025B)));
    const QuestLevelModel *level14 = record(QStringLiteral("vocabulary"), QStringLiteral("level_14"));
    ASSERT_NE(level14, nullptr);
    for (const KnowledgePointModel &p : level14->knowledgePoints) {
        for (const ExampleModel &e : p.examples)
            EXPECT_TRUE(e.reroror.contains(QStringLiteral(" \u2192 "))) << e.reroror.toStdString();
    }
    // The wrong option and the right answer differ in a single letter, U+0435 against U+0451.
    // Folding the second into the first anywhere in the data path would make two options equal and
    // the question unanswerable.
    EXPECT_TRUE(question(*level14, QStringLiteral("q_14_11"))->options.contains(QStringLiteral("сестры")));
    EXPECT_EQ(question(*level14, QStringLiteral("q_14_11"))->correctAnswer, QStringLiteral("с\u0451стры"));
}

TEST_F(QuestCatalogueDataTest, EveryQuestionWithACyrillicLetterHasSomethingToSpeak)
{
    // The test view's own rules: it offers a speaker when the question holds a Cyrillic letter and
    // speaks what it extracts; an empty text would answer "暂无内容".
    int spoken = 0;
    for (const QuestLevelPtr &level : levels()) {
        for (const QuestionModel &q : level->questions) {
            if (!TestViewText::containsReroror(q.question))
                continue;
            ++spoken;
            EXPECT_FALSE(TestViewText::extractRerororText(q.question).isEmpty())
                << (level->levelId + QLatin1Char(' ') + q.questionId + QLatin1Char(' ') + q.question).toStdString();
        }
    }
    // Keeps the loop from passing without testing anything: if the Cyrillic check stopped
    // matching, every question would be skipped and no expectation would run.
    EXPECT_GT(spoken, 400);
}

TEST_F(QuestCatalogueDataTest, TheRepeatsOfTheCourseAreThere)
{
    // Returns a copy, so the results can be compared freely. A missing question is recorded as a
    // failure and replaced by an empty one, which keeps the test running; two empty ones would
    // compare equal, but the failure already stands.
    auto q = [&](const char *provider, const char *levelId, const char *id) {
        const QuestLevelModel *level = record(QLatin1String(provider), QLatin1String(levelId));
        const QuestionModel *found = level ? question(*level, QLatin1String(id)) : nullptr;
        EXPECT_NE(found, nullptr) << id;
        return found ? *found : QuestionModel{};
    };
    const QuestionModel q03 = q("intro", "level_0", "q_0_3"), q21 = q("intro", "level_2", "q_2_1");
    EXPECT_EQ(q03.question, q21.question);
    // Options are sorted on both sides because each copy of the question is shuffled separately.
    EXPECT_EQ(catSorted(q03.options), catSorted(q21.options));
    const QuestionModel q106 = q("vocabulary", "level_10", "q_10_6"), q1018 = q("vocabulary", "level_10", "q_10_18");
    EXPECT_EQ(q106.question, q1018.question);
    EXPECT_EQ(catSorted(q106.options), catSorted(q1018.options));
    const QuestionModel q107 = q("vocabulary", "level_10", "q_10_7"), q1016 = q("vocabulary", "level_10", "q_10_16");
    EXPECT_EQ(q107.question, q1016.question);
    EXPECT_EQ(q107.correctAnswer, q1016.correctAnswer);
    // Here the repeat is partial: prompt and answer agree, but the wrong options differ, so
    // removing duplicates by prompt would lose content.
    EXPECT_NE(catSorted(q107.options), catSorted(q1016.options));
    const QuestionModel q1010 = q("vocabulary", "level_10", "q_10_10"), q1112 = q("vocabulary", "level_11", "q_11_12");
    EXPECT_EQ(q1010.question, q1112.question);
    EXPECT_EQ(catSorted(q1010.options), catSorted(q1112.options));
    EXPECT_EQ(q("conversation", "level_19", "q_19_4").question, q("conversation", "level_27", "q_27_3").question);
    EXPECT_EQ(q("conversation", "level_19", "q_19_6").question, q("conversation", "level_32", "q_32_16").question);
    EXPECT_EQ(
        q("conversation", "level_21", "q_21_9").correctAnswer, q("conversation", "level_21", "q_21_16").correctAnswer);
}

TEST_F(QuestCatalogueDataTest, GeneratedLevelsKeepTwentyDistinctAnswersAndQuoteEveryPrompt)
{
    // The generated levels of the conversation file. They store prompt and answer pairs in place
    // of questions with options.
    for (int n = 23; n <= 32; ++n) {
        const QuestStoredLevel *stored = QuestLevelRepository::instance().level(
            QStringLiteral("conversation.json"), QStringLiteral("level_%1").arg(n));
        ASSERT_NE(stored, nullptr) << n;
        ASSERT_TRUE(stored->isGenerated());
        QSet<QString> answers;
        for (const QuestQuestionPair &p : stored->pairs) {
            answers.insert(p.a);
            EXPECT_TRUE(p.q.startsWith(QLatin1Char('"')) && p.q.endsWith(QStringLiteral("\"的中文意思是？")))
                << p.q.toStdString();
        }
        // The table gives each of these levels 20 questions, so 20 distinct answers mean that no
        // two of them share one.
        EXPECT_EQ(answers.size(), 20) << n;
        // Point ids lag two behind the level number: level_23 stores 21, which gives kp_21_1, the
        // same value as in the table's last column.
        EXPECT_EQ(stored->knowledgePointNumber, n - 2);
    }
}

TEST_F(QuestCatalogueDataTest, TheBuiltInDataHasNoFault)
{
    // Collects the text of each problem before the single check, so one failing run prints the
    // complete list.
    const QList<QuestLevelProblem> problems = QuestLevelRepository::instance().validateAll();
    QStringList texts;
    for (const QuestLevelProblem &p : problems)
        texts << p.text();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
