/*
 * Answers declension lookups for pronouns from a fixed table, with no server and no file. The
 * first lookup turns the rows of kPronounRows into a hash with one complete record per key, and
 * every later lookup only reads that hash. getDeclension hands out a stored record, and
 * getAnalysisData rearranges the same record into named cases. An inflected form works as a key
 * just like the normal form, so "меня" leads to the record of "я".
 */
#include "global/services/morphology/pronoun_declension_data.h"

#include <QHash>

namespace {

// The position is the link to the data: forms[i] of a row is the form for tag i here, and
// _createDeclension pairs the two by index. Reordering this list without reordering every row
// would put forms under the wrong case.
const char *const kPronounCaseTags[6] = { "nomn", "gent", "datv", "accs", "ablt", "loct" };

// One pronoun. The keys hold each form once although a form may serve several cases: "я" has six
// forms but four keys, because "меня" is both gent and accs and "мне" is both datv and loct. A "-"
// among the forms marks a case the pronoun lacks, as in the nomn of "себя".
struct PronounRow {
    const char16_t *normalForm;
    const char16_t *forms[6];
    /// Space-separated; a form shared with another row belongs to one row only.
    const char16_t *keys;
};

// clang-format off
const PronounRow kPronounRows[] = {
    {u"я", {u"я", u"меня", u"мне", u"меня", u"мной", u"мне"}, u"я меня мне мной"},
    {u"ты", {u"ты", u"тебя", u"тебе", u"тебя", u"тобой", u"тебе"}, u"ты тебя тебе тобой"},
    {u"он", {u"он", u"его", u"ему", u"его", u"им", u"нём"}, u"он его ему нём"},
    {u"она", {u"она", u"её", u"ей", u"её", u"ей", u"ней"}, u"она её ей ней"},
    {u"оно", {u"оно", u"его", u"ему", u"его", u"им", u"нём"}, u"оно"},
    {u"мы", {u"мы", u"нас", u"нам", u"нас", u"нами", u"нас"}, u"мы нас нам нами"},
    {u"вы", {u"вы", u"вас", u"вам", u"вас", u"вами", u"вас"}, u"вы вас вам вами"},
    {u"они", {u"они", u"их", u"им", u"их", u"ими", u"них"}, u"они их им ими них"},
    {u"кто", {u"кто", u"кого", u"кому", u"кого", u"кем", u"ком"}, u"кто кого кому кем ком"},
    {u"что", {u"что", u"чего", u"чему", u"что", u"чем", u"чём"}, u"что чего чему чем чём"},
    {u"этот", {u"этот", u"этого", u"этому", u"этот", u"этим", u"этом"}, u"этот этого этому этим этом"},
    {u"тот", {u"тот", u"того", u"тому", u"тот", u"тем", u"том"}, u"тот того тому тем том"},
    {u"себя", {u"-", u"себя", u"себе", u"себя", u"собой", u"себе"}, u"себя себе собой"},
    {u"мой", {u"мой", u"моего", u"моему", u"мой", u"моим", u"моём"}, u"мой моего моему моим моём"},
    {u"твой", {u"твой", u"твоего", u"твоему", u"твой", u"твоим", u"твоём"}, u"твой твоего твоему твоим твоём"},
    {u"наш", {u"наш", u"нашего", u"нашему", u"наш", u"нашим", u"нашем"}, u"наш нашего нашему нашим нашем"},
    {u"ваш", {u"ваш", u"вашего", u"вашему", u"ваш", u"вашим", u"вашем"}, u"ваш вашего вашему вашим вашем"},
    {u"весь", {u"весь", u"всего", u"всему", u"весь", u"всем", u"всём"}, u"весь всего всему всем всём"},
    {u"всё", {u"всё", u"всего", u"всему", u"всё", u"всем", u"всём"}, u"всё"},
    {u"никто", {u"никто", u"никого", u"никому", u"никого", u"никем", u"ником"}, u"никто никого никому никем ником"},
    {u"ничто", {u"ничто", u"ничего", u"ничему", u"ничто", u"ничем", u"ничём"}, u"ничто ничего ничему ничем ничём"},
    {u"кто-то", {u"кто-то", u"кого-то", u"кому-то", u"кого-то", u"кем-то", u"ком-то"},
     u"кто-то кого-то кому-то кем-то ком-то"},
    {u"что-то", {u"что-то", u"чего-то", u"чему-то", u"что-то", u"чем-то", u"чём-то"},
     u"что-то чего-то чему-то чем-то чём-то"},
    {u"кто-нибудь", {u"кто-нибудь", u"кого-нибудь", u"кому-нибудь", u"кого-нибудь", u"кем-нибудь", u"ком-нибудь"},
     u"кто-нибудь кого-нибудь кому-нибудь кем-нибудь ком-нибудь"},
    {u"что-нибудь", {u"что-нибудь", u"чего-нибудь", u"чему-нибудь", u"что-нибудь", u"чем-нибудь", u"чём-нибудь"},
     u"что-нибудь чего-нибудь чему-нибудь чем-нибудь чём-нибудь"},
    {u"друг друга", {u"-", u"друга", u"другу", u"друга", u"другом", u"друге"}, u"друга другу другом друге"},
    {u"какой", {u"какой", u"какого", u"какому", u"какой", u"каким", u"каком"}, u"какой какого какому каким каком"},
    {u"который", {u"который", u"которого", u"которому", u"который", u"которым", u"котором"},
     u"который которого которому которым котором"},
    {u"такой", {u"такой", u"такого", u"такому", u"такой", u"таким", u"таком"}, u"такой такого такому таким таком"},
    {u"каждый", {u"каждый", u"каждого", u"каждому", u"каждый", u"каждым", u"каждом"},
     u"каждый каждого каждому каждым каждом"},
    {u"любой", {u"любой", u"любого", u"любому", u"любой", u"любым", u"любом"}, u"любой любого любому любым любом"},
    {u"другой", {u"другой", u"другого", u"другому", u"другой", u"другим", u"другом"}, u"другой другого другому другим"},
    {u"сам", {u"сам", u"самого", u"самому", u"сам", u"самим", u"самом"}, u"сам самого самому самим самом"},
    {u"самый", {u"самый", u"самого", u"самому", u"самый", u"самым", u"самом"}, u"самый"},
};
// clang-format on

} // namespace

