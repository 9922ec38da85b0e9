/*
 * Turns the bytes of a level file into typed records and reports each broken rule as a problem.
 * parseFile checks the file's frame, then gives each level its own QuestLevelReader and passes it
 * to questReadLevel, which hands lists on to the point, question and pair readers. Reading goes on
 * after a fault so that one pass finds as many as it can, but a level with a fault is not
 * returned. checkShape is a second step for levels that parsed: it compares them with their
 * manifest entry.
 */
#include "modules/quest_learning/services/quest_level_validator.h"

#include "base/outside_json.h"

#include <QRegularExpression>
#include <QSet>

#include <string_view>

namespace {

// Holds the keys of literal and generated levels together; questReadLevel rejects the ones that do
// not fit the kind. A new stored key must be added here too, or each level that uses it is
// dropped.
const QStringList kQuestLevelKeys = { QStringLiteral("levelId"), QStringLiteral("levelName"),
    QStringLiteral("description"), QStringLiteral("iconCode"), QStringLiteral("color"), QStringLiteral("order"),
    QStringLiteral("requiredAccuracy"), QStringLiteral("isUnlocked"), QStringLiteral("knowledgePoints"),
    QStringLiteral("questions"), QStringLiteral("knowledgePointNumber"), QStringLiteral("pairs") };
const QStringList kQuestPointKeys
    = { QStringLiteral("pointId"), QStringLiteral("title"), QStringLiteral("content"), QStringLiteral("examples") };
const QStringList kQuestExampleKeys = { QStringLiteral("reroror"), QStringLiteral("chinese") };
const QStringList kQuestQuestionKeys = { QStringLiteral("questionId"), QStringLiteral("question"),
    QStringLiteral("options"), QStringLiteral("correctAnswer") };
const QStringList kQuestPairKeys = { QStringLiteral("q"), QStringLiteral("a") };

/// Collects the faults of one level while it is read; any fault drops the level.
class QuestLevelReader {
public:
    // Keeps a reference to the caller's problem list, which must outlive the reader. Use one
    // reader per level, because the failed flag is not reset.
    QuestLevelReader(const QString &file, QList<QuestLevelProblem> &problems) : m_file(file), m_problems(problems) { }

    // Faults raised before this call carry no level id, such as the one for a missing "levelId".
    void setLevel(const QString &levelId) { m_levelId = levelId; }
    bool failed() const { return m_failed; }

    // Records the fault and marks the level as failed, but does not stop the reading; the caller
    // goes on with a substitute value.
    void fault(const QString &item, const QString &rule, const QString &detail = {})
    {
        m_failed = true;
        m_problems.append({ m_file, m_levelId, item, rule, detail });
    }

    void unknownKeys(const Json &obj, const QStringList &known, const QString &item)
    {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (!known.contains(toQString(it.key())))
                fault(item, QStringLiteral("known keys only"), toQString(it.key()));
        }
    }

