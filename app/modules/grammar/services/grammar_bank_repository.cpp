/*
 * Serves grammar questions from JSON files under one root and checks those files. A lookup starts
 * at a bank file, which maps a topic, function or generator to a list name; list() then loads that
 * list as its manifest entry directs. Manifest, bank files and lists are each cached on first use,
 * failures included, so a broken file is read and logged once and then answers empty. validateAll
 * gathers problems across the whole tree and returns them instead of logging them itself.
 */
#include "modules/grammar/services/grammar_bank_repository.h"

#include "base/outside_json.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <memory>

namespace {

const QString kGrammarManifest = QStringLiteral("bank_shapes.json");
const QString kGrammarRepoTag = QStringLiteral("GrammarBankRepository");

// Owns the single repository. useRootForTests replaces the object and thereby destroys the old one
// with its caches, so a reference obtained from instance() must not be kept across that call.
std::unique_ptr<GrammarBankRepository> &grammarRepoInstance()
{
    static std::unique_ptr<GrammarBankRepository> repo;
    return repo;
}

// A missing key, a null and a value of another type all come back as an empty string, which the
// callers treat as "not given".
QString grammarText(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

} // namespace

GrammarBankRepository::GrammarBankRepository(QString root) : m_root(std::move(root))
{
}

GrammarBankRepository &GrammarBankRepository::instance()
{
    auto &repo = grammarRepoInstance();
    if (!repo)
        repo = std::make_unique<GrammarBankRepository>();
    return *repo;
}

void GrammarBankRepository::useRootForTests(const QString &root)
{
    grammarRepoInstance() = std::make_unique<GrammarBankRepository>(root.isEmpty() ? builtInRoot : root);
}

QString GrammarBankRepository::pathOf(const QString &relative) const
{
    return m_root + QLatin1Char('/') + relative;
}

// Each failure adds one problem and returns nothing. The checks run in order: the file opens, the
// text parses, the root is an object. The last one matters to callers, which use keyed lookups on
// the result without testing its type again.
std::optional<Json> GrammarBankRepository::readJson(const QString &relative, QList<GrammarBankProblem> &problems) const
{
    QFile file(pathOf(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        problems.append({ relative, {}, {}, QStringLiteral("file exists"), file.errorString() });
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    std::string why;
    Json doc = parseOutsideJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), why);
    if (doc.is_discarded()) {
        problems.append({ relative, {}, {}, QStringLiteral("readable JSON"), QString::fromStdString(why) });
        return std::nullopt;
    }
    if (!doc.is_object()) {
        problems.append({ relative, {}, {}, QStringLiteral("the file is a JSON object"), {} });
        return std::nullopt;
    }
    return doc;
}

void GrammarBankRepository::log(const QString &file, const QList<GrammarBankProblem> &problems) const
{
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const GrammarBankProblem &p : problems)
        lines << p.text();
    // One line per file: the throttle is keyed by the secondary tag, the file.
    LogUtils::printLog(kGrammarRepoTag,
        QStringLiteral("%1 problem(s) in the question banks, broken questions left out: %2")
            .arg(problems.size())
            .arg(lines.join(QStringLiteral("; "))),
        file, LogLevel::error);
}

const Json &GrammarBankRepository::manifest()
{
    if (!m_manifest) {
        std::optional<Json> doc = readJson(kGrammarManifest, m_manifestProblems);
        if (doc && !(doc->contains("lists") && (*doc)["lists"].is_object())) {
            m_manifestProblems.append(
                { kGrammarManifest, {}, {}, QStringLiteral("the manifest has a \"lists\" object"), {} });
            doc.reset();
        }
        // Whatever went wrong, the cached manifest has a "lists" object. Other methods index
        // manifest()["lists"] on a const value, where a missing key is undefined behaviour. The
        // problems stay in a member so that validateAll can report them even when the manifest was
        // loaded long before.
        m_manifest = doc ? *doc : Json::object({ { "lists", Json::object() } });
        log(kGrammarManifest, m_manifestProblems);
    }
    return *m_manifest;
}

