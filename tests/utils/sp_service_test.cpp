/*
 * Checks a preferences store kept in a SQLite file: typed values, change signals, writes gathered
 * into bursts, and files that are damaged, foreign, locked or read-only. A value can live in two
 * places, the memory copy, which changes at the call, and the file, which changes when the burst
 * commits; many tests compare the two. They run the store's coroutines with runTask, then reopen
 * the store or look at the file through RawDb, a second connection that sees committed data only.
 * Trouble with the file shows as a false result and a logged warning, while misuse and wrong kinds
 * throw.
 */
#include "utils/sp_service.h"

#include "framework/clock.h"
#include "framework/first_frame.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A separate connection to a store file, the way another program would see it.
class RawDb {
public:
    // Qt keeps connections in a process-wide table by name, and adding a name again replaces the
    // earlier connection. A UUID keeps this one apart from the store's and from other RawDb
    // objects. If opening fails, the first exec or scalar reports it.
    explicit RawDb(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb()
    {
        {
            // The inner block ends the QSqlDatabase handle before removeDatabase, which expects
            // that no handle or query still uses the connection. Passing false fetches the
            // connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        const bool ok = query.exec(sql);
        if (!ok)
            ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return ok;
    }
    // Gives the first column of the first row. A query without rows counts as a failure too, and
    // the invalid QVariant then returned reads as 0 or as empty text. The query object dies on
    // return, so no unfinished read stays behind on the connection.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql) || !query.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
            return {};
        }
        return query.value(0);
    }

private:
    QString m_name;
};

// Replaces what the file held; its folder must exist. A failed ASSERT ends this helper but not the
// test that called it.
void spServiceTestWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so a comparison with known bytes also
// proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SpServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before useFreshDir, which clears the capture through this optional.
        log.emplace();
        useFreshDir();
    }
    void TearDown() override { log.reset(); }

    // Also called in the middle of a test to start over. It points `dir` and `path` at the new
    // folder and empties the log, so that loggedProblem cannot match a line from an earlier round.
    void useFreshDir()
    {
        dir = testenv::freshZorvikHome() + QStringLiteral("/support");
        QDir().mkpath(dir);
        path = dir + QStringLiteral("/prefs.sqlite");
        log->clear();
    }

    // Checks that init hands back the store itself, but not that the file could be opened: a
    // memory-only store passes here, and tests that care ask isPersistent. In `sp = open()` the
    // new store is built before the old one is destroyed, so tests close the old one first.
    std::unique_ptr<SpService> open(const QString &file = {})
    {
        auto sp = std::make_unique<SpService>(file.isEmpty() ? path : file);
        EXPECT_EQ(runTask(sp->init()), sp.get());
        return sp;
    }

    // The pattern also matches companions such as a moved -wal, so one bad database can count as
    // two names.
    QStringList badFiles() const
    {
        return QDir(dir).entryList({QStringLiteral("prefs.sqlite.bad-*")}, QDir::Files, QDir::Name);
    }

    // Lines below warn are passed over, so the text has to have been logged as a problem and not
    // as plain information.
    bool loggedProblem(const QString &needle) const
    {
        for (const LogCapture::Line &line : log->lines)
            if (line.level >= LogLevel::warn && line.message.contains(needle))
                return true;
        return false;
    }

    QString dir;
    QString path;
    std::optional<LogCapture> log;
};

TEST_F(SpServiceTest, DefaultPathIsPrefsFileInSupportFolder)
{
    // Built without a path, so the store's own default has to agree with the path the fixture
    // worked out.
    SpService sp;
    EXPECT_EQ(sp.filePath(), path);
    runTask(sp.init());
    EXPECT_TRUE(sp.isPersistent());
    EXPECT_TRUE(runTask(sp.setBool(QStringLiteral("hasAgreedToTerms"), true)));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SpServiceTest, EveryKindSurvivesCloseAndReopen)
{
    // Items that would not survive simple joining: a comma, quotes, an empty string, non-Latin
    // text and something that looks like a JSON array.
    const QStringList list{QStringLiteral("a,b"), QStringLiteral("\"quoted\""), QString(), QStringLiteral("中文 Реророр"),
                           QStringLiteral("[1]")};
    {
        auto sp = open();
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("text"), QStringLiteral("你好, \"world\"\n"))));
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("empty"), QString())));
        // The largest qint64 has no exact double, so a detour through floating point would change
        // it.
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("max"), std::numeric_limits<qint64>::max())));
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("negative"), -42)));
        EXPECT_TRUE(runTask(sp->setDouble(QStringLiteral("tenth"), 0.1)));
        EXPECT_TRUE(runTask(sp->setDouble(QStringLiteral("huge"), -1e300)));
        EXPECT_TRUE(runTask(sp->setBool(QStringLiteral("on"), true)));
        EXPECT_TRUE(runTask(sp->setBool(QStringLiteral("off"), false)));
        EXPECT_TRUE(runTask(sp->setList(QStringLiteral("list"), list)));
        EXPECT_TRUE(runTask(sp->setList(QStringLiteral("emptyList"), QStringList())));
        sp->close();
    }
    auto sp = open();
    EXPECT_EQ(sp->getString(QStringLiteral("text")), QStringLiteral("你好, \"world\"\n"));
    EXPECT_TRUE(sp->containsKey(QStringLiteral("empty")));
    // A default is passed to show that stored empty text counts as present. The bool read below
    // does the same with true, so that its false must come from the file.
    EXPECT_EQ(sp->getString(QStringLiteral("empty"), QStringLiteral("default")), QString());
    EXPECT_EQ(sp->getInt(QStringLiteral("max")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(sp->getInt(QStringLiteral("negative")), -42);
    EXPECT_EQ(sp->getDouble(QStringLiteral("tenth"), 0), 0.1);
    EXPECT_EQ(sp->getDouble(QStringLiteral("huge"), 0), -1e300);
    EXPECT_TRUE(sp->getBool(QStringLiteral("on")));
    EXPECT_FALSE(sp->getBool(QStringLiteral("off"), true));
    EXPECT_EQ(sp->getList(QStringLiteral("list")), list);
    EXPECT_TRUE(sp->containsKey(QStringLiteral("emptyList")));
    EXPECT_EQ(sp->getList(QStringLiteral("emptyList")), QStringList());
}

// The kind has to survive in the file itself. A column with numeric affinity would turn 2.0 into
// the integer 2 and the text "1" into a number, hence the look at SQLite's own storage classes.
TEST_F(SpServiceTest, WholeDoubleStaysDoubleAndDigitTextStaysText)
{
    {
        auto sp = open();
        EXPECT_TRUE(runTask(sp->setDouble(QStringLiteral("d"), 2.0)));
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("s"), QStringLiteral("1"))));
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("i"), 1)));
    }
    {
        RawDb raw(path);
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT typeof(value) FROM prefs WHERE key='d'")).toString(), "real");
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT typeof(value) FROM prefs WHERE key='s'")).toString(), "text");
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT typeof(value) FROM prefs WHERE key='i'")).toString(), "integer");
    }
    auto sp = open();
    EXPECT_EQ(sp->getDouble(QStringLiteral("d"), 0), 2.0);
    // Not even a conversion without loss is made: 2.0 is refused as an integer, and below the
    // integer 1 as a double.
    EXPECT_THROW(sp->getInt(QStringLiteral("d")), SpKindMismatch);
    EXPECT_EQ(sp->getString(QStringLiteral("s")), QStringLiteral("1"));
    EXPECT_THROW(sp->getInt(QStringLiteral("s")), SpKindMismatch);
    EXPECT_EQ(sp->getInt(QStringLiteral("i")), 1);
    EXPECT_THROW(sp->getDouble(QStringLiteral("i"), 0), SpKindMismatch);
}

