/*
 * Turns the bytes of a question list into checked questions and compares the result with what the
 * manifest says about that list. parseList applies the rules that hold for a question on its own
 * and leaves out those that break them; checkShape then takes the kept questions and runs the
 * manifest-driven checks in turn, while checkManifestEntry looks at a manifest entry alone, for
 * sums and positions that contradict each other. Findings gather in a GrammarShapeReport passed by
 * reference through the helpers, so a broken rule is recorded and the work goes on. Positions in
 * the manifest count from 1, so the helpers read position p as qs[p - 1]. A JSON exception from a
 * malformed entry ends the remaining checks of that entry and becomes one more finding.
 */
#include "modules/grammar/services/grammar_bank_validator.h"

#include "base/outside_json.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>

namespace {

// Five underscores. QString::count counts overlapping matches, so a run of six counts as two gaps
// in the fillInOneGap check, while the fillInBlankOnce check measures whole runs instead.
const QString kGrammarGap = QStringLiteral("_____");

// Collects the findings for one list. The file and list names are held by reference, so both
// strings must outlive the report; the callers below pass their own parameters or a static.
struct GrammarShapeReport {
    const QString &file;
    const QString &list;
    QList<GrammarBankProblem> problems;

    // An empty questionId marks a finding about the list as a whole, and
    // GrammarBankProblem::text() then leaves the question part out.
    void add(const QString &questionId, const QString &rule, const QString &detail)
    {
        problems.append(GrammarBankProblem{ file, list, questionId, rule, detail });
    }
};

// Writes a spread for a message: 5, 3, 2, 0 becomes "5/3/2/0", in the order of the answer index.
QString grammarJoinInts(const QList<qint64> &values)
{
    QStringList parts;
    for (qint64 v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char('/'));
}

// Entries that are not whole numbers are dropped without a report, so [3, "x", 2] gives 3 and 2. A
// spread with such an entry comes out shorter than the counted one and therefore fails the
// comparison in grammarCheckCounts.
QList<qint64> grammarIntList(const Json &value)
{
    QList<qint64> out;
    if (!value.is_array())
        return out;
    for (const Json &v : value) {
        if (v.is_number_integer())
            out << v.get<qint64>();
    }
    return out;
}

// Works like grammarIntList for texts: what is not an array gives an empty list, and entries of
// another type are dropped, which moves the later ones forward.
QStringList grammarTextList(const Json &value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &v : value) {
        if (v.is_string())
            out << toQString(v.get<std::string>());
    }
    return out;
}

// A number of the shape as an int. One beyond int's range is no readable entry (its cast would be
// undefined); a fraction is cut as before.
int grammarInt(const Json &v)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // The unsigned test has to come first, because is_number_integer() is also true for unsigned
    // values. A huge unsigned number read as qint64 could turn negative and pass the range test
    // below.
    if (v.is_number_unsigned()) {
        if (v.get<quint64>() <= quint64(highest))
            return int(v.get<quint64>());
    } else if (v.is_number_integer()) {
        const qint64 n = v.get<qint64>();
        if (n >= lowest && n <= highest)
            return int(n);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // The cast cuts toward zero, so values up to one beyond either end still fit: 2147483647.5
        // becomes 2147483647. Both bounds are exact in a double. NaN fails both comparisons and
        // goes on to the throw.
        if (d > double(lowest) - 1 && d < double(highest) + 1)
            return int(d);
    }
    // Reached for a number out of range and for a value that is no number at all. The type derives
    // from Json::exception, so the catch blocks in checkManifestEntry and checkShape turn it into
    // a finding.
    throw Json::out_of_range::create(406, "a whole number within int is expected", nullptr);
}

/// The member `key` as above; `absent` when there is none.
int grammarInt(const Json &obj, const char *key, int absent)
{
    // The default stands in only for a missing key. A key that is present with a text or null
    // value still throws, and so does an obj that is not an object.
    return grammarInt(obj.value(key, Json(absent)));
}

