/*
 * Turns the flat cells of one word's declension and conjugation into tables of display strings.
 * build picks the noun, adjective and verb results that have cells and hands each to its block
 * builder. The builders share one scheme: file the forms in a hash under a key joined from tags,
 * then walk a list of rows and columns and look the keys up, so the filing side and the reading
 * side must join the same tags in the same order. Verb cells are first split by type and then by
 * finer tags such as tense, voice or aspect.
 */
#include "global/services/morphology/declension_tables.h"

#include "utils/morphology_translator.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>

namespace {

// Stands for a key under which nothing was filed; the gerund table also shows it for an aspect
// without variant forms.
const QString kTablesMissing = QStringLiteral("-");

// Joins tags into one hash key with a bar after each part, the last included: "accs", "masc",
// "sing" become "accs|masc|sing|". An empty part still leaves its bar, so "nomn" with an empty tag
// gives "nomn||" and stays apart from "nomn" alone, which gives "nomn|".
QString tablesKey(std::initializer_list<QString> parts)
{
    QString key;
    for (const QString &part : parts) {
        key += part;
        key += QLatin1Char('|');
    }
    return key;
}

/// Keeps the first-occurrence order of group names.
template <class Cell> struct TablesGroups {
    // QHash iterates in no useful order, so this list alone decides the order in which groups are
    // drawn.
    QStringList order;
    QHash<QString, QList<Cell>> cells;

    void add(const QString &name, const Cell &cell)
    {
        auto it = cells.find(name);
        if (it == cells.end()) {
            // The name is listed only when its entry is created, so it appears once, and the cell
            // appended below means no group is left empty; callers rely on that when they call
            // first().
            order.append(name);
            it = cells.insert(name, {});
        }
        it->append(cell);
    }
};

QString tablesForm(const QHash<QString, QString> &forms, const QString &key)
{
    const auto it = forms.constFind(key);
    return it == forms.constEnd() ? kTablesMissing : it.value();
}

/// Cases in their grammatical order; equal orders keep their first occurrence.
QStringList tablesSortedCases(QStringList cases)
{
    std::stable_sort(cases.begin(), cases.end(), [](const QString &a, const QString &b) {
        return MorphologyTranslator::getCaseOrder(a) < MorphologyTranslator::getCaseOrder(b);
    });
    return cases;
}

/// Rows of a noun or adjective table: cases found, sorted, each with the forms under `columns`.
QList<QStringList> tablesCaseRows(
    const DeclensionTableData &table, const QStringList &columns, QString (*columnKey)(const DeclensionCell &))
{
    QStringList cases;
    QHash<QString, QString> forms;
    for (const DeclensionCell &cell : table.cells) {
        // A cell without a case is filed under the empty name, which gets a row of its own.
        const QString grammaticalCase = cell.grammaticalCase.value_or(QString());
        if (!cases.contains(grammaticalCase))
            cases.append(grammaticalCase);
        // A second cell for the same case and column replaces the first. A form whose column key
        // is not in `columns` is stored but not drawn, though its case still gets a row.
        forms.insert(tablesKey({ grammaticalCase, columnKey(cell) }), cell.form);
    }
    QList<QStringList> rows;
    for (const QString &grammaticalCase : tablesSortedCases(cases)) {
        QStringList row{ MorphologyTranslator::translateGrammeme(grammaticalCase) };
        for (const QString &column : columns)
            row.append(tablesForm(forms, tablesKey({ grammaticalCase, column })));
        rows.append(row);
    }
    return rows;
}

QString tablesNounColumn(const DeclensionCell &cell)
{
    return cell.number.value_or(QString());
}

// Gives "sing_masc" for a masculine singular and plain "plur" for a plural without gender.
// adjectiveBlock lists its columns in this spelling, so the two must change together.
QString tablesAdjectiveColumn(const DeclensionCell &cell)
{
    const QString number = cell.number.value_or(QString());
    const QString gender = cell.gender.value_or(QString());
    return gender.isEmpty() ? number : number + QLatin1Char('_') + gender;
}

// Replaces an absent tag only; a tag that is present but empty is kept. Grouping, keys and titles
// must agree on the fallback for a tag, or a cell would be filed where no lookup finds it.
QString tablesOr(const std::optional<QString> &value, const char *fallback)
{
    return value.value_or(QString::fromLatin1(fallback));
}

// Prepares the label, singular and plural columns; callers must add rows of three cells in that
// order.
MorphologyTable tablesThreeColumns(QString title, QString first)
{
    MorphologyTable t;
    t.title = std::move(title);
    t.headers = { std::move(first), QStringLiteral(u"单数"), QStringLiteral(u"复数") };
    t.weights = { 2, 3, 3 };
    return t;
}

// Pairs a tag used in the hash keys with the label shown for it.
struct TablesRowLabel {
    const char *tag;
    const char16_t *label;
};

// The lists below fix which rows appear and in what order, whatever the data holds.
const TablesRowLabel kTablesPersons[] = { { "1per", u"第一人称" }, { "2per", u"第二人称" }, { "3per", u"第三人称" } };
const TablesRowLabel kTablesGenders[] = { { "masc", u"阳性" }, { "femn", u"阴性" }, { "neut", u"中性" } };
// A case outside these six gets no row in the full participle table, whereas noun and adjective
// rows come from the cases found in the data.
const char *const kTablesCaseRows[] = { "nomn", "gent", "datv", "accs", "ablt", "loct" };

/// Rows keyed (row tag, number) for the person and gender tables.
template <size_t N>
QList<QStringList> tablesNumberRows(const TablesRowLabel (&labels)[N], const QHash<QString, QString> &forms)
{
    // A label gets its row even if no form was filed for it; both number cells then show the
    // missing mark.
    QList<QStringList> rows;
    for (const TablesRowLabel &r : labels) {
        const QString tag = QString::fromLatin1(r.tag);
        rows.append({ QString::fromUtf16(r.label), tablesForm(forms, tablesKey({ tag, QStringLiteral("sing") })),
            tablesForm(forms, tablesKey({ tag, QStringLiteral("plur") })) });
    }
    return rows;
}

} // namespace

