// The plain-text export of the shown entry (copy button of the entry view).
#include "modules/dictionary/controllers/dictionary_controller.h"

#include "utils/morphology_translator.h"
#include "utils/reroror_text.h"

#include <QMap>

#include <algorithm>

namespace {

const QString kExportSep = QStringLiteral(", ");

// One printed line of a declension table: the key as its label, then its forms in the order their
// cells came.
struct ExportGroup {
    QString key;
    QStringList forms;
};

/// Forms collected under their key in the order of each key's first cell.
class ExportGroups {
public:
    // Finds the key by a linear scan, so the first cell with a key fixes the group's place and
    // later cells only append to it. A form that comes twice under one key is listed twice.
    void add(const QString &key, const QString &form)
    {
        for (ExportGroup &g : m_groups) {
            if (g.key == key) {
                g.forms.append(form);
                return;
            }
        }
        m_groups.append({ key, { form } });
    }
    QList<ExportGroup> &groups() { return m_groups; }

private:
    QList<ExportGroup> m_groups;
};

// An absent tag gives an empty string, which callers test with isEmpty() to leave that part of a
// label out.
QString exportLabel(const std::optional<QString> &tag)
{
    return tag ? MorphologyTranslator::translateGrammeme(*tag) : QString();
}

/// The case order of a group key's first word: the label is mapped back to its tag.
int exportCaseOrder(const QString &key)
{
    // Works only while group keys begin with the case label followed by a space or the end: `二格 x`
    // yields `二格`, hence `gent`.
    const QString first = key.section(QLatin1Char(' '), 0, 0);
    static const QMap<QString, QString> tags = {
        { QStringLiteral(u"一格"), QStringLiteral("nomn") },
        { QStringLiteral(u"二格"), QStringLiteral("gent") },
        { QStringLiteral(u"三格"), QStringLiteral("datv") },
        { QStringLiteral(u"四格"), QStringLiteral("accs") },
        { QStringLiteral(u"五格"), QStringLiteral("ablt") },
    };
    // Any first word outside the five labels, the sixth case included, is ordered as `loct`.
    return MorphologyTranslator::getCaseOrder(tags.value(first, QStringLiteral("loct")));
}

// Takes the list by value, so sorting here leaves the order held by the caller's ExportGroups as
// it was.
void exportGroupLines(QString &out, QList<ExportGroup> groups)
{
    // Groups of one case compare equal, and the stable sort keeps them in first-cell order. With
    // gent/sing, nomn/sing, gent/plur coming in and nomn ranked before gent, the output runs
    // nomn/sing, gent/sing, gent/plur.
    std::stable_sort(groups.begin(), groups.end(),
        [](const ExportGroup &a, const ExportGroup &b) { return exportCaseOrder(a.key) < exportCaseOrder(b.key); });
    for (const ExportGroup &g : groups)
        out += QStringLiteral("  ") + g.key + QStringLiteral(": ") + g.forms.join(kExportSep) + QLatin1Char('\n');
}

void exportNoun(QString &out, const DeclensionTableData &table)
{
    ExportGroups groups;
    for (const DeclensionCell &cell : table.cells) {
        const QString grammaticalCase = cell.grammaticalCase.value_or(QString());
        const QString number = cell.number.value_or(QString());
        // A noun cell needs case, number and form; one that lacks any of them could not be
        // labelled or would print nothing, so it is skipped.
        if (grammaticalCase.isEmpty() || number.isEmpty() || cell.form.isEmpty())
            continue;
        // The case label has to come first in the key, because exportCaseOrder reads only the
        // first word.
        groups.add(exportLabel(grammaticalCase) + QLatin1Char(' ') + exportLabel(number), cell.form);
    }
    out += QStringLiteral(u"名词变格:\n");
    exportGroupLines(out, groups.groups());
}

void exportAdjective(QString &out, const DeclensionTableData &table)
{
    ExportGroups groups;
    for (const DeclensionCell &cell : table.cells) {
        const QString grammaticalCase = cell.grammaticalCase.value_or(QString());
        if (grammaticalCase.isEmpty() || cell.form.isEmpty())
            continue;
        const QString gender = cell.gender.value_or(QString());
        const QString number = cell.number.value_or(QString());
        QString key = exportLabel(grammaticalCase);
        // Gender and number join the key only as a pair. A cell with a number but no gender
        // therefore falls under the bare case label, together with any other cell of that case
        // that lacks one of the two.
        if (!gender.isEmpty() && !number.isEmpty())
            key += QLatin1Char(' ') + exportLabel(gender) + QLatin1Char(' ') + exportLabel(number);
        groups.add(key, cell.form);
    }
    out += QStringLiteral(u"形容词变格:\n");
    exportGroupLines(out, groups.groups());
}

// Picks the label by precedence: person, with the number if there is one; otherwise number alone;
// otherwise gender. The result is empty when the cell has none of the three.
QString exportCellLabel(const ConjugationCell &cell)
{
    const QString person = exportLabel(cell.person);
    const QString number = exportLabel(cell.number);
    const QString gender = exportLabel(cell.gender);
    if (!person.isEmpty())
        return number.isEmpty() ? person : person + QLatin1Char(' ') + number;
    if (!number.isEmpty())
        return number;
    return gender;
}

int exportTenseRank(const QString &label)
{
    static const QStringList order
        = { QStringLiteral(u"现在时"), QStringLiteral(u"过去时"), QStringLiteral(u"将来时"), QStringLiteral(u"其他") };
    const qsizetype i = order.indexOf(label);
    // Listed labels rank 0 to 3 by position; any other label gets the list's size, 4, and so sorts
    // behind them.
    return i < 0 ? int(order.size()) : int(i);
}

void exportVerb(QString &out, const VerbConjugationResult &table)
{
    const QString other = QStringLiteral(u"其他");
    // Holds pointers into `table.cells`, which stay valid because the table is neither changed nor
    // released during the call.
    QList<QPair<QString, QList<const ConjugationCell *>>> groups;
    for (const ConjugationCell &cell : table.cells) {
        // A cell without a tense and a cell whose tense already is the `其他` label meet in one
        // group; that label is not a tag, so it bypasses the translation.
        const QString tense = cell.tense ? (*cell.tense == other ? other : exportLabel(cell.tense)) : other;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == tense; });
        if (it == groups.end())
            groups.append({ tense, { &cell } });
        else
            it->second.append(&cell);
    }
    // Ranks 0 to 3 each belong to a single label, and labels are unique among the groups, so ties
    // arise only between unlisted tenses.
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        const int ra = exportTenseRank(a.first);
        const int rb = exportTenseRank(b.first);
        if (ra != rb)
            return ra < rb;
        // The 4 is the rank exportTenseRank gives an unlisted label, and such tenses are ordered
        // by text. It must change along with the length of that list: with a fifth listed tense,
        // unlisted ones would rank 5.
        return ra == 4 && a.first < b.first;
    });
    out += QStringLiteral(u"动词变位:\n");
    for (const auto &group : groups) {
        out += QStringLiteral("  ") + group.first + QStringLiteral(":\n");
        for (const ConjugationCell *cell : group.second) {
            // Cells without a form are dropped only at this point, after grouping, so the tense
            // line above is written regardless.
            if (!cell->form || cell->form->isEmpty())
                continue;
            const QString label = exportCellLabel(*cell);
            // A cell without a label prints its bare form, with no leading colon.
            out += QStringLiteral("    ") + (label.isEmpty() ? QString() : label + QStringLiteral(": ")) + *cell->form
                + QLatin1Char('\n');
        }
    }
}