const Json &GrammarBankRepository::bankFile(const QString &bank)
{
    auto it = m_banks.find(bank);
    if (it == m_banks.end()) {
        QList<GrammarBankProblem> problems;
        std::optional<Json> doc = readJson(bank + QStringLiteral(".json"), problems);
        log(bank + QStringLiteral(".json"), problems);
        // A failed read is stored as an empty object, so later lookups find no tables and do not
        // touch the disk again. The returned reference points into m_banks.
        it = m_banks.insert(bank, doc ? *doc : Json::object());
    }
    return *it;
}

const GrammarBankRepository::LoadedList &GrammarBankRepository::loaded(const QString &name)
{
    auto it = m_lists.find(name);
    if (it != m_lists.end())
        return *it;
    LoadedList result;
    const QString file = name + QStringLiteral(".json");
    // Three outcomes: no manifest entry is a problem, a pending entry is an empty list without a
    // problem, and anything else must have its file. Each of them is cached below, so a file added
    // later is not seen by this repository object.
    const Json entry = shape(name);
    if (entry.is_null()) {
        result.problems.append({ kGrammarManifest, name, {}, QStringLiteral("every list has a manifest entry"), {} });
    } else if (grammarText(entry, "status") == QStringLiteral("pending")) {
        // Not written yet: answers empty, and that is no fault.
    } else {
        QFile f(pathOf(file));
        if (!f.open(QIODevice::ReadOnly)) {
            result.problems.append({ file, name, {}, QStringLiteral("a present list has its file"), f.errorString() });
        } else {
            GrammarBankValidator::ParsedList parsed = GrammarBankValidator::parseList(file, name, f.readAll());
            result.questions = parsed.questions;
            result.problems = parsed.problems;
            // Relations to other lists are checked by validateAll; at load only the list itself.
            result.problems += GrammarBankValidator::checkShape(file, name, result.questions, entry, {});
        }
    }
    log(file, result.problems);
    return *m_lists.insert(name, result);
}

GrammarQuestionList GrammarBankRepository::list(const QString &name)
{
    // Rows may name no list, and that reaches this point as an empty name. Stopping here keeps it
    // from being looked up, logged and cached as an unknown list.
    if (name.isEmpty())
        return {};
    return loaded(name).questions;
}

// The first row with the topic id decides, even when its list is null or empty; a later row with
// the same id is not reached. Questions keep the topic id they were stored with, unlike those from
// generate and fallback.
GrammarQuestionList GrammarBankRepository::dispatch(const QString &bank, const QString &topicId)
{
    const Json &doc = bankFile(bank);
    auto rows = doc.find("dispatch");
    if (rows == doc.end() || !rows->is_array())
        return {};
    for (const Json &row : *rows) {
        if (!row.is_object() || grammarText(row, "topicId") != topicId)
            continue;
        const QString name = grammarText(row, "list");
        return name.isEmpty() ? GrammarQuestionList{} : list(name);
    }
    return {};
}

GrammarQuestionList GrammarBankRepository::function(const QString &bank, const QString &name)
{
    const Json &doc = bankFile(bank);
    auto functions = doc.find("functions");
    if (functions == doc.end() || !functions->is_object())
        return {};
    auto it = functions->find(name.toStdString());
    return it != functions->end() && it->is_string() ? list(toQString(it->get<std::string>())) : GrammarQuestionList{};
}

QStringList GrammarBankRepository::generatorNames(const QString &bank)
{
    QStringList names;
    const Json &doc = bankFile(bank);
    if (auto gens = doc.find("generators"); gens != doc.end() && gens->is_array()) {
        for (const Json &g : *gens) {
            if (g.is_object())
                names << grammarText(g, "function");
        }
    }
    return names;
}