// Reads one question object; on a broken field names the rule and gives nothing.
std::optional<GrammarQuestion> grammarReadQuestion(const Json &item, int position, GrammarShapeReport &report)
{
    // "#3" names the third item of the file in messages until a usable id is found, so a question
    // without an id can still be located.
    const QString where = QStringLiteral("#%1").arg(position);
    if (!item.is_object()) {
        report.add(where, QStringLiteral("question is an object"), QStringLiteral("found %1").arg(jsonTypeName(item)));
        return std::nullopt;
    }
    // This id is for the messages only. The id that goes into the question is read again through
    // text() below, which also refuses one made of blanks.
    QString id = where;
    if (auto it = item.find("id"); it != item.end() && it->is_string() && !it->get<std::string>().empty())
        id = toQString(it->get<std::string>());

    static const char *const known[] = { "id", "topicId", "question", "options", "correctIndex", "explanation" };
    for (auto it = item.begin(); it != item.end(); ++it) {
        // An unknown field is reported but does not clear ok, so a question whose sole problem is
        // an extra field is still kept.
        if (std::find_if(std::begin(known), std::end(known), [&](const char *k) { return it.key() == k; })
            == std::end(known))
            report.add(id, QStringLiteral("known fields only"),
                QStringLiteral("unknown field \"%1\"").arg(toQString(it.key())));
    }

    // Failures are collected in ok instead of returning at the first one, so a single run reports
    // the broken fields of a question together.
    bool ok = true;
    // Gives the text of a required field. A missing field, another type or a text of blanks clears
    // ok; a good value is returned untrimmed, so leading and trailing spaces survive into the
    // question.
    auto text = [&](const char *key) -> QString {
        auto it = item.find(key);
        if (it == item.end() || !it->is_string()) {
            report.add(id, QStringLiteral("field %1 is text").arg(QLatin1String(key)),
                it == item.end() ? QStringLiteral("missing") : QStringLiteral("found %1").arg(jsonTypeName(*it)));
            ok = false;
            return {};
        }
        QString value = toQString(it->get<std::string>());
        if (value.trimmed().isEmpty()) {
            report.add(id, QStringLiteral("no empty field"), QStringLiteral("%1 is empty").arg(QLatin1String(key)));
            ok = false;
        }
        return value;
    };
    QString qid = text("id");
    QString topicId = text("topicId");
    QString question = text("question");
    QString explanation = text("explanation");

    QStringList options;
    auto opts = item.find("options");
    if (opts == item.end() || !opts->is_array()) {
        report.add(id, QStringLiteral("field options is a list of texts"),
            opts == item.end() ? QStringLiteral("missing") : QStringLiteral("found %1").arg(jsonTypeName(*opts)));
        ok = false;
    } else {
        // A non-text option is left out of the list, which affects what follows: of four entries
        // with one number among them three remain, so "2 or 4 options" is reported as well, and
        // the option numbers in later messages count the kept texts.
        for (const Json &o : *opts) {
            if (!o.is_string()) {
                report.add(id, QStringLiteral("field options is a list of texts"),
                    QStringLiteral("an option is %1").arg(jsonTypeName(o)));
                ok = false;
                continue;
            }
            options << toQString(o.get<std::string>());
        }
        if (options.size() != 2 && options.size() != 4) {
            report.add(id, QStringLiteral("2 or 4 options"), QStringLiteral("has %1").arg(options.size()));
            ok = false;
        }
        for (int i = 0; i < options.size(); ++i) {
            if (options[i].trimmed().isEmpty()) {
                report.add(id, QStringLiteral("no empty field"), QStringLiteral("option %1 is empty").arg(i));
                ok = false;
            }
            // Compares an option with those before it, so a clash of options 1 and 3 is reported
            // once, when i is 3. The comparison is exact: a difference in case or spacing makes
            // two options distinct.
            for (int j = 0; j < i; ++j) {
                if (options[i] == options[j]) {
                    report.add(id, QStringLiteral("distinct options"),
                        QStringLiteral("options %1 and %2 are both \"%3\"").arg(j).arg(i).arg(options[i]));
                    ok = false;
                }
            }
        }
    }

    qint64 correct = -1;
    auto ci = item.find("correctIndex");
    // A value written as 1.0 is stored as a floating-point number and is refused here, even though
    // it is whole.
    if (ci == item.end() || !ci->is_number_integer()) {
        report.add(id, QStringLiteral("field correctIndex is a whole number"),
            ci == item.end() ? QStringLiteral("missing") : QStringLiteral("found %1").arg(jsonTypeName(*ci)));
        ok = false;
    } else {
        correct = ci->get<qint64>();
        // The bound is the number of texts kept above. When the options are missing altogether,
        // that number is 0 and a valid-looking index is reported too, as "index 0 of 0 options".
        if (correct < 0 || correct >= options.size()) {
            report.add(id, QStringLiteral("correct index within the options"),
                QStringLiteral("index %1 of %2 options").arg(correct).arg(options.size()));
            ok = false;
        }
    }
    // A question that gets past this point has four non-blank texts, 2 or 4 distinct options and a
    // right index inside them. grammarCheckCounts indexes its arrays by that index and depends on
    // this.
    if (!ok)
        return std::nullopt;
    return GrammarQuestion(qid, topicId, question, options, correct, explanation);
}

// --- shape checks -------------------------------------------------------------------------------

struct GrammarBlock {
    int from = 1;
    int to = 0;
    Json want;
    bool ownCounts = true; ///< the block states counts of its own (not the list's)
};

// Gives the runs that grammarCheckBlocks walks. Without a "blocks" array the whole shape serves as
// one block over the list, so "prefix", "first", "topicId" and "ids" work the same at the top
// level and inside a block. A block without "to" runs to the end of the list; an empty array gives
// no blocks, and then no id is checked.
QList<GrammarBlock> grammarBlocks(const Json &shape, int count)
{
    QList<GrammarBlock> blocks;
    if (auto it = shape.find("blocks"); it != shape.end() && it->is_array()) {
        for (const Json &b : *it)
            blocks.append(GrammarBlock{ grammarInt(b, "from", 1), grammarInt(b, "to", count), b, true });
    } else {
        // ownCounts is false because checkShape compares the list's own counts itself; true would
        // report a wrong count twice.
        blocks.append(GrammarBlock{ 1, count, shape, false });
    }
    return blocks;
}

// Tallies the questions from position from to position to, both included, and compares the tallies
// with the keys that want contains. A four-option question whose right index is 2 adds one to
// four, correct4[2] and correctAll[2]. The scope text opens the messages, so the same finding can
// be told apart for a block and for the list.
void grammarCheckCounts(
    GrammarShapeReport &r, const QList<GrammarQuestion> &qs, int from, int to, const Json &want, const QString &scope)
{
    int four = 0;
    int two = 0;
    QList<qint64> correct4{ 0, 0, 0, 0 };
    QList<qint64> correct2{ 0, 0 };
    QList<qint64> correctAll{ 0, 0, 0, 0 };
    // Both ends are held inside the list, so a block reaching past the last question counts those
    // that exist and shows up as too few.
    for (int p = std::max(from, 1); p <= to && p <= qs.size(); ++p) {
        const GrammarQuestion &q = qs[p - 1];
        // The array indexes rest on what grammarReadQuestion let through: a right index of 0 to 3,
        // and of 0 or 1 when there are two options.
        ++correctAll[int(q.correctIndex())];
        if (q.options().size() == 4) {
            ++four;
            ++correct4[int(q.correctIndex())];
        } else {
            ++two;
            ++correct2[int(q.correctIndex())];
        }
    }
    // A key that is absent states no expectation. The contains() test must stay in front, since
    // operator[] on a const Json with a missing key is undefined behaviour.
    if (want.contains("four") && grammarInt(want["four"]) != four)
        r.add({}, QStringLiteral("four-option questions"),
            QStringLiteral("%1 %2, expected %3").arg(scope).arg(four).arg(grammarInt(want["four"])));
    if (want.contains("two") && grammarInt(want["two"]) != two)
        r.add({}, QStringLiteral("two-option questions"),
            QStringLiteral("%1 %2, expected %3").arg(scope).arg(two).arg(grammarInt(want["two"])));
    // Spreads are compared as whole lists, so the manifest must give four numbers here and in
    // correctAll, and two in correct2, zeros included.
    if (want.contains("correct4") && grammarIntList(want["correct4"]) != correct4)
        r.add({}, QStringLiteral("spread of right answers (four options, index 0/1/2/3)"),
            QStringLiteral("%1 %2, expected %3")
                .arg(scope, grammarJoinInts(correct4), grammarJoinInts(grammarIntList(want["correct4"]))));
    if (want.contains("correctAll") && grammarIntList(want["correctAll"]) != correctAll)
        r.add({}, QStringLiteral("spread of right answers (index 0/1/2/3)"),
            QStringLiteral("%1 %2, expected %3")
                .arg(scope, grammarJoinInts(correctAll), grammarJoinInts(grammarIntList(want["correctAll"]))));
    if (want.contains("correct2") && grammarIntList(want["correct2"]) != correct2)
        r.add({}, QStringLiteral("spread of right answers (two options, index 0/1)"),
            QStringLiteral("%1 %2, expected %3")
                .arg(scope, grammarJoinInts(correct2), grammarJoinInts(grammarIntList(want["correct2"]))));
}