void exportLexemes(QString &out, const QList<Lexeme> &lexemes)
{
    // One lexeme per word, held as pointers into the caller's list, which must outlive this loop
    // and the printing below.
    QList<const Lexeme *> kept;
    for (const Lexeme &lexeme : lexemes) {
        auto it = std::find_if(kept.begin(), kept.end(), [&](const Lexeme *k) { return k->word == lexeme.word; });
        // Of several lexemes with the same word the one with the most forms wins, and it takes
        // over the place of the first. With 3, 5 and 5 forms the second is kept, since a tie does
        // not replace. The sizes compared still include empty and repeated forms.
        if (it == kept.end())
            kept.append(&lexeme);
        else if (lexeme.lexemeForms.size() > (*it)->lexemeForms.size())
            *it = &lexeme;
    }
    out += QStringLiteral(u"词干词族:\n");
    for (const Lexeme *lexeme : kept) {
        QStringList forms;
        for (const LexemeForm &form : lexeme->lexemeForms) {
            if (!form.word.isEmpty() && !forms.contains(form.word))
                forms.append(form.word);
        }
        // A lexeme with no usable form is left out together with its word line.
        if (forms.isEmpty())
            continue;
        // QString compares by code unit, not by alphabet, so `ё` comes after `я`.
        std::sort(forms.begin(), forms.end());
        out += QStringLiteral("  ") + lexeme->word + QStringLiteral(":\n");
        // Ten forms to a line; mid() returns what is left at the end, so 23 forms give lines of
        // 10, 10 and 3.
        for (qsizetype i = 0; i < forms.size(); i += 10)
            out += QStringLiteral("    ") + forms.mid(i, 10).join(kExportSep) + QLatin1Char('\n');
    }
}