// With weights 2, 3, 3 and three cells, column 1 gets 100 × 3 × 3 ÷ 8 = 112.5, while five equal
// weights give 100 each. The widths of a row add up to 100 × cellCount, so a column is 100 wide on
// average.
double MorphologyTable::scrollableColumnWidth(int column, int cellCount) const
{
    double sum = 0;
    for (int i = 0; i < cellCount; ++i)
        sum += i < weights.size() ? weights[i] : 1;
    const double weight = column < weights.size() ? weights[column] : 1;
    // With no cells the sum stays 0, and the test keeps it from being a divisor.
    return sum > 0 ? 100.0 * weight * cellCount / sum : 0.0;
}

// The three results are tested independently, so a word that is both noun and verb gets two
// blocks.
DeclensionTables DeclensionTables::build(const ComprehensiveChangesData &changes)
{
    DeclensionTables out;
    if (changes.nounDeclension && !changes.nounDeclension->cells.isEmpty())
        out.noun = nounBlock(*changes.nounDeclension);
    if (changes.adjectiveDeclension && !changes.adjectiveDeclension->cells.isEmpty())
        out.adjective = adjectiveBlock(*changes.adjectiveDeclension);
    if (changes.verbConjugation && !changes.verbConjugation->cells.isEmpty())
        out.verb = verbBlock(*changes.verbConjugation);
    // Each block present counts 1: a noun and a verb without an adjective give 1 + 0 + 1 = 2 and
    // turn the notice on.
    out.showsPolysemyNotice = int(bool(out.noun)) + int(bool(out.adjective)) + int(bool(out.verb)) >= 2;
    return out;
}

MorphologyTableBlock DeclensionTables::nounBlock(const DeclensionTableData &table)
{
    MorphologyTableBlock block;
    // Only NUMR gets the numeral heading; any other part of speech, a pronoun included, is headed
    // as a noun.
    block.heading = table.pos == QLatin1String("NUMR") ? QStringLiteral(u"数词变格") : QStringLiteral(u"名词变格");
    MorphologyTable t = tablesThreeColumns(QString(), QStringLiteral(u"格"));
    t.rows = tablesCaseRows(table, { QStringLiteral("sing"), QStringLiteral("plur") }, &tablesNounColumn);
    block.tables.append(t);
    return block;
}

MorphologyTableBlock DeclensionTables::adjectiveBlock(const DeclensionTableData &table)
{
    MorphologyTableBlock block;
    block.heading = QStringLiteral(u"形容词变格");
    MorphologyTable t;
    t.headers = { QStringLiteral(u"格"), QStringLiteral(u"阳性"), QStringLiteral(u"阴性"), QStringLiteral(u"中性"),
        QStringLiteral(u"复数") };
    t.weights = { 2, 2, 2, 2, 2 };
    t.scrollable = true;
    t.rows = tablesCaseRows(table,
        { QStringLiteral("sing_masc"), QStringLiteral("sing_femn"), QStringLiteral("sing_neut"),
            QStringLiteral("plur") },
        &tablesAdjectiveColumn);
    block.tables.append(t);
    return block;
}

