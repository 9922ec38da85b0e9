/*
 * Reads the grammar course from JSON files into hash tables and answers lookups from them. Each
 * lookup first calls load(), which does its work once per object and reads example and rule lists
 * before the topics that may refer to them by name. A file is checked completely into local
 * containers and merged into the members only after its last entry passes, so a fault leaves
 * nothing half loaded. preload() runs the same load on a private repository in a worker and moves
 * the result into the shared one if that is still unused. There are no locks, so one object must
 * not be used from two threads at once.
 */
#include "modules/grammar/services/grammar_course_repository.h"

#include "framework/worker.h"
#include "utils/log_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const QString kCourseRepoTag = QStringLiteral("GrammarCourseRepository");
// The largest course file is well under 200 KB; anything far larger is not ours.
constexpr qint64 kCourseFileLimit = 4 * 1024 * 1024;

// Holds the one shared repository. Returning the owning pointer by reference lets instance() fill
// it on demand, useRootForTests() replace it, and preload() compare against it without creating
// anything.
std::unique_ptr<GrammarCourseRepository> &courseRepoInstance()
{
    static std::unique_ptr<GrammarCourseRepository> repo;
    return repo;
}

// A format fault: where it is and what was expected there.
struct CourseFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ends the parsing of the current file; the handlers in loadListFile and loadTopicFile turn the
// exception into a report. The text reads like "[3].title: a text". It travels as UTF-8 and is
// decoded as such there. The attribute tells the compiler that code after a failed check is not
// reached.
[[noreturn]] void courseFault(const QString &where, const char *expected)
{
    throw CourseFormatError(QStringLiteral("%1: %2").arg(where, QLatin1String(expected)).toStdString());
}

// A key that is left out yields an undefined value, which is not a string, so a missing key fails
// just like a number or null. An empty text is accepted unless `nonEmpty` is set: a subtitle may
// be "" but may not be omitted.
QString courseText(const QJsonObject &obj, const char *key, const QString &where, bool nonEmpty = false)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isString())
        courseFault(where + QLatin1Char('.') + QLatin1String(key), "a text");
    if (nonEmpty && v.toString().isEmpty())
        courseFault(where + QLatin1Char('.') + QLatin1String(key), "a non-empty text");
    return v.toString();
}

// An empty array is valid and gives an empty list. One item that is not a string rejects the whole
// array, and the fault names the array rather than the item's index.
QStringList courseTexts(const QJsonObject &obj, const char *key, const QString &where)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    const QString at = where + QLatin1Char('.') + QLatin1String(key);
    if (!v.isArray())
        courseFault(at, "an array of texts");
    QStringList out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString())
            courseFault(at, "an array of texts");
        out << item.toString();
    }
    return out;
}

QJsonObject courseObject(const QJsonValue &v, const QString &where)
{
    if (!v.isObject())
        courseFault(where, "an object");
    return v.toObject();
}

// An omitted key fails here too, so a list with no entries has to be written as [].
QJsonArray courseArray(const QJsonValue &v, const QString &where)
{
    if (!v.isArray())
        courseFault(where, "an array");
    return v.toArray();
}

// The values are positional and must follow the order GrammarExample expects. Inside braces they
// are evaluated left to right, so the first bad field in this order is the one reported.
GrammarExample courseExample(const QJsonValue &v, const QString &where)
{
    const QJsonObject o = courseObject(v, where);
    return GrammarExample{ courseText(o, "reroror", where), courseText(o, "chinese", where),
        courseText(o, "note", where), courseTexts(o, "highlights", where) };
}

GrammarRule courseRule(const QJsonValue &v, const QString &where)
{
    const QJsonObject o = courseObject(v, where);
    return GrammarRule{ courseText(o, "title", where), courseText(o, "explanation", where),
        courseTexts(o, "examples", where) };
}

// Shared loop for examples and rules; `parse` gets the element and its path. The first element
// that throws discards the partly built list, so a caller gets a complete list or none.
template <typename T, typename Parse> QList<T> courseList(const QJsonValue &v, const QString &where, Parse parse)
{
    const QJsonArray array = courseArray(v, where);
    QList<T> out;
    out.reserve(array.size());
    // Extends the path for nested faults: element 4 of "[2].examples" becomes "[2].examples[4]".
    for (qsizetype i = 0; i < array.size(); ++i)
        out << parse(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i));
    return out;
}

// Drops the folder and the last suffix, so "topics/base.json" becomes "base", the name passed to
// topics().
QString courseStem(const QString &file)
{
    return QFileInfo(file).completeBaseName();
}

} // namespace