    // A JSON null counts as a missing key. The pointer leads into obj and is valid only as long as
    // the document.
    const Json *need(const Json &obj, const char *key, const QString &item)
    {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) {
            fault(item, QStringLiteral("the key is present"), QString::fromLatin1(key));
            return nullptr;
        }
        return &*it;
    }

    // The caller works out ok, guarding against null itself. A null value means that need has
    // reported the key already, so no second fault is added.
    bool kind(const Json *value, bool ok, const char *key, const char *expected, const QString &item)
    {
        if (!value)
            return false;
        if (!ok) {
            fault(item, QStringLiteral("the value has its kind"),
                QStringLiteral("%1 is %2, not %3")
                    .arg(QLatin1String(key), QLatin1String(jsonTypeName(*value)), QLatin1String(expected)));
            return false;
        }
        return true;
    }

    // A value of the wrong kind gives an empty string. Text of blanks only is a fault too, but is
    // returned as stored, since nothing is trimmed.
    QString text(const Json &obj, const char *key, const QString &item)
    {
        const Json *v = need(obj, key, item);
        if (!kind(v, v && v->is_string(), key, "string", item))
            return {};
        QString s = toQString(v->get<std::string>());
        if (s.trimmed().isEmpty())
            fault(item, QStringLiteral("no text is empty"), QString::fromLatin1(key));
        return s;
    }

    // The 0 after a fault looks like a stored 0; only failed() tells them apart.
    int integer(const Json &obj, const char *key, const QString &item)
    {
        const Json *v = need(obj, key, item);
        if (!kind(v, v && (v->is_number_integer() || v->is_number_unsigned()), key, "integer", item))
            return 0;
        return v->get<int>();
    }

    // False stands for a stored false as well as for a fault.
    bool boolean(const Json &obj, const char *key, const QString &item)
    {
        const Json *v = need(obj, key, item);
        return kind(v, v && v->is_boolean(), key, "boolean", item) && v->get<bool>();
    }

    /// "0x" followed by hexadecimal digits, at most `digits` of them.
    quint32 hex(const Json &obj, const char *key, int digits, const QString &item)
    {
        const QString s = text(obj, key, item);
        // Capital digits only, so "0x1f600" fails. At most eight digits keeps the value within 32
        // bits.
        static const QRegularExpression re(QStringLiteral("^0x[0-9A-F]{1,8}$"));
        // A missing or empty text was reported by text, so it gets no second fault here.
        if (s.isEmpty())
            return 0;
        // The two characters of "0x" are taken off before counting: with digits = 5, "0x1F600" has
        // 7 - 2 = 5 and passes, while "0x1F6000" has 6 and fails.
        if (!re.match(s).hasMatch() || s.size() - 2 > digits) {
            fault(item, QStringLiteral("a hexadecimal code"), QStringLiteral("%1 = %2").arg(QLatin1String(key), s));
            return 0;
        }
        return s.mid(2).toUInt(nullptr, 16);
    }

    // Null means that the fault is already recorded, so callers just skip the list.
    const Json *array(const Json &obj, const char *key, const QString &item)
    {
        const Json *v = need(obj, key, item);
        return kind(v, v && v->is_array(), key, "array", item) ? v : nullptr;
    }

    // For list elements, which have no key of their own: what names the element in the message.
    bool object(const Json &value, const char *what, const QString &item)
    {
        if (value.is_object())
            return true;
        fault(item, QStringLiteral("the value has its kind"),
            QStringLiteral("%1 is %2, not object").arg(QLatin1String(what), QLatin1String(jsonTypeName(value))));
        return false;
    }

private:
    QString m_file;
    QString m_levelId;
    QList<QuestLevelProblem> &m_problems;
    bool m_failed = false;
};

/// Ids "<prefix>_<k>_<i>": one k for the whole list, i running from 1. Returns k, or -1.
int questCheckIds(QuestLevelReader &r, const QStringList &ids, const QString &prefix)
{
    // The prefix goes into the pattern unescaped, so it must hold no characters special to regular
    // expressions; the callers pass "kp" and "q".
    const QRegularExpression re(QStringLiteral("^%1_(\\d+)_(\\d+)$").arg(prefix));
    QSet<QString> seen;
    int number = -1;
    for (int i = 0; i < ids.size(); ++i) {
        const QString &id = ids[i];
        if (seen.contains(id)) {
            r.fault(id, QStringLiteral("an id occurs once in its level"));
            // A repeated id gets this fault alone; checking its position as well would report the
            // same mistake twice.
            continue;
        }
        seen.insert(id);
        const QRegularExpressionMatch m = re.match(id);
        if (!m.hasMatch()) {
            r.fault(id, QStringLiteral("the id has the form %1_<n>_<i>").arg(prefix));
            continue;
        }
        const int k = m.captured(1).toInt();
        // The first well-formed id sets the number for the list. With kp_3_1, kp_3_2 and kp_4_3 it
        // is 3, and the third id is at fault.
        if (number < 0)
            number = k;
        else if (k != number)
            r.fault(id, QStringLiteral("every id of a level carries one number"), QString::number(number));
        // i also counts the ids skipped above, so one malformed id does not shift the expected
        // position of those after it.
        if (m.captured(2).toInt() != i + 1)
            r.fault(id, QStringLiteral("the ids run from 1 in stored order"), QString::number(i + 1));
    }
    return number;
}