// Only a stored bool, or the text true or false in any letter case, decides the result. For the
// rest the default is returned, or false when none is given: "yes" gives false or true depending
// on the default, " true" is not trimmed, and the number 1 does not count as true.
TEST_F(SpServiceTest, GetBoolIsLenientAndNeverThrows)
{
    auto sp = open();
    runTask(sp->setString(QStringLiteral("TRUE"), QStringLiteral("TRUE")));
    runTask(sp->setString(QStringLiteral("False"), QStringLiteral("False")));
    runTask(sp->setString(QStringLiteral("yes"), QStringLiteral("yes")));
    runTask(sp->setString(QStringLiteral("spaced"), QStringLiteral(" true")));
    runTask(sp->setInt(QStringLiteral("int1"), 1));
    runTask(sp->setDouble(QStringLiteral("double1"), 1.0));
    runTask(sp->setList(QStringLiteral("list"), QStringList{QStringLiteral("true")}));
    runTask(sp->setBool(QStringLiteral("boolTrue"), true));

    struct Case {
        const char *key;
        std::optional<bool> defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"TRUE", false, true},       {"False", true, false},    {"yes", false, false},   {"yes", true, true},
        {"spaced", false, false},    {"int1", false, false},    {"int1", true, true},    {"double1", false, false},
        {"list", false, false},      {"boolTrue", false, true}, {"missing", true, true}, {"missing", std::nullopt, false},
        {"TRUE", std::nullopt, true},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // Starts as the opposite of what is expected, so a call that throws fails the comparison
        // as well.
        bool actual = !c.expected;
        EXPECT_NO_THROW(actual = c.defaultValue ? sp->getBool(key, *c.defaultValue) : sp->getBool(key));
        // In the message, -1 stands for a call without a default.
        EXPECT_EQ(actual, c.expected) << c.key << " default " << (c.defaultValue ? int(*c.defaultValue) : -1);
    }
}

// Four getters read five keys each: four reads find their own kind and the other sixteen must
// throw. The bool key has no getter in the table because getBool accepts every kind; here it
// serves only as something to refuse.
TEST_F(SpServiceTest, StrictGettersRejectAnotherKindNamingKeyAndKinds)
{
    auto sp = open();
    runTask(sp->setString(QStringLiteral("aText"), QStringLiteral("x")));
    runTask(sp->setInt(QStringLiteral("anInt"), 3));
    runTask(sp->setDouble(QStringLiteral("aDouble"), 3.5));
    runTask(sp->setBool(QStringLiteral("aBool"), true));
    runTask(sp->setList(QStringLiteral("aList"), QStringList{QStringLiteral("x")}));

    struct Getter {
        const char *kind;
        const char *ownKey;
        std::function<void(const QString &)> read;
    };
    const std::vector<Getter> getters = {
        {"text", "aText", [&](const QString &k) { sp->getString(k); }},
        {"integer", "anInt", [&](const QString &k) { sp->getInt(k); }},
        {"double", "aDouble", [&](const QString &k) { sp->getDouble(k, 0); }},
        {"list", "aList", [&](const QString &k) { sp->getList(k); }},
    };
    const std::pair<const char *, const char *> stored[] = {
        {"aText", "text"}, {"anInt", "integer"}, {"aDouble", "double"}, {"aBool", "bool"}, {"aList", "list"}};
    for (const Getter &getter : getters) {
        for (const auto &[key, kind] : stored) {
            const QString k = QString::fromLatin1(key);
            if (qstrcmp(key, getter.ownKey) == 0) {
                EXPECT_NO_THROW(getter.read(k)) << getter.kind << " of " << key;
                continue;
            }
            try {
                getter.read(k);
                // Reached only when the getter returned normally, which for a foreign kind is the
                // failure.
                ADD_FAILURE() << getter.kind << " getter accepted " << key;
            } catch (const SpKindMismatch &e) {
                const QString what = QString::fromStdString(e.what());
                // The message has to name the key, the stored kind and the requested kind; reading
                // aText as an integer must mention "aText", "text" and "integer".
                EXPECT_TRUE(what.contains(k) && what.contains(QLatin1String(kind)) && what.contains(QLatin1String(getter.kind)))
                    << e.what();
            }
        }
    }
}

TEST_F(SpServiceTest, MissingKeysGiveDefaultsAndListsAreCopies)
{
    auto sp = open();
    EXPECT_EQ(sp->getString(QStringLiteral("none")), QString());
    EXPECT_EQ(sp->getString(QStringLiteral("none"), QStringLiteral("medium")), QStringLiteral("medium"));
    EXPECT_EQ(sp->getInt(QStringLiteral("none")), 0);
    EXPECT_EQ(sp->getInt(QStringLiteral("none"), 7), 7);
    EXPECT_EQ(sp->getDouble(QStringLiteral("none"), 1.5), 1.5);
    EXPECT_FALSE(sp->containsKey(QStringLiteral("none")));

    QStringList missing = sp->getList(QStringLiteral("none"));
    EXPECT_TRUE(missing.isEmpty());
    // Adding to the returned list must not create the key in the store.
    missing << QStringLiteral("added");
    EXPECT_TRUE(sp->getList(QStringLiteral("none")).isEmpty());
    EXPECT_FALSE(sp->containsKey(QStringLiteral("none")));

    runTask(sp->setList(QStringLiteral("history"), QStringList{QStringLiteral("a")}));
    QStringList copy = sp->getList(QStringLiteral("history"));
    copy << QStringLiteral("b");
    // Both ways of changing the copy are tried, growing it and overwriting an element, as either
    // would show through if the list were shared.
    copy[0] = QStringLiteral("changed");
    EXPECT_EQ(sp->getList(QStringLiteral("history")), QStringList{QStringLiteral("a")});
}

