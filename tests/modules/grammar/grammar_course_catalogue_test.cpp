// Checks the built-in grammar course against the tables and quoted texts of the course design
// (golden_course.json). Every data file is checked strictly; a missing or unparsable one fails by
// name.
#include "base/json.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_course_data.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "support/app_harness.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using FileState = GrammarCourseRepository::FileState;

// Parsed once and shared by all tests. It is also called while gtest names the parameterised
// tests, before any fixture is set up, so the resource must be available by then. If it cannot be
// opened the result is an empty object, and the first at() on it throws.
const Json &courseGolden()
{
    static const Json golden = [] {
        QFile file(QStringLiteral(":/grammar_golden/golden_course.json"));
        if (!file.open(QIODevice::ReadOnly))
            return Json::object();
        const QByteArray bytes = file.readAll();
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    }();
    return golden;
}

// The key must exist and hold a string, otherwise the JSON library throws. Callers test optional
// keys with contains() first.
QString gText(const Json &j, const char *key)
{
    return toQString(j.at(key).get<std::string>());
}

QStringList gTexts(const Json &j)
{
    QStringList out;
    for (const Json &s : j)
        out << toQString(s.get<std::string>());
    return out;
}

GrammarRule gRule(const Json &j)
{
    return GrammarRule{ gText(j, "title"), gText(j, "explanation"), gTexts(j.at("examples")) };
}

// "reroror" is both the key in the golden data and the field it fills; the two spellings have to
// stay in step.
GrammarExample gExample(const Json &j)
{
    return GrammarExample{ gText(j, "reroror"), gText(j, "chinese"), gText(j, "note"), gTexts(j.at("highlights")) };
}

GrammarCourseRepository &courseRepo()
{
    return GrammarCourseRepository::instance();
}

// A list name is a class and a member joined by a dot, and the class gives the file:
// "GrammarDeclensionMethods.x" lies in "rules/GrammarDeclensionMethods.json". The same class may
// have a file under examples/ as well.
QString classFile(const QString &list, bool examples)
{
    return (examples ? QStringLiteral("examples/") : QStringLiteral("rules/")) + list.section(QLatin1Char('.'), 0, 0)
        + QStringLiteral(".json");
}

/// Whether the checks of `file` can run: a missing file fails its callers, a broken one fails here.
::testing::AssertionResult courseFileReady(const QString &file, bool &absent)
{
    // Sets `absent` whatever the outcome. A missing file still returns success, so the caller must
    // look at the flag before it uses the data.
    const GrammarCourseRepository::FileReport r = courseRepo().report(file);
    absent = r.state == FileState::absent;
    if (r.state == FileState::broken)
        return ::testing::AssertionFailure() << file.toStdString() << " is broken: " << r.error.toStdString();
    return ::testing::AssertionSuccess();
}

// A macro and not a function, because ASSERT_TRUE and FAIL return from the function they stand in
// and have to end the test itself. It fits only functions returning void, and `file` may be
// evaluated twice.
#define COURSE_REQUIRE(file)                                                                                           \
    do {                                                                                                               \
        bool courseAbsent = false;                                                                                     \
        ASSERT_TRUE(courseFileReady(file, courseAbsent));                                                              \
        if (courseAbsent)                                                                                              \
            FAIL() << (file).toStdString() << " is missing";                                                           \
    } while (false)

QStringList allCourseFiles()
{
    return GrammarCourseRepository::topicFiles() + GrammarCourseRepository::exampleFiles()
        + GrammarCourseRepository::ruleFiles();
}

// Takes every file that did not load, so a broken one is named here along with the missing ones.
QStringList absentCourseFiles()
{
    QStringList out;
    for (const QString &f : allCourseFiles()) {
        if (courseRepo().report(f).state != FileState::loaded)
            out << f;
    }
    return out;
}

// Works in two passes: a broken file ends the test with its parse error, then the missing files
// are named together in one message. The flag of the first pass is not read, because the second
// pass asks again.
#define COURSE_REQUIRE_ALL()                                                                                           \
    do {                                                                                                               \
        for (const QString &f : allCourseFiles()) {                                                                    \
            bool courseAbsent = false;                                                                                 \
            ASSERT_TRUE(courseFileReady(f, courseAbsent));                                                             \
        }                                                                                                              \
        const QStringList absent = absentCourseFiles();                                                                \
        if (!absent.isEmpty())                                                                                         \
            FAIL() << "missing: " << absent.join(QStringLiteral(", ")).toStdString();                                  \
    } while (false)