// Splits the cells by type and lets one builder draw each type. Cells with an absent or empty form
// are dropped first because the builders read *cell.form unchecked; code that calls those builders
// directly must drop cells without a form itself. If no cell is left, the block has its heading
// and no tables.
MorphologyTableBlock DeclensionTables::verbBlock(const VerbConjugationResult &verb)
{
    MorphologyTableBlock block;
    block.heading = QStringLiteral(u"动词变位");
    TablesGroups<ConjugationCell> byType;
    for (const ConjugationCell &cell : verb.cells) {
        if (cell.form.value_or(QString()).isEmpty())
            continue;
        // A cell without a type counts as an ordinary conjugated form.
        byType.add(tablesOr(cell.type, "conjugation"), cell);
    }
    // Tables come in this fixed order of types, whatever order the cells had, and a type not named
    // here is not drawn. The presence tests matter because the gerund and imperative builders
    // would turn an empty list into a table with headers and no rows.
    if (byType.cells.contains(QStringLiteral("conjugation")))
        block.tables.append(tenseTables(byType.cells.value(QStringLiteral("conjugation")), verb.aspect));
    if (byType.cells.contains(QStringLiteral("gerund")))
        block.tables.append(gerundTable(byType.cells.value(QStringLiteral("gerund"))));
    if (byType.cells.contains(QStringLiteral("imperative")))
        block.tables.append(imperativeTable(byType.cells.value(QStringLiteral("imperative"))));
    if (byType.cells.contains(QStringLiteral("participle")))
        block.tables.append(participleTables(byType.cells.value(QStringLiteral("participle"))));
    return block;
}

// Builds one table for each pair of tense and voice, in the order the pairs first appear. Past
// forms are laid out by gender and the other tenses by person, since Russian past forms vary by
// gender and not by person.
QList<MorphologyTable> DeclensionTables::tenseTables(
    const QList<ConjugationCell> &cells, const std::optional<QString> &aspect)
{
    TablesGroups<ConjugationCell> groups;
    // An absent tag and its explicit default share a key: a cell with neither tense nor voice
    // joins the group "pres|actv|".
    for (const ConjugationCell &cell : cells)
        groups.add(tablesKey({ tablesOr(cell.tense, "pres"), tablesOr(cell.voice, "actv") }), cell);
    QList<MorphologyTable> out;
    for (const QString &name : groups.order) {
        const QList<ConjugationCell> &group = groups.cells[name];
        // After the fallbacks the cells of a group agree in tense and voice, so the first one
        // speaks for them.
        const QString tense = tablesOr(group.first().tense, "pres");
        const QString voice = tablesOr(group.first().voice, "actv");
        QString title;
        // Russian perfective verbs use present endings for the future, so these forms are titled
        // as future when the aspect is perf. An absent aspect compares unequal and gets the
        // combined present/future title.
        if (tense == QLatin1String("pres"))
            title = aspect == QStringLiteral("perf") ? QStringLiteral(u"将来时") : QStringLiteral(u"现在/将来时");
        else
            title = MorphologyTranslator::translateGrammeme(tense);
        if (voice == QLatin1String("pssv"))
            title += QStringLiteral(u"（被动语态）");
        else if (voice == QLatin1String("rfle"))
            title += QStringLiteral(u"（反身动词）");

        const bool past = tense == QLatin1String("past");
        QHash<QString, QString> forms;
        std::optional<QString> pluralPast; // a plural past form has no gender: one for every row
        for (const ConjugationCell &cell : group) {
            // This tag names the row. A cell lacking it has no place in the table and is skipped,
            // apart from the past plural below.
            const std::optional<QString> &row = past ? cell.gender : cell.person;
            if (row)
                forms.insert(tablesKey({ *row, tablesOr(cell.number, "sing") }), *cell.form);
            else if (past && tablesOr(cell.number, "sing") == QLatin1String("plur") && !pluralPast)
                pluralPast = *cell.form;
        }
        // Copies the shared plural into each gender row without a plural of its own: "были" filed
        // without gender ends up under "masc|plur|", "femn|plur|" and "neut|plur|". It runs after
        // the loop so that a gendered plural wins wherever it stood in the list.
        if (pluralPast)
            for (const TablesRowLabel &gender : kTablesGenders) {
                const QString key = tablesKey({ QString::fromLatin1(gender.tag), QStringLiteral("plur") });
                if (!forms.contains(key))
                    forms.insert(key, *pluralPast);
            }
        MorphologyTable t = tablesThreeColumns(title, past ? QStringLiteral(u"性/数") : QStringLiteral(u"人称"));
        t.rows = past ? tablesNumberRows(kTablesGenders, forms) : tablesNumberRows(kTablesPersons, forms);
        out.append(t);
    }
    return out;
}