// Three openings in turn: the first writes n0 to n4 and removes n1, the second finds the removal
// in the file and clears, the third finds the clear and the one write made after it.
TEST_F(SpServiceTest, RemoveAndClearReachTheFile)
{
    {
        auto sp = open();
        for (int i = 0; i < 5; ++i)
            runTask(sp->setInt(QStringLiteral("n%1").arg(i), i));
        EXPECT_TRUE(runTask(sp->remove(QStringLiteral("n1"))));
        EXPECT_FALSE(sp->containsKey(QStringLiteral("n1")));
        // Removing a key that does not exist counts as success.
        EXPECT_TRUE(runTask(sp->remove(QStringLiteral("never-there"))));
    }
    {
        auto sp = open();
        EXPECT_FALSE(sp->containsKey(QStringLiteral("n1")));
        EXPECT_EQ(sp->getInt(QStringLiteral("n4")), 4);
        EXPECT_TRUE(runTask(sp->clear()));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(sp->containsKey(QStringLiteral("n%1").arg(i)));
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("after"), QStringLiteral("clear"))));
    }
    auto sp = open();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(sp->containsKey(QStringLiteral("n%1").arg(i)));
    EXPECT_EQ(sp->getString(QStringLiteral("after")), QStringLiteral("clear"));
}

TEST_F(SpServiceTest, ChangedFollowsEveryWriteOnceItIsStored)
{
    auto sp = open();
    QSignalSpy spy(sp.get(), &SpService::changed);
    std::vector<int> rowsOfA;
    // Looks through another connection from inside the signal. Had the signal come before the
    // commit, the first count would be 0 and the second 1, instead of 1 and then 0.
    QObject::connect(sp.get(), &SpService::changed, sp.get(), [&](const QString &key) {
        // By the time listeners hear of it, the file already holds the change.
        if (key == QLatin1String("a"))
            rowsOfA.push_back(RawDb(path).scalar(QStringLiteral("SELECT count(*) FROM prefs WHERE key='a'")).toInt());
    });
    runTask(sp->setString(QStringLiteral("a"), QStringLiteral("1")));
    runTask(sp->setInt(QStringLiteral("b"), 2));
    runTask(sp->remove(QStringLiteral("a")));
    runTask(sp->remove(QStringLiteral("absent")));
    runTask(sp->clear());
    QStringList keys;
    for (const QList<QVariant> &args : spy)
        keys << args.at(0).toString();
    // One signal for each set, one for removing "a", none for "absent". The clear reports only
    // "b", because "a" was already gone by then.
    EXPECT_EQ(keys, (QStringList{"a", "b", "a", "b"}));
    EXPECT_EQ(rowsOfA, (std::vector<int>{1, 0}));
}

// Holds 601 tasks and awaits none until the end, while the reads in between must already see each
// value. The last round, 299, leaves remainder 2 and so sets "flip" to "299"; a commit out of
// order could end on a removal or an older number.
TEST_F(SpServiceTest, UnawaitedWritesAreVisibleAtOnceAndPersistInCallOrder)
{
    {
        auto sp = open();
        std::vector<QCoro::Task<bool>> pending;
        for (int i = 0; i < 300; ++i) {
            pending.push_back(sp->setInt(QStringLiteral("counter"), i));
            EXPECT_EQ(sp->getInt(QStringLiteral("counter")), i);
            if (i % 3 == 0)
                pending.push_back(sp->remove(QStringLiteral("flip")));
            else
                pending.push_back(sp->setString(QStringLiteral("flip"), QString::number(i)));
        }
        // The last write to "counter" also changes its kind from integer to list, and the file
        // must end with that one.
        pending.push_back(sp->setList(QStringLiteral("counter"), QStringList{QStringLiteral("last")}));
        EXPECT_EQ(sp->getList(QStringLiteral("counter")), QStringList{QStringLiteral("last")});
        for (auto &task : pending)
            EXPECT_TRUE(runTask(std::move(task)));
    }
    auto sp = open();
    EXPECT_EQ(sp->getList(QStringLiteral("counter")), QStringList{QStringLiteral("last")});
    EXPECT_EQ(sp->getString(QStringLiteral("flip")), QStringLiteral("299"));
}

TEST_F(SpServiceTest, WritesOfOneTurnGoToTheFileAsOneTransaction)
{
    auto sp = open();
    std::vector<int> bursts;
    // The hook is called before a commit with the number of writes in it; returning true lets the
    // commit go ahead.
    sp->setCommitHook([&bursts](int writes) {
        bursts.push_back(writes);
        return true;
    });
    QSignalSpy spy(sp.get(), &SpService::changed);

    // A save of several settings at once, as a settings page makes on every toggle.
    std::vector<QCoro::Task<bool>> burst;
    burst.push_back(sp->setBool(QStringLiteral("autoPlay"), true));
    burst.push_back(sp->setInt(QStringLiteral("wordsPerGroup"), 12));
    burst.push_back(sp->setString(QStringLiteral("accent"), QStringLiteral("moscow")));
    burst.push_back(sp->remove(QStringLiteral("never-there")));
    // Nothing is acknowledged, and nothing reached the file, before the turn ends.
    for (const auto &task : burst)
        EXPECT_FALSE(task.isReady());
    // The file is still empty although the next line already reads the new value from memory.
    EXPECT_EQ(RawDb(path).scalar(QStringLiteral("SELECT count(*) FROM prefs")).toInt(), 0);
    EXPECT_TRUE(sp->getBool(QStringLiteral("autoPlay")));
    for (auto &task : burst)
        EXPECT_TRUE(runTask(std::move(task)));
    // Four calls, one commit. The removal of a missing key is counted here, yet it adds neither a
    // row nor a signal, hence three rows and three keys below.
    EXPECT_EQ(bursts, std::vector<int>{ 4 });
    EXPECT_EQ(RawDb(path).scalar(QStringLiteral("SELECT count(*) FROM prefs")).toInt(), 3);
    QStringList keys;
    for (const QList<QVariant> &args : spy)
        keys << args.at(0).toString();
    EXPECT_EQ(keys, (QStringList{ "autoPlay", "wordsPerGroup", "accent" }));

    // Awaited one by one, each write is its own burst.
    EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("wordsPerGroup"), 13)));
    EXPECT_TRUE(runTask(sp->clear()));
    EXPECT_EQ(bursts, (std::vector<int>{ 4, 1, 1 }));
    EXPECT_EQ(RawDb(path).scalar(QStringLiteral("SELECT count(*) FROM prefs")).toInt(), 0);
}