const QRegularExpression &cyrillic()
{
    // "ё" lies outside the range а-я in Unicode and has to be listed separately. The case option
    // covers the capitals.
    static const QRegularExpression re(QStringLiteral("[а-яё]"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

/// Every highlight occurs in `text`, each after the previous one.
::testing::AssertionResult highlightsInOrder(const GrammarExample &e)
{
    // The next search starts behind the last match, so a highlight given twice needs two places:
    // in "я иду, я" the pair "я", "я" matches at 0 and 7, and a third would fail. Overlapping
    // highlights fail too.
    qsizetype from = 0;
    for (const QString &h : e.highlights) {
        // indexOf finds an empty string at any position, so an empty highlight would pass
        // unnoticed without this check.
        if (h.isEmpty())
            return ::testing::AssertionFailure() << "an empty highlight";
        const qsizetype at = e.reroror.indexOf(h, from);
        if (at < 0)
            return ::testing::AssertionFailure()
                << "\"" << h.toStdString() << "\" not found (in order) in \"" << e.reroror.toStdString() << "\"";
        from = at + h.size();
    }
    return ::testing::AssertionSuccess();
}

/// The topics of one file, by the file's builder name.
QList<GrammarTopic> topicsOfFile(const QString &file)
{
    // The builder name is the file name without folder and extension, so renaming a topic file
    // also changes the name asked for here.
    return courseRepo().topics(QFileInfo(file).completeBaseName());
}

// Base of all course fixtures. The root is set once per suite, and the parameterised suites
// inherit that step, so each of them can run alone under a test filter.
class GrammarCourseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GrammarCourseRepository::useRootForTests({}); }
};

// --- each topic against its table row -------------------------------------------------------------

class GrammarCourseTopicTest : public GrammarCourseTest, public ::testing::WithParamInterface<int> {
protected:
    // The parameter is the zero-based row in the golden topic table, which is also the topic's
    // place in the course.
    const Json &row() const { return courseGolden().at("topics").at(GetParam()); }
};

TEST_P(GrammarCourseTopicTest, MatchesItsTableRow)
{
    const Json &g = row();
    const QString file = gText(g, "file");
    COURSE_REQUIRE(file);
    // Its place within its file: the rows before it from the same file.
    int inFile = 0;
    // Counts the earlier rows from the same file: if three of them come from it, this topic is its
    // fourth, index 3. Topics must therefore stand in their file in table order, though rows of
    // one file need not be neighbours.
    for (int i = 0; i < GetParam(); ++i)
        inFile += gText(courseGolden().at("topics").at(i), "file") == file ? 1 : 0;
    const QList<GrammarTopic> topics = topicsOfFile(file);
    int rowsOfFile = 0;
    for (const Json &r : courseGolden().at("topics"))
        rowsOfFile += gText(r, "file") == file ? 1 : 0;
    // Has to be fatal: inFile is smaller than rowsOfFile, so equal sizes are what keeps
    // topics.at(inFile) in range.
    ASSERT_EQ(topics.size(), rowsOfFile) << file.toStdString();
    const GrammarTopic &t = topics.at(inFile);

    EXPECT_EQ(t.id, gText(g, "id"));
    EXPECT_EQ(t.title, gText(g, "title"));
    EXPECT_EQ(t.subtitle, gText(g, "subtitle"));
    // The table quotes a description for some topics; the others need only have one that is not
    // empty.
    if (g.contains("description"))
        EXPECT_EQ(t.description, gText(g, "description"));
    EXPECT_FALSE(t.description.isEmpty());
    EXPECT_EQ(t.category, gText(g, "category"));
    EXPECT_EQ(t.difficulty, g.at("difficulty").get<int>());
    EXPECT_EQ(t.imagePath, QStringLiteral("lib/assets/images/") + gText(g, "imageFile"));
    EXPECT_EQ(t.keyPoints.size(), g.at("keyPoints").get<int>());
    for (const QString &k : t.keyPoints)
        EXPECT_FALSE(k.trimmed().isEmpty()) << "an empty key point";
    EXPECT_FALSE(t.isCompleted);
    EXPECT_EQ(t.progress, 0.0);

    EXPECT_EQ(t.examples.size(), g.at("exampleCount").get<int>());
    // "examples" is either the name of a shared list or something other than a string; in the
    // second case only the count and the form of the examples are checked here.
    if (g.at("examples").is_string()) {
        const QString list = gText(g, "examples");
        // If the list's file did not load the comparison is skipped, so this topic does not fail
        // because of another file.
        if (courseRepo().report(classFile(list, true)).state == FileState::loaded)
            EXPECT_EQ(t.examples, courseRepo().examples(list)) << "its examples are " << list.toStdString();
    }
    for (const GrammarExample &e : t.examples) {
        EXPECT_TRUE(e.reroror.contains(cyrillic())) << e.reroror.toStdString();
        EXPECT_TRUE(highlightsInOrder(e));
    }

    // Topics the expansion serves may carry any rules; the others keep exactly what they are built with.
    bool expanded = false;
    // A topic named in the expansion table may get its rules replaced later, so the built-in ones
    // are not compared for it. The assembled catalogue test checks what it ends up with.
    for (const Json &x : courseGolden().at("expansion"))
        expanded = expanded || gText(x, "topicId") == t.id;
    if (!expanded) {
        EXPECT_EQ(t.rules.size(), g.at("rulesBuilt").get<int>());
        for (const GrammarRule &r : t.rules) {
            EXPECT_FALSE(r.title.isEmpty());
            EXPECT_FALSE(r.explanation.isEmpty());
            EXPECT_GE(r.examples.size(), 1);
            EXPECT_LE(r.examples.size(), 4);
            for (const QString &x : r.examples)
                EXPECT_FALSE(x.trimmed().isEmpty());
        }
    }
    // This topic has to carry the same rules as the accessor returns, with equal texts in equal
    // order.
    if (t.id == QStringLiteral("noun_declension_types")
        && courseRepo().report(QStringLiteral("rules/GrammarDeclensionMethods.json")).state == FileState::loaded)
        EXPECT_EQ(t.rules, GrammarDeclensionMethods::getDeclensionMethodRules());
}

// gtest needs unique names, and one topic id occurs twice in the course, so the position goes in
// front: parameter 0 becomes "p1_noun_cases".
std::string courseTopicName(const ::testing::TestParamInfo<int> &info)
{
    const Json &g = courseGolden().at("topics").at(info.param);
    return "p" + std::to_string(info.param + 1) + "_" + g.at("id").get<std::string>();
}

// The upper bound is exclusive, giving rows 0 to 68. It is a fixed number, so a row added to the
// golden table gets no test until the range grows with it.
INSTANTIATE_TEST_SUITE_P(Catalogue, GrammarCourseTopicTest, ::testing::Range(0, 69), courseTopicName);

// --- example lists --------------------------------------------------------------------------------

class GrammarCourseExampleListTest : public GrammarCourseTest, public ::testing::WithParamInterface<int> { };

TEST_P(GrammarCourseExampleListTest, HoldsItsCountOfWellFormedExamples)
{
    const Json &g = courseGolden().at("exampleLists").at(GetParam());
    const QString list = gText(g, "list");
    const QString file = classFile(list, true);
    COURSE_REQUIRE(file);
    // Asked before the count, so that a list missing from its file is reported by name and not as
    // a wrong size.
    ASSERT_TRUE(courseRepo().hasExamples(list)) << list.toStdString() << " is not in " << file.toStdString();
    EXPECT_EQ(courseRepo().listTopicId(list), gText(g, "topicId"));
    const QList<GrammarExample> examples = courseRepo().examples(list);
    // Fatal, so a list of the wrong length is reported once and its entries are not examined.
    ASSERT_EQ(examples.size(), g.at("count").get<int>());
    // The lists of the new and uncommon topics mark one to four words, the others one to six.
    const bool ownTopicList = list.startsWith(QStringLiteral("GrammarDataExpansionPart4."))
        || list.startsWith(QStringLiteral("GrammarDataExpansionPart5."));
    for (const GrammarExample &e : examples) {
        SCOPED_TRACE(e.reroror.toStdString());
        EXPECT_FALSE(e.reroror.trimmed().isEmpty());
        EXPECT_FALSE(e.chinese.trimmed().isEmpty());
        EXPECT_FALSE(e.note.trimmed().isEmpty());
        EXPECT_TRUE(e.reroror.contains(cyrillic())) << "no Cyrillic letter";
        EXPECT_GE(e.highlights.size(), 1);
        EXPECT_LE(e.highlights.size(), ownTopicList ? 4 : 6);
        EXPECT_TRUE(highlightsInOrder(e));
    }
}

// Test names may hold letters, digits and underscores only, so the dot between class and member is
// replaced: "A.b" becomes "A_b".
std::string courseListName(const Json &lists, int at)
{
    std::string name = lists.at(at).at("list").get<std::string>();
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// One test per golden list, indexes 0 to 67. As with the topics, the bound must follow the table
// by hand.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, GrammarCourseExampleListTest, ::testing::Range(0, 68), [](const ::testing::TestParamInfo<int> &info) {
        return courseListName(courseGolden().at("exampleLists"), info.param);
    });