GrammarQuestionList GrammarBankRepository::generate(
    const QString &bank, const QString &generator, const QString &topicId)
{
    const Json &doc = bankFile(bank);
    auto gens = doc.find("generators");
    if (gens == doc.end() || !gens->is_array())
        return {};
    // Only the first generator that matches by name and has a rows array is searched. Within it,
    // the first row listing the topic id supplies the questions; if no row does, the return after
    // the loop ends the search without trying a later generator of the same name.
    for (const Json &g : *gens) {
        if (!g.is_object() || grammarText(g, "function") != generator || !g.contains("rows") || !g["rows"].is_array())
            continue;
        for (const Json &row : g["rows"]) {
            if (!row.is_object() || !row.contains("topicIds") || !row["topicIds"].is_array())
                continue;
            for (const Json &id : row["topicIds"]) {
                if (!id.is_string() || toQString(id.get<std::string>()) != topicId)
                    continue;
                GrammarQuestionList out;
                // The cached list stays as it is: withTopicId makes new records for questions
                // stored under another topic.
                for (const GrammarQuestion &q : list(grammarText(row, "list")))
                    out.append(q.withTopicId(topicId));
                return out;
            }
        }
        return {};
    }
    return {};
}

int GrammarBankRepository::entryLimit(const QString &bank)
{
    const Json &doc = bankFile(bank);
    auto it = doc.find("limit");
    // Only a JSON integer counts: 10 gives 10, while 10.0, "10" or a missing key gives 0.
    return it != doc.end() && it->is_number_integer() ? it->get<int>() : 0;
}

GrammarQuestionList GrammarBankRepository::fallback(const QString &topicId)
{
    static const QString bank = QStringLiteral("grammar_test_fallback");
    GrammarQuestionList picked = dispatch(bank, topicId);
    // The default list steps in whenever dispatch comes back empty, whether the topic has no row,
    // its row names no list, or the named list is pending or could not be loaded.
    if (picked.isEmpty())
        picked = list(grammarText(bankFile(bank), "default"));
    GrammarQuestionList out;
    for (const GrammarQuestion &q : picked)
        out.append(q.withTopicId(topicId));
    return out;
}

QStringList GrammarBankRepository::listNames()
{
    QStringList names;
    const Json &lists = manifest()["lists"];
    for (auto it = lists.begin(); it != lists.end(); ++it)
        names << toQString(it.key());
    return names;
}

bool GrammarBankRepository::isPending(const QString &name)
{
    const Json &lists = manifest()["lists"];
    auto it = lists.find(name.toStdString());
    // An unknown name is not pending; loaded() then reports it as lacking a manifest entry.
    return it != lists.end() && grammarText(*it, "status") == QStringLiteral("pending");
}

Json GrammarBankRepository::shape(const QString &name)
{
    const Json &lists = manifest()["lists"];
    auto it = lists.find(name.toStdString());
    // Null tells loaded() that the manifest does not know the list, as opposed to an entry that is
    // merely empty.
    if (it == lists.end())
        return Json();
    // "bankRules" holds shape keys every list of one bank keeps; the list's own entry wins.
    const Json rules = manifest()
                           .value("bankRules", Json::object())
                           .value(name.section(QLatin1Char('/'), 0, 0).toStdString(), Json());
    if (!rules.is_object() || !it->is_object())
        return *it;
    // The bank is the part of the name before the first slash. The merge works on top-level keys:
    // rules {a: 1, b: 2} with an entry {b: 3} give {a: 1, b: 3}, and a nested object in the entry
    // replaces the one from the rules whole.
    Json merged = rules;
    for (auto key = it->begin(); key != it->end(); ++key)
        merged[key.key()] = key.value();
    return merged;
}