void questReadPoints(QuestLevelReader &r, const Json &list, QuestStoredLevel &level)
{
    QStringList ids;
    for (const Json &p : list) {
        if (!r.object(p, "knowledge point", {}))
            continue;
        KnowledgePointModel point;
        // Read first because it names the point in the faults that follow; a fault in the id
        // itself has no item name.
        point.pointId = r.text(p, "pointId", {});
        r.unknownKeys(p, kQuestPointKeys, point.pointId);
        point.title = r.text(p, "title", point.pointId);
        point.content = r.text(p, "content", point.pointId);
        if (const Json *examples = r.array(p, "examples", point.pointId)) {
            // An empty array has the right kind, so it needs a check of its own.
            if (examples->empty())
                r.fault(point.pointId, QStringLiteral("a knowledge point has examples"));
            for (const Json &e : *examples) {
                if (!r.object(e, "example", point.pointId))
                    continue;
                r.unknownKeys(e, kQuestExampleKeys, point.pointId);
                ExampleModel example;
                example.reroror = r.text(e, "reroror", point.pointId);
                example.chinese = r.text(e, "chinese", point.pointId);
                point.examples.append(example);
            }
        }
        // Added even when the id is empty or malformed, to keep the list in step with the
        // positions questCheckIds expects. A half-read point does no harm, since its fault drops
        // the whole level.
        ids << point.pointId;
        level.knowledgePoints.append(point);
    }
    questCheckIds(r, ids, QStringLiteral("kp"));
}

void questReadQuestions(QuestLevelReader &r, const Json &list, QuestStoredLevel &level)
{
    QStringList ids;
    for (const Json &q : list) {
        if (!r.object(q, "question", {}))
            continue;
        QuestionModel question;
        question.questionId = r.text(q, "questionId", {});
        // Refers into question, so it stays valid until the end of this pass; append below stores
        // a copy.
        const QString &id = question.questionId;
        r.unknownKeys(q, kQuestQuestionKeys, id);
        question.question = r.text(q, "question", id);
        question.correctAnswer = r.text(q, "correctAnswer", id);
        if (const Json *options = r.array(q, "options", id)) {
            for (const Json &o : *options) {
                if (!o.is_string()) {
                    r.fault(id, QStringLiteral("the value has its kind"),
                        QStringLiteral("an option is %1, not string").arg(QLatin1String(jsonTypeName(o))));
                    // The option is left out of the record but still counts in options->size()
                    // below, so four entries with one number among them give a kind fault and no
                    // count fault.
                    continue;
                }
                question.options << toQString(o.get<std::string>());
            }
            if (options->size() != 4)
                r.fault(id, QStringLiteral("a question has four options"), QString::number(options->size()));
            // The set folds equal texts together: A, B, B, C gives 3 against 4. The comparison is
            // exact, so a difference in case or blanks makes two options distinct.
            if (QSet<QString>(question.options.begin(), question.options.end()).size() != question.options.size())
                r.fault(id, QStringLiteral("the options are distinct"));
            for (const QString &o : question.options) {
                if (o.trimmed().isEmpty())
                    r.fault(id, QStringLiteral("no text is empty"), QStringLiteral("an option"));
            }
            // Catches an answer that is absent as well as one that occurs twice. An empty answer
            // was reported when it was read.
            if (!question.correctAnswer.isEmpty() && question.options.count(question.correctAnswer) != 1)
                r.fault(id, QStringLiteral("the answer is one of the options"), question.correctAnswer);
        }
        ids << id;
        level.questions.append(question);
    }
    questCheckIds(r, ids, QStringLiteral("q"));
}