// Checks the ids and topic ids of a list, block by block. An id is judged by the strictest
// information the block gives: the listed ids first, then the prefix with a running number, and
// otherwise just the general form.
void grammarCheckBlocks(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape)
{
    // The first group is greedy, so a prefix may itself contain underscores: "a_b_12" splits into
    // "a_b" and 12. The number starts at 1 and has no leading zero, so "a_0" and "a_07" do not
    // match.
    static const QRegularExpression idForm(QStringLiteral("^(.+)_([1-9][0-9]*)$"));
    const QList<GrammarBlock> blocks = grammarBlocks(shape, int(qs.size()));
    for (const GrammarBlock &b : blocks) {
        const QString scope = QStringLiteral("positions %1-%2:").arg(b.from).arg(b.to);
        const QString prefix = toQString(b.want.value("prefix", std::string()));
        const QString topicId = toQString(b.want.value("topicId", std::string()));
        const int first = grammarInt(b.want, "first", 1);
        const QStringList ids = grammarTextList(b.want.value("ids", Json::array()));
        // Positions count from 1: a block said to start before the list starts with it.
        for (int p = std::max(b.from, 1); p <= b.to && p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            if (!ids.isEmpty()) {
                // value() gives an empty text past the end of the list, so a block with more
                // positions than listed ids reports the surplus questions instead of reading out
                // of bounds.
                if (q.id() != ids.value(p - b.from))
                    r.add(q.id(), QStringLiteral("ids as listed"),
                        QStringLiteral("position %1 should be \"%2\"").arg(p).arg(ids.value(p - b.from)));
            } else if (!prefix.isEmpty()) {
                // The number runs from first at the block's start: with prefix "g", from 11 and
                // first 1, position 12 must be "g_2". The sum is done in 64 bits because first may
                // be close to the largest int.
                const QString want = QStringLiteral("%1_%2").arg(prefix).arg(qint64(first) + p - b.from);
                if (q.id() != want)
                    r.add(q.id(), QStringLiteral("ids are the prefix and a number counted in list order"),
                        QStringLiteral("position %1 should be \"%2\"").arg(p).arg(want));
            } else if (!idForm.match(q.id()).hasMatch()) {
                r.add(q.id(), QStringLiteral("ids are a prefix, \"_\" and a number"),
                    QStringLiteral("position %1").arg(p));
            }
            if (!topicId.isEmpty() && q.topicId() != topicId)
                r.add(q.id(), QStringLiteral("topic id of the block"),
                    QStringLiteral("\"%1\", expected \"%2\"").arg(q.topicId(), topicId));
        }
        if (b.ownCounts)
            grammarCheckCounts(r, qs, b.from, b.to, b.want, scope);
    }
}

// Checks where the right answers stand, from three independent keys: "correctIndexes" gives an
// index per question in list order, "correctAt" groups positions under an index, and
// "correctOptions" names the text of the right option.
void grammarCheckCorrectPositions(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape)
{
    if (auto it = shape.find("correctIndexes"); it != shape.end()) {
        for (int i = 0; i < int(it->size()) && i < qs.size(); ++i) {
            const Json &want = (*it)[i];
            // An entry that is not a whole number, such as null, leaves its question unchecked
            // while still holding its place in the order.
            if (want.is_number_integer() && want.get<qint64>() != qs[i].correctIndex())
                r.add(qs[i].id(), QStringLiteral("right answer at its place"),
                    QStringLiteral("index %1, expected %2").arg(qs[i].correctIndex()).arg(want.get<qint64>()));
        }
    }
    // The keys are answer indexes and the values are positions. With {"0": [1, 4], "2": [3]} and
    // "othersCorrect" 1, questions 1 and 4 must have index 0, question 3 index 2 and the rest
    // index 1.
    if (auto it = shape.find("correctAt"); it != shape.end()) {
        QSet<int> named;
        for (auto e = it->begin(); e != it->end(); ++e) {
            const qint64 index = QString::fromStdString(e.key()).toLongLong();
            for (qint64 p : grammarIntList(e.value())) {
                named.insert(int(p));
                if (p >= 1 && p <= qs.size() && qs[p - 1].correctIndex() != index)
                    r.add(qs[p - 1].id(), QStringLiteral("right answer at its place"),
                        QStringLiteral("index %1, expected %2").arg(qs[p - 1].correctIndex()).arg(index));
            }
        }
        // This has to follow the loop above, since named must be complete before a question can
        // count as one of the others. "othersCorrect" has no effect without "correctAt".
        if (shape.contains("othersCorrect")) {
            const qint64 others = grammarInt(shape["othersCorrect"]);
            for (int p = 1; p <= qs.size(); ++p) {
                if (!named.contains(p) && qs[p - 1].correctIndex() != others)
                    r.add(qs[p - 1].id(), QStringLiteral("right answer at its place"),
                        QStringLiteral("index %1, expected %2 (not a named position)")
                            .arg(qs[p - 1].correctIndex())
                            .arg(others));
            }
        }
    }
    if (auto it = shape.find("correctOptions"); it != shape.end()) {
        // Named questions whose right option is a given text (a catch-all answer, for example).
        for (auto e = it->begin(); e != it->end(); ++e) {
            // A key that is no number converts to 0 and is skipped by the next test.
            // checkManifestEntry is where such keys and positions beyond the count get reported.
            const int p = QString::fromStdString(e.key()).toInt();
            if (p < 1 || p > qs.size())
                continue;
            const GrammarQuestion &q = qs[p - 1];
            const QString want = toQString(e.value().get<std::string>());
            // Comparing the text and not the index lets the options be reordered without touching
            // the manifest, as long as correctIndex moves along with them.
            if (q.options().value(int(q.correctIndex())) != want)
                r.add(q.id(), QStringLiteral("right option text"),
                    QStringLiteral("\"%1\", expected \"%2\"").arg(q.options().value(int(q.correctIndex())), want));
        }
    }
}