// --- rule lists -----------------------------------------------------------------------------------

class GrammarCourseRuleListTest : public GrammarCourseTest, public ::testing::WithParamInterface<int> { };

TEST_P(GrammarCourseRuleListTest, HoldsItsRulesInTitleOrder)
{
    const Json &g = courseGolden().at("ruleLists").at(GetParam());
    const QString list = gText(g, "list");
    const QString file = classFile(list, false);
    COURSE_REQUIRE(file);
    ASSERT_TRUE(courseRepo().hasRules(list)) << list.toStdString() << " is not in " << file.toStdString();
    EXPECT_EQ(courseRepo().listTopicId(list), gText(g, "topicId"));
    const QList<GrammarRule> rules = courseRepo().rules(list);
    ASSERT_EQ(rules.size(), g.at("count").get<int>());
    const QStringList titles = gTexts(g.at("titles"));
    // The declension explanations are texts of several lines, checked in a test of their own, so
    // they need not end in a full stop.
    const bool declension = list.startsWith(QStringLiteral("GrammarDeclensionMethods."));
    for (int i = 0; i < rules.size(); ++i) {
        const GrammarRule &r = rules[i];
        SCOPED_TRACE(r.title.toStdString());
        // value(i) gives an empty string past the end, so a title table that is too short shows up
        // as a mismatch and not as an index out of range.
        EXPECT_EQ(r.title, titles.value(i));
        EXPECT_FALSE(r.explanation.trimmed().isEmpty());
        if (!declension)
            EXPECT_TRUE(r.explanation.endsWith(QStringLiteral("。"))) << r.explanation.toStdString();
        // The bounds come from the golden row, since the number of examples per rule differs
        // between lists.
        EXPECT_GE(r.examples.size(), g.at("minExamples").get<int>());
        EXPECT_LE(r.examples.size(), g.at("maxExamples").get<int>());
        for (const QString &x : r.examples)
            EXPECT_FALSE(x.trimmed().isEmpty()) << "an empty example string";
    }
}