// Only stores the root. No file is touched until the first lookup calls load().
GrammarCourseRepository::GrammarCourseRepository(QString root) : m_root(std::move(root))
{
}

GrammarCourseRepository &GrammarCourseRepository::instance()
{
    auto &repo = courseRepoInstance();
    if (!repo)
        repo = std::make_unique<GrammarCourseRepository>();
    return *repo;
}

QCoro::Task<> GrammarCourseRepository::preload()
{
    GrammarCourseRepository *repo = &instance();
    // Copied before the suspension, because the repository may be destroyed while the worker runs.
    const QString root = repo->m_root;
    // A reader of its own: nothing the UI thread touches is shared with the worker.
    auto read = std::make_shared<GrammarCourseRepository>(root);
    // std::function needs a copyable callable, hence the shared pointer; it also keeps the reader
    // alive for both the worker and this coroutine.
    std::function<void()> work = [read] { read->load(); };
    co_await fw::runOnWorker(std::move(work));
    // The pointer test comes first so that a destroyed repository is never dereferenced. A new one
    // could occupy the same address, so its root is compared as well. If a lookup has already
    // loaded the course, that result stays. Otherwise the move brings over the reader's m_loaded
    // flag with its data, and later lookups skip the files.
    if (repo != courseRepoInstance().get() || repo->m_root != root || repo->m_loaded)
        co_return;
    *repo = std::move(*read);
}

// Destroys the previous repository, so a reference obtained earlier from instance() must not be
// used afterwards. The replacement stays unread until its first lookup or a preload.
void GrammarCourseRepository::useRootForTests(const QString &root)
{
    courseRepoInstance() = std::make_unique<GrammarCourseRepository>(root.isEmpty() ? builtInRoot : root);
}

// Each stem becomes the key in m_topics, so stems within this list must differ or the later file
// would replace the earlier one's topics.
const QStringList &GrammarCourseRepository::topicFiles()
{
    static const QStringList files{ QStringLiteral("topics/base.json"),
        QStringLiteral("topics/GrammarDataExpansionPart4.json"),
        QStringLiteral("topics/GrammarDataExpansionPart5.json"), QStringLiteral("topics/AdvancedGrammarTopics.json"),
        QStringLiteral("topics/GrammarRulesDetailed.json") };
    return files;
}

const QStringList &GrammarCourseRepository::exampleFiles()
{
    static const QStringList files{ QStringLiteral("examples/GrammarDataExpansion.json"),
        QStringLiteral("examples/GrammarDataExpansionPart2.json"),
        QStringLiteral("examples/GrammarDataExpansionPart3.json"),
        QStringLiteral("examples/GrammarDataExpansionPart4.json"),
        QStringLiteral("examples/GrammarDataExpansionPart5.json") };
    return files;
}

// These stems must also differ from those in exampleFiles(): both kinds of list write to
// m_listTopic, where an equal stem and operation would overwrite the other's topic id.
const QStringList &GrammarCourseRepository::ruleFiles()
{
    static const QStringList files{ QStringLiteral("rules/GrammarRulesExpansion.json"),
        QStringLiteral("rules/GrammarRulesExpansion2.json"), QStringLiteral("rules/GrammarRulesExpansion3.json"),
        QStringLiteral("rules/GrammarDeclensionMethods.json") };
    return files;
}

// Failure is signalled through `error`, not through the returned bytes. It is left untouched on
// success, so callers pass in an empty string. A file of zero bytes is therefore read without
// error and then fails as JSON, ending up broken rather than absent.
QByteArray GrammarCourseRepository::read(const QString &file, QString &error) const
{
    QFile f(m_root + QLatin1Char('/') + file);
    if (!f.exists()) {
        error = QStringLiteral("missing");
        return {};
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return {};
    }
    // Checked before readAll() so that an oversized file is not pulled into memory. A file of
    // exactly 4194304 bytes is still accepted.
    if (f.size() > kCourseFileLimit) {
        error = QStringLiteral("larger than %1 bytes").arg(kCourseFileLimit);
        return {};
    }
    return f.readAll();
}

void GrammarCourseRepository::load()
{
    if (m_loaded)
        return;
    // Set before any reading, so a file that fails is not tried again and its log line is not
    // repeated on each lookup.
    m_loaded = true;
    // Lists first: topics resolve their references against them.
    for (const QString &file : exampleFiles())
        loadListFile(file, true);
    for (const QString &file : ruleFiles())
        loadListFile(file, false);
    for (const QString &file : topicFiles())
        loadTopicFile(file);
    // References are gathered over all topic files and logged in one line, after the last file has
    // been read.
    if (!m_dangling.isEmpty()) {
        LogUtils::printLog(kCourseRepoTag,
            QStringLiteral("grammar topics name lists that are not there, left empty: %1")
                .arg(m_dangling.join(QStringLiteral("; "))),
            QStringLiteral("references"), LogLevel::error);
    }
}

