/*
 * Exercises how level progress is loaded from a key-value store, changed by visits and passes, and
 * written back. The unlocked list, the completed list, the progress records and a backup text live
 * under separate keys. A test that needs earlier state seeds the store first, because the service
 * reads it while being set up; it then acts through the service and compares the in-memory state
 * with the stored values. Writes finish through the event loop, so settle() stands between an
 * action and a check that depends on them. A restart is played by dropping the service from the
 * container and asking for it again.
 */
#include "base/outside_json.h"
#include "framework/container.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "support/controller_harness.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

namespace {

// Taken from the service's own constants, so seeding and checking use the same keys as the code
// under test.
const QString kUnlocked = QString::fromLatin1(QuestProgressService::unlockedKey);
const QString kCompleted = QString::fromLatin1(QuestProgressService::completedKey);
const QString kProgress = QString::fromLatin1(QuestProgressService::progressKey);
const QString kBackup = QString::fromLatin1(QuestProgressService::progressBackupKey);

class QuestProgressTest : public ControllerHarness {
protected:
    // Runs the write to its end, so a service created on the next line already finds the value.
    void store(const QString &key, const QString &text) { runTask(sp->setString(key, text)); }
    void storeList(const QString &key, const QStringList &list) { runTask(sp->setList(key, list)); }
    /// Lets the writes issued so far reach the file.
    void settle() { testsupport::spinEvents(0), testsupport::spinEvents(0); }

    // The first call in a test creates the service and thereby loads the store; later calls return
    // the same object. Seed the store before calling it, or the seeded text is not what gets
    // loaded.
    QuestProgressService &service()
    {
        return QuestProgressService::ensureRegistered();
    }
    Json storedProgress() const { return Json::parse(sp->getString(kProgress).toStdString()); }
    // Counts change signals whose first argument is the key. value(0) yields an invalid QVariant
    // for a signal without arguments, which simply does not match.
    int writesOf(const QSignalSpy &spy, const QString &key) const
    {
        int n = 0;
        for (const QList<QVariant> &args : spy)
            n += args.value(0).toString() == key ? 1 : 0;
        return n;
    }
};

TEST_F(QuestProgressTest, AFreshStoreStartsAtLevelOneAndWritesIt)
{
    QuestProgressService &s = service();
    EXPECT_EQ(s.unlockedLevels(), (QList<QString>{"level_1"}));
    EXPECT_TRUE(s.completedLevels.isEmpty());
    EXPECT_TRUE(s.levelProgress().isEmpty());
    EXPECT_EQ(sp->getList(kUnlocked), (QStringList{"level_1"}));
    // Loading an empty store writes the default unlocked list but no progress text.
    EXPECT_FALSE(sp->containsKey(kProgress));
    EXPECT_EQ(&QuestProgressService::ensureRegistered(), &s) << "registered once for the run";
}

TEST_F(QuestProgressTest, VisitOncePassTwiceAndReadItAllBack)
{
    QSignalSpy writes(sp, &SpService::changed);
    {
        // The block keeps the reference and the record pointers from being used after the service
        // is removed further down.
        QuestProgressService &s = service();
        s.markLevelAsVisited("level_0");
        settle();
        // The count already includes the unlocked list written at start, so only the difference to
        // the later count has meaning.
        const int afterFirst = int(writes.size());
        s.markLevelAsVisited("level_0");
        settle();
        EXPECT_EQ(writes.size(), afterFirst) << "a second opening writes nothing";
        const LevelProgressData *visited = s.levelProgress().value("level_0");
        ASSERT_TRUE(visited);
        EXPECT_FALSE(visited->isCompleted);
        EXPECT_EQ(visited->attempts, 0);
        EXPECT_TRUE(s.completedLevels.isEmpty()) << "a visit is no pass";
        EXPECT_TRUE(sp->getList(kCompleted).isEmpty());

        // The two passes get different times, so the stored completedAt shows which pass it came
        // from. The times are local and the stored text carries no zone, so the expected string
        // does not depend on the machine's time zone.
        clock->clock.setNowMs(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123)).toMSecsSinceEpoch());
        s.completeLevel("level_0", 70, 7, 10);
        clock->clock.setNowMs(QDateTime(QDate(2025, 3, 2), QTime(8, 0, 0, 456)).toMSecsSinceEpoch());
        s.completeLevel("level_0", 65, 13, 20);
        settle();
        const LevelProgressData *passed = s.levelProgress().value("level_0");
        ASSERT_TRUE(passed);
        EXPECT_TRUE(passed->isCompleted);
        EXPECT_EQ(passed->score, 65) << "the last pass wins, even when lower";
        // The visit left attempts at 0 and each pass adds one: 0 + 1 + 1 = 2.
        EXPECT_EQ(passed->attempts, 2);
        EXPECT_EQ(s.completedLevels(), (QList<QString>{"level_0"}));
        // Passing level_0 unlocks level_1, which is there from the start and must not be listed
        // twice.
        EXPECT_EQ(s.unlockedLevels(), (QList<QString>{"level_1"}));
    }
    const Json stored = storedProgress();
    ASSERT_TRUE(stored.contains("level_0"));
    std::vector<std::string> keys;
    for (auto it = stored["level_0"].begin(); it != stored["level_0"].end(); ++it)
        keys.push_back(it.key());
    // Compares the order of the fields as well as their names; sorted keys would put "attempts"
    // first.
    EXPECT_EQ(keys, (std::vector<std::string>{"levelId", "isCompleted", "score", "correctCount", "totalCount",
                                              "completedAt", "attempts"}));
    EXPECT_EQ(stored["level_0"]["completedAt"], "2025-03-02T08:00:00.456");

    // A new run reads the same state back.
    fw::Container::instance().remove<QuestProgressService>({}, true);
    // Comes after the old service is gone and before the new one is made, so the new one loads
    // from the reopened store.
    reopenPrefs();
    QuestProgressService &again = service();
    const LevelProgressData *read = again.levelProgress().value("level_0");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->score, 65);
    EXPECT_EQ(read->correctCount, 13);
    EXPECT_EQ(read->attempts, 2);
    ASSERT_TRUE(read->completedAt.has_value());
    EXPECT_EQ(*read->completedAt, QDateTime(QDate(2025, 3, 2), QTime(8, 0, 0, 456)));
    EXPECT_EQ(again.completedLevels(), (QList<QString>{"level_0"}));
}