// Bank files and the lists under check are read afresh here instead of through the caches, because
// a cached bank file no longer carries the problems found while reading it.
QList<GrammarBankProblem> GrammarBankRepository::validateAll()
{
    QList<GrammarBankProblem> problems;
    const Json &doc = manifest();
    problems += m_manifestProblems;
    const QStringList names = listNames();
    const QSet<QString> known(names.begin(), names.end());

    // Bank files: their rows name known lists, a topic id once per table.
    QSet<QString> referenced;
    QSet<QString> bankFiles{ kGrammarManifest };
    const Json banks = doc.value("banks", Json::array());
    if (!banks.is_array() || banks.empty())
        problems.append({ kGrammarManifest, {}, {}, QStringLiteral("the manifest names its bank files"), {} });
    for (const Json &b : banks) {
        const QString bank = b.is_string() ? toQString(b.get<std::string>()) : QString();
        const QString file = bank + QStringLiteral(".json");
        // Noted before the read, so a bank file that fails to parse is reported for that and not a
        // second time as a stray file at the end.
        bankFiles.insert(file);
        std::optional<Json> bankDoc = readJson(file, problems);
        if (!bankDoc)
            continue;
        auto refer = [&](const QString &name, const QString &where) {
            if (name.isEmpty())
                return;
            referenced.insert(name);
            if (!known.contains(name))
                problems.append(
                    { file, name, {}, QStringLiteral("every list a bank names has a manifest entry"), where });
        };
        // Starts empty for each bank, so the same topic id may appear in two banks. Rows without
        // an id are caught by the first test and do not count as duplicates of each other.
        QSet<QString> topics;
        for (const Json &row : bankDoc->value("dispatch", Json::array())) {
            const QString topicId = row.is_object() ? grammarText(row, "topicId") : QString();
            if (topicId.isEmpty())
                problems.append({ file, {}, {}, QStringLiteral("a dispatch row names its topic id"), {} });
            else if (topics.contains(topicId))
                problems.append({ file, {}, {}, QStringLiteral("a topic id once per dispatch table"), topicId });
            topics.insert(topicId);
            // grammarText gives an empty string for null and for a missing key alike, so the key
            // itself is tested: null is a deliberate empty answer, absence is a problem.
            if (row.is_object() && !row.contains("list"))
                problems.append(
                    { file, {}, {}, QStringLiteral("a dispatch row names its list (null: answered empty)"), topicId });
            if (row.is_object())
                refer(grammarText(row, "list"), topicId);
        }
        const Json functions = bankDoc->value("functions", Json::object());
        for (auto it = functions.begin(); it != functions.end(); ++it)
            refer(it->is_string() ? toQString(it->get<std::string>()) : QString(), toQString(it.key()));
        for (const Json &g : bankDoc->value("generators", Json::array())) {
            for (const Json &row : g.value("rows", Json::array()))
                refer(grammarText(row, "list"), grammarText(g, "function"));
        }
        refer(grammarText(*bankDoc, "default"), QStringLiteral("default"));
    }

    // Lists: pending ones have no file yet, present ones keep every rule and their shape.
    const GrammarBankValidator::ListLookup lookup = [this](const QString &name) -> const QList<GrammarQuestion> * {
        // Related lists come from the cache through loaded(); a pending one has no questions to
        // compare with and is answered with a null pointer.
        if (isPending(name))
            return nullptr;
        return &loaded(name).questions;
    };
    for (const QString &name : names) {
        const QString file = name + QStringLiteral(".json");
        problems += GrammarBankValidator::checkManifestEntry(name, shape(name));
        if (!referenced.contains(name))
            problems.append(
                { kGrammarManifest, name, {}, QStringLiteral("every list is reached from a bank file"), {} });
        // A pending list ends here, since it has no questions to parse or compare; a file already
        // present for it means the manifest lags behind.
        if (isPending(name)) {
            if (QFile::exists(pathOf(file)))
                problems.append({ file, name, {}, QStringLiteral("a pending list has no file"),
                    QStringLiteral("written lists drop \"status\": \"pending\" from the manifest") });
            continue;
        }
        QFile f(pathOf(file));
        if (!f.open(QIODevice::ReadOnly)) {
            problems.append({ file, name, {}, QStringLiteral("a present list has its file"), f.errorString() });
            continue;
        }
        GrammarBankValidator::ParsedList parsed = GrammarBankValidator::parseList(file, name, f.readAll());
        problems += parsed.problems;
        problems += GrammarBankValidator::checkShape(file, name, parsed.questions, shape(name), lookup);
    }

    // Files nobody reads are content that never reaches a learner.
    QDirIterator files(m_root, { QStringLiteral("*.json") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(m_root).relativeFilePath(files.next());
        if (bankFiles.contains(relative))
            continue;
        QString name = relative;
        // The five characters of ".json" come off so that the path matches a list name: "x/y.json"
        // becomes "x/y". Bank files were compared above with the ending still on.
        name.chop(5);
        if (!known.contains(name))
            problems.append(
                { relative, {}, {}, QStringLiteral("every file is a bank file or a list of the manifest"), {} });
    }
    return problems;
}