// Loads one file of named lists; `examples` selects which field of each entry is parsed and which
// table receives it. Every path through the function stores a report, so load() continues with the
// next file after a failure.
void GrammarCourseRepository::loadListFile(const QString &file, bool examples)
{
    // Starts as absent, which is the state that remains when the file cannot be read.
    FileReport report{ file, FileState::absent, {} };
    const QByteArray bytes = read(file, report.error);
    if (!report.error.isEmpty()) {
        m_reports.insert(file, report);
        LogUtils::printLog(kCourseRepoTag,
            QStringLiteral("grammar course file %1 not read (%2): its lists are absent").arg(file, report.error), file,
            LogLevel::error);
        return;
    }
    const QString cls = courseStem(file);
    try {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw CourseFormatError(QStringLiteral("not JSON at offset %1: %2")
                                        .arg(parseError.offset)
                                        .arg(parseError.errorString())
                                        .toStdString());
        if (!doc.isArray())
            courseFault(QStringLiteral("top level"), "an array of lists");
        // Results collect in locals until the whole file has passed. Writing to the members inside
        // the loop would leave the early lists behind when a later entry throws.
        QHash<QString, QList<GrammarExample>> exampleLists;
        QHash<QString, QList<GrammarRule>> ruleLists;
        QHash<QString, QString> topicIds;
        QStringList names;
        const QJsonArray lists = doc.array();
        for (qsizetype i = 0; i < lists.size(); ++i) {
            const QString where = QStringLiteral("[%1]").arg(i);
            const QJsonObject o = courseObject(lists.at(i), where);
            // For example, operation "getTenseRules" in rules/GrammarRulesExpansion.json gives the
            // key "GrammarRulesExpansion.getTenseRules".
            const QString name = cls + QLatin1Char('.') + courseText(o, "operation", where, true);
            // Without this check a repeated operation would silently replace the earlier list in
            // the hash while its name appeared twice in listsOf().
            if (names.contains(name))
                courseFault(where + QStringLiteral(".operation"), "an operation named once");
            names << name;
            topicIds.insert(name, courseText(o, "topicId", where, true));
            if (examples)
                exampleLists.insert(name,
                    courseList<GrammarExample>(
                        o.value(QLatin1String("examples")), where + QStringLiteral(".examples"), courseExample));
            else
                ruleLists.insert(name,
                    courseList<GrammarRule>(
                        o.value(QLatin1String("rules")), where + QStringLiteral(".rules"), courseRule));
        }
        // Merges into what earlier files stored. When rule files are loaded the example table is
        // empty, and the other way round, so one of these two merges adds nothing.
        m_examples.insert(exampleLists);
        m_rules.insert(ruleLists);
        m_listTopic.insert(topicIds);
        // Kept as a separate list because a hash does not preserve the order of the file.
        m_fileLists.insert(file, names);
        report.state = FileState::loaded;
    } catch (const CourseFormatError &e) {
        report.state = FileState::broken;
        report.error = QString::fromUtf8(e.what());
        LogUtils::printLog(kCourseRepoTag,
            QStringLiteral("grammar course file %1 is broken (%2): its lists are absent").arg(file, report.error), file,
            LogLevel::error);
    }
    m_reports.insert(file, report);
}