TEST_F(SpServiceTest, FailedCommitCompletesEveryWriteOfTheBurstWithFalseAndLeavesTheFile)
{
    {
        auto sp = open();
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("level"), 1)));
        bool refuse = true;
        // `refuse` is captured by reference, so changing the flag later reopens the way without a
        // new hook.
        sp->setCommitHook([&refuse](int) { return !refuse; });
        QSignalSpy spy(sp.get(), &SpService::changed);

        std::vector<QCoro::Task<bool>> burst;
        burst.push_back(sp->setInt(QStringLiteral("level"), 2));
        burst.push_back(sp->setString(QStringLiteral("name"), QStringLiteral("新")));
        burst.push_back(sp->remove(QStringLiteral("level")));
        burst.push_back(sp->setList(QStringLiteral("tags"), QStringList{ QStringLiteral("a") }));
        for (auto &task : burst)
            EXPECT_FALSE(runTask(std::move(task)));
        EXPECT_TRUE(loggedProblem(QStringLiteral("提交 4 项写入")));
        // Readers still hear of every key, and the memory copy keeps what was written.
        EXPECT_EQ(spy.count(), 4);
        EXPECT_EQ(sp->getString(QStringLiteral("name")), QStringLiteral("新"));
        // None of the burst reached the file: it is rolled back as a whole.
        RawDb raw(path);
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT value FROM prefs WHERE key='level'")).toInt(), 1);
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM prefs")).toInt(), 1);

        // The next burst commits again.
        refuse = false;
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("name"), QStringLiteral("后"))));
    }
    auto sp = open();
    // The removal of "level" was part of the failed burst, so the file still has 1, and "tags"
    // never arrived. The later successful commit carried its own write only and did not make up
    // for the earlier ones.
    EXPECT_EQ(sp->getInt(QStringLiteral("level")), 1);
    EXPECT_EQ(sp->getString(QStringLiteral("name")), QStringLiteral("后"));
    EXPECT_FALSE(sp->containsKey(QStringLiteral("tags")));
}

TEST_F(SpServiceTest, ABurstThatLeavesTheFileAsItHoldsWritesNothing)
{
    // A store file of an earlier start, opened again.
    auto seeded = [this] {
        // Each case gets its own folder, so none meets a file changed by the one before.
        useFreshDir();
        {
            auto sp = open();
            std::vector<QCoro::Task<bool>> seed;
            seed.push_back(sp->setDouble(QStringLiteral("scale"), 1.0));
            seed.push_back(sp->setDouble(QStringLiteral("zero"), 0.0));
            seed.push_back(sp->setString(QStringLiteral("name"), QStringLiteral("小明")));
            seed.push_back(
                sp->setList(QStringLiteral("tags"), QStringList{ QStringLiteral("a"), QStringLiteral("b") }));
            for (auto &task : seed)
                EXPECT_TRUE(runTask(std::move(task)));
        }
        // Opened again so that what the store knows of the file comes from reading it and not from
        // its own earlier writes.
        return open();
    };
    using Burst = std::vector<QCoro::Task<bool>>;
    struct Case {
        const char *what;
        std::function<Burst(SpService &)> burst;
        bool writes;
        int heard; ///< `changed` signals, the same whether the file is written or not
    };
    // A burst is judged by its end result against the file, including the kind, the sign of zero
    // and the order of a list. Signals are counted separately: a change made and taken back is
    // heard twice although nothing is written.
    const Case cases[] = {
        { "each value again, as the start-up writes its defaults",
            [](SpService &sp) {
                Burst b;
                b.push_back(sp.setDouble(QStringLiteral("scale"), 1.0));
                b.push_back(sp.setString(QStringLiteral("name"), QStringLiteral("小明")));
                b.push_back(
                    sp.setList(QStringLiteral("tags"), QStringList{ QStringLiteral("a"), QStringLiteral("b") }));
                return b;
            },
            false, 3 },
        { "a removal of a key the file lacks",
            [](SpService &sp) {
                Burst b;
                b.push_back(sp.remove(QStringLiteral("never-there")));
                return b;
            },
            false, 0 },
        { "a change taken back in the same turn",
            [](SpService &sp) {
                Burst b;
                b.push_back(sp.setDouble(QStringLiteral("scale"), 1.5));
                b.push_back(sp.setDouble(QStringLiteral("scale"), 1.0));
                return b;
            },
            false, 2 },
        { "the same number as another kind",
            [](SpService &sp) {
                Burst b;
                b.push_back(sp.setInt(QStringLiteral("scale"), 1));
                return b;
            },
            true, 1 },
        { "minus zero for zero",
            [](SpService &sp) {
                Burst b;
                // In C++ -0.0 == 0.0 is true, so a plain comparison of the two doubles would miss
                // this change.
                b.push_back(sp.setDouble(QStringLiteral("zero"), -0.0));
                return b;
            },
            true, 1 },
        { "a list in another order",
            [](SpService &sp) {
                Burst b;
                b.push_back(
                    sp.setList(QStringLiteral("tags"), QStringList{ QStringLiteral("b"), QStringLiteral("a") }));
                return b;
            },
            true, 1 },
        { "a clear that puts back all but one key",
            [](SpService &sp) {
                Burst b;
                // The clear signals the four seeded keys and the three sets that follow one each,
                // which makes 7. "tags" is not put back, so the file has to change.
                b.push_back(sp.clear());
                b.push_back(sp.setDouble(QStringLiteral("scale"), 1.0));
                b.push_back(sp.setDouble(QStringLiteral("zero"), 0.0));
                b.push_back(sp.setString(QStringLiteral("name"), QStringLiteral("小明")));
                return b;
            },
            true, 7 },
        { "a clear that puts every key back",
            [](SpService &sp) {
                Burst b;
                // Four signals from the clear and four from the sets make 8, but the end state
                // equals the file, so no commit is due.
                b.push_back(sp.clear());
                b.push_back(sp.setDouble(QStringLiteral("scale"), 1.0));
                b.push_back(sp.setDouble(QStringLiteral("zero"), 0.0));
                b.push_back(sp.setString(QStringLiteral("name"), QStringLiteral("小明")));
                b.push_back(
                    sp.setList(QStringLiteral("tags"), QStringList{ QStringLiteral("a"), QStringLiteral("b") }));
                return b;
            },
            false, 8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto sp = seeded();
        int commits = 0;
        sp->setCommitHook([&commits](int) {
            ++commits;
            return true;
        });
        // A second witness beside the hook: in WAL mode a commit is appended to this file, so its
        // size shows whether something was written. A missing file counts as size 0.
        const qint64 walBefore = QFileInfo(path + QStringLiteral("-wal")).size();
        QSignalSpy spy(sp.get(), &SpService::changed);
        Burst burst = c.burst(*sp);
        // Each write reports success even when the file needed no change.
        for (auto &task : burst)
            EXPECT_TRUE(runTask(std::move(task)));
        EXPECT_EQ(commits, c.writes ? 1 : 0);
        EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size() != walBefore, c.writes);
        EXPECT_EQ(spy.count(), c.heard);
    }
}