// Draws one row for each aspect; several forms in one column are joined with commas into a single
// cell.
MorphologyTable DeclensionTables::gerundTable(const QList<ConjugationCell> &cells)
{
    TablesGroups<ConjugationCell> byAspect;
    for (const ConjugationCell &cell : cells)
        byAspect.add(tablesOr(cell.aspect, "impf"), cell);
    MorphologyTable t;
    t.title = QStringLiteral(u"副动词");
    t.headers = { QStringLiteral(u"体"), QStringLiteral(u"标准形式"), QStringLiteral(u"变体形式 [разг.]") };
    t.weights = { 2, 3, 3 };
    for (const QString &aspect : byAspect.order) {
        QStringList standard;
        QStringList variants;
        // A cell without the variant flag counts as a standard form.
        for (const ConjugationCell &cell : byAspect.cells[aspect])
            (cell.variant.value_or(false) ? variants : standard).append(*cell.form);
        t.rows.append({ aspect == QLatin1String("perf") ? QStringLiteral(u"完成体") : QStringLiteral(u"未完成体"),
            standard.join(QStringLiteral(", ")),
            variants.isEmpty() ? kTablesMissing : variants.join(QStringLiteral(", ")) });
    }
    return t;
}

MorphologyTable DeclensionTables::imperativeTable(const QList<ConjugationCell> &cells)
{
    QStringList voices;
    QHash<QString, QString> forms;
    for (const ConjugationCell &cell : cells) {
        const QString voice = tablesOr(cell.voice, "actv");
        if (!voices.contains(voice))
            voices.append(voice);
        // If a voice and number occur twice, the later form stays.
        forms.insert(tablesKey({ voice, tablesOr(cell.number, "sing") }), *cell.form);
    }
    MorphologyTable t = tablesThreeColumns(QStringLiteral(u"命令式"), QStringLiteral(u"语态"));
    for (const QString &voice : voices) {
        // A voice tag with no label below is shown as it came.
        QString label = voice;
        if (voice == QLatin1String("actv"))
            label = QStringLiteral(u"主动语态");
        else if (voice == QLatin1String("pssv"))
            label = QStringLiteral(u"被动语态");
        else if (voice == QLatin1String("rfle"))
            label = QStringLiteral(u"反身动词");
        t.rows.append({ label, tablesForm(forms, tablesKey({ voice, QStringLiteral("sing") })),
            tablesForm(forms, tablesKey({ voice, QStringLiteral("plur") })) });
    }
    return t;
}

