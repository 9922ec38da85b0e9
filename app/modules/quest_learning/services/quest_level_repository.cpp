/*
 * Loads quest level files from one folder and keeps the levels that pass both the validator and
 * their manifest entry. The accessors levels, level and problems all go through loaded, which on a
 * miss reads the file with load, logs its faults and caches the result. preload does the same
 * reading in a second repository on a worker and then moves the results over, while validateAll
 * reads past the cache.
 */
#include "modules/quest_learning/services/quest_level_repository.h"

#include "base/outside_json.h"
#include "framework/worker.h"
#include "utils/log_utils.h"

#include <QFile>
#include <QSet>

#include <functional>
#include <memory>

namespace {

const QString kQuestRepoTag = QStringLiteral("QuestLevelRepository");

// Returned by reference so that useRootForTests can replace the object and preload can see whether
// it was replaced.
std::unique_ptr<QuestLevelRepository> &questRepoInstance()
{
    static std::unique_ptr<QuestLevelRepository> repo;
    return repo;
}

void questLogProblems(const QString &file, const QList<QuestLevelProblem> &problems)
{
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const QuestLevelProblem &p : problems)
        lines << p.text();
    LogUtils::printLog(kQuestRepoTag,
        QStringLiteral("%1 problem(s) in the quest levels, broken levels left out: %2")
            .arg(problems.size())
            .arg(lines.join(QStringLiteral("; "))),
        file, LogLevel::error);
}

// A missing or non-string id gives an empty string, which no level that passed parsing has.
QString questEntryLevelId(const Json &entry)
{
    auto it = entry.find("levelId");
    return it != entry.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

} // namespace

QuestLevelRepository::QuestLevelRepository(QString root) : m_root(std::move(root))
{
}

QuestLevelRepository &QuestLevelRepository::instance()
{
    auto &repo = questRepoInstance();
    if (!repo)
        repo = std::make_unique<QuestLevelRepository>();
    return *repo;
}

void QuestLevelRepository::useRootForTests(const QString &root)
{
    // The earlier repository is destroyed here, and with it the records that its callers still
    // point to.
    questRepoInstance() = std::make_unique<QuestLevelRepository>(root.isEmpty() ? builtInRoot : root);
}

const QStringList &QuestLevelRepository::fileNames()
{
    static const QStringList names
        = { QStringLiteral("intro.json"), QStringLiteral("alphabet.json"), QStringLiteral("basics.json"),
              QStringLiteral("vocabulary.json"), QStringLiteral("conversation.json"), QStringLiteral("grammar.json") };
    return names;
}

// Gives the "files" object, keyed by file name. On failure it is empty, so load then finds no
// entry for a file and keeps none of its levels.
Json QuestLevelRepository::readManifest(QList<QuestLevelProblem> &problems) const
{
    QFile f(m_root + QLatin1Char('/') + manifestFile);
    if (!f.open(QIODevice::ReadOnly)) {
        problems.append({ manifestFile, {}, {}, QStringLiteral("the manifest exists"), f.errorString() });
        return Json::object();
    }
    const QByteArray bytes = f.readAll();
    std::string why;
    Json doc = parseOutsideJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), why);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("files") || !doc["files"].is_object()) {
        problems.append({ manifestFile, {}, {}, QStringLiteral("the manifest has a \"files\" object"),
            QString::fromStdString(why) });
        return Json::object();
    }
    return doc["files"];
}