// Checks how the question texts open: the number of each kind, the colon after the kind, exact
// openings of named questions and repeating sequences of kinds. Apart from the exact openings, the
// kind comes from GrammarBankValidator::stemKind.
void grammarCheckStems(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape)
{
    if (auto it = shape.find("stems"); it != shape.end()) {
        std::map<std::string, int> found;
        for (const GrammarQuestion &q : qs)
            ++found[GrammarBankValidator::stemKind(q.question()).toStdString()];
        for (auto e = it->begin(); e != it->end(); ++e) {
            const int want = grammarInt(e.value());
            // operator[] creates a zero for a kind that did not occur, so an expected kind with no
            // questions is reported as 0. Kinds found in the list but not named in the manifest go
            // unmentioned here.
            if (found[e.key()] != want)
                r.add({}, QStringLiteral("stem kinds"),
                    QStringLiteral("%1 \"%2\" stems, expected %3")
                        .arg(found[e.key()])
                        .arg(toQString(e.key()))
                        .arg(want));
        }
    }
    // A plain false switches the check off, just like a missing key; an object switches it on with
    // exceptions.
    if (auto it = shape.find("stemColon");
        it != shape.end() && (it->is_object() || (it->is_boolean() && it->get<bool>()))) {
        // "选择正确的…" or an ASCII colon would still count as a kind above; the form wants "选择：".
        // An object's "exceptAt" gives the longer opening a named stem has instead ("选择正确的动词：").
        std::map<int, QString> longer;
        if (it->is_object()) {
            const Json at = it->value("exceptAt", Json::object());
            for (auto e = at.begin(); e != at.end(); ++e)
                longer[QString::fromStdString(e.key()).toInt()] = toQString(e.value().get<std::string>());
        }
        for (int p = 1; p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            if (longer.count(p)) {
                if (!q.question().startsWith(longer[p]))
                    r.add(q.id(), QStringLiteral("stem opens with its named longer prefix"),
                        QStringLiteral("\"%1\", expected \"%2\"").arg(q.question().left(longer[p].size()), longer[p]));
                // The ordinary test has to be skipped for these: "选择正确的动词：" does not start with
                // "选择：" and would be reported although it is the opening the manifest asks for.
                continue;
            }
            const QString kind = GrammarBankValidator::stemKind(q.question());
            if (kind == QStringLiteral("other") || !q.question().startsWith(kind + QStringLiteral("：")))
                r.add(q.id(), QStringLiteral("stems open with a kind and a full-width colon"),
                    QStringLiteral("\"%1\"").arg(q.question().left(6)));
        }
    }
    if (auto it = shape.find("stemOpenings"); it != shape.end()) {
        // The exact opening of named stems, where a list words its kinds its own way ("判断正误：");
        // an empty text names a stem that opens with no kind at all.
        for (auto e = it->begin(); e != it->end(); ++e) {
            const int p = QString::fromStdString(e.key()).toInt();
            if (p < 1 || p > qs.size())
                continue;
            const GrammarQuestion &q = qs[p - 1];
            const QString want = toQString(e.value().get<std::string>());
            const bool ok = want.isEmpty() ? GrammarBankValidator::stemKind(q.question()) == QStringLiteral("other")
                                           : q.question().startsWith(want);
            if (!ok)
                r.add(q.id(), QStringLiteral("stem opens as named"),
                    want.isEmpty() ? QStringLiteral("\"%1\" should open with no kind").arg(q.question().left(8))
                                   : QStringLiteral("\"%1\" should open with \"%2\"").arg(q.question().left(8), want));
        }
    }
    if (auto it = shape.find("cycles"); it != shape.end()) {
        for (const Json &c : *it) {
            // A cycle without its kinds gives none: a const lookup of an absent key would read
            // past the members.
            const QStringList kinds = grammarTextList(c.value("kinds", Json::array()));
            const int from = grammarInt(c, "from", 1);
            const int to = grammarInt(c, "to", int(qs.size()));
            QSet<int> except;
            for (qint64 p : grammarIntList(c.value("exceptAt", Json::array())))
                except.insert(int(p));
            // The test for empty kinds guards the remainder below against a division by zero.
            for (int p = from; p <= to && p <= qs.size() && !kinds.isEmpty(); ++p) {
                // The place in the cycle depends on the distance from its start alone. With three
                // kinds and from 4, position 8 gives (8 - 4) % 3 = 1, the second kind. A position
                // listed in exceptAt is not compared but still uses up its turn, so the ones after
                // it are not shifted.
                const QString want = kinds[(p - from) % kinds.size()];
                const QString got = GrammarBankValidator::stemKind(qs[p - 1].question());
                if (!except.contains(p) && got != want)
                    r.add(qs[p - 1].id(), QStringLiteral("stem kind cycle"),
                        QStringLiteral("position %1 is \"%2\", the cycle gives \"%3\"").arg(p).arg(got, want));
            }
        }
    }
}