TEST_F(SpServiceTest, WhatTheFileHoldsDecidesWhetherARepeatedValueIsWritten)
{
    // A value whose commit failed lives only in memory: writing it again must reach the file.
    {
        auto sp = open();
        ASSERT_TRUE(runTask(sp->setInt(QStringLiteral("level"), 1)));
        sp->setCommitHook([](int) { return false; });
        EXPECT_FALSE(runTask(sp->setInt(QStringLiteral("level"), 2)));
        // An empty function takes the hook away, so the same call now commits. Memory already
        // holds 2 at this point; a store that compared with memory instead of the file would skip
        // the write and reopen with 1.
        sp->setCommitHook({});
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("level"), 2)));
    }
    {
        auto sp = open();
        EXPECT_EQ(sp->getInt(QStringLiteral("level")), 2);
    }
    // A row the store could not read is still in the file: removing its key removes it.
    RawDb(path).exec(QStringLiteral("INSERT INTO prefs VALUES ('unknownKind', 99, 'x')"));
    {
        auto sp = open();
        // Loading skips the row because of its kind, so memory knows nothing of the key that is
        // removed next.
        EXPECT_FALSE(sp->containsKey(QStringLiteral("unknownKind")));
        EXPECT_TRUE(runTask(sp->remove(QStringLiteral("unknownKind"))));
    }
    EXPECT_EQ(RawDb(path).scalar(QStringLiteral("SELECT count(*) FROM prefs WHERE key='unknownKind'")).toInt(), 0);
}

