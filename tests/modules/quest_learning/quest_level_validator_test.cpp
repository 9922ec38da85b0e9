/*
 * Breaks copies of the built-in level data in small ways and checks how the validator and the
 * repository respond. Some tests hand changed bytes straight to QuestLevelValidator, which returns
 * the levels it could keep along with a list of problems; others write a changed data folder,
 * point QuestLevelRepository at it and look at the levels and log lines that follow. The
 * repository's root is shared by the whole process, so a guard object puts it back when a test
 * ends. The order of folder, guard and first read matters in these tests.
 */
#include "modules/quest_learning/services/providers/levels_intro_provider.h"
#include "modules/quest_learning/services/quest_level_repository.h"
#include "modules/quest_learning/services/quest_level_validator.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

Json valBuiltInFile(const QString &name)
{
    QFile f(QuestLevelRepository::builtInRoot + QLatin1Char('/') + name);
    // A file that can't be opened gives an empty object, while malformed JSON throws from parse.
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    return Json::parse(f.readAll().toStdString());
}

QByteArray valBytes(const Json &doc)
{
    return QByteArray::fromStdString(doc.dump());
}

QStringList valTexts(const QList<QuestLevelProblem> &problems)
{
    QStringList out;
    for (const QuestLevelProblem &p : problems)
        out << p.text();
    return out;
}

QStringList valLevelIds(const QList<QuestStoredLevel> &levels)
{
    QStringList out;
    for (const QuestStoredLevel &l : levels)
        out << l.levelId;
    return out;
}

// Both indices count from 0 while the ids count from 1, so level 0 and question 4 mean q_0_5. The
// result refers into doc, so changes made through it change the document.
Json &valQuestionOf(Json &doc, int level, int question)
{
    // On a document that is not const, operator[] adds missing keys and elements instead of
    // failing, so a wrong index would quietly extend the data.
    return doc["levels"][std::size_t(level)]["questions"][std::size_t(question)];
}

/// A copy of the built-in data in a folder of its own, with one file changed.
class QuestDataFolder {
public:
    // The change is applied to intro.json alone. The other level files and the manifest are parsed
    // and written out again with the same values, so the folder is complete enough to serve as a
    // repository root.
    explicit QuestDataFolder(const std::function<void(Json &intro)> &change = {})
    {
        for (const QString &name :
            QuestLevelRepository::fileNames() + QStringList{ QuestLevelRepository::manifestFile }) {
            Json doc = valBuiltInFile(name);
            if (name == QStringLiteral("intro.json") && change)
                change(doc);
            write(name, valBytes(doc));
        }
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        // Truncate lets a test replace a file the constructor wrote. The file is closed when f
        // goes out of scope, so the bytes are on disk before the next read.
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QString path() const { return m_dir.path(); }

private:
    // Deletes the folder along with this object. Tests declare the folder before the guard, so the
    // guard, destroyed first, moves the repository away before the files go.
    QTemporaryDir m_dir;
};

/// Points the repository at a folder for one test and back at the built-in data afterwards.
class QuestRootGuard {
public:
    // Being tied to scope, the reset also runs when an ASSERT leaves the test early.
    explicit QuestRootGuard(const QString &root) { QuestLevelRepository::useRootForTests(root); }
    ~QuestRootGuard() { QuestLevelRepository::useRootForTests({}); }
};

} // namespace

