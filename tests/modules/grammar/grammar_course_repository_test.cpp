/*
 * Runs the grammar course repository against real folders on disk and checks the topics, example
 * lists and rule lists built from them, along with file states, dangling references and log lines.
 * A helper class copies a small course out of the Qt resources into a temporary folder, which a
 * test may damage before making it the repository's root. Free functions and the controller then
 * read through that one shared repository, so the root has to be set before the first read and put
 * back afterwards. Later tests cover copying of topics, the order in which the controller joins
 * its sources, and a root with no files at all.
 */
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_course_data.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Has no trailing slash; the copy loop counts on that when it cuts the prefix plus one separator
// from each path.
const QString kCourseFixture = QStringLiteral(":/grammar_golden/course_fixture");

/// A writable copy of the small course folder, so a test can break or remove one file.
class CourseFolder {
public:
    CourseFolder()
    {
        QDirIterator it(kCourseFixture, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            // Gives the path below the fixture root:
            // ":/grammar_golden/course_fixture/topics/base.json" becomes "topics/base.json".
            const QString rel = from.mid(kCourseFixture.size() + 1);
            // QFile::copy does not create directories, so the subfolder must exist first.
            QDir(m_dir.path()).mkpath(QFileInfo(rel).path());
            QFile::copy(from, path(rel));
            // Files copied out of Qt resources come out read-only; without the write permission,
            // write() could not open them.
            QFile::setPermissions(path(rel), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // The destructor body runs before m_dir is destroyed, so the repository is moved off this root
    // while the folder still exists.
    ~CourseFolder() { GrammarCourseRepository::useRootForTests({}); }

    QString path(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    // Replaces the whole content. A failed ASSERT_TRUE returns from this function only; the
    // calling test is marked as failed but keeps running.
    void write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void remove(const QString &rel) { QFile::remove(path(rel)); }
    // The root is switched before the instance is fetched, so the returned reference belongs to
    // this folder. Damage meant to be seen at load time has to be done before the first read.
    GrammarCourseRepository &install()
    {
        GrammarCourseRepository::useRootForTests(m_dir.path());
        return GrammarCourseRepository::instance();
    }

private:
    QTemporaryDir m_dir;
};

// Keeps order and duplicates, so comparing the result checks the sequence of topics as well as
// their presence.
QStringList courseIds(const QList<GrammarTopic> &topics)
{
    QStringList ids;
    for (const GrammarTopic &t : topics)
        ids << t.id;
    return ids;
}

class GrammarCourseRepositoryTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startPrefs();
        atTearDown([this] { stopServices(); });
    }
};

} // namespace

TEST_F(GrammarCourseRepositoryTest, TheFixtureFolderBuildsTopicsWithTheirListsResolved)
{
    CourseFolder folder;
    GrammarCourseRepository &repo = folder.install();
    const QList<GrammarTopic> base = grammarBaseTopics();
    // An ASSERT, because the lines below index base[0] to base[2] and would run out of range on a
    // shorter list.
    ASSERT_EQ(courseIds(base), (QStringList{ "noun_cases", "noun_declension_types", "tenses" }));
    EXPECT_EQ(base[0].examples, GrammarDataExpansion::getNounCasesExamples()) << "a named list is resolved";
    EXPECT_EQ(base[0].examples[1].highlights, QStringList{ QStringLiteral("молоко́") }) << "U+0301 kept";
    EXPECT_TRUE(base[0].examples[1].reroror.contains(QStringLiteral("молоко́")));
    EXPECT_EQ(base[1].rules, GrammarDeclensionMethods::getDeclensionMethodRules());
    EXPECT_EQ(base[1].rules[0].explanation, QStringLiteral("第一行\n\n• 第二行"));
    EXPECT_EQ(base[1].rules[0].examples[0], QStringLiteral("городá (复数主格重音后移)"));
    ASSERT_EQ(base[2].examples.size(), 1) << "inline examples";
    EXPECT_EQ(base[2].examples[0].highlights, QStringList{ QStringLiteral("читаю") });
    EXPECT_EQ(GrammarRulesExpansion::getNounCasesRules()[0].explanation,
        QStringLiteral("主格用作句子的主语，回答\"кто?\"(谁)或\"что?\"(什么)的问题。"));
    for (const GrammarTopic &t : base) {
        EXPECT_FALSE(t.isCompleted);
        EXPECT_EQ(t.progress, 0.0);
    }
    // The lookup also works backwards, from the name of a list to the id of the topic that uses
    // it.
    EXPECT_EQ(
        repo.listTopicId(QStringLiteral("GrammarDataExpansion.getNounCasesExamples")), QStringLiteral("noun_cases"));
    EXPECT_TRUE(repo.danglingReferences().isEmpty()) << repo.danglingReferences().join('\n').toStdString();
    // A file the folder does not have is reported as absent and gives an empty list, without
    // counting as a dangling reference.
    EXPECT_EQ(repo.report(QStringLiteral("topics/base.json")).state, GrammarCourseRepository::FileState::loaded);
    EXPECT_EQ(repo.report(QStringLiteral("topics/AdvancedGrammarTopics.json")).state,
        GrammarCourseRepository::FileState::absent);
    EXPECT_TRUE(AdvancedGrammarTopics::getAdvancedTopics().isEmpty());
}

// A preload reads the course ahead of its first use: the topics come from what it read (the
// files may be gone by then), and a repository replaced while it read takes nothing from it.
TEST_F(GrammarCourseRepositoryTest, APreloadReadsTheCourseAheadOfItsFirstUse)
{
    {
        CourseFolder folder;
        folder.install();
        runTask(GrammarCourseRepository::preload());
        // With the file gone, the three topics below can only come from what the preload already
        // read.
        folder.remove(QStringLiteral("topics/base.json"));
        EXPECT_EQ(courseIds(grammarBaseTopics()), (QStringList{ "noun_cases", "noun_declension_types", "tenses" }));
        EXPECT_EQ(GrammarCourseRepository::instance().report(QStringLiteral("topics/base.json")).state,
            GrammarCourseRepository::FileState::loaded);
    }
    {
        CourseFolder folder;
        folder.install();
        // The task is created while the first folder is the root, but runTask finishes it only
        // after the second one is installed.
        auto preload = GrammarCourseRepository::preload();
        CourseFolder other;
        // Only the second folder lacks base.json, so a topic showing up below would have leaked
        // from the first folder's preload.
        other.remove(QStringLiteral("topics/base.json"));
        other.install();
        runTask(std::move(preload));
        EXPECT_TRUE(grammarBaseTopics().isEmpty()) << "the replaced repository reads its own files";
        EXPECT_EQ(GrammarCourseRepository::instance().report(QStringLiteral("topics/base.json")).state,
            GrammarCourseRepository::FileState::absent);
    }
}

TEST_F(GrammarCourseRepositoryTest, EveryCallReturnsANewList)
{
    CourseFolder folder;
    folder.install();
    QList<GrammarExample> first = GrammarDataExpansion::getNounCasesExamples();
    // The list holds two examples; after this, first[0] is the one that a fresh list has at index
    // 1, which is where the highlight is checked below.
    first.removeFirst();
    first[0].highlights.clear();
    QList<GrammarRule> rules = GrammarRulesExpansion::getNounCasesRules();
    // The local copy grows from two examples to three, while a fresh call must still give two.
    rules[0].examples << QStringLiteral("added");
    QList<GrammarTopic> topics = grammarBaseTopics();
    topics[0].keyPoints.clear();

    EXPECT_EQ(GrammarDataExpansion::getNounCasesExamples().size(), 2);
    EXPECT_EQ(GrammarDataExpansion::getNounCasesExamples()[1].highlights.size(), 1);
    EXPECT_EQ(GrammarRulesExpansion::getNounCasesRules()[0].examples.size(), 2);
    EXPECT_EQ(grammarBaseTopics()[0].keyPoints.size(), 2);
}

TEST_F(GrammarCourseRepositoryTest, CopyWithSetsBothValuesAndSharesTheLists)
{
    CourseFolder folder;
    folder.install();
    const GrammarTopic topic = grammarBaseTopics()[0];
    const GrammarTopic done = topic.copyWith(true, 1.0);
    EXPECT_TRUE(done.isCompleted);
    EXPECT_EQ(done.progress, 1.0);
    EXPECT_FALSE(topic.isCompleted);
    EXPECT_EQ(topic.progress, 0.0);
    // isSharedWith compares the underlying data block, so a deep copy with equal content would
    // fail here.
    EXPECT_TRUE(done.keyPoints.isSharedWith(topic.keyPoints));
    EXPECT_TRUE(done.examples.isSharedWith(topic.examples));
    EXPECT_TRUE(done.rules.isSharedWith(topic.rules));
    // Changing just the two values on a plain copy lets a single comparison cover the remaining
    // fields.
    GrammarTopic expected = topic;
    expected.isCompleted = true;
    expected.progress = 1.0;
    EXPECT_EQ(done, expected) << "the other ten fields are kept";

    // Starting from a completed topic shows that both values can also go back down: true to false
    // and 1.0 to 0.5.
    const GrammarTopic half = done.copyWith(false, 0.5);
    EXPECT_FALSE(half.isCompleted);
    EXPECT_EQ(half.progress, 0.5);
}

TEST_F(GrammarCourseRepositoryTest, ABrokenOrMissingFileIsLeftOutWithOneLogLine)
{
    struct Case {
        const char *name;
        QString file;
        QByteArray bytes; ///< empty: the file is removed
        GrammarCourseRepository::FileState state;
    };
    // A file that exists but cannot be used is broken, and a removed one is absent. In the
    // wrong-kind case the difficulty is the string "4" where the other fields are well formed.
    const QList<Case> cases{
        { "not JSON", QStringLiteral("topics/base.json"), "[{\"id\": ", GrammarCourseRepository::FileState::broken },
        { "not an array", QStringLiteral("topics/base.json"), "{}", GrammarCourseRepository::FileState::broken },
        { "a field of the wrong kind", QStringLiteral("topics/base.json"),
            R"([{"id":"x","title":"t","subtitle":"s","description":"d","category":"c","difficulty":"4","keyPoints":[],"examples":[],"rules":[],"imagePath":""}])",
            GrammarCourseRepository::FileState::broken },
        { "a missing field", QStringLiteral("topics/base.json"), R"([{"id":"x"}])",
            GrammarCourseRepository::FileState::broken },
        { "missing", QStringLiteral("topics/base.json"), {}, GrammarCourseRepository::FileState::absent },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so damage from one does not carry over to the next.
        CourseFolder folder;
        // The "{}" case is two bytes long, so it is written to the file and not taken for a
        // removal.
        if (c.bytes.isEmpty())
            folder.remove(c.file);
        else
            folder.write(c.file, c.bytes);
        // Capture starts before the root is installed, so no message from loading can be missed.
        LogCapture log(QStringLiteral("GrammarCourseRepository"));
        GrammarCourseRepository &repo = folder.install();
        EXPECT_TRUE(grammarBaseTopics().isEmpty());
        EXPECT_EQ(repo.report(c.file).state, c.state);
        // Counted after both the topics and the report were requested, so asking twice must not
        // log the file again.
        EXPECT_EQ(log.countContaining(c.file), 1) << log.messages().join('\n').toStdString();
        EXPECT_EQ(courseIds(GrammarDataExpansionPart4::getNewTopics()), QStringList{ "impersonal_sentences" })
            << "the other files still load";
    }
}

TEST_F(GrammarCourseRepositoryTest, ATopicNamingAnAbsentListKeepsNoExamples)
{
    CourseFolder folder;
    folder.remove(QStringLiteral("examples/GrammarDataExpansion.json"));
    LogCapture log(QStringLiteral("GrammarCourseRepository"));
    GrammarCourseRepository &repo = folder.install();
    const QList<GrammarTopic> base = grammarBaseTopics();
    ASSERT_EQ(base.size(), 3);
    EXPECT_TRUE(base[0].examples.isEmpty());
    // A dangling reference leaves the topic in place with an empty list; the one from noun_cases
    // is matched by its text below.
    EXPECT_EQ(repo.danglingReferences().size(), 2);
    EXPECT_EQ(log.countContaining(QStringLiteral("examples/GrammarDataExpansion.json")), 1);
    // The missing file and the unresolved name are logged separately, and this match depends on
    // the exact "topic → list" wording.
    EXPECT_EQ(log.countContaining(QStringLiteral("noun_cases → GrammarDataExpansion.getNounCasesExamples")), 1);
}

TEST_F(GrammarCourseRepositoryTest, TheControllerAssemblesTheFixtureInCatalogueOrderAndExpandsRules)
{
    CourseFolder folder;
    folder.install();
    GrammarController c;
    c.onInit();
    const QList<GrammarTopic> &topics = c.topics.value();
    // Three base topics come first, then the new topic, then the detailed one. The repeated id is
    // expected, as topics sharing an id are not merged.
    ASSERT_EQ(courseIds(topics),
        (QStringList{
            "noun_cases", "noun_declension_types", "tenses", "impersonal_sentences", "impersonal_sentences" }));
    EXPECT_EQ(topics[0].rules, GrammarRulesExpansion::getNounCasesRules()) << "an empty own list is replaced";
    EXPECT_EQ(topics[1].rules, GrammarDeclensionMethods::getDeclensionMethodRules());
    ASSERT_EQ(topics[2].rules.size(), 1) << "no expansion list in this folder: its own rule stays";
    EXPECT_EQ(topics[2].rules[0].title, QStringLiteral("自己的规则"));
    // Topics 3 and 4 have the same id, so the title is what tells which source came first.
    EXPECT_EQ(topics[3].title, QStringLiteral("无人称句")) << "new topics come before detailed ones";
    EXPECT_EQ(topics[3].rules, GrammarRulesExpansion3::getImpersonalRules());
    EXPECT_EQ(topics[4].rules, GrammarRulesExpansion3::getImpersonalRules()) << "both topics of the id";
}

TEST_F(GrammarCourseRepositoryTest, WithNoCourseDataTheControllerHasNoTopicsAndNoFigures)
{
    QTemporaryDir empty;
    GrammarCourseRepository::useRootForTests(empty.path());
    // No CourseFolder is used here, so the root has to be reset by hand. The lambda captures
    // nothing because it runs after the test's locals are gone.
    atTearDown([] { GrammarCourseRepository::useRootForTests({}); });
    LogCapture log(QStringLiteral("GrammarCourseRepository"));
    GrammarController c;
    c.onInit();
    EXPECT_TRUE(c.topics.value().isEmpty());
    const GrammarStatistics s = c.statistics();
    EXPECT_EQ(s.completed, 0);
    EXPECT_EQ(s.total, 0);
    // With a total of 0, a plain division would give NaN, which never equals 0.0 and would fail
    // these two checks.
    EXPECT_EQ(s.progress, 0.0);
    EXPECT_EQ(s.completionRate, 0.0);
    // Compares all captured lines, so any extra message, such as a file logged twice, breaks the
    // count.
    EXPECT_EQ(log.lines.size(),
        GrammarCourseRepository::topicFiles().size() + GrammarCourseRepository::exampleFiles().size()
            + GrammarCourseRepository::ruleFiles().size())
        << "one line per missing file";
}