// Checks the answer options: which questions have two of them and with what wording, where
// catch-all options stand, and how many gaps the question texts hold. The keys are independent of
// each other, and a missing one skips its part.
void grammarCheckOptions(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape)
{
    if (auto it = shape.find("twoOptionsAt"); it != shape.end()) {
        QSet<int> at;
        for (qint64 p : grammarIntList(*it))
            at.insert(int(p));
        for (int p = 1; p <= qs.size(); ++p) {
            const bool two = qs[p - 1].options().size() == 2;
            // The inequality works in both directions: it catches a two-option question at an
            // unlisted position and a listed position holding four options.
            if (two != at.contains(p))
                r.add(qs[p - 1].id(), QStringLiteral("two-option places"),
                    two ? QStringLiteral("position %1 has two options, not a two-option place").arg(p)
                        : QStringLiteral("position %1 should have two options").arg(p));
        }
    }
    if (auto it = shape.find("twoOptionPairs"); it != shape.end()) {
        QList<QStringList> pairs;
        for (const Json &p : *it)
            pairs << grammarTextList(p);
        for (const GrammarQuestion &q : qs) {
            // The order within a pair counts, so a pair and its reverse are different pairs and
            // both must be listed if both are used.
            if (q.options().size() == 2 && !pairs.contains(q.options()))
                r.add(q.id(), QStringLiteral("two-option pairs"),
                    QStringLiteral("\"%1\" is not an allowed pair").arg(q.options().join(QStringLiteral("\" / \""))));
        }
    }
    if (auto it = shape.find("twoOptionPairCounts"); it != shape.end()) {
        // How many questions carry each pair, where a list mixes two wordings of true and false.
        for (const Json &want : *it) {
            const QStringList pair = grammarTextList(want.value("pair", Json::array()));
            const int expected = grammarInt(want, "count", 0);
            const int found = int(
                std::count_if(qs.begin(), qs.end(), [&](const GrammarQuestion &q) { return q.options() == pair; }));
            if (found != expected)
                r.add({}, QStringLiteral("two-option pair counts"),
                    QStringLiteral("%1 \"%2\", expected %3").arg(found).arg(pair.join(QLatin1Char('/'))).arg(expected));
            // "at", when given, names every place of the pair.
            if (auto at = want.find("at"); at != want.end()) {
                const QList<qint64> places = grammarIntList(*at);
                for (int p = 1; p <= qs.size(); ++p) {
                    const bool carries = qs[p - 1].options() == pair;
                    if (carries != places.contains(p))
                        r.add(qs[p - 1].id(), QStringLiteral("two-option pair at its places"),
                            carries ? QStringLiteral("position %1 carries \"%2\", not a named place")
                                          .arg(p)
                                          .arg(pair.join(QLatin1Char('/')))
                                    : QStringLiteral("position %1 should carry \"%2\"")
                                          .arg(p)
                                          .arg(pair.join(QLatin1Char('/'))));
                }
            }
        }
    }
    if (auto it = shape.find("twoOptionsIffJudge"); it != shape.end()) {
        QSet<int> except;
        // true, or an object listing the places that keep another stem ("exceptAt").
        if (it->is_object()) {
            for (qint64 p : grammarIntList(it->value("exceptAt", Json::array())))
                except.insert(int(p));
        }
        for (int p = 1; p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            const bool judge = GrammarBankValidator::stemKind(q.question()) == QStringLiteral("判断");
            // Reports both a judgement stem with four options and another kind of stem with two.
            // Excepted positions may combine them freely.
            if (!except.contains(p) && judge != (q.options().size() == 2))
                r.add(q.id(), QStringLiteral("two options exactly on judgement stems"),
                    QStringLiteral("%1 stem with %2 options")
                        .arg(GrammarBankValidator::stemKind(q.question()))
                        .arg(q.options().size()));
        }
    }
    if (auto it = shape.find("catchAll"); it != shape.end()) {
        // A catch-all entry without its options (or one that is no object) names no words: a
        // const lookup of an absent key would read past the members.
        const QStringList words
            = grammarTextList(it->is_object() ? it->value("options", Json::array()) : Json::array());
        const bool lastTwo = it->is_object() && it->value("place", std::string("last")) == "lastTwo";
        for (const GrammarQuestion &q : qs) {
            for (int i = 0; i < q.options().size(); ++i) {
                const bool catchAll = words.contains(q.options()[i]);
                // In a four-option question index 3 is allowed, and index 2 as well when the place
                // is "lastTwo". With any other value of "place" the last option alone is allowed.
                const bool allowed = i == q.options().size() - 1 || (lastTwo && i == q.options().size() - 2);
                if (catchAll && !allowed)
                    r.add(q.id(), QStringLiteral("catch-all options stand last"),
                        QStringLiteral("\"%1\" is option %2").arg(q.options()[i]).arg(i));
            }
        }
        // "at" names every question that offers a catch-all; no other may.
        if (auto at = it->find("at"); at != it->end()) {
            QSet<int> named;
            for (qint64 p : grammarIntList(*at))
                named.insert(int(p));
            for (int p = 1; p <= qs.size(); ++p) {
                const QStringList &options = qs[p - 1].options();
                const bool has
                    = std::any_of(options.begin(), options.end(), [&](const QString &o) { return words.contains(o); });
                if (has != named.contains(p))
                    r.add(qs[p - 1].id(), QStringLiteral("catch-all options in the named questions only"),
                        has ? QStringLiteral("position %1 offers one, not a named question").arg(p)
                            : QStringLiteral("position %1 should offer one").arg(p));
            }
        }
    }
    if (auto it = shape.find("gapCount"); it != shape.end()) {
        int gaps = 0;
        for (const GrammarQuestion &q : qs)
            gaps += q.question().contains(kGrammarGap) ? 1 : 0;
        if (gaps != grammarInt(*it))
            r.add({}, QStringLiteral("stems with a gap \"_____\""),
                QStringLiteral("%1, expected %2").arg(gaps).arg(grammarInt(*it)));
    }
    if (auto it = shape.find("fillInOneGap");
        it != shape.end() && (it->is_object() || (it->is_boolean() && it->get<bool>()))) {
        // true, or an object whose "exceptAt" gives the gaps of the fill-ins that hold another number.
        std::map<int, qsizetype> except;
        if (it->is_object()) {
            const Json at = it->value("exceptAt", Json::object());
            for (auto e = at.begin(); e != at.end(); ++e)
                except[QString::fromStdString(e.key()).toInt()] = grammarInt(e.value());
        }
        for (int p = 1; p <= qs.size(); ++p) {
            const GrammarQuestion &q = qs[p - 1];
            // With exceptAt {"7": 2} a fill-in at position 7 must hold two gaps and the other
            // fill-ins one. An excepted position whose stem is of another kind is not checked.
            const qsizetype want = except.count(p) ? except[p] : 1;
            if (GrammarBankValidator::stemKind(q.question()) == QStringLiteral("填空")
                && q.question().count(kGrammarGap) != want)
                r.add(q.id(), QStringLiteral("a fill-in stem holds one gap"),
                    QStringLiteral("%1 gaps, expected %2").arg(q.question().count(kGrammarGap)).arg(want));
        }
    }
}

// A word here is a run of letters and combining marks; a Latin letter in a Reroror word (a Latin
// "a" or "o" typed for the Cyrillic one) looks right on screen and breaks search and speech.
QString grammarMixedScriptWord(const QString &text)
{
    qsizetype start = 0;
    bool latin = false;
    bool cyrillic = false;
    // The loop runs one step past the last character, so a word that ends with the text is closed
    // and judged like one followed by a space.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text[i] : QChar();
        const QChar::Script script = c.script();
        const bool inWord = i < text.size()
            && (script == QChar::Script_Latin || script == QChar::Script_Cyrillic || (c.isMark() && i > start));
        if (inWord) {
            latin = latin || script == QChar::Script_Latin;
            cyrillic = cyrillic || script == QChar::Script_Cyrillic;
            continue;
        }
        if (latin && cyrillic)
            return text.mid(start, i - start);
        // The next word can begin right after this separator at the earliest. If another separator
        // follows, start simply moves on again.
        start = i + 1;
        latin = cyrillic = false;
    }
    return {};
}