// Loads one file of topics and attaches their lists. It relies on m_examples and m_rules being
// filled already: called earlier, it would record every named list as dangling.
void GrammarCourseRepository::loadTopicFile(const QString &file)
{
    FileReport report{ file, FileState::absent, {} };
    const QByteArray bytes = read(file, report.error);
    if (!report.error.isEmpty()) {
        m_reports.insert(file, report);
        LogUtils::printLog(kCourseRepoTag,
            QStringLiteral("grammar course file %1 not read (%2): its topics are absent").arg(file, report.error), file,
            LogLevel::error);
        return;
    }
    try {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw CourseFormatError(QStringLiteral("not JSON at offset %1: %2")
                                        .arg(parseError.offset)
                                        .arg(parseError.errorString())
                                        .toStdString());
        if (!doc.isArray())
            courseFault(QStringLiteral("top level"), "an array of topics");
        QList<GrammarTopic> topics;
        // Local for the same reason as `topics`: a file rejected later on must not leave reference
        // messages about topics that were never stored.
        QStringList dangling;
        const QJsonArray array = doc.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString where = QStringLiteral("[%1]").arg(i);
            const QJsonObject o = courseObject(array.at(i), where);
            GrammarTopic t;
            t.id = courseText(o, "id", where, true);
            t.title = courseText(o, "title", where);
            t.subtitle = courseText(o, "subtitle", where);
            t.description = courseText(o, "description", where);
            t.category = courseText(o, "category", where);
            const QJsonValue difficulty = o.value(QLatin1String("difficulty"));
            // toInt() returns 0 for a number that is not a whole int, so 2.5 compares as 2.5
            // against 0 and fails, while 3.0 gives 3 on both sides and passes. The type test is
            // needed because a string would yield 0 from both conversions and slip through.
            if (!difficulty.isDouble() || difficulty.toDouble() != double(difficulty.toInt()))
                courseFault(where + QStringLiteral(".difficulty"), "an integer");
            t.difficulty = difficulty.toInt();
            t.keyPoints = courseTexts(o, "keyPoints", where);
            t.imagePath = courseText(o, "imagePath", where);
            const QJsonValue ex = o.value(QLatin1String("examples"));
            // A string names a shared list; anything else must be an inline array. An omitted key
            // takes the second branch and fails there.
            if (ex.isString()) {
                const QString name = ex.toString();
                // Tested with contains() because a list that exists but has no entries is a valid
                // target and not a dangling reference.
                if (m_examples.contains(name))
                    t.examples = m_examples.value(name);
                else
                    dangling << QStringLiteral("%1: %2 → %3").arg(file, t.id, name);
            } else {
                t.examples = courseList<GrammarExample>(ex, where + QStringLiteral(".examples"), courseExample);
            }
            const QJsonValue ru = o.value(QLatin1String("rules"));
            // Resolved only against rule lists, so the key of an example list used here counts as
            // dangling. That leaves the topic without rules but does not break the file.
            if (ru.isString()) {
                const QString name = ru.toString();
                if (m_rules.contains(name))
                    t.rules = m_rules.value(name);
                else
                    dangling << QStringLiteral("%1: %2 → %3").arg(file, t.id, name);
            } else {
                t.rules = courseList<GrammarRule>(ru, where + QStringLiteral(".rules"), courseRule);
            }
            topics << t;
        }
        m_topics.insert(courseStem(file), topics);
        m_dangling << dangling;
        report.state = FileState::loaded;
    } catch (const CourseFormatError &e) {
        report.state = FileState::broken;
        report.error = QString::fromUtf8(e.what());
        LogUtils::printLog(kCourseRepoTag,
            QStringLiteral("grammar course file %1 is broken (%2): its topics are absent").arg(file, report.error),
            file, LogLevel::error);
    }
    m_reports.insert(file, report);
}

// An unknown builder and a file that failed both give an empty list; report() tells them apart.
QList<GrammarTopic> GrammarCourseRepository::topics(const QString &builder)
{
    load();
    return m_topics.value(builder);
}

QList<GrammarExample> GrammarCourseRepository::examples(const QString &list)
{
    load();
    return m_examples.value(list);
}

QList<GrammarRule> GrammarCourseRepository::rules(const QString &list)
{
    load();
    return m_rules.value(list);
}

// Tells a list that exists but is empty from one that is absent, which examples() cannot do.
bool GrammarCourseRepository::hasExamples(const QString &list)
{
    load();
    return m_examples.contains(list);
}

bool GrammarCourseRepository::hasRules(const QString &list)
{
    load();
    return m_rules.contains(list);
}

// Covers example and rule lists alike. Topic ids are required to be non-empty on load, so an empty
// result means the list is unknown.
QString GrammarCourseRepository::listTopicId(const QString &list)
{
    load();
    return m_listTopic.value(list);
}

QStringList GrammarCourseRepository::listsOf(const QString &file)
{
    load();
    return m_fileLists.value(file);
}

// The loaders store a report for each course file whatever the outcome, so the fallback is reached
// only for names outside the three file lists.
GrammarCourseRepository::FileReport GrammarCourseRepository::report(const QString &file)
{
    load();
    return m_reports.value(file, FileReport{ file, FileState::absent, QStringLiteral("not a course file") });
}

// Covers only topic files that loaded; references inside a broken one are not included.
QStringList GrammarCourseRepository::danglingReferences()
{
    load();
    return m_dangling;
}