QuestLevelRepository::LoadedFile QuestLevelRepository::load(
    const QString &file, const Json &manifest, QList<QuestLevelProblem> manifestProblems) const
{
    LoadedFile result;
    result.problems = std::move(manifestProblems);
    QFile f(m_root + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly)) {
        result.problems.append({ file, {}, {}, QStringLiteral("a level file exists"), f.errorString() });
        return result;
    }
    QuestLevelValidator::ParsedFile parsed = QuestLevelValidator::parseFile(file, f.readAll());
    result.problems += parsed.problems;

    const auto entries = manifest.find(file.toStdString());
    // Without entries there is nothing to check the counts against, so even well-formed levels are
    // not kept.
    if (entries == manifest.end() || !entries->is_array()) {
        result.problems.append({ file, {}, {}, QStringLiteral("every level file has a manifest entry"), {} });
        return result;
    }
    QHash<QString, Json> shapes;
    QSet<QString> dropped;
    for (const Json &entry : *entries)
        shapes.insert(questEntryLevelId(entry), entry);
    // A level that failed parsing is not in parsed.levels. Its id is remembered so that the last
    // loop does not report it a second time as missing: a level_7 with a bad colour gives the
    // colour fault alone.
    for (const QuestLevelProblem &p : parsed.problems)
        dropped.insert(p.levelId);
    QSet<QString> present;
    for (const QuestStoredLevel &level : parsed.levels) {
        // Noted before any check, so a level that fails its shape is not also reported as absent.
        present.insert(level.levelId);
        auto shape = shapes.constFind(level.levelId);
        if (shape == shapes.constEnd()) {
            result.problems.append({ file, level.levelId, {}, QStringLiteral("every level has a manifest entry"), {} });
            continue;
        }
        const QList<QuestLevelProblem> faults = QuestLevelValidator::checkShape(file, level, *shape);
        result.problems += faults;
        if (faults.isEmpty())
            result.levels.append(level);
    }
    // The other direction: a manifest entry whose level was neither read nor already reported.
    for (const Json &entry : *entries) {
        const QString id = questEntryLevelId(entry);
        if (!present.contains(id) && !dropped.contains(id))
            result.problems.append({ file, id, {}, QStringLiteral("every level of the manifest is in its file"), {} });
    }
    return result;
}

// A cached file is not read again, even when it failed; its faults stay until the repository is
// replaced.
const QuestLevelRepository::LoadedFile &QuestLevelRepository::loaded(const QString &file)
{
    auto it = m_files.constFind(file);
    if (it != m_files.constEnd())
        return *it;
    QList<QuestLevelProblem> manifestProblems;
    if (!m_manifest) {
        m_manifest = readManifest(m_manifestProblems);
        // Filled only by the call that reads the manifest, so a manifest fault is logged with the
        // first file and not with each one.
        manifestProblems = m_manifestProblems;
    }
    LoadedFile result = load(file, *m_manifest, manifestProblems);
    questLogProblems(file, result.problems);
    return *m_files.insert(file, std::move(result));
}

QCoro::Task<> QuestLevelRepository::preload()
{
    QuestLevelRepository *repo = &instance();
    const QString root = repo->m_root;
    // A reader of its own: nothing the UI thread touches is shared with the worker.
    auto read = std::make_shared<QuestLevelRepository>(root);
    std::function<void()> work = [read] {
        read->m_manifest = read->readManifest(read->m_manifestProblems);
        QList<QuestLevelProblem> manifestProblems = read->m_manifestProblems;
        // The exchange hands the manifest problems to the first file and an empty list to the
        // others, as loaded does.
        for (const QString &file : fileNames())
            read->m_files.insert(file, read->load(file, *read->m_manifest, std::exchange(manifestProblems, {})));
    };
    co_await fw::runOnWorker(std::move(work));
    // The pointer is compared first because repo may be gone after the wait, and the short circuit
    // then avoids reading it. The root catches a new repository that landed at the same address.
    if (repo != questRepoInstance().get() || repo->m_root != root)
        co_return;
    if (!repo->m_manifest) {
        repo->m_manifest = std::move(read->m_manifest);
        repo->m_manifestProblems = read->m_manifestProblems;
    }
    for (const QString &file : fileNames()) {
        // Overwriting the entry would destroy records that callers got during the wait.
        if (repo->m_files.contains(file))
            continue;
        LoadedFile &found = read->m_files[file];
        questLogProblems(file, found.problems);
        repo->m_files.insert(file, std::move(found));
    }
}

const QList<QuestStoredLevel> &QuestLevelRepository::levels(const QString &file)
{
    return loaded(file).levels;
}

// The pointer leads into the cached records, so it must not outlive the repository.
const QuestStoredLevel *QuestLevelRepository::level(const QString &file, const QString &levelId)
{
    for (const QuestStoredLevel &l : loaded(file).levels) {
        if (l.levelId == levelId)
            return &l;
    }
    return nullptr;
}

QList<QuestLevelProblem> QuestLevelRepository::problems(const QString &file)
{
    return loaded(file).problems;
}

QList<QuestLevelProblem> QuestLevelRepository::validateAll() const
{
    QList<QuestLevelProblem> problems;
    const Json manifest = readManifest(problems);
    // The manifest problems are already in the list, so load gets an empty one and does not repeat
    // them.
    for (const QString &file : fileNames())
        problems += load(file, manifest, {}).problems;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        if (!fileNames().contains(toQString(it.key())))
            problems.append(
                { manifestFile, {}, {}, QStringLiteral("the manifest names known files only"), toQString(it.key()) });
    }
    return problems;
}