void questReadPairs(QuestLevelReader &r, const Json &list, QuestStoredLevel &level)
{
    int index = 0;
    for (const Json &p : list) {
        // Pairs have no ids, so their place from 1 names them. The index moves on before the kind
        // check, so a pair that is not an object keeps its number and later pairs keep theirs.
        const QString item = QStringLiteral("pair %1").arg(++index);
        if (!r.object(p, "pair", item))
            continue;
        r.unknownKeys(p, kQuestPairKeys, item);
        // Braces evaluate from left to right, so a fault in "q" is listed before one in "a".
        level.pairs.append({ r.text(p, "q", item), r.text(p, "a", item) });
    }
}

// Reads one level of either kind. The caller shares levelIds across the whole file so that repeats
// are found; a level with a fault gives nullopt, and its faults are in the reader's list.
std::optional<QuestStoredLevel> questReadLevel(QuestLevelReader &r, const Json &obj, QSet<QString> &levelIds)
{
    QuestStoredLevel level;
    level.levelId = r.text(obj, "levelId", {});
    r.setLevel(level.levelId);
    // levelNumber relies on this form when it cuts off the prefix and reads the rest as a number.
    static const QRegularExpression idRe(QStringLiteral("^level_\\d+$"));
    if (!level.levelId.isEmpty() && !idRe.match(level.levelId).hasMatch())
        r.fault({}, QStringLiteral("the id has the form level_<n>"));
    // The first level with an id is unaffected and the later one is dropped. The id is noted even
    // if the first level turns out faulty, so the later one does not take its place.
    if (levelIds.contains(level.levelId))
        r.fault({}, QStringLiteral("a level occurs once in its file"));
    levelIds.insert(level.levelId);
    r.unknownKeys(obj, kQuestLevelKeys, {});
    level.levelName = r.text(obj, "levelName", {});
    // Five hexadecimal digits reach 0xFFFFF at most, so the cast to int loses nothing.
    level.iconCode = int(r.hex(obj, "iconCode", 5, {}));
    level.color = r.hex(obj, "color", 8, {});
    level.order = r.integer(obj, "order", {});
    level.requiredAccuracy = r.integer(obj, "requiredAccuracy", {});
    // Both ends are allowed. After a fault in integer the value is 0, which passes and so adds no
    // second fault.
    if (level.requiredAccuracy < 0 || level.requiredAccuracy > 100)
        r.fault({}, QStringLiteral("the pass mark is a percentage"), QString::number(level.requiredAccuracy));
    level.isUnlocked = r.boolean(obj, "isUnlocked", {});

    // The presence of "pairs" alone decides the kind, whatever its value; a null or wrong value is
    // then reported by array.
    const bool generated = obj.contains("pairs");
    if (generated) {
        level.knowledgePointNumber = r.integer(obj, "knowledgePointNumber", {});
        for (const char *key : { "description", "knowledgePoints", "questions" }) {
            // These keys are in kQuestLevelKeys, so unknownKeys lets them through and the mix of
            // kinds has to be caught here.
            if (obj.contains(key))
                r.fault({}, QStringLiteral("a generated level stores only its pairs"), QString::fromLatin1(key));
        }
        if (const Json *pairs = r.array(obj, "pairs", {}))
            questReadPairs(r, *pairs, level);
    } else {
        level.description = r.text(obj, "description", {});
        if (obj.contains("knowledgePointNumber"))
            r.fault({}, QStringLiteral("a literal level stores its knowledge points"),
                QStringLiteral("knowledgePointNumber"));
        if (const Json *points = r.array(obj, "knowledgePoints", {}))
            questReadPoints(r, *points, level);
        if (const Json *questions = r.array(obj, "questions", {}))
            questReadQuestions(r, *questions, level);
    }
    // Tested only at the end, so that the faults of all parts are collected before the level is
    // given up.
    if (r.failed())
        return std::nullopt;
    return level;
}