namespace {

/// An accusative cell without an animacy is filed without one; the accusative row falls back to
/// it so such forms still show.
QString tablesAccusative(
    const QHash<QString, QString> &forms, const QString &gender, const QString &number, bool bothAnimacies)
{
    const QString accs = QStringLiteral("accs");
    const auto anim = forms.constFind(tablesKey({ accs, gender, number, QStringLiteral("anim") }));
    const auto inan = forms.constFind(tablesKey({ accs, gender, number, QStringLiteral("inan") }));
    const bool hasAnim = anim != forms.constEnd();
    const bool hasInan = inan != forms.constEnd();
    // Masculine singular and plural ask for both forms, because there the Russian accusative
    // matches the genitive for animate nouns and the nominative for inanimate ones, as in
    // "читающего / читающий".
    if (bothAnimacies && hasAnim && hasInan)
        return anim.value() + QStringLiteral(" / ") + inan.value();
    if (bothAnimacies && hasAnim)
        return anim.value();
    // Where a single form is wanted or only one was filed, the inanimate comes first and the
    // animate next.
    if (hasInan)
        return inan.value();
    if (hasAnim)
        return anim.value();
    return tablesForm(forms, tablesKey({ accs, gender, number }));
}

// Files the cells first, then reads them back as six case rows by four form columns. Absent tags
// fall back to nominative, masculine and singular, so a plural cell without a gender is filed
// under masc.
MorphologyTable tablesFullParticiple(const QString &title, const QList<ConjugationCell> &cells)
{
    QHash<QString, QString> forms;
    for (const ConjugationCell &cell : cells) {
        const QString grammaticalCase = tablesOr(cell.grammaticalCase, "nomn");
        const QString gender = tablesOr(cell.gender, "masc");
        const QString number = tablesOr(cell.number, "sing");
        // Animacy enters the key for the accusative only. In other cases, animate and inanimate
        // cells that agree in gender and number share a key, and the later form stays.
        const bool withAnimacy = grammaticalCase == QLatin1String("accs") && cell.animacy;
        const QString key = withAnimacy ? tablesKey({ grammaticalCase, gender, number, *cell.animacy })
                                        : tablesKey({ grammaticalCase, gender, number });
        forms.insert(key, *cell.form);
    }
    MorphologyTable t;
    t.title = title;
    t.headers = { QStringLiteral(u"格"), QStringLiteral(u"阳性单数"), QStringLiteral(u"阴性单数"),
        QStringLiteral(u"中性单数"), QStringLiteral(u"复数") };
    t.weights = { 2, 2, 2, 2, 2 };
    t.scrollable = true;
    const QString sing = QStringLiteral("sing");
    const QString masc = QStringLiteral("masc");
    for (const char *caseTag : kTablesCaseRows) {
        const QString grammaticalCase = QString::fromLatin1(caseTag);
        QStringList row{ MorphologyTranslator::translateGrammeme(grammaticalCase) };
        if (grammaticalCase == QLatin1String("accs")) {
            row << tablesAccusative(forms, masc, sing, true)
                << tablesAccusative(forms, QStringLiteral("femn"), sing, false)
                << tablesAccusative(forms, QStringLiteral("neut"), sing, false)
                << tablesAccusative(forms, masc, QStringLiteral("plur"), true);
        } else {
            for (const char *gender : { "masc", "femn", "neut" })
                row << tablesForm(forms, tablesKey({ grammaticalCase, QString::fromLatin1(gender), sing }));
            // The single plural column reads the masc key, where plurals without a gender were
            // filed.
            row << tablesForm(forms, tablesKey({ grammaticalCase, masc, QStringLiteral("plur") }));
        }
        t.rows.append(row);
    }
    return t;
}

// Short forms are not declined by case, so genders make the rows; gender must precede number in
// the key, as tablesNumberRows looks it up that way.
MorphologyTable tablesShortParticiple(const QString &title, const QList<ConjugationCell> &cells)
{
    QHash<QString, QString> forms;
    for (const ConjugationCell &cell : cells)
        forms.insert(tablesKey({ tablesOr(cell.gender, "masc"), tablesOr(cell.number, "sing") }), *cell.form);
    MorphologyTable t = tablesThreeColumns(title, QStringLiteral(u"性/数"));
    t.rows = tablesNumberRows(kTablesGenders, forms);
    return t;
}

} // namespace

// Makes one table for each combination of tense, voice and length. Length is part of the group key
// because short and full forms need different rows and columns.
QList<MorphologyTable> DeclensionTables::participleTables(const QList<ConjugationCell> &cells)
{
    TablesGroups<ConjugationCell> groups;
    for (const ConjugationCell &cell : cells) {
        const QString length = cell.isShort.value_or(false) ? QStringLiteral("short") : QStringLiteral("full");
        groups.add(tablesKey({ tablesOr(cell.tense, "pres"), tablesOr(cell.voice, "actv"), length }), cell);
    }
    QList<MorphologyTable> out;
    for (const QString &name : groups.order) {
        const QList<ConjugationCell> &group = groups.cells[name];
        const ConjugationCell &first = group.first();
        const bool isShort = first.isShort.value_or(false);
        // Both choices are two-way: a tense other than pres is titled past, and a voice other than
        // actv is titled passive.
        QString title = tablesOr(first.tense, "pres") == QLatin1String("pres") ? QStringLiteral(u"现在时")
                                                                               : QStringLiteral(u"过去时");
        title += tablesOr(first.voice, "actv") == QLatin1String("actv") ? QStringLiteral(u"主动形动词")
                                                                        : QStringLiteral(u"被动形动词");
        if (isShort)
            title += QStringLiteral(u"（短尾）");
        out.append(isShort ? tablesShortParticiple(title, group) : tablesFullParticiple(title, group));
    }
    return out;
}
