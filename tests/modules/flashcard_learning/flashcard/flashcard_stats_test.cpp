/*
 * Checks how the stats service keeps the judgements of a flashcard run and uploads them. The table
 * test replays short scripts of judgements and undos on a fresh service, then compares the id
 * lists, the count and the accuracy. The fixture tests go on to the saves: judgements are made
 * first, a save posts them to the test server, and then the request body, the lists left over and
 * the toasts are read back.
 */
#include "flashcard_session_fixture.h"

#include "framework/async.h"

#include <gtest/gtest.h>

namespace {

// One table row: ops run in order on a new service, and the other fields are what it must report
// afterwards, with accuracy as a percentage.
struct StatsCase {
    const char *name;
    QStringList ops; // "+A" mastered, "-A" not mastered, "~A" undo
    QStringList mastered;
    QStringList unmastered;
    int count;
    double accuracy;
};

// The first character picks the call and the rest is the word id, so "+A" masters "A". An op that
// starts with neither + nor - is taken as an undo.
void apply(FlashcardLearningStatsService &s, const QStringList &ops)
{
    for (const QString &op : ops) {
        const QString id = op.mid(1);
        if (op.startsWith(u'+'))
            s.markAsMastered(id);
        else if (op.startsWith(u'-'))
            s.markAsUnmastered(id);
        else
            s.undoLastLearning(id);
    }
}

} // namespace

TEST(FlashcardStats, JudgementsUndoAndAccuracy)
{
    // The expected accuracy fits count / (count + unmastered): three mastered and one not give 3 /
    // 4 = 75. After "+A", "-A" the id has moved to the other list but the count is still 1, hence
    // 1 / 2 = 50, while an undo takes the count back to 0.
    const QList<StatsCase> cases = {
        { "nothing judged", {}, {}, {}, 0, 0.0 },
        { "mastered, undo, mastered", { "+A", "~A", "+A" }, { "A" }, {}, 1, 100.0 },
        { "mastered, undo, not mastered", { "+A", "~A", "-A" }, {}, { "A" }, 0, 0.0 },
        { "mastered then not mastered keeps the count", { "+A", "-A" }, {}, { "A" }, 1, 50.0 },
        { "three mastered, one not", { "+A", "+B", "+C", "-D" }, { "A", "B", "C" }, { "D" }, 3, 75.0 },
        { "twice the same judgement counts once", { "+A", "+A", "-B", "-B" }, { "A" }, { "B" }, 1, 50.0 },
        { "undo of an unjudged id changes nothing", { "+A", "~Z" }, { "A" }, {}, 1, 100.0 },
    };
    for (const StatsCase &c : cases) {
        SCOPED_TRACE(c.name);
        FlashcardLearningStatsService s;
        apply(s, c.ops);
        EXPECT_EQ(QStringList(s.masteredWordIds.value()), c.mastered);
        EXPECT_EQ(QStringList(s.unmasteredWordIds.value()), c.unmastered);
        EXPECT_EQ(s.masteredCount(), c.count);
        EXPECT_DOUBLE_EQ(s.accuracyRate(), c.accuracy);
        for (const QString &id : c.mastered)
            EXPECT_FALSE(c.unmastered.contains(id)) << "an id is never in both lists";
    }
}

TEST(FlashcardStats, UploadListsPutMasteredFirst)
{
    const auto [ids, correct] = FlashcardLearningStatsService::uploadLists({ "b", "a" }, { "c", "d" });
    EXPECT_EQ(ids, (QStringList{ "b", "a", "c", "d" }));
    EXPECT_EQ(correct, (QList<bool>{ true, true, false, false }));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, since TEST_F names
// the suite after the class.
class FlashcardStatsSaveTest : public FlashcardSessionTest { };

TEST_F(FlashcardStatsSaveTest, SavesMasteredThenOthersAndEmptiesOnlyWhatWasSent)
{
    FlashcardLearningStatsService s;
    apply(s, { "+b", "-c", "+a", "-d" });
    acceptRecords(200);
    fw::fireAndForget(s.saveLearningRecord(false, true, kBook), QStringLiteral("test"));
    // The request must have reached the server before "e" is judged, otherwise "e" could still be
    // part of the upload.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) == 1; }));
    // Judged while the upload runs: not sent by it, and still due after it.
    s.markAsMastered(QStringLiteral("e"));
    EXPECT_EQ(s.dueCount(true), 1) << "what the running upload carries is not due again";
    // The list holds b, a and e while the upload runs, so a size of 1 means that the sent ids have
    // been taken out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.masteredWordIds.size() == 1; }, 5000));
    const Json body = bodiesOf(kRecords).first();
    EXPECT_EQ(textsOf(body["wordIds"]), (QStringList{ "b", "a", "c", "d" }));
    EXPECT_EQ(flagsOf(body["correctList"]), (QList<bool>{ true, true, false, false }));
    EXPECT_EQ(body["learningMode"], "combined");
    EXPECT_EQ(body["wordbookId"], kBook.toStdString());
    EXPECT_EQ(QStringList(s.masteredWordIds.value()), QStringList{ "e" });
    EXPECT_TRUE(s.unmasteredWordIds.isEmpty());
    EXPECT_EQ(s.masteredCount(), 3) << "a save does not lower the count";
    EXPECT_GE(toastsSaying(QStringLiteral("学习进度已保存")), 1);
}

TEST_F(FlashcardStatsSaveTest, NothingToSaveSendsNothingAndAFailureKeepsTheLists)
{
    FlashcardLearningStatsService s;
    runTask(s.saveLearningRecord(false, false, kBook));
    EXPECT_EQ(server->requestCount("POST", kRecords), 0);
    EXPECT_EQ(toastsSaying(QStringLiteral("学习进度")), 0);

    apply(s, { "+a", "-b" });
    refuseRecords();
    runTask(s.saveLearningRecord(false, false, kBook));
    EXPECT_EQ(s.masteredWordIds.size(), 1);
    EXPECT_EQ(s.unmasteredWordIds.size(), 1);
    EXPECT_EQ(s.dueCount(true), 2) << "a failed save makes its judgements due again";
    EXPECT_GE(toastsSaying(QStringLiteral("学习进度保存失败，请检查网络连接")), 1);
}

TEST_F(FlashcardStatsSaveTest, SetAsideJudgementsGoWithAPracticeSaveAndPracticeOnesNever)
{
    FlashcardLearningStatsService s;
    apply(s, { "+a", "-b" });
    // Setting aside comes before the reset so that a and b survive it; x and y, judged afterwards,
    // must not show up in the request.
    s.setAsideUnsaved();
    s.resetStats();
    apply(s, { "+x", "-y" });
    runTask(s.saveSetAside(false, false, kBook));
    ASSERT_EQ(server->requestCount("POST", kRecords), 1);
    const Json body = bodiesOf(kRecords).first();
    EXPECT_EQ(textsOf(body["wordIds"]), (QStringList{ "a", "b" }));
    EXPECT_EQ(flagsOf(body["correctList"]), (QList<bool>{ true, false }));
    EXPECT_EQ(s.setAsideCount(), 0);
    runTask(s.saveSetAside(false, false, kBook));
    EXPECT_EQ(server->requestCount("POST", kRecords), 1) << "sent once";
}