// Covers rule lists 0 to 24, with names built the same way as for the example lists.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, GrammarCourseRuleListTest, ::testing::Range(0, 25), [](const ::testing::TestParamInfo<int> &info) {
        return courseListName(courseGolden().at("ruleLists"), info.param);
    });

// --- lists stand in their files in the design's order ---------------------------------------------

TEST_F(GrammarCourseTest, EachListFileHoldsItsListsInOrderAndNothingElse)
{
    struct Expect {
        QString file;
        QStringList lists;
    };
    // Groups the golden lists by file. The map sorts its files, but each value keeps the golden
    // order, and that is the order compared. The folder prefix keeps examples and rules of one
    // class apart.
    QMap<QString, QStringList> expected;
    for (const Json &l : courseGolden().at("exampleLists"))
        expected[classFile(gText(l, "list"), true)] << gText(l, "list");
    for (const Json &l : courseGolden().at("ruleLists"))
        expected[classFile(gText(l, "list"), false)] << gText(l, "list");
    int checked = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        bool absent = false;
        EXPECT_TRUE(courseFileReady(it.key(), absent));
        // Missing files are passed over here and counted at the end, so one absent file does not
        // hide order faults in the rest.
        if (absent)
            continue;
        // Equality of the whole sequence catches a list that is missing, extra or out of place in
        // the file.
        EXPECT_EQ(courseRepo().listsOf(it.key()), it.value()) << it.key().toStdString();
        ++checked;
    }
    EXPECT_TRUE(courseRepo().danglingReferences().isEmpty())
        << courseRepo().danglingReferences().join('\n').toStdString();
    // A file counted in `expected` but not in `checked` was absent; the message then names every
    // file that is not loaded.
    if (checked < expected.size())
        FAIL() << "missing: " << absentCourseFiles().join(QStringLiteral(", ")).toStdString();
}