// The lambda runs once, on the first call, and the hash then stays unchanged until the process
// ends. getDeclension relies on this when it gives out pointers into it.
const QHash<QString, DeclensionResult> &PronounDeclensionData::_table()
{
    static const QHash<QString, DeclensionResult> table = [] {
        QHash<QString, DeclensionResult> built;
        for (const PronounRow &row : kPronounRows) {
            QStringList forms;
            for (const char16_t *form : row.forms)
                forms.append(QString::fromUtf16(form));
            const QString normalForm = QString::fromUtf16(row.normalForm);
            // The split is at spaces, so a key can't contain one: "друг друга" is found by "друга"
            // or "другу", not by the whole phrase.
            const QStringList keys = QString::fromUtf16(row.keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // insert replaces an existing entry, so a key listed in two rows would silently go to
            // the later row. That is why "им" stands only under "они" and "другом" only under
            // "друг друга", though "он" and "другой" have these forms too.
            for (const QString &key : keys)
                built.insert(key, _createDeclension(forms, key, normalForm));
        }
        return built;
    }();
    return table;
}

// Builds the record for one key. Records of the same row differ only in input: for "мне" it is
// "мне", while normalForm is "я" and the six cells equal those of "меня".
DeclensionResult PronounDeclensionData::_createDeclension(
    const QStringList &forms, const QString &input, const QString &normalForm)
{
    DeclensionResult r;
    r.input = input;
    r.normalForm = normalForm;
    r.pos = QStringLiteral("NPRO");
    for (int i = 0; i < 6; ++i) {
        DeclensionCell cell;
        cell.grammaticalCase = QString::fromLatin1(kPronounCaseTags[i]);
        cell.number = QStringLiteral("sing");
        // value(i) gives an empty string when the list is shorter than six, where an index
        // operator would fail.
        cell.form = forms.value(i);
        r.cells.append(cell);
    }
    return r;
}

// Returns the first cell with the tag. A missing case gives "-", the same mark the rows use for a
// form that doesn't exist, so the caller sees no difference between the two.
QString PronounDeclensionData::_getCaseForm(const QList<DeclensionCell> &cells, const QString &caseTag)
{
    for (const DeclensionCell &cell : cells) {
        if (cell.grammaticalCase == caseTag)
            return cell.form;
    }
    return QStringLiteral("-");
}

QString PronounDeclensionData::_getNumber(const QList<DeclensionCell> &cells)
{
    if (cells.isEmpty())
        return {};
    // The number of a cell is optional; an unset one becomes an empty string, as does an empty
    // cell list.
    return cells.first().number.value_or(QString());
}

const DeclensionResult *PronounDeclensionData::getDeclension(const QString &word)
{
    const QHash<QString, DeclensionResult> &table = _table();
    // Keys are stored in lower case without outer spaces, so " Меня " is found as "меня". Nothing
    // else is folded: "нём" is a key, but "нем" is not.
    const auto it = table.constFind(word.trimmed().toLower());
    // The pointer leads into the static table and remains valid after the call; the caller must
    // not delete it.
    return it == table.constEnd() ? nullptr : &it.value();
}

std::optional<AnalysisData> PronounDeclensionData::getAnalysisData(const QString &word)
{
    const DeclensionResult *entry = getDeclension(word);
    if (!entry)
        return std::nullopt;
    // For "меня" this gives normalForm "я", genitive "меня", dative "мне" and instrumental "мной".
    // The word that was asked for is not carried over.
    AnalysisData d;
    d.normalForm = entry->normalForm;
    d.partOfSpeech = entry->pos;
    d.cases.nominative = _getCaseForm(entry->cells, QStringLiteral("nomn"));
    d.cases.genitive = _getCaseForm(entry->cells, QStringLiteral("gent"));
    d.cases.dative = _getCaseForm(entry->cells, QStringLiteral("datv"));
    d.cases.accusative = _getCaseForm(entry->cells, QStringLiteral("accs"));
    d.cases.instrumental = _getCaseForm(entry->cells, QStringLiteral("ablt"));
    d.cases.prepositional = _getCaseForm(entry->cells, QStringLiteral("loct"));
    d.gender = QString();
    d.number = _getNumber(entry->cells);
    return d;
}

int PronounDeclensionData::keyCount()
{
    // Counts distinct keys, not rows, and builds the table if no lookup has done so yet.
    return int(_table().size());
}