TEST(QuestLevelValidatorTest, ABrokenLevelIsRefusedNamingFileLevelItemAndRule)
{
    struct Case {
        const char *what;
        std::function<void(Json &)> breakIt;
        // Left empty when the fault lies in a field of the level itself, such as order or color,
        // and not in a question or knowledge point.
        QString item;
        QString rule;
    };
    // Each entry breaks one thing in level_0. The item is the id as it stands after the change: in
    // the repeated id case the third question is renamed to q_0_2, so the problem names q_0_2 and
    // not q_0_3.
    const Case cases[] = {
        { "missing key", [](Json &d) { valQuestionOf(d, 0, 4).erase("correctAnswer"); }, QStringLiteral("q_0_5"),
            QStringLiteral("the key is present") },
        { "fifth option", [](Json &d) { valQuestionOf(d, 0, 4)["options"].push_back("40个"); }, QStringLiteral("q_0_5"),
            QStringLiteral("a question has four options") },
        { "repeated id", [](Json &d) { valQuestionOf(d, 0, 2)["questionId"] = "q_0_2"; }, QStringLiteral("q_0_2"),
            QStringLiteral("an id occurs once in its level") },
        { "wrong kind of value", [](Json &d) { d["levels"][0]["order"] = "0"; }, QString(),
            QStringLiteral("the value has its kind") },
        { "wrong kind of option", [](Json &d) { valQuestionOf(d, 0, 4)["options"][1] = 26; }, QStringLiteral("q_0_5"),
            QStringLiteral("the value has its kind") },
        { "answer not an option", [](Json &d) { valQuestionOf(d, 0, 4)["correctAnswer"] = "34个"; },
            QStringLiteral("q_0_5"), QStringLiteral("the answer is one of the options") },
        { "repeated option", [](Json &d) { valQuestionOf(d, 0, 4)["options"][3] = "26个"; }, QStringLiteral("q_0_5"),
            QStringLiteral("the options are distinct") },
        { "unknown key", [](Json &d) { valQuestionOf(d, 0, 4)["hint"] = "看看字母表"; }, QStringLiteral("q_0_5"),
            QStringLiteral("known keys only") },
        { "empty text", [](Json &d) { d["levels"][0]["knowledgePoints"][1]["content"] = " "; },
            QStringLiteral("kp_0_2"), QStringLiteral("no text is empty") },
        { "ids out of step", [](Json &d) { valQuestionOf(d, 0, 14)["questionId"] = "q_0_16"; },
            QStringLiteral("q_0_16"), QStringLiteral("the ids run from 1 in stored order") },
        { "bad colour", [](Json &d) { d["levels"][0]["color"] = "blue"; }, QString(),
            QStringLiteral("a hexadecimal code") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new copy, so the breaks don't add up.
        Json doc = valBuiltInFile(QStringLiteral("intro.json"));
        c.breakIt(doc);
        const QuestLevelValidator::ParsedFile parsed
            = QuestLevelValidator::parseFile(QStringLiteral("intro.json"), valBytes(doc));
        // One bad level costs just itself: level_0 is dropped and its two neighbours are kept.
        EXPECT_EQ(valLevelIds(parsed.levels), (QStringList{ QStringLiteral("level_1"), QStringLiteral("level_2") }));
        ASSERT_FALSE(parsed.problems.isEmpty());
        // A single break may offend more than one rule, so the first problem is the one compared;
        // the order in which the validator reports is part of what is tested.
        const QuestLevelProblem &p = parsed.problems.first();
        EXPECT_EQ(p.file, QStringLiteral("intro.json"));
        EXPECT_EQ(p.levelId, QStringLiteral("level_0"));
        EXPECT_EQ(p.itemId, c.item);
        EXPECT_EQ(p.rule, c.rule) << valTexts(parsed.problems).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(p.text().startsWith(QStringLiteral("intro.json level_0"))) << p.text().toStdString();
    }
}

TEST(QuestLevelValidatorTest, UnreadableFilesGiveNoLevels)
{
    // The text stops in the middle of an array. The parse error must come back as a problem and
    // not as an exception.
    const QuestLevelValidator::ParsedFile broken
        = QuestLevelValidator::parseFile(QStringLiteral("intro.json"), QByteArrayLiteral("{\"levels\": [ {"));
    EXPECT_TRUE(broken.levels.isEmpty());
    ASSERT_EQ(broken.problems.size(), 1);
    EXPECT_EQ(broken.problems.first().rule, QStringLiteral("readable JSON"));

    // Valid JSON, but levels is an object instead of an array. The problem belongs to no level, so
    // its text goes straight from the file name to the rule.
    const QuestLevelValidator::ParsedFile noLevels = QuestLevelValidator::parseFile(
        QStringLiteral("intro.json"), QByteArrayLiteral("{\"provider\": \"X\", \"levels\": {}}"));
    EXPECT_TRUE(noLevels.levels.isEmpty());
    EXPECT_EQ(
        valTexts(noLevels.problems), QStringList{ QStringLiteral("intro.json: the file has a \"levels\" array") });
}

TEST(QuestLevelValidatorTest, TheManifestEntryFixesCountsIdNumbersAndTheAnswersPlace)
{
    const Json alphabet = valBuiltInFile(QStringLiteral("alphabet.json"));
    const QuestLevelValidator::ParsedFile parsed
        = QuestLevelValidator::parseFile(QStringLiteral("alphabet.json"), valBytes(alphabet));
    ASSERT_EQ(parsed.levels.size(), 2);
    const QuestStoredLevel &level4 = parsed.levels[1];
    // The manifest lists its entries in the same order as the levels in the file, so index 1 is
    // level_4 on both sides.
    const Json shape = valBuiltInFile(QuestLevelRepository::manifestFile)["files"]["alphabet.json"][1];
    // The unchanged entry has to pass first; otherwise the failures below would not show that the
    // changes caused them.
    EXPECT_TRUE(QuestLevelValidator::checkShape(QStringLiteral("alphabet.json"), level4, shape).isEmpty());

    struct Case {
        const char *what;
        std::function<void(Json &)> change;
        QString rule;
    };
    // The level stays intact and just its manifest entry is altered. Taking answerAt away does not
    // switch the check off, since the answer's place is still reported; a misspelt key is reported
    // too, so a typo can't silently disable a count.
    const Case cases[] = {
        { "count", [](Json &s) { s["questions"] = 24; }, QStringLiteral("the level holds its count of questions") },
        { "examples", [](Json &s) { s["examples"] = 15; }, QStringLiteral("the level holds its count of examples") },
        { "id number", [](Json &s) { s["questionNumber"] = 5; },
            QStringLiteral("the question ids carry their number") },
        { "answer place", [](Json &s) { s.erase("answerAt"); }, QStringLiteral("the stored answer sits at its place") },
        { "typo", [](Json &s) { s["question"] = 25; }, QStringLiteral("the manifest entry has known keys only") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, so each case differs from the true entry in one key.
        Json changed = shape;
        c.change(changed);
        const QList<QuestLevelProblem> problems
            = QuestLevelValidator::checkShape(QStringLiteral("alphabet.json"), level4, changed);
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_EQ(problems.first().rule, c.rule);
        EXPECT_EQ(problems.first().levelId, QStringLiteral("level_4"));
    }
}

TEST(QuestLevelValidatorTest, GeneratedLevelsNeedDistinctAnswersAndQuotedPrompts)
{
    const Json conversation = valBuiltInFile(QStringLiteral("conversation.json"));
    Json doc = conversation;
    // The wrong options of a generated level are drawn from its other answers, so a repeated
    // answer could stand twice among the options. The fourth pair takes the third one's answer,
    // and the report names the later of the two, counted from 1: pair 4.
    doc["levels"][5]["pairs"][3]["a"] = doc["levels"][5]["pairs"][2]["a"];
    // The quotes are left out. A generated example takes its text from the quoted part of the
    // prompt, so this prompt has none to give. Index 7 is reported as pair 8.
    doc["levels"][5]["pairs"][7]["q"] = "Одноместный номер的中文意思是？";
    const QuestLevelValidator::ParsedFile parsed
        = QuestLevelValidator::parseFile(QStringLiteral("conversation.json"), valBytes(doc));
    // Parsing still returns all 15 levels; the two faults are found when the level is checked
    // against its manifest entry.
    ASSERT_EQ(parsed.levels.size(), 15);
    const QuestStoredLevel &level23 = parsed.levels[5];
    ASSERT_EQ(level23.levelId, QStringLiteral("level_23"));
    const Json shape = valBuiltInFile(QuestLevelRepository::manifestFile)["files"]["conversation.json"][5];
    EXPECT_EQ(valTexts(QuestLevelValidator::checkShape(QStringLiteral("conversation.json"), level23, shape)),
        (QStringList{ QStringLiteral("conversation.json level_23 item pair 4: the answers of a generated level are "
                                     "distinct: 请出示护照"),
            QStringLiteral("conversation.json level_23 item pair 8: a prompt quotes its Reroror text: "
                           "Одноместный номер的中文意思是？") }));
}

TEST(QuestLevelValidatorTest, TheLoaderLogsABrokenLevelLeavesItOutAndKeepsTheRest)
{
    // Question index 3 of level 1 is q_1_4, which now has five options.
    QuestDataFolder folder([](Json &intro) { valQuestionOf(intro, 1, 3)["options"].push_back("第5个"); });
    // Has to stand before the provider is used, as the repository reads a file when it is first
    // asked for.
    const QuestRootGuard root(folder.path());
    LogCapture log(QStringLiteral("QuestLevelRepository"));

    const QList<QuestLevelModel> levels = IntroLevelsProvider().getLevels();
    QStringList ids;
    for (const QuestLevelModel &l : levels)
        ids << l.levelId;
    // level_1 is gone and the list closes up, so after a fault a level's index no longer matches
    // its number.
    EXPECT_EQ(ids, (QStringList{ QStringLiteral("level_0"), QStringLiteral("level_2") }));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines.first().level, LogLevel::error);
    EXPECT_EQ(log.lines.first().secTag, QStringLiteral("intro.json"));
    // The 5 at the end is the number of options found, so the log line says what is wrong as well
    // as where.
    EXPECT_TRUE(log.lines.first().message.contains(
        QStringLiteral("intro.json level_1 item q_1_4: a question has four options: 5")))
        << log.lines.first().message.toStdString();

    // Read once: a second build logs nothing more.
    IntroLevelsProvider().getLevels();
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(QuestLevelValidatorTest, AMissingOrUnreadableFileGivesNoLevelsAndNoCrash)
{
    QuestDataFolder folder;
    // Two different failures side by side: intro.json exists but can't be parsed, alphabet.json is
    // gone altogether. Each must end in an empty list and a rule of its own.
    folder.write(QStringLiteral("intro.json"), QByteArrayLiteral("not json"));
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("alphabet.json")));
    const QuestRootGuard root(folder.path());
    LogCapture log(QStringLiteral("QuestLevelRepository"));

    EXPECT_TRUE(IntroLevelsProvider().getLevels().isEmpty());
    EXPECT_TRUE(QuestLevelRepository::instance().levels(QStringLiteral("alphabet.json")).isEmpty());
    EXPECT_EQ(QuestLevelRepository::instance().problems(QStringLiteral("intro.json")).first().rule,
        QStringLiteral("readable JSON"));
    EXPECT_EQ(QuestLevelRepository::instance().problems(QStringLiteral("alphabet.json")).first().rule,
        QStringLiteral("a level file exists"));
    // One line for each bad file. Asking for the problems afterwards adds no line, because the
    // result of the first read is kept.
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_FALSE(QuestLevelRepository::instance().validateAll().isEmpty());
}