void exportExamples(QString &out, const QString &heading, const QList<Example> &items)
{
    // An empty list writes no heading either, so callers can pass their lists unchecked.
    if (items.isEmpty())
        return;
    out += QStringLiteral("=== ") + heading + QStringLiteral(" ===\n");
    for (const Example &e : items)
        out += QStringLiteral(u"俄语: ") + e.reroror + QStringLiteral(u"\n中文: ") + e.chinese + QStringLiteral("\n\n");
}

// Leaves the line out when the value is empty. Joined lists can be passed directly, since joining
// an empty list gives an empty string.
void exportLine(QString &out, const QString &label, const QString &value)
{
    if (!value.isEmpty())
        out += label + QStringLiteral(": ") + value + QLatin1Char('\n');
}

} // namespace

QString DictionaryController::_morphologyExport(const SmartAnalysisResult &analysis)
{
    QString out = QStringLiteral(u"=== 形态学分析 ===\n");
    if (!analysis.primaryPos.isEmpty())
        out += QStringLiteral(u"词性: ") + MorphologyTranslator::translatePos(analysis.primaryPos) + QLatin1Char('\n');
    const QStringList &normalForms = analysis.analysis.normalForms.normalForms;
    if (!normalForms.isEmpty())
        out += QStringLiteral(u"原形: ") + normalForms.join(kExportSep) + QLatin1Char('\n');
    const QList<PosTag> &tags = analysis.analysis.posTagging.posTags;
    if (!tags.isEmpty()) {
        out += QStringLiteral(u"词性标注:\n");
        for (const PosTag &tag : tags) {
            out += QStringLiteral("  ") + tag.word;
            // The brackets appear only when there is at least one grammeme to put in them.
            if (!tag.grammemes.isEmpty()) {
                QStringList labels;
                for (const QString &g : tag.grammemes)
                    labels.append(MorphologyTranslator::translateGrammeme(g));
                out += QStringLiteral(" (") + labels.join(kExportSep) + QLatin1Char(')');
            }
            out += QLatin1Char('\n');
        }
    }
    const ComprehensiveChangesData &changes = analysis.analysis.comprehensiveChanges;
    // Each table must be present and hold at least one cell before its exporter runs, because the
    // exporters write their heading without looking at the cells.
    if (changes.nounDeclension && !changes.nounDeclension->cells.isEmpty())
        exportNoun(out, *changes.nounDeclension);
    if (changes.adjectiveDeclension && !changes.adjectiveDeclension->cells.isEmpty())
        exportAdjective(out, *changes.adjectiveDeclension);
    if (changes.verbConjugation && !changes.verbConjugation->cells.isEmpty())
        exportVerb(out, *changes.verbConjugation);
    if (!analysis.analysis.stemLexeme.lexemes.isEmpty())
        exportLexemes(out, analysis.analysis.stemLexeme.lexemes);
    out += QLatin1Char('\n');
    return out;
}