// --- quoted texts, byte for byte ------------------------------------------------------------------

TEST_F(GrammarCourseTest, QuotedTopicTextsAreThereByteForByte)
{
    const Json &texts = courseGolden().at("topicTexts");
    QStringList waiting;
    int checked = 0;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QString id = toQString(it.key());
        const Json *row = nullptr;
        // Finds the file that holds the topic. The search stops at the first row with the id, so
        // for the id used twice the quoted text belongs to the earlier topic.
        for (const Json &r : courseGolden().at("topics")) {
            if (gText(r, "id") == id) {
                row = &r;
                break;
            }
        }
        ASSERT_NE(row, nullptr) << it.key();
        const QString file = gText(*row, "file");
        bool absent = false;
        EXPECT_TRUE(courseFileReady(file, absent));
        if (absent) {
            waiting << file;
            continue;
        }
        const GrammarTopic *topic = nullptr;
        // The list needs a name of its own because `topic` points into it; searching a temporary
        // would leave the pointer dangling.
        const QList<GrammarTopic> topics = topicsOfFile(file);
        for (const GrammarTopic &t : topics) {
            if (t.id == id) {
                topic = &t;
                break;
            }
        }
        ASSERT_NE(topic, nullptr) << it.key();
        SCOPED_TRACE(it.key());
        const Json &want = it.value();
        // The golden entry quotes some parts of a topic and not others; what it leaves out is not
        // compared here.
        if (want.contains("description"))
            EXPECT_EQ(topic->description, gText(want, "description"));
        if (want.contains("keyPoints"))
            EXPECT_EQ(topic->keyPoints, gTexts(want.at("keyPoints")));
        // The whole list is built first and compared at once, so a rule too many, too few or out
        // of order fails as well as a changed text.
        if (want.contains("rules")) {
            QList<GrammarRule> rules;
            for (const Json &r : want.at("rules"))
                rules << gRule(r);
            EXPECT_EQ(topic->rules, rules);
        }
        if (want.contains("examples")) {
            QList<GrammarExample> examples;
            for (const Json &e : want.at("examples"))
                examples << gExample(e);
            EXPECT_EQ(topic->examples, examples);
        }
        ++checked;
    }
    // Reported after the loop, so the texts that are present have been compared before the missing
    // files fail the test.
    if (!waiting.isEmpty())
        FAIL() << "checked " << checked << "; missing: " << waiting.join(QStringLiteral(", ")).toStdString();
}

TEST_F(GrammarCourseTest, QuotedListsAreThereByteForByte)
{
    QStringList waiting;
    const Json &exampleTexts = courseGolden().at("exampleListTexts");
    for (auto it = exampleTexts.begin(); it != exampleTexts.end(); ++it) {
        const QString list = toQString(it.key());
        bool absent = false;
        EXPECT_TRUE(courseFileReady(classFile(list, true), absent));
        // A missing file is noted and skipped, and the test fails at the end with all of them. A
        // broken file has already failed on the line above and still goes on to the comparison.
        if (absent) {
            waiting << classFile(list, true);
            continue;
        }
        QList<GrammarExample> want;
        for (const Json &e : it.value())
            want << gExample(e);
        EXPECT_EQ(courseRepo().examples(list), want) << it.key();
    }
    const Json &ruleTexts = courseGolden().at("ruleListTexts");
    // The second half does for rule lists what the first does for examples; both add to `waiting`,
    // so one message covers both folders.
    for (auto it = ruleTexts.begin(); it != ruleTexts.end(); ++it) {
        const QString list = toQString(it.key());
        bool absent = false;
        EXPECT_TRUE(courseFileReady(classFile(list, false), absent));
        if (absent) {
            waiting << classFile(list, false);
            continue;
        }
        QList<GrammarRule> want;
        for (const Json &r : it.value())
            want << gRule(r);
        EXPECT_EQ(courseRepo().rules(list), want) << it.key();
    }
    if (!waiting.isEmpty())
        FAIL() << "missing: " << waiting.join(QStringLiteral(", ")).toStdString();
}