TEST_F(SpServiceTest, AWriteOfASecondInstanceMakesARepeatedValueReachTheFileAgain)
{
    // Two running instances share one file; each knows only its own commits.
    auto first = open();
    ASSERT_TRUE(runTask(first->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    auto second = open();
    ASSERT_TRUE(runTask(second->setString(QStringLiteral("theme"), QStringLiteral("light"))));

    // The value the first instance wrote before: the file holds the other's now.
    EXPECT_TRUE(runTask(first->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    // `first` has held "dark" in its memory all along, so only a look at the file can tell whether
    // the second write went through.
    EXPECT_EQ(RawDb(path).scalar(QStringLiteral("SELECT value FROM prefs WHERE key='theme'")).toString(),
        QStringLiteral("dark"));
}

TEST_F(SpServiceTest, ClosingWithAPendingBurstCommitsItFirst)
{
    // Declared outside the block so that the tasks outlive the store. They are awaited after it is
    // gone, which works only if close has already settled their results.
    std::vector<QCoro::Task<bool>> pending;
    {
        auto sp = open();
        pending.push_back(sp->setString(QStringLiteral("a"), QStringLiteral("1")));
        pending.push_back(sp->setInt(QStringLiteral("b"), 2));
        sp->close();
    }
    for (auto &task : pending)
        EXPECT_TRUE(runTask(std::move(task)));
    auto sp = open();
    EXPECT_EQ(sp->getString(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(sp->getInt(QStringLiteral("b")), 2);
}

TEST_F(SpServiceTest, UseBeforeInitOrAfterCloseIsAnError)
{
    SpService sp(path);
    // The same calls are tried before init and after close. Reads and writes throw
    // std::logic_error; getBool alone answers with its default.
    auto expectClosed = [&](const char *when) {
        EXPECT_THROW(sp.getString(QStringLiteral("k")), std::logic_error) << when;
        EXPECT_THROW(sp.getInt(QStringLiteral("k")), std::logic_error) << when;
        EXPECT_THROW(sp.getDouble(QStringLiteral("k"), 0), std::logic_error) << when;
        EXPECT_THROW(sp.getList(QStringLiteral("k")), std::logic_error) << when;
        EXPECT_THROW(sp.containsKey(QStringLiteral("k")), std::logic_error) << when;
        EXPECT_THROW(runTask(sp.setString(QStringLiteral("k"), QStringLiteral("v"))), std::logic_error) << when;
        EXPECT_THROW(runTask(sp.setBool(QStringLiteral("k"), true)), std::logic_error) << when;
        EXPECT_THROW(runTask(sp.remove(QStringLiteral("k"))), std::logic_error) << when;
        EXPECT_THROW(runTask(sp.clear()), std::logic_error) << when;
        EXPECT_TRUE(sp.getBool(QStringLiteral("k"), true)) << when;
    };
    expectClosed("before init");
    // The rejected write must not have slipped into the file either.
    runTask(sp.init());
    EXPECT_FALSE(sp.containsKey(QStringLiteral("k")));
    EXPECT_TRUE(runTask(sp.setString(QStringLiteral("k"), QStringLiteral("v"))));

    // A second init on an open store is refused, and the refusal leaves the store usable, as the
    // read and the write after it show.
    EXPECT_THROW(runTask(sp.init()), std::logic_error);
    EXPECT_EQ(sp.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(runTask(sp.setString(QStringLiteral("k"), QStringLiteral("w"))));

    sp.close();
    expectClosed("after close");
    // Closing is not final: init opens the same object again and loads from the file, so "w"
    // returns although close came in between.
    runTask(sp.init());
    EXPECT_EQ(sp.getString(QStringLiteral("k")), QStringLiteral("w"));
}

// Two paths that cannot become a database: one whose parent is a plain file, and one that is
// itself a folder. Neither is damage to be moved aside, so the store works from memory and touches
// neither.
TEST_F(SpServiceTest, UnopenableFileLeavesAMemoryOnlyStore)
{
    const QString blocker = dir + QStringLiteral("/not-a-folder");
    spServiceTestWriteFile(blocker, "plain file");
    const QString folder = dir + QStringLiteral("/folder.sqlite");
    // The folder is given content, so deleting or replacing it would show in the checks at the
    // end.
    QDir().mkpath(folder + QStringLiteral("/inside"));
    const QString cases[] = {blocker + QStringLiteral("/prefs.sqlite"), folder};
    for (const QString &file : cases) {
        SCOPED_TRACE(file.toStdString());
        log->clear();
        auto sp = open(file);
        EXPECT_TRUE(sp->isInitialized());
        EXPECT_FALSE(sp->isPersistent());
        EXPECT_TRUE(loggedProblem(QStringLiteral("内存")));

        // False says that the file did not take the write; the reads below show that memory did.
        // Removing and clearing follow the same rule.
        EXPECT_FALSE(runTask(sp->setString(QStringLiteral("s"), QStringLiteral("kept"))));
        EXPECT_FALSE(runTask(sp->setInt(QStringLiteral("i"), 5)));
        EXPECT_FALSE(runTask(sp->setList(QStringLiteral("l"), QStringList{QStringLiteral("x")})));
        EXPECT_EQ(sp->getString(QStringLiteral("s")), QStringLiteral("kept"));
        EXPECT_EQ(sp->getInt(QStringLiteral("i")), 5);
        EXPECT_EQ(sp->getList(QStringLiteral("l")), QStringList{QStringLiteral("x")});
        EXPECT_FALSE(runTask(sp->remove(QStringLiteral("i"))));
        EXPECT_FALSE(sp->containsKey(QStringLiteral("i")));
        EXPECT_FALSE(runTask(sp->clear()));
        EXPECT_FALSE(sp->containsKey(QStringLiteral("s")));
    }
    // What stood in the way is left alone.
    EXPECT_EQ(readFile(blocker), QByteArray("plain file"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.bad-*")}).isEmpty());
}

TEST_F(SpServiceTest, WriteRefusedByTheFileCompletesFalseButStaysInMemory)
{
    auto sp = open();
    EXPECT_TRUE(runTask(sp->setString(QStringLiteral("k"), QStringLiteral("stored"))));
    {
        // Another writer holding the lock makes our COMMIT fail.
        RawDb other(path);
        // IMMEDIATE takes the write lock at once, while a plain BEGIN would wait until its first
        // write. In WAL mode there can be one writer at a time, and readers are not blocked.
        ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_FALSE(runTask(sp->setString(QStringLiteral("k"), QStringLiteral("memory only"))));
        EXPECT_EQ(sp->getString(QStringLiteral("k")), QStringLiteral("memory only"));
        EXPECT_TRUE(loggedProblem(QStringLiteral("k")));
        // Ends the other writer's transaction, so the write of "later" can commit.
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("later"), 1)));
    sp->close();
    sp = open();
    // The refused value is gone after reopening. The commit of "later" did not carry it along, so
    // the file still has the last value it accepted.
    EXPECT_EQ(sp->getString(QStringLiteral("k")), QStringLiteral("stored"));
    EXPECT_EQ(sp->getInt(QStringLiteral("later")), 1);
}

TEST_F(SpServiceTest, CorruptFileIsMovedAsideWithItsWalAndAFreshStoreStarts)
{
    // Time stands still for the whole test, so the name of the moved file is known beforehand and
    // a second bad file gets the same stamp.
    fw::ScopedManualClock clock(1'750'000'000'000);
    const QString stamp = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray garbage = QByteArray("this is not a database ").repeated(200);
    // The stray -wal has to move with its database: left in place, it would sit beside the new
    // file under the very name SQLite uses for that file's own log.
    const QByteArray strayWal = QByteArray("stale wal bytes ").repeated(100);
    spServiceTestWriteFile(path, garbage);
    spServiceTestWriteFile(path + QStringLiteral("-wal"), strayWal);

    {
        auto sp = open();
        EXPECT_TRUE(sp->isPersistent());
        EXPECT_TRUE(loggedProblem(QStringLiteral("prefs.sqlite.bad-") + stamp));
        const QString bad = path + QStringLiteral(".bad-") + stamp;
        EXPECT_EQ(readFile(bad), garbage);
        EXPECT_EQ(readFile(bad + QStringLiteral("-wal")), strayWal);
        // A -wal may exist here again, made by the fresh store, so its content is compared and not
        // its absence.
        EXPECT_NE(readFile(path + QStringLiteral("-wal")), strayWal);
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("fresh"), QStringLiteral("yes"))));
    }
    {
        auto sp = open();
        EXPECT_EQ(sp->getString(QStringLiteral("fresh")), QStringLiteral("yes"));
        EXPECT_EQ(badFiles().size(), 2); // the moved file and its -wal, nothing new
    }

    // A second bad file within the same second must not replace the first.
    spServiceTestWriteFile(path, garbage + "again");
    auto sp = open();
    EXPECT_FALSE(sp->containsKey(QStringLiteral("fresh")));
    EXPECT_EQ(readFile(path + QStringLiteral(".bad-") + stamp), garbage);
    // Same stamp, so the second file is told apart by the suffix -2, and the first keeps its
    // bytes.
    EXPECT_EQ(readFile(path + QStringLiteral(".bad-") + stamp + QStringLiteral("-2")), garbage + "again");
}

// application_id is a number in the SQLite header that stays 0 until it is set. Another program's
// id and a database with tables but no id are both refused; the last case shows that a table with
// the name and columns the store uses does not help.
TEST_F(SpServiceTest, ForeignDatabasesAreMovedAsideUntouched)
{
    struct Case {
        const char *name;
        QStringList setup;
        const char *table;
    };
    const Case cases[] = {
        {"another application_id",
         {"PRAGMA application_id=1234", "CREATE TABLE notes (body TEXT)", "INSERT INTO notes VALUES ('keep me')"},
         "notes"},
        {"unstamped database", {"CREATE TABLE notes (body TEXT)", "INSERT INTO notes VALUES ('keep me')"}, "notes"},
        {"foreign table named prefs",
         {"PRAGMA application_id=77", "CREATE TABLE prefs (key TEXT, kind INTEGER, value)",
          "INSERT INTO prefs VALUES ('theirs', 1, 'x')"},
         "prefs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useFreshDir();
        {
            RawDb raw(path);
            for (const QString &sql : c.setup)
                raw.exec(sql);
        }
        auto sp = open();
        EXPECT_TRUE(sp->isPersistent());
        // The row in the foreign table must not turn up as a setting.
        EXPECT_FALSE(sp->containsKey(QStringLiteral("theirs")));
        EXPECT_TRUE(runTask(sp->setInt(QStringLiteral("ours"), 1)));
        EXPECT_TRUE(loggedProblem(QStringLiteral("application_id")));
        const QStringList bad = badFiles();
        // Exactly one file: these databases were closed outside WAL mode, so no companion moves
        // along.
        ASSERT_EQ(bad.size(), 1) << bad.join(' ').toStdString();
        RawDb moved(dir + QLatin1Char('/') + bad.first());
        EXPECT_EQ(moved.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))).toInt(), 1);
    }
}

// SQLite treats a file of zero bytes as an empty database. It holds nothing to preserve, so it is
// taken over in place, unlike an unstamped database that already has tables.
TEST_F(SpServiceTest, EmptyFileIsTakenAsAFreshStore)
{
    spServiceTestWriteFile(path, QByteArray());
    auto sp = open();
    EXPECT_TRUE(sp->isPersistent());
    EXPECT_TRUE(badFiles().isEmpty());
    EXPECT_TRUE(runTask(sp->setBool(QStringLiteral("b"), true)));
    sp->close();
    RawDb raw(path);
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA application_id")).toLongLong(), SpService::applicationId);
    // WAL mode is recorded in the database file, so a different connection sees it after the store
    // has closed.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

// A new store is made without flushes to the disk; what is written to it afterwards, in this
// run or the next, is flushed as always.
namespace {

// The one store connection of the test, as SQLite has it.
int synchronousOfTheStore()
{
    // The setting belongs to a connection and is not stored in the file, so it has to be asked
    // through the store's own. That is found by being the only one: no RawDb may be alive during
    // the call.
    const QStringList names = QSqlDatabase::connectionNames();
    EXPECT_EQ(names.size(), 1);
    QSqlQuery query(QSqlDatabase::database(names.value(0), false));
    // -1 matches neither expected value, so a failed query cannot pass for a setting.
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt() : -1;
}

// The numbers SQLite returns for OFF and NORMAL.
constexpr int synchronousOff = 0;
constexpr int synchronousNormal = 1;

} // namespace

TEST_F(SpServiceTest, WritesAreFlushedWhetherTheStoreIsNewOrReopened)
{
    constexpr int normal = synchronousNormal;
    // The first round creates the file and the second opens the same one again; "two" at the end
    // shows that the second reached it.
    for (const bool fresh : { true, false }) {
        SCOPED_TRACE(fresh ? "new store" : "reopened store");
        auto sp = open();
        EXPECT_TRUE(sp->isPersistent());
        EXPECT_EQ(synchronousOfTheStore(), normal);
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("k"), fresh ? QStringLiteral("one") : QStringLiteral("two"))));
        sp->close();
    }
    RawDb raw(path);
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT value FROM prefs WHERE key = 'k'")).toString(), QStringLiteral("two"));
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA application_id")).toLongLong(), SpService::applicationId);
}

