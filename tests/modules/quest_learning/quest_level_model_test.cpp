/*
 * Checks how a quest level is written to JSON and how the shared option shuffle treats it. The
 * JSON test takes a fixture level and compares key order, nulls for absent values and the date
 * format. The shuffle tests reach the protected step through a small provider subclass, then run
 * two whole managers under the same seed and expect the same option order from both.
 */
#include "modules/quest_learning/models/quest_level_model.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "widgets/effects/effect_random.h"

#include "quest_content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lists the keys in iteration order. This shows the order of writing only because Json keeps
// insertion order; with an alphabetically sorted object type the expected lists below could not
// match.
std::vector<std::string> keysOf(const Json &obj)
{
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(QuestLevelModel, JsonKeepsTheFieldOrderAndWritesNullForAbsentFields)
{
    QuestLevelModel level = questfixture::ContentProvider::greetings();
    Json json = level.toJson();
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"levelId", "levelName", "description", "iconCode", "color",
                                                      "order", "requiredAccuracy", "isUnlocked", "isCompleted",
                                                      "score", "completedAt", "knowledgePoints", "questions"}));
    EXPECT_TRUE(json["score"].is_null());
    EXPECT_TRUE(json["completedAt"].is_null());
    // 0xFF6366F1 is 4284704497, above the signed 32-bit maximum of 2147483647. The value must
    // therefore be written as a positive number and not wrap to a negative one.
    EXPECT_EQ(json["color"], 0xFF6366F1LL);
    EXPECT_EQ(json["iconCode"], 0xe80c);

    const Json &kp = json["knowledgePoints"][0];
    EXPECT_EQ(keysOf(kp), (std::vector<std::string>{"pointId", "title", "content", "examples", "audioUrl", "imageUrl",
                                                    "videoUrl", "type"}));
    EXPECT_EQ(kp["type"], "text");
    EXPECT_TRUE(kp["videoUrl"].is_null());
    EXPECT_EQ(keysOf(kp["examples"][0]), (std::vector<std::string>{"reroror", "chinese", "audioUrl"}));
    EXPECT_EQ(kp["examples"][0]["reroror"], "Привет!");

    const Json &q = json["questions"][0];
    EXPECT_EQ(keysOf(q), (std::vector<std::string>{"questionId", "type", "question", "options", "correctAnswer",
                                                   "audioUrl", "imageUrl", "hint", "userAnswer", "isCorrect"}));
    EXPECT_EQ(q["type"], "choice");
    EXPECT_TRUE(q["isCorrect"].is_null());

    level.score = 63;
    // Milliseconds are part of the expected text, and no zone or offset follows them, so a reader
    // of this JSON cannot tell which zone was meant.
    level.completedAt = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
    json = level.toJson();
    EXPECT_EQ(json["score"], 63);
    EXPECT_EQ(json["completedAt"], "2025-03-01T14:05:09.123");
    EXPECT_EQ(questionTypeText(QuestionType::choice), QStringLiteral("QuestionType.choice"));
}

// A provider that shows its levels through the shared shuffle.
class ShuffleProbe : public ShufflingQuestDataProvider {
public:
    explicit ShuffleProbe(std::shared_ptr<EffectRandom> random) : ShufflingQuestDataProvider(std::move(random)) {}
    QList<QuestLevelModel> getLevels() const override { return {}; }
    QString getDescription() const override { return {}; }
    // Opens the protected shuffle to the test. The two overrides above return nothing because the
    // test only calls this method.
    QuestLevelModel shuffle(const QuestLevelModel &level) const { return _shuffleOptions(level); }
};

TEST(QuestOptionShuffle, KeepsEveryOptionAndAnswerAndOnlyMovesPositions)
{
    QuestLevelModel level = questfixture::ContentProvider::numbers();
    // Unlocking must survive the shuffle, while the completion flag, score and time set here must
    // be cleared in the result.
    level.isUnlocked = true;
    level.isCompleted = true;
    level.score = 80;
    level.completedAt = QDateTime::currentDateTime();
    QuestionModel empty;
    empty.questionId = "q_1_99";
    empty.question = "no options";
    empty.hint = "kept";
    // Placed between ordinary questions, so index 2 of the result shows that a question without
    // options passes through complete with its hint and keeps its place.
    level.questions.insert(2, empty);
    level.questions[0].options = {"x", "x", "y", "z"}; // duplicates survive
    level.questions[0].correctAnswer = "x";
    level.questions[0].hint = "dropped";

    ShuffleProbe probe(std::make_shared<EffectRandom>(7u));
    int moved = 0;
    // Each round shuffles the same source level again, while the random sequence moves on, so the
    // rounds give different orders.
    for (int round = 0; round < 5; ++round) {
        const QuestLevelModel out = probe.shuffle(level);
        EXPECT_EQ(out.levelId, level.levelId);
        EXPECT_EQ(out.color, level.color);
        EXPECT_TRUE(out.isUnlocked);
        EXPECT_FALSE(out.isCompleted);
        EXPECT_FALSE(out.score.has_value());
        EXPECT_FALSE(out.completedAt.has_value());
        EXPECT_EQ(out.knowledgePoints.size(), level.knowledgePoints.size());
        ASSERT_EQ(out.questions.size(), level.questions.size());
        for (qsizetype i = 0; i < out.questions.size(); ++i) {
            const QuestionModel &a = level.questions[i];
            const QuestionModel &b = out.questions[i];
            EXPECT_EQ(b.questionId, a.questionId) << "question order kept";
            EXPECT_EQ(b.correctAnswer, a.correctAnswer);
            QStringList sa = a.options, sb = b.options;
            std::sort(sa.begin(), sa.end());
            std::sort(sb.begin(), sb.end());
            EXPECT_EQ(sa, sb);
            // A shuffle may return the original order by chance, about once in 24 for four
            // distinct options. Moves are therefore summed over all rounds and compared with a
            // threshold, not demanded of each question.
            if (a.options != b.options)
                ++moved;
        }
        EXPECT_EQ(out.questions[2].hint, std::optional<QString>("kept")) << "a question without options is unchanged";
        EXPECT_FALSE(out.questions[0].hint.has_value()) << "a shuffled question is a bare choice";
    }
    EXPECT_GT(moved, 40) << "options land in new positions";
}

TEST(QuestOptionShuffle, ASeededRunReplaysTheSameOrder)
{
    EffectRandom::setTestSeed(1234u);
    QuestDataManager a(questfixture::contentProviders);
    QuestDataManager b(questfixture::contentProviders);
    // The seed is cleared once both managers exist and before any level is requested. Equal orders
    // must therefore come from what each manager took up while it was constructed.
    EffectRandom::setTestSeed(std::nullopt);
    const QuestLevelList &la = a.getAllLevels();
    const QuestLevelList &lb = b.getAllLevels();
    ASSERT_EQ(la.size(), 3);
    for (qsizetype i = 0; i < la.size(); ++i)
        for (qsizetype q = 0; q < la[i]->questions.size(); ++q)
            EXPECT_EQ(la[i]->questions[q].options, lb[i]->questions[q].options);
}

} // namespace