TEST_F(GrammarCourseTest, TheDeclensionRulesHoldTheirQuotedTextsAndLineCounts)
{
    COURSE_REQUIRE(QStringLiteral("rules/GrammarDeclensionMethods.json"));
    const Json &g = courseGolden().at("declension");
    const QList<GrammarRule> rules = GrammarDeclensionMethods::getDeclensionMethodRules();
    // Fatal because the checks below index up to rule ten directly.
    ASSERT_EQ(rules.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const Json &want = g.at("rules").at(i);
        SCOPED_TRACE(want.at("title").get<std::string>());
        EXPECT_EQ(rules[i].title, gText(want, "title"));
        EXPECT_EQ(rules[i].examples, gTexts(want.at("examples")));
        // split keeps empty parts, so blank lines count: "a\n\nb" has three lines. A line break at
        // the end would add one too.
        EXPECT_EQ(rules[i].explanation.split(QLatin1Char('\n')).size(), want.at("explanationLines").get<int>());
    }
    EXPECT_EQ(rules[0].explanation, gText(g, "rule1Explanation"));
    // The multi-line explanations: sections opened by a heading ending in "：", bullets "• ".
    for (int i = 1; i <= 5; ++i) {
        // The loop covers indexes 1 to 5, that is rules two to six; the message adds 1 to match
        // the numbering from one.
        EXPECT_TRUE(rules[i].explanation.contains(QStringLiteral("：\n"))) << "rule " << i + 1;
        EXPECT_TRUE(rules[i].explanation.contains(QStringLiteral("• "))) << "rule " << i + 1;
        EXPECT_TRUE(rules[i].explanation.contains(QStringLiteral("\n\n"))) << "rule " << i + 1;
    }
    const QString five = rules[4].explanation;
    EXPECT_TRUE(five.contains(QStringLiteral("1️⃣")) && five.contains(QStringLiteral("2️⃣"))
        && five.contains(QStringLiteral("3️⃣")));
    EXPECT_TRUE(five.contains(QStringLiteral("💡 实用技巧：记住典型例子")));
    EXPECT_TRUE(five.contains(QStringLiteral("\n   • ")))
        << "bullets under the numbered steps are indented by three blanks";
    // Takes the text after the last line break of rule four. A break at the very end would leave
    // this empty and fail the check, so the note has to be the closing line.
    EXPECT_TRUE(rules[3].explanation.section(QLatin1Char('\n'), -1).startsWith(QStringLiteral("⚠️ 注意：")));
}

// --- totals and tables over the whole course ------------------------------------------------------

TEST_F(GrammarCourseTest, TheCourseTotalsHold)
{
    // The totals need the whole course: with a file missing the sums would come out low and hide
    // the real cause.
    COURSE_REQUIRE_ALL();
    int rules = 0, ruleExamples = 0;
    for (const Json &l : courseGolden().at("ruleLists")) {
        const QList<GrammarRule> list = courseRepo().rules(gText(l, "list"));
        rules += int(list.size());
        for (const GrammarRule &r : list)
            ruleExamples += int(r.examples.size());
    }
    EXPECT_EQ(rules, 158);
    EXPECT_EQ(ruleExamples, 402);
    // Slot 1 collects the lists of expansion parts 4 and 5, slot 0 the others, because the course
    // design gives separate totals for them.
    int examples[2] = { 0, 0 }, highlights[2] = { 0, 0 };
    for (const Json &l : courseGolden().at("exampleLists")) {
        const QString list = gText(l, "list");
        const int part = list.startsWith(QStringLiteral("GrammarDataExpansionPart4."))
                || list.startsWith(QStringLiteral("GrammarDataExpansionPart5."))
            ? 1
            : 0;
        for (const GrammarExample &e : courseRepo().examples(list)) {
            ++examples[part];
            highlights[part] += int(e.highlights.size());
        }
    }
    EXPECT_EQ(examples[0], 256);
    EXPECT_EQ(highlights[0], 453);
    EXPECT_EQ(examples[1], 148);
    EXPECT_EQ(highlights[1], 185);
}