// A preload reads every file ahead of its first use: the levels come from what it read (the
// files may be gone by then), a file's problems are logged once, and a repository replaced while
// it read takes nothing from it.
TEST(QuestLevelValidatorTest, APreloadReadsEveryFileAheadOfItsFirstUse)
{
    // Taken from the built-in data before the root is moved, to compare with what the preload read
    // from the copy.
    const QStringList expected = valLevelIds(QuestLevelRepository::instance().levels(QStringLiteral("alphabet.json")));
    ASSERT_FALSE(expected.isEmpty());
    {
        QuestDataFolder folder([](Json &intro) { valQuestionOf(intro, 0, 4).erase("correctAnswer"); });
        QuestRootGuard guard(folder.path());
        LogCapture log(QStringLiteral("QuestLevelRepository"));
        // Runs the preload to its end, so everything after this line works with files that have
        // already been read.
        runTask(QuestLevelRepository::preload());
        EXPECT_EQ(log.countContaining(QStringLiteral("intro.json level_0 item q_0_5")), 1) << "logged as it is kept";
        // With the files deleted, correct levels below can have come just from what the preload
        // kept; a late read would find nothing.
        for (const QString &name : QuestLevelRepository::fileNames())
            QFile::remove(QDir(folder.path()).filePath(name));
        QuestLevelRepository &repo = QuestLevelRepository::instance();
        EXPECT_EQ(valLevelIds(repo.levels(QStringLiteral("alphabet.json"))), expected);
        // Validation applies to preloaded data as well: the broken level_0 is left out here just
        // as on an ordinary read.
        EXPECT_EQ(valLevelIds(repo.levels(QStringLiteral("intro.json"))),
            (QStringList{ QStringLiteral("level_1"), QStringLiteral("level_2") }));
        EXPECT_EQ(repo.problems(QStringLiteral("intro.json")).size(), 1);
        EXPECT_EQ(log.countContaining(QStringLiteral("intro.json level_0 item q_0_5")), 1) << "and not again";
    }
    {
        QuestDataFolder folder;
        QuestRootGuard guard(folder.path());
        // The task is made while the root is still the first folder and finished after the root
        // has moved, which stands for a repository replaced in the middle of a read.
        auto preload = QuestLevelRepository::preload();
        // This folder lacks the first intro level, which makes the two sources easy to tell apart:
        // level_0 in the result would mean that the old preload had reached the new repository.
        QuestDataFolder other([](Json &intro) { intro["levels"].erase(0); });
        // The guard above covers this second move too, since it resets the root whatever it was
        // last set to.
        QuestLevelRepository::useRootForTests(other.path());
        runTask(std::move(preload));
        EXPECT_EQ(valLevelIds(QuestLevelRepository::instance().levels(QStringLiteral("intro.json"))),
            (QStringList{ QStringLiteral("level_1"), QStringLiteral("level_2") }))
            << "the replaced repository reads its own files";
    }
}