// Unlike the reader's text, this reports nothing: a missing key and a value of another kind both
// give an empty string, and the caller decides what that means.
QString questJsonText(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// Gives nullopt for a missing key and for a value of another kind; checkShape takes that as no
// expectation.
std::optional<int> questJsonInt(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    if (it == obj.end() || !(it->is_number_integer() || it->is_number_unsigned()))
        return std::nullopt;
    return it->get<int>();
}

} // namespace

// Joins only the parts that are filled, for example "intro.json level_3 item kp_3_2: no text is
// empty: title". Without level and item it is just the file, the rule and the detail.
QString QuestLevelProblem::text() const
{
    QString s = file;
    if (!levelId.isEmpty())
        s += QLatin1Char(' ') + levelId;
    if (!itemId.isEmpty())
        s += QStringLiteral(" item ") + itemId;
    s += QStringLiteral(": ") + rule;
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

int QuestStoredLevel::levelNumber() const
{
    // For "level_12" the first 6 characters go and "12" gives 12. An id without a number there
    // gives 0.
    return levelId.mid(int(std::string_view("level_").size())).toInt();
}

// A fault in the frame (unreadable JSON, no object at the top, no "levels" array) ends the reading
// with no levels. A fault inside one level costs that level only.
QuestLevelValidator::ParsedFile QuestLevelValidator::parseFile(const QString &file, const QByteArray &bytes)
{
    ParsedFile result;
    std::string why;
    const Json doc = parseOutsideJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), why);
    if (doc.is_discarded()) {
        result.problems.append({ file, {}, {}, QStringLiteral("readable JSON"), QString::fromStdString(why) });
        return result;
    }
    if (!doc.is_object()) {
        result.problems.append({ file, {}, {}, QStringLiteral("the file is a JSON object"), {} });
        return result;
    }
    result.provider = questJsonText(doc, "provider");
    // Recorded without returning, so the levels of a file that names no provider are still read.
    if (result.provider.isEmpty())
        result.problems.append({ file, {}, {}, QStringLiteral("the file names its provider"), {} });
    auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array()) {
        result.problems.append({ file, {}, {}, QStringLiteral("the file has a \"levels\" array"), {} });
        return result;
    }
    QSet<QString> levelIds;
    int index = 0;
    for (const Json &obj : *levels) {
        ++index;
        // A new reader for each level, so a fault in one does not mark the next as failed; they
        // all write to the same problem list.
        QuestLevelReader reader(file, result.problems);
        if (!obj.is_object()) {
            // There is no id to report, so the place in the array, counted from 1, names the
            // level.
            reader.fault(QStringLiteral("level %1").arg(index), QStringLiteral("the value has its kind"),
                QStringLiteral("a level is %1, not object").arg(QLatin1String(jsonTypeName(obj))));
            continue;
        }
        if (std::optional<QuestStoredLevel> level = questReadLevel(reader, obj, levelIds))
            result.levels.append(*level);
    }
    return result;
}

// A manifest key that is not listed here is a fault in checkShape, which makes the repository
// leave the level out.
const QStringList &QuestLevelValidator::shapeKeys()
{
    static const QStringList keys = { QStringLiteral("levelId"), QStringLiteral("questionNumber"),
        QStringLiteral("pointNumber"), QStringLiteral("knowledgePoints"), QStringLiteral("examples"),
        QStringLiteral("questions"), QStringLiteral("pairs"), QStringLiteral("answerAt") };
    return keys;
}