// Until the first frame is shown, commits do not wait for the disk; they still reach the file,
// and every commit after the frame is flushed as usual.
TEST_F(SpServiceTest, StoreOpenedBeforeTheFirstFrameWaitsForTheDiskOnlyOnceItIsShown)
{
    // The destructor also runs when an ASSERT leaves the test early, so the process is not left
    // waiting for a frame while other tests run.
    struct FrameComes {
        ~FrameComes() { fw::FirstFrame::shown(); }
    } frameComes;
    for (const bool fresh : { true, false }) {
        SCOPED_TRACE(fresh ? "new store" : "reopened store");
        // Must precede open, because the store is expected to choose its flushing according to
        // whether a frame is still due.
        fw::FirstFrame::expect();
        auto sp = open();
        ASSERT_TRUE(sp->isPersistent());
        EXPECT_EQ(synchronousOfTheStore(), synchronousOff);
        const QString value = fresh ? QStringLiteral("before") : QStringLiteral("again");
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("k"), value)));
        {
            // OFF leaves out the wait for the disk, not the write, so another connection already
            // sees the value. The block ends this connection before synchronousOfTheStore is
            // called, which expects a single one.
            RawDb raw(path);
            EXPECT_EQ(raw.scalar(QStringLiteral("SELECT value FROM prefs WHERE key = 'k'")).toString(), value);
        }
        fw::FirstFrame::shown();
        // The store stays open across the frame, so its existing connection has to change its
        // setting.
        EXPECT_EQ(synchronousOfTheStore(), synchronousNormal);
        EXPECT_TRUE(runTask(sp->setString(QStringLiteral("k"), QStringLiteral("after"))));
        sp->close();
    }
    // A store closed before the frame leaves nothing behind that would touch it later.
    fw::FirstFrame::expect();
    // The store is opened, closed and destroyed within this statement, so the frame announced next
    // finds no store. The one opened after it starts with normal flushing.
    open()->close();
    fw::FirstFrame::shown();
    auto sp = open();
    EXPECT_EQ(sp->getString(QStringLiteral("k")), QStringLiteral("after"));
    EXPECT_EQ(synchronousOfTheStore(), synchronousNormal);
}