// Builds the sections in a fixed order, each closing with a blank line. A null `analysis` leaves
// out the morphology section, and an empty `stress` the stress line.
QString DictionaryController::buildExportText(
    const DictionaryData &entry, const SmartAnalysisResult *analysis, const std::optional<StressResult> &stress)
{
    QString out = QStringLiteral(u"=== Zorvik词典 ===\n\n");
    const QString reroror = entry.rerororWord();
    // Falls back to the typed query when the entry yields no word of its own.
    out += QStringLiteral(u"单词: ") + (reroror.isEmpty() ? entry.query : reroror) + QLatin1Char('\n');
    if (!entry.pronunciation.transcription.isEmpty())
        out += QStringLiteral(u"音标: ") + entry.pronunciation.transcription + QLatin1Char('\n');
    out += QStringLiteral(u"翻译: ") + entry.translation + QStringLiteral("\n\n");
    // The stress line needs a word with a matching letter and a successful result that really
    // carries a stress. `stress` is tested before it is dereferenced, so the order of the
    // conditions matters.
    if (!reroror.isEmpty() && RerororText::containsLetter(reroror) && stress && stress->success && stress->hasStress)
        out += QStringLiteral(u"重音标注: ") + stress->stressedWord + QStringLiteral("\n\n");

    const Grammar &g = entry.grammar;
    // One present field is enough to open the section; each is then tested again for its own line.
    // The values are printed as stored, without the translator.
    if (g.partOfSpeech || g.gender || g.grammaticalCase) {
        out += QStringLiteral(u"=== 语法信息 ===\n");
        if (g.partOfSpeech)
            out += QStringLiteral(u"词性: ") + *g.partOfSpeech + QLatin1Char('\n');
        if (g.gender)
            out += QStringLiteral(u"性别: ") + *g.gender + QLatin1Char('\n');
        if (g.grammaticalCase)
            out += QStringLiteral(u"格: ") + *g.grammaticalCase + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    if (entry.tables && !entry.tables->isEmpty()) {
        out += QStringLiteral(u"=== 变格变位 ===\n");
        for (const TableData &table : *entry.tables) {
            out += table.title + QStringLiteral(":\n");
            for (const QStringList &row : table.rows) {
                // Guards the access to row[1]: shorter rows are skipped, and cells after the
                // second are not printed.
                if (row.size() >= 2)
                    out += QStringLiteral("  ") + row[0] + QStringLiteral(": ") + row[1] + QLatin1Char('\n');
            }
            out += QLatin1Char('\n');
        }
    }
    if (entry.usage) {
        exportExamples(out, QStringLiteral(u"用法示例"), entry.usage->examples);
        exportExamples(out, QStringLiteral(u"常用表达"), entry.usage->expressions);
        exportExamples(out, QStringLiteral(u"使用场景"), entry.usage->contexts);
    }
    // The sentence section needs both the `sentence` type and the analysis itself; exportLine then
    // drops the parts that are empty.
    if (entry.type == QLatin1String("sentence") && entry.sentenceAnalysis) {
        const SentenceAnalysis &s = *entry.sentenceAnalysis;
        out += QStringLiteral(u"=== 句子分析 ===\n");
        exportLine(out, QStringLiteral(u"句子结构"), s.structure);
        exportLine(out, QStringLiteral(u"语法分析"), s.grammarAnalysis);
        exportLine(out, QStringLiteral(u"直译"), s.directTranslation);
        exportLine(out, QStringLiteral(u"惯用表达"), s.idiomsExplained.join(kExportSep));
        out += QLatin1Char('\n');
    }
    if (entry.relatedWords && entry.relatedWords->hasAnyWords()) {
        out += QStringLiteral(u"=== 相关词汇 ===\n");
        exportLine(out, QStringLiteral(u"近义词"), entry.relatedWords->synonyms.join(kExportSep));
        exportLine(out, QStringLiteral(u"反义词"), entry.relatedWords->antonyms.join(kExportSep));
        exportLine(out, QStringLiteral(u"同源词"), entry.relatedWords->wordFamily.join(kExportSep));
        out += QLatin1Char('\n');
    }
    // Both tests are needed: the first guards the dereference, the second keeps a heading from
    // standing over an empty text.
    if (entry.etymology && !entry.etymology->isEmpty())
        out += QStringLiteral(u"=== 词源信息 ===\n") + *entry.etymology + QStringLiteral("\n\n");
    if (entry.culturalNotes && !entry.culturalNotes->isEmpty())
        out += QStringLiteral(u"=== 文化背景 ===\n") + *entry.culturalNotes + QStringLiteral("\n\n");
    if (entry.aiExplanation) {
        const AIExplanation &a = *entry.aiExplanation;
        out += QStringLiteral(u"=== 详细解释 ===\n");
        exportLine(out, QStringLiteral(u"详细含义"), a.detailedMeaning);
        exportLine(out, QStringLiteral(u"使用指南"), a.usageGuide);
        exportLine(out, QStringLiteral(u"学习技巧"), a.learningTips);
        exportLine(out, QStringLiteral(u"常见错误"), a.commonMistakes);
        out += QLatin1Char('\n');
    }
    if (analysis)
        out += _morphologyExport(*analysis);
    return out;
}