// Expects a level that came out of parseFile, whose ids and answers are already in order. An empty
// result means that the level fits its entry.
QList<QuestLevelProblem> QuestLevelValidator::checkShape(
    const QString &file, const QuestStoredLevel &level, const Json &shape)
{
    QList<QuestLevelProblem> problems;
    auto fault = [&](const QString &item, const QString &rule, const QString &detail) {
        problems.append({ file, level.levelId, item, rule, detail });
    };
    if (!shape.is_object()) {
        fault({}, QStringLiteral("every level has a manifest entry"), {});
        // Nothing below can be looked up in a value that is not an object.
        return problems;
    }
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        if (!shapeKeys().contains(toQString(it.key())))
            fault({}, QStringLiteral("the manifest entry has known keys only"), toQString(it.key()));
    }
    // A count that the entry lacks is not checked. With 10 in the entry and 9 in the level the
    // detail reads "9, not 10".
    auto expectCount = [&](const char *key, qsizetype actual) {
        const std::optional<int> want = questJsonInt(shape, key);
        if (want && *want != actual)
            fault({}, QStringLiteral("the level holds its count of %1").arg(QLatin1String(key)),
                QStringLiteral("%1, not %2").arg(actual).arg(*want));
    };
    // Takes the shared number out of an id: "kp_12_3" gives 12. An id that does not match would
    // give 0, but questCheckIds has already required the form.
    const QRegularExpression numberRe(QStringLiteral("^[a-z]+_(\\d+)_"));
    auto idNumber = [&](const QString &id) { return numberRe.match(id).captured(1).toInt(); };

    if (level.isGenerated()) {
        expectCount("pairs", level.pairs.size());
        if (std::optional<int> k = questJsonInt(shape, "pointNumber"); k && *k != level.knowledgePointNumber)
            fault({}, QStringLiteral("the knowledge point carries its number"),
                QString::number(level.knowledgePointNumber));
        QSet<QString> answers;
        // Needs at least one character between two double quotes, so a prompt holding only ""
        // fails.
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        for (int i = 0; i < level.pairs.size(); ++i) {
            const QString item = QStringLiteral("pair %1").arg(i + 1);
            if (answers.contains(level.pairs[i].a))
                fault(item, QStringLiteral("the answers of a generated level are distinct"), level.pairs[i].a);
            answers.insert(level.pairs[i].a);
            if (!quoted.match(level.pairs[i].q).hasMatch())
                fault(item, QStringLiteral("a prompt quotes its Reroror text"), level.pairs[i].q);
        }
        // A generated level has no stored points or questions, so the checks below do not apply to
        // it.
        return problems;
    }

    expectCount("knowledgePoints", level.knowledgePoints.size());
    expectCount("questions", level.questions.size());
    // The entry gives one total for the level, not a count for each point: three points with 2, 2
    // and 3 examples make 7.
    qsizetype examples = 0;
    for (const KnowledgePointModel &p : level.knowledgePoints)
        examples += p.examples.size();
    expectCount("examples", examples);
    if (std::optional<int> k = questJsonInt(shape, "pointNumber")) {
        for (const KnowledgePointModel &p : level.knowledgePoints) {
            if (idNumber(p.pointId) != *k)
                fault(p.pointId, QStringLiteral("the knowledge point ids carry their number"), QString::number(*k));
        }
    }
    // Checked apart from "pointNumber" because the questions of a level may carry another number
    // than its points.
    if (std::optional<int> k = questJsonInt(shape, "questionNumber")) {
        for (const QuestionModel &q : level.questions) {
            if (idNumber(q.questionId) != *k)
                fault(q.questionId, QStringLiteral("the question ids carry their number"), QString::number(*k));
        }
    }
    // The stored answer comes first unless the entry names another place for a question.
    const Json answerAt
        = shape.contains("answerAt") && shape["answerAt"].is_object() ? shape["answerAt"] : Json::object();
    for (const QuestionModel &q : level.questions) {
        // Places count from 0 in the manifest and from 1 in the message. With "q_5_2": 2 the
        // answer must be the third option; if it comes first, the detail reads "option 1, not 3".
        const int want = questJsonInt(answerAt, q.questionId.toStdString().c_str()).value_or(0);
        const qsizetype at = q.options.indexOf(q.correctAnswer);
        if (at != want)
            fault(q.questionId, QStringLiteral("the stored answer sits at its place"),
                QStringLiteral("option %1, not %2").arg(at + 1).arg(want + 1));
    }
    return problems;
}