TEST_F(SpServiceTest, UnreadableRowsAreSkippedWithoutLosingTheRest)
{
    {
        auto sp = open();
        runTask(sp->setString(QStringLiteral("good"), QStringLiteral("value")));
    }
    {
        RawDb raw(path);
        // The columns are key, kind and value. Text that is not JSON, an array holding a number
        // and a kind the store does not know are three separate reasons to skip a row.
        raw.exec(QStringLiteral("INSERT INTO prefs VALUES ('badList', 5, 'not json')"));
        raw.exec(QStringLiteral("INSERT INTO prefs VALUES ('mixedList', 5, '[\"a\", 1]')"));
        raw.exec(QStringLiteral("INSERT INTO prefs VALUES ('unknownKind', 99, 'x')"));
    }
    auto sp = open();
    EXPECT_EQ(sp->getString(QStringLiteral("good")), QStringLiteral("value"));
    EXPECT_FALSE(sp->containsKey(QStringLiteral("badList")));
    EXPECT_FALSE(sp->containsKey(QStringLiteral("mixedList")));
    EXPECT_FALSE(sp->containsKey(QStringLiteral("unknownKind")));
    // Bad rows do not make the file count as damaged: it stays in place, and a single warning
    // gives the number skipped.
    EXPECT_TRUE(badFiles().isEmpty());
    EXPECT_TRUE(loggedProblem(QStringLiteral("3 条")));
}

TEST_F(SpServiceTest, AcknowledgedWritesSurviveAKilledProcess)
{
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/sp_kill_helper");
    ASSERT_TRUE(QFile::exists(helper)) << helper.toStdString();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(helper, {path, QStringLiteral("1000000")});
    ASSERT_TRUE(process.waitForStarted(5000));

    QByteArray out;
    QElapsedTimer elapsed;
    elapsed.start();
    // Stops after 300 acknowledged lines or 20 seconds; if time runs out first, the size check
    // below fails. The helper must still be running on every pass, or the kill would not interrupt
    // anything.
    while (out.count('\n') < 300 && elapsed.elapsed() < 20000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        ASSERT_EQ(process.state(), QProcess::Running) << "helper ended early: " << process.exitCode();
    }
    // On Unix this is SIGKILL: no destructor or handler runs in the helper, so what it had not
    // committed by then is lost.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // Lines written just before the kill are still in the pipe and count as acknowledged too.
    out += process.readAllStandardOutput();

    // Only complete lines are acknowledgements; a half-written last line is not.
    QStringList acked = QString::fromLatin1(out).split(QLatin1Char('\n'));
    // After a final newline the last piece is empty, otherwise it is a cut line; it goes in both
    // cases. From "k0\nk1\nk" the lines k0 and k1 remain.
    acked.removeLast();
    ASSERT_GE(acked.size(), 300);

    {
        auto sp = open();
        EXPECT_TRUE(sp->isPersistent());
        EXPECT_TRUE(badFiles().isEmpty());
        int missing = 0;
        for (int i = 0; i < acked.size(); ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            // Line i has to name key ki, because the index alone decides which value and kind is
            // expected below.
            ASSERT_EQ(acked[i], key);
            if (!sp->containsKey(key)) {
                // Counted instead of failing on each key, so that one message gives the extent of
                // a loss.
                ++missing;
                continue;
            }
            // The kinds rotate: k0 holds the text "v0", k1 the integer 1, k2 the list "a2", "b".
            switch (i % 3) {
            case 0:
                EXPECT_EQ(sp->getString(key), QStringLiteral("v%1").arg(i));
                break;
            case 1:
                EXPECT_EQ(sp->getInt(key), i);
                break;
            default:
                EXPECT_EQ(sp->getList(key), (QStringList{QStringLiteral("a%1").arg(i), QStringLiteral("b")}));
            }
        }
        EXPECT_EQ(missing, 0) << "of " << acked.size() << " acknowledged writes";
    }
    // Opened after the store has recovered and closed the file, so the check covers the state the
    // recovery left.
    RawDb raw(path);
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace

namespace {

/// `chattr +i` on a folder: even root cannot create files in it. False where the file system or
/// the sandbox does not allow it.
bool setImmutable(const QString &dir, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), { on ? QStringLiteral("+i") : QStringLiteral("-i"), dir });
    // Where chattr does not exist, waitForFinished returns false, so the caller skips its test and
    // does not fail.
    return chattr.waitForFinished(5000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

} // namespace

TEST_F(SpServiceTest, ReadOnlyFolderStillServesEveryStoredValue)
{
    {
        auto sp = open();
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(runTask(sp->setInt(QStringLiteral("key%1").arg(i), i * 10)));
        ASSERT_TRUE(runTask(sp->setList(QStringLiteral("list"), { QStringLiteral("a"), QStringLiteral("b") })));
        sp->close();
    }
    // A clean close leaves no -wal or -shm: the reader has to do without them.
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    if (!setImmutable(dir, true))
        GTEST_SKIP() << "chattr +i is not available here";
    // Takes the flag off again even when an ASSERT leaves the test, since otherwise the folder
    // could not be emptied or deleted afterwards. It is declared before `sp`, so the store is
    // destroyed first.
    struct Unlock {
        QString dir;
        ~Unlock() { setImmutable(dir, false); }
    } unlock{ dir };
    // Proves that the flag really holds: a command that succeeds without effect would let the test
    // pass on a writable folder.
    QFile probe(dir + QStringLiteral("/probe"));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is still writable";

    log->clear();
    auto sp = open();
    EXPECT_TRUE(sp->isInitialized());
    // Unlike a file that cannot be opened at all, this one fills the memory copy: 20 numbers and
    // one list make 21 keys. It still counts as not persistent, because writes cannot reach it.
    EXPECT_FALSE(sp->isPersistent());
    EXPECT_EQ(sp->getKeys().size(), 21);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sp->getInt(QStringLiteral("key%1").arg(i)), i * 10);
    EXPECT_EQ(sp->getList(QStringLiteral("list")), (QStringList{ QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_TRUE(loggedProblem(QStringLiteral("只能读取，已载入 21 个值")));

    // Writes reach the memory copy and report that the file did not take them.
    EXPECT_FALSE(runTask(sp->setInt(QStringLiteral("key0"), 99)));
    EXPECT_EQ(sp->getInt(QStringLiteral("key0")), 99);
    EXPECT_FALSE(runTask(sp->remove(QStringLiteral("key1"))));
    EXPECT_FALSE(sp->containsKey(QStringLiteral("key1")));
    sp->close();

    // Has to come before the next open, so that the store can write in the folder again. The
    // destructor repeats the call later, which changes nothing.
    setImmutable(dir, false);
    sp = open();
    EXPECT_TRUE(sp->isPersistent());
    EXPECT_EQ(sp->getInt(QStringLiteral("key0")), 0);
    // The refused removal left no trace in the file, so key1 is back with 1 * 10.
    EXPECT_EQ(sp->getInt(QStringLiteral("key1")), 10);
}