void grammarCheckTexts(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape)
{
    // A value that is not a boolean makes value() throw, which checkShape reports as an unreadable
    // manifest entry.
    if (shape.value("scriptPureWords", false)) {
        for (const GrammarQuestion &q : qs) {
            // The order matters for the message below: 0 is the stem, 1 the explanation, and from
            // 2 on the options, so i - 2 is the option's index counted from 0.
            QStringList texts{ q.question(), q.explanation() };
            texts += q.options();
            for (int i = 0; i < texts.size(); ++i) {
                const QString word = grammarMixedScriptWord(texts[i]);
                if (word.isEmpty())
                    continue;
                const QString where = i == 0 ? QStringLiteral("stem")
                    : i == 1                 ? QStringLiteral("explanation")
                                             : QStringLiteral("option %1").arg(i - 2);
                r.add(q.id(), QStringLiteral("no word mixes Latin and Cyrillic letters"),
                    QStringLiteral("\"%1\" in the %2").arg(word, where));
            }
        }
    }
    if (shape.value("fillInBlankOnce", false)) {
        // A fill-in may judge a whole sentence (no blank); one that has a blank has exactly one,
        // of five underscores, so the learner knows where the answer goes.
        static const QRegularExpression runs(QStringLiteral("_+"));
        for (const GrammarQuestion &q : qs) {
            if (GrammarBankValidator::stemKind(q.question()) != QStringLiteral("填空"))
                continue;
            QStringList found;
            for (auto it = runs.globalMatch(q.question()); it.hasNext();)
                found << it.next().captured();
            // The found runs must be exactly one text equal to the gap. A stem with a run of four
            // and a run of five fails, and the message then says 2 runs, of 4, 5.
            if (!found.isEmpty() && found != QStringList{ kGrammarGap })
                r.add(q.id(), QStringLiteral("a fill-in with a blank holds exactly one \"_____\""),
                    QStringLiteral("%1 run(s) of underscores, of %2").arg(found.size()).arg([&] {
                        QStringList lengths;
                        for (const QString &f : found)
                            lengths << QString::number(f.size());
                        return lengths.join(QStringLiteral(", "));
                    }()));
        }
    }
    if (auto it = shape.find("explanationEnd"); it != shape.end() && it->is_string()) {
        const QString end = toQString(it->get<std::string>());
        for (const GrammarQuestion &q : qs) {
            if (!q.explanation().endsWith(end))
                r.add(q.id(), QStringLiteral("explanations end in \"%1\"").arg(end),
                    QStringLiteral("ends in \"%1\"").arg(q.explanation().right(3)));
        }
    }
}

// Compares ranges of this list with ranges of another list, or of the same one, field by field.
// lookup supplies the other list by name; when it gives nothing, the relation is passed over
// without a finding.
void grammarCheckSameAs(GrammarShapeReport &r, const QList<GrammarQuestion> &qs, const Json &shape,
    const GrammarBankValidator::ListLookup &lookup)
{
    auto it = shape.find("sameAs");
    if (it == shape.end())
        return;
    for (const Json &rel : *it) {
        const QString otherName = toQString(rel.value("list", std::string()));
        // An empty list name means this list, which lets a shape say that two of its own ranges
        // match. A pointer from lookup is used until the relation is finished, so it must stay
        // valid that long.
        const QList<GrammarQuestion> *other = otherName.isEmpty() ? &qs : (lookup ? lookup(otherName) : nullptr);
        if (!other)
            continue; // the other list is not written yet
        const int from = grammarInt(rel, "from", 1);
        // The defaults make short forms possible: without "to" the relation covers one position,
        // and without "otherFrom" it compares equal positions in both lists.
        const int to = grammarInt(rel, "to", from);
        const int otherFrom = grammarInt(rel, "otherFrom", from);
        const QStringList fields = grammarTextList(rel.value("fields", Json::array())); // absent: none
        // Both exception sets hold positions of this list, not of the other one.
        QSet<int> exceptExplanation;
        for (qint64 p : grammarIntList(rel.value("explanationDiffersAt", Json::array())))
            exceptExplanation.insert(int(p));
        QSet<int> exceptOptions;
        for (qint64 p : grammarIntList(rel.value("optionsDifferAt", Json::array())))
            exceptOptions.insert(int(p));
        for (int p = from; p <= to; ++p) {
            // The two ranges move in step: with from 3 and otherFrom 11, position 4 is compared
            // with position 12.
            const int op = otherFrom + p - from;
            if (p > qs.size() || op > other->size()) {
                r.add({},
                    QStringLiteral("same as %1").arg(otherName.isEmpty() ? QStringLiteral("this list") : otherName),
                    QStringLiteral("position %1 or %2 is missing").arg(p).arg(op));
                continue;
            }
            const GrammarQuestion &a = qs[p - 1];
            const GrammarQuestion &b = (*other)[op - 1];
            for (const QString &f : fields) {
                // A field name that none of the branches below knows leaves this true, so it is
                // passed over without a finding.
                bool same = true;
                if (f == QStringLiteral("question"))
                    same = a.question() == b.question();
                else if (f == QStringLiteral("options"))
                    same = (a.options() == b.options()) != exceptOptions.contains(p);
                else if (f == QStringLiteral("correctIndex"))
                    same = a.correctIndex() == b.correctIndex();
                else if (f == QStringLiteral("explanation"))
                    same = (a.explanation() == b.explanation()) != exceptExplanation.contains(p);
                if (!same)
                    r.add(a.id(),
                        QStringLiteral("same as %1").arg(otherName.isEmpty() ? QStringLiteral("this list") : otherName),
                        QStringLiteral("%1 differs from \"%2\" (position %3)").arg(f, b.id()).arg(op));
            }
        }
    }
}

} // namespace