TEST_F(GrammarCourseTest, TheAssembledCatalogueMatchesTheCourseTables)
{
    COURSE_REQUIRE_ALL();
    // Built without arguments, so the controller assembles the real catalogue and its rule
    // expansion, unlike the controller tests, which pass in their own.
    GrammarController c;
    c.onInit();
    const QList<GrammarTopic> &topics = c.topics.value();
    // Fatal because the loops and the fixed positions below index all 69 topics.
    ASSERT_EQ(topics.size(), 69);
    const Json &rows = courseGolden().at("topics");
    for (int i = 0; i < 69; ++i)
        EXPECT_EQ(topics[i].id, gText(rows.at(i), "id")) << "position " << i + 1;
    // A few positions are written out here as well, so a wrong order is caught even if the golden
    // table was changed in the same way.
    EXPECT_EQ(topics[0].id, QStringLiteral("noun_cases"));
    EXPECT_EQ(topics[21].id, QStringLiteral("action_verbs"));
    EXPECT_EQ(topics[29].id, QStringLiteral("parenthetical_words"));
    EXPECT_EQ(topics[47].id, QStringLiteral("complex_sentences"));
    EXPECT_EQ(topics[64].id, QStringLiteral("verbs_of_motion"));

    int keyPoints = 0;
    QMap<int, int> difficulties;
    QStringList categoryOrder;
    QMap<QString, int> categories;
    QSet<QString> ids, images;
    for (int i = 0; i < 69; ++i) {
        const GrammarTopic &t = topics[i];
        SCOPED_TRACE(t.id.toStdString());
        // "rules" is the count after the expansion; the test of the single topics compares
        // "rulesBuilt", the count in the data file.
        EXPECT_EQ(t.rules.size(), rows.at(i).at("rules").get<int>()) << "rules after the expansion";
        EXPECT_GE(t.rules.size(), 1);
        keyPoints += int(t.keyPoints.size());
        ++difficulties[t.difficulty];
        // Records a category at its first appearance, which gives the order in which the course
        // introduces them.
        if (!categoryOrder.contains(t.category))
            categoryOrder << t.category;
        ++categories[t.category];
        ids << t.id;
        images << t.imagePath;
    }
    for (const Json &x : courseGolden().at("expansion")) {
        const QString id = gText(x, "topicId");
        // Runs on after a match, so if two topics share the id both must carry the expansion list.
        for (const GrammarTopic &t : topics) {
            if (t.id == id)
                EXPECT_EQ(t.rules, courseRepo().rules(gText(x, "list"))) << id.toStdString();
        }
    }
    EXPECT_EQ(keyPoints, 377);
    // 69 topics but 68 ids: one id is used twice. The 61 images show that some topics share a
    // picture.
    EXPECT_EQ(ids.size(), 68);
    EXPECT_EQ(images.size(), 61);
    // Difficulty to number of topics; 3 + 28 + 30 + 8 makes 69, and a topic with any other
    // difficulty would add a key and fail the comparison.
    EXPECT_EQ(difficulties, (QMap<int, int>{ { 2, 3 }, { 3, 28 }, { 4, 30 }, { 5, 8 } }));
    const QStringList wantOrder{ "名词", "动词", "形容词", "语序", "代词", "数词", "前置词", "句法", "虚词", "副词",
        "语气", "词汇", "语音", "文体" };
    // Stands in step with wantOrder, entry by entry, and adds up to 69. Moving a topic to another
    // category changes two of these numbers.
    const QList<int> wantCounts{ 4, 11, 3, 2, 3, 5, 3, 17, 3, 1, 2, 5, 5, 5 };
    EXPECT_EQ(categoryOrder, wantOrder);
    for (int i = 0; i < wantOrder.size(); ++i)
        EXPECT_EQ(categories.value(wantOrder[i]), wantCounts[i]) << wantOrder[i].toStdString();

    // Returns the first topic with the id. An unknown id gives an empty topic, so the counts below
    // fail in the ordinary way; that topic is static because the result is a reference.
    auto at = [&](const char *id) -> const GrammarTopic & {
        for (const GrammarTopic &t : topics) {
            if (t.id == QLatin1String(id))
                return t;
        }
        static const GrammarTopic none;
        return none;
    };
    EXPECT_EQ(at("action_verbs").rules.size(), 6);
    EXPECT_EQ(at("participles").rules.size(), 10);
    EXPECT_EQ(at("participles").examples.size(), 10);
    EXPECT_EQ(at("participles").keyPoints.size(), 7);
    EXPECT_EQ(at("noun_declension_types").rules.size(), 10);
    EXPECT_EQ(at("tenses").examples.size(), 2);
    EXPECT_EQ(at("noun_gender_number").rules.size(), 2);
    EXPECT_EQ(topics[23].title, QStringLiteral("无人称句"));
    EXPECT_EQ(topics[65].title, QStringLiteral("不定人称句"));
}

} // namespace