TEST_F(QuestProgressTest, TheNextIdRule)
{
    struct Case {
        const char *id;
        std::optional<QString> next;
    };
    // The digits right after "level_" are read as a number and raised by one, wherever that part
    // stands: "my_level_7_b" gives level_8, and "level_007" loses its zeros. Without digits, with
    // another prefix or with a number too large to hold, there is no next level.
    const Case cases[] = {
        {"level_0", QStringLiteral("level_1")},   {"level_35", QStringLiteral("level_36")},
        {"level_9", QStringLiteral("level_10")},  {"my_level_7_b", QStringLiteral("level_8")},
        {"level_007", QStringLiteral("level_8")}, {"level_", std::nullopt},
        {"stage_3", std::nullopt},                {"level_99999999999999999999999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuestProgressService::_getNextLevelId(QString::fromLatin1(c.id)), c.next) << c.id;

    QuestProgressService &s = service();
    s.completeLevel("level_21", 80, 4, 5);
    s.completeLevel("level_21", 100, 5, 5);
    // level_21 was never unlocked itself, yet passing it opens level_22; the levels between stay
    // closed, and the second pass adds no duplicate.
    EXPECT_EQ(s.unlockedLevels(), (QList<QString>{"level_1", "level_22"}));
    EXPECT_EQ(s.levelProgress().size(), 1);
    EXPECT_EQ(s.levelProgress().value("level_21")->attempts, 2);
}

TEST_F(QuestProgressTest, UnlockAllAndResetWriteWhatTheyShould)
{
    QSignalSpy writes(sp, &SpService::changed);
    QuestProgressService &s = service();
    settle();
    // Drops the signals of the initial load, so the count below belongs to unlockAllLevels()
    // alone.
    writes.clear();
    s.unlockAllLevels();
    settle();
    ASSERT_EQ(s.unlockedLevels.size(), 30);
    EXPECT_EQ(s.unlockedLevels().first(), "level_1");
    EXPECT_EQ(s.unlockedLevels().last(), "level_30");
    // One write per level added: 30 levels less level_1, which was already unlocked.
    EXPECT_EQ(writesOf(writes, kUnlocked), 29);

    s.markLevelAsVisited("level_3");
    // Follows the visit with no settle() between, so the reset's writes must be the ones that
    // last.
    s.resetAllProgress();
    settle();
    EXPECT_EQ(sp->getList(kUnlocked), (QStringList{"level_1"}));
    EXPECT_TRUE(sp->getList(kCompleted).isEmpty());
    // The key stays, holding an empty object, rather than being removed.
    EXPECT_EQ(sp->getString(kProgress), "{}");
}

TEST_F(QuestProgressTest, RecordsOfTheWrongKindAreSkippedAndTheTextIsKept)
{
    // Two records are readable: level_0, which has no attempts, and level_2, whose completedAt and
    // attempts are null. The other four fail on a text for a bool, a fractional score, a missing
    // score and an array in place of an object.
    const QString text = QStringLiteral(
        R"({"level_0":{"levelId":"level_0","isCompleted":true,"score":80,"correctCount":8,"totalCount":10,"completedAt":"2025-03-01T14:05:09.123456"},)"
        R"("level_1":{"levelId":"level_1","isCompleted":"yes","score":80,"correctCount":8,"totalCount":10},)"
        R"("level_2":{"levelId":"level_2","isCompleted":false,"score":0,"correctCount":0,"totalCount":0,"completedAt":null,"attempts":null},)"
        R"("level_3":{"levelId":"level_3","isCompleted":true,"score":80.5,"correctCount":8,"totalCount":10},)"
        R"("level_4":{"levelId":"level_4","isCompleted":true,"correctCount":8,"totalCount":10},)"
        R"("level_5":[1,2]})");
    store(kProgress, text);
    storeList(kCompleted, {"level_0", "level_2"});
    // Must exist before the service does, since the lines it counts are logged during loading.
    LogCapture errors;
    QuestProgressService &s = service();
    settle();
    EXPECT_EQ(s.levelProgress().size(), 2);
    const LevelProgressData *first = s.levelProgress().value("level_0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->attempts, 1) << "a record without attempts counts one pass";
    ASSERT_TRUE(first->completedAt.has_value());
    // The stored fraction .123456 is cut to whole milliseconds.
    EXPECT_EQ(first->completedAt->time().msec(), 123);
    const LevelProgressData *second = s.levelProgress().value("level_2");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->completedAt.has_value());
    EXPECT_EQ(second->attempts, 1);
    EXPECT_EQ(s.completedLevels(), (QList<QString>{ "level_0" })) << "level_2's record was never passed";
    // Four faulty records give four lines, and keeping the text adds the fifth.
    EXPECT_EQ(errors.countWhere([](const LogCapture::Line &l) {
        return l.secTag == QStringLiteral("QuestProgressService.loadProgress");
    }),
              5)
        << "one line per faulty record and one for the kept text";
    EXPECT_EQ(sp->getString(kBackup), text);

    // Forces a save, which rewrites the progress text from the records in memory; the skipped ones
    // then survive only in the backup.
    s.markLevelAsVisited("level_9");
    settle();
    EXPECT_EQ(sp->getString(kBackup), text) << "the save leaves the kept text alone";
    EXPECT_TRUE(storedProgress().contains("level_9"));
}

TEST_F(QuestProgressTest, AStoredCompletedListKeepsOnlyPassedLevelsAndThoseWithoutARecord)
{
    // Written by a version that listed every opened level as completed.
    store(kProgress,
        QStringLiteral(
            R"({"level_0":{"levelId":"level_0","isCompleted":true,"score":80,"correctCount":8,"totalCount":10,"attempts":1},)"
            R"("level_1":{"levelId":"level_1","isCompleted":false,"score":0,"correctCount":0,"totalCount":0,"attempts":0},)"
            R"("level_3":{"levelId":"level_3","isCompleted":false,"score":0,"correctCount":0,"totalCount":0,"attempts":0}})"));
    storeList(kCompleted, { "level_1", "level_0", "level_7", "level_3" });
    QuestProgressService &s = service();
    settle();
    // level_1 and level_3 have records that say they were not passed, so they go. level_7 has no
    // record to contradict the list and stays; the remaining order is the stored one.
    EXPECT_EQ(s.completedLevels(), (QList<QString>{ "level_0", "level_7" }));
    EXPECT_EQ(s.levelProgress().size(), 3) << "the visits stay recorded as visits";
    EXPECT_EQ(sp->getList(kCompleted), (QStringList{ "level_0", "level_7" })) << "and the store is told";

    // Passing a visited level lists it again.
    s.completeLevel("level_3", 90, 9, 10);
    EXPECT_EQ(s.completedLevels(), (QList<QString>{ "level_0", "level_7", "level_3" }));
}

TEST_F(QuestProgressTest, ATextThatIsNoObjectSurvivesUnderItsBackupKey)
{
    // A readable record beside a value nested past the app's bound: the text is refused whole.
    const QString tooDeep
        = QStringLiteral(R"({"level_0":{"levelId":"level_0","isCompleted":true,"score":80,"correctCount":8,)"
                         R"("totalCount":10,"extra":)")
        + QString(maxJsonDepth + 10, QLatin1Char('[')) + QString(maxJsonDepth + 10, QLatin1Char(']'))
        + QStringLiteral("}}");
    // In turn: text that does not parse, an array, a bare string, and an object nested too deeply.
    for (const QString &text :
        { QStringLiteral("{not json"), QStringLiteral("[1,2,3]"), QStringLiteral("\"level\""), tooDeep }) {
        SCOPED_TRACE(text.toStdString());
        // A service left from the previous text would be returned again without loading the new
        // one.
        fw::Container::instance().remove<QuestProgressService>({}, true);
        store(kProgress, text);
        // Clears the previous round's backup, so the one found below was made from this text.
        runTask(sp->remove(kBackup));
        LogCapture errors;
        QuestProgressService &s = service();
        settle();
        EXPECT_TRUE(s.levelProgress().isEmpty());
        EXPECT_EQ(sp->getString(kBackup), text);
        EXPECT_GE(errors.countContaining(QString::fromLatin1(QuestProgressService::progressBackupKey)), 1);
        s.markLevelAsVisited("level_0");
        settle();
        EXPECT_EQ(sp->getString(kBackup), text);
        EXPECT_TRUE(storedProgress().contains("level_0"));
    }
}

TEST_F(QuestProgressTest, AStoreThatRefusesWritesKeepsTheProgressInMemory)
{
    // The store's folder is a regular file: the store runs from memory, every write fails.
    QFile blocker(home + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpService refusing(home + QStringLiteral("/blocked/prefs.sqlite"));
    runTask(refusing.init());
    // Without this guard the test could pass on a store that does save.
    ASSERT_FALSE(refusing.isPersistent());
    // Built directly on the refusing store instead of through the container, so onInit() has to be
    // called by hand.
    QuestProgressService s(&refusing);
    s.onInit();
    s.markLevelAsVisited("level_4");
    s.completeLevel("level_4", 90, 9, 10);
    settle();
    ASSERT_TRUE(s.levelProgress().value("level_4"));
    EXPECT_EQ(s.levelProgress().value("level_4")->score, 90);
    EXPECT_EQ(s.completedLevels(), (QList<QString>{"level_4"}));
    // The pass still unlocks the following level, level_5, although nothing could be saved.
    EXPECT_EQ(s.unlockedLevels(), (QList<QString>{"level_1", "level_5"}));
    refusing.close();
}

} // namespace