// Builds one line from the parts that are present, for example "bank_shapes.json list a: named
// positions lie inside the list: position 9".
QString GrammarBankProblem::text() const
{
    QString out = file;
    if (!list.isEmpty())
        out += QStringLiteral(" list ") + list;
    if (!questionId.isEmpty())
        out += QStringLiteral(" question ") + questionId;
    return out + QStringLiteral(": ") + rule + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

// The keys a manifest entry may have at its top level. checkManifestEntry reports others as
// unknown, so a new check in this code needs its key added here. Keys inside a block, such as
// "from" and "to", are not compared with this list.
const QStringList &GrammarBankValidator::shapeKeys()
{
    static const QStringList keys{ QStringLiteral("status"), QStringLiteral("note"), QStringLiteral("count"),
        QStringLiteral("prefix"), QStringLiteral("first"), QStringLiteral("topicId"), QStringLiteral("ids"),
        QStringLiteral("blocks"), QStringLiteral("four"), QStringLiteral("two"), QStringLiteral("correct4"),
        QStringLiteral("correct2"), QStringLiteral("correctAll"), QStringLiteral("correctIndexes"),
        QStringLiteral("correctAt"), QStringLiteral("othersCorrect"), QStringLiteral("correctOptions"),
        QStringLiteral("stems"), QStringLiteral("stemColon"), QStringLiteral("cycles"), QStringLiteral("twoOptionsAt"),
        QStringLiteral("twoOptionPairs"), QStringLiteral("twoOptionsIffJudge"), QStringLiteral("catchAll"),
        QStringLiteral("gapCount"), QStringLiteral("fillInOneGap"), QStringLiteral("sameAs"),
        QStringLiteral("twoOptionPairCounts"), QStringLiteral("stemOpenings"), QStringLiteral("scriptPureWords"),
        QStringLiteral("fillInBlankOnce"), QStringLiteral("explanationEnd") };
    return keys;
}

// Checks a manifest entry against itself, without its questions, so contradictions show even for a
// list whose questions are not at hand. It returns early when the entry is no object or gives no
// whole-number count, since the sums and positions below are measured against that count.
QList<GrammarBankProblem> GrammarBankValidator::checkManifestEntry(const QString &list, const Json &shape)
{
    static const QString file = QStringLiteral("bank_shapes.json");
    GrammarShapeReport r{ file, list, {} };
    if (!shape.is_object()) {
        r.add({}, QStringLiteral("a manifest entry is an object"), {});
        return r.problems;
    }
    // Unknown keys are reported and the checks go on, so a misspelt key does not hide other
    // problems of the entry.
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        if (!shapeKeys().contains(toQString(it.key())))
            r.add({}, QStringLiteral("known manifest keys only"),
                QStringLiteral("unknown key \"%1\"").arg(toQString(it.key())));
    }
    try {
        if (!shape.contains("count") || !shape["count"].is_number_integer()) {
            r.add({}, QStringLiteral("a manifest entry gives its count"), {});
            return r.problems;
        }
        const int count = grammarInt(shape["count"]);
        auto sum = [](const Json &v) {
            qint64 total = 0;
            for (qint64 x : grammarIntList(v))
                total += x;
            return total;
        };
        // Applied to the whole entry and to single blocks, with size as the number of questions
        // covered. A sum is checked only if the keys it needs are there: 12 "four" and 8 "two"
        // must make a size of 20, but "four" alone proves nothing.
        auto addsUp = [&](const Json &part, qint64 size, const QString &scope) {
            if (part.contains("four") && part.contains("two")
                && qint64(grammarInt(part["four"])) + grammarInt(part["two"]) != size)
                r.add({}, QStringLiteral("four and two options add up to the count"), scope);
            if (part.contains("correctAll") && sum(part["correctAll"]) != size)
                r.add({}, QStringLiteral("the spread of right answers adds up to the count"), scope);
            if (part.contains("correct4") && part.contains("four") && sum(part["correct4"]) != grammarInt(part["four"]))
                r.add({}, QStringLiteral("the four-option spread adds up to the four-option count"), scope);
            if (part.contains("correct2") && part.contains("two") && sum(part["correct2"]) != grammarInt(part["two"]))
                r.add({}, QStringLiteral("the two-option spread adds up to the two-option count"), scope);
        };
        addsUp(shape, count, QStringLiteral("list"));
        // -1 means that the entry states no number of two-option questions. The sum over the
        // blocks may supply it below; if it stays -1, the comparison with "twoOptionsAt" is
        // skipped.
        qint64 twoTotal = grammarInt(shape, "two", -1);
        if (auto blocks = shape.find("blocks"); blocks != shape.end()) {
            // 64-bit: a block's bounds may be anywhere in an int's range.
            qint64 next = 1;
            qint64 blockTwo = 0;
            for (const Json &b : *blocks) {
                // Missing bounds read as 0 here, not as the start and end of the list as in
                // grammarBlocks, so a first block that leaves one out is reported.
                const qint64 from = grammarInt(b, "from", 0);
                const qint64 to = grammarInt(b, "to", 0);
                if (from != next || to < from)
                    r.add({}, QStringLiteral("blocks cover the list in order"),
                        QStringLiteral("block %1-%2").arg(from).arg(to));
                addsUp(b, to - from + 1, QStringLiteral("block %1-%2").arg(from).arg(to));
                blockTwo += grammarInt(b, "two", 0);
                // Continues from where this block says it ends, even after a mismatch, so a single
                // gap between two blocks is reported once and does not make the later ones fail
                // too.
                next = to + 1;
            }
            if (next != count + 1)
                r.add({}, QStringLiteral("blocks cover the list in order"),
                    QStringLiteral("they end at %1").arg(next - 1));
            // The list's own "two" takes precedence. A block that states no "two" has added 0 to
            // the sum.
            if (twoTotal < 0)
                twoTotal = blockTwo;
        }
        // The lambda runs only when "stems" exists, thanks to the short-circuit. Since the sum
        // must equal the count, questions of no known kind have to be listed under "other".
        if (shape.contains("stems") && [&] {
                qint64 total = 0;
                for (auto it = shape["stems"].begin(); it != shape["stems"].end(); ++it)
                    total += grammarInt(*it);
                return total;
            }() != count)
            r.add({}, QStringLiteral("stem counts add up to the count"), {});
        if (shape.contains("twoOptionsAt") && twoTotal >= 0 && int(shape["twoOptionsAt"].size()) != twoTotal)
            r.add({}, QStringLiteral("two-option places match the two-option count"),
                QStringLiteral("%1 places, %2 questions").arg(shape["twoOptionsAt"].size()).arg(twoTotal));
        if (shape.contains("correctIndexes") && int(shape["correctIndexes"].size()) != count)
            r.add({}, QStringLiteral("one right index per question"), {});
        // Gathers the positions named by the keys below for one range test at the end. Positions
        // written as object keys are texts, and one that is no number converts to 0, so it is
        // reported there as outside the list.
        QList<qint64> positions = grammarIntList(shape.value("twoOptionsAt", Json::array()));
        const Json correctAt = shape.value("correctAt", Json::object());
        for (auto it = correctAt.begin(); it != correctAt.end(); ++it)
            positions += grammarIntList(*it);
        const Json correctOptions = shape.value("correctOptions", Json::object());
        for (auto it = correctOptions.begin(); it != correctOptions.end(); ++it)
            positions << QString::fromStdString(it.key()).toLongLong();
        if (auto catchAll = shape.find("catchAll"); catchAll != shape.end() && catchAll->is_object())
            positions += grammarIntList(catchAll->value("at", Json::array()));
        if (auto colon = shape.find("stemColon"); colon != shape.end() && colon->is_object()) {
            const Json at = colon->value("exceptAt", Json::object());
            for (auto it = at.begin(); it != at.end(); ++it) {
                positions << QString::fromStdString(it.key()).toLongLong();
                const QString opening = toQString(it->get<std::string>());
                // The longer prefix replaces the normal test in grammarCheckStems, so it must
                // itself keep the rule of a known kind at the front and a full-width colon at the
                // end.
                if (stemKind(opening) == QStringLiteral("other") || !opening.endsWith(QStringLiteral("：")))
                    r.add({}, QStringLiteral("a longer stem prefix opens with a kind and ends in a full-width colon"),
                        QStringLiteral("\"%1\"").arg(opening));
            }
        }
        if (auto gaps = shape.find("fillInOneGap"); gaps != shape.end() && gaps->is_object()) {
            const Json at = gaps->value("exceptAt", Json::object());
            for (auto it = at.begin(); it != at.end(); ++it)
                positions << QString::fromStdString(it.key()).toLongLong();
        }
        for (const Json &pair : shape.value("twoOptionPairCounts", Json::array()))
            positions += grammarIntList(pair.value("at", Json::array()));
        const Json openings = shape.value("stemOpenings", Json::object());
        for (auto it = openings.begin(); it != openings.end(); ++it)
            positions << QString::fromStdString(it.key()).toLongLong();
        for (qint64 p : positions) {
            // With a count of 20, positions 0 and 21 are reported. The checks on the questions
            // skip many such positions without a word, so this is where a wrong one becomes
            // visible.
            if (p < 1 || p > count)
                r.add({}, QStringLiteral("named positions lie inside the list"), QStringLiteral("position %1").arg(p));
        }
    } catch (const Json::exception &e) {
        // A value of the wrong type ends the checks of this entry here. The findings made before
        // it are kept.
        r.add({}, QStringLiteral("manifest entry readable"), QString::fromUtf8(e.what()));
    }
    return r.problems;
}

// Names the kind of a question by its opening word: choose, fill in, judge or translate. What
// follows the word is not looked at, so a missing colon does not change the kind. No kind is the
// beginning of another, so their order has no effect. The returned texts, "other" included, are
// also the keys of "stems" in the manifest.
QString GrammarBankValidator::stemKind(const QString &question)
{
    static const QString kinds[]
        = { QStringLiteral("选择"), QStringLiteral("填空"), QStringLiteral("判断"), QStringLiteral("翻译") };
    for (const QString &k : kinds) {
        if (question.startsWith(k))
            return k;
    }
    return QStringLiteral("other");
}

// Reads one list file. Unreadable JSON or a missing "questions" array gives an empty list with a
// finding; after that, bad questions are left out one at a time and the rest are kept.
GrammarBankValidator::ParsedList GrammarBankValidator::parseList(
    const QString &file, const QString &list, const QByteArray &bytes)
{
    ParsedList out;
    GrammarShapeReport report{ file, list, {} };
    // A bank comes from outside: the bounded parser, so a deep file is refused, not a crash.
    std::string why;
    // The length is passed explicitly, so the view covers the whole byte array and does not depend
    // on a terminating zero.
    Json doc = parseOutsideJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), why);
    if (doc.is_discarded()) {
        report.add({}, QStringLiteral("readable JSON"), QString::fromStdString(why));
        out.problems = report.problems;
        return out;
    }
    if (!doc.is_object() || !doc.contains("questions") || !doc["questions"].is_array()) {
        report.add({}, QStringLiteral("a list file is an object with a \"questions\" array"), {});
        out.problems = report.problems;
        return out;
    }
    // A differing name is reported, but the questions are still read.
    if (doc.value("list", std::string()) != list.toStdString())
        report.add({}, QStringLiteral("the file names its list"),
            QStringLiteral("\"list\" is \"%1\"").arg(toQString(doc.value("list", std::string()))));
    QSet<QString> seen;
    int position = 0;
    for (const Json &item : doc["questions"]) {
        // Counts the refused items too, so "#5" is the fifth item in the file. The returned list
        // has no holes, though: after a refused question the later ones move up by one, and
        // checkShape, which goes by places in that list, may report them as well.
        ++position;
        std::optional<GrammarQuestion> q = grammarReadQuestion(item, position, report);
        if (!q)
            continue;
        // The first question with an id wins and later ones are dropped. An id enters seen only
        // when its question was accepted, so a broken question does not block a correct one that
        // has the same id.
        if (seen.contains(q->id())) {
            report.add(q->id(), QStringLiteral("ids are unique in a list"),
                QStringLiteral("position %1 repeats it").arg(position));
            continue;
        }
        seen.insert(q->id());
        out.questions.append(*q);
    }
    out.problems = report.problems;
    return out;
}

// Compares the questions of a list with its manifest entry. The checks only read the questions and
// add findings, so none depends on the result of another. The questions should come from
// parseList, whose rules on options and right index the counting relies on.
QList<GrammarBankProblem> GrammarBankValidator::checkShape(const QString &file, const QString &list,
    const QList<GrammarQuestion> &questions, const Json &shape, const ListLookup &lookup)
{
    GrammarShapeReport r{ file, list, {} };
    try {
        if (shape.contains("count") && grammarInt(shape["count"]) != questions.size())
            r.add({}, QStringLiteral("number of questions"),
                QStringLiteral("%1, expected %2").arg(questions.size()).arg(grammarInt(shape["count"])));
        grammarCheckBlocks(r, questions, shape);
        // The list's own counts, over its whole length. Blocks with counts of their own have been
        // compared in grammarCheckBlocks already.
        grammarCheckCounts(r, questions, 1, int(questions.size()), shape, QStringLiteral("list:"));
        grammarCheckCorrectPositions(r, questions, shape);
        grammarCheckStems(r, questions, shape);
        grammarCheckOptions(r, questions, shape);
        grammarCheckTexts(r, questions, shape);
        grammarCheckSameAs(r, questions, shape, lookup);
    } catch (const Json::exception &e) {
        // A malformed value stops the checks at that point, so those after it do not run until the
        // entry is corrected; what was found earlier is still returned.
        r.add({}, QStringLiteral("manifest entry readable"), QString::fromUtf8(e.what()));
    }
    return r.problems;
}
