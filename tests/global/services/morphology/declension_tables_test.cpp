/*
 * Decodes JSON literals into change and conjugation records, hands them to DeclensionTables and
 * compares the resulting headings, titles, headers and rows with literal lists. Two tests go
 * through build with the whole change record and look at its noun and adjective blocks. The verb
 * tests mostly call verbBlock directly, and the participle test calls participleTables with the
 * cells alone. Rows are compared as complete lists, label first, so a renamed label, a moved
 * column or a changed placeholder fails. The tests share no state and can run in any order.
 */
#include "global/services/morphology/declension_tables.h"

#include <gtest/gtest.h>

namespace {

ComprehensiveChangesData tablesChanges(const char *json)
{
    return ComprehensiveChangesData::fromJson(Json::parse(json));
}

// QList::value returns an empty list for an index out of range, so a missing row shows up as a
// failed comparison with its expected text and does not stop the run.
QStringList tablesRow(const MorphologyTable &t, int row)
{
    return t.rows.value(row);
}

TEST(DeclensionTables, NounRowsFollowTheCaseOrderAndNumbersFillTheirColumns)
{
    // The cells arrive out of case order, with voct first, yet its row comes last. Cases without a
    // cell get no row, so nomn, gent, loct and voct make four. The loct cell names no number: it
    // creates its row but fills neither column, and маме is not shown.
    const DeclensionTables t = DeclensionTables::build(tablesChanges(R"({"noun_declension":{"pos":"NPRO","cells":[
        {"case":"voct","number":"sing","form":"мам"},{"case":"gent","number":"sing","form":"мамы"},
        {"case":"nomn","number":"sing","form":"мама"},{"case":"nomn","number":"plur","form":"мамы"},
        {"case":"loct","form":"маме"},{"case":"nomn","number":"sing","form":"ма́ма"},{"case":"gent","number":"plur","form":""}]}})"));
    ASSERT_TRUE(t.noun);
    // A noun block alone does not raise the polysemy notice; the adjective test below has two
    // blocks and expects it.
    EXPECT_FALSE(t.adjective || t.verb || t.showsPolysemyNotice);
    EXPECT_EQ(t.noun->heading, QStringLiteral(u"名词变格"));
    ASSERT_EQ(t.noun->tables.size(), 1);
    const MorphologyTable &table = t.noun->tables.first();
    EXPECT_EQ(table.headers, (QStringList{ QStringLiteral(u"格"), QStringLiteral(u"单数"), QStringLiteral(u"复数") }));
    EXPECT_EQ(table.weights, (QList<int>{ 2, 3, 3 }));
    ASSERT_EQ(table.rows.size(), 4);
    // A later cell replaces an earlier one; an empty form stays empty, a missing one is "-".
    EXPECT_EQ(tablesRow(table, 0),
        (QStringList{ QStringLiteral(u"一格"), QStringLiteral(u"ма́ма"), QStringLiteral(u"мамы") }));
    // The plural gent cell was sent with an empty form, so the last column is an empty string here
    // and not the dash of a cell that was not sent.
    EXPECT_EQ(tablesRow(table, 1), (QStringList{ QStringLiteral(u"二格"), QStringLiteral(u"мамы"), QString() }));
    EXPECT_EQ(tablesRow(table, 2), (QStringList{ QStringLiteral(u"六格"), QStringLiteral("-"), QStringLiteral("-") }));
    EXPECT_EQ(
        tablesRow(table, 3), (QStringList{ QStringLiteral(u"呼格"), QStringLiteral(u"мам"), QStringLiteral("-") }));

    // The part of speech picks the heading: NPRO above shares the noun heading, while NUMR has its
    // own. One cell with nothing but a case is enough for the block to exist.
    EXPECT_EQ(DeclensionTables::build(tablesChanges(R"({"noun_declension":{"pos":"NUMR","cells":[{"case":"nomn"}]}})"))
                  .noun->heading,
        QStringLiteral(u"数词变格"));
    // With no cells at all there is no noun block, so the whole result counts as empty.
    EXPECT_TRUE(DeclensionTables::build(tablesChanges(R"({"noun_declension":{"cells":[]}})")).isEmpty());
}

TEST(DeclensionTables, AdjectiveColumnsAreNumberAndGenderKeys)
{
    // The noun cell is here to put a second block beside the adjective, which turns the notice on.
    // Plural is one column without gender: the masc plural "hidden" matches no column and is
    // dropped, while новые, sent without a gender, fills it. No neuter cell was sent, so that
    // column shows a dash.
    const DeclensionTables t = DeclensionTables::build(tablesChanges(R"({
        "noun_declension":{"cells":[{"case":"nomn","number":"sing","form":"n"}]},
        "adjective_declension":{"cells":[
        {"case":"nomn","number":"sing","gender":"masc","form":"новый"},{"case":"nomn","number":"sing","gender":"femn","form":"новая"},
        {"case":"nomn","number":"plur","gender":"masc","form":"hidden"},{"case":"nomn","number":"plur","form":"новые"}]}})"));
    EXPECT_TRUE(t.showsPolysemyNotice);
    ASSERT_TRUE(t.adjective);
    const MorphologyTable &table = t.adjective->tables.first();
    EXPECT_TRUE(table.scrollable);
    EXPECT_DOUBLE_EQ(table.scrollableColumnWidth(0, 5), 100.0);
    EXPECT_EQ(tablesRow(table, 0),
        (QStringList{ QStringLiteral(u"一格"), QStringLiteral(u"новый"), QStringLiteral(u"новая"), QStringLiteral("-"),
            QStringLiteral(u"новые") }));
}

TEST(DeclensionTables, TenseTablesAreTitledByTenseAspectAndVoice)
{
    struct Case {
        const char *json;
        QStringList titles;
    };
    // A pres tense on a perf verb is titled as future, and a missing tense gets the combined
    // present/future title. In the third case four cells differ in tense or voice and give four
    // tables; pssv and rfle add a bracketed suffix, and a cell without a voice adds none.
    const Case cases[] = {
        { R"({"aspect":"perf","cells":[{"tense":"pres","person":"1per","form":"сделаю"}]})",
            { QStringLiteral(u"将来时") } },
        { R"({"aspect":"impf","cells":[{"person":"1per","form":"делаю"}]})", { QStringLiteral(u"现在/将来时") } },
        { R"({"cells":[{"person":"1per","form":"делаю"},{"voice":"pssv","person":"3per","form":"делается"},
            {"tense":"past","gender":"femn","form":"делала"},{"tense":"futr","voice":"rfle","person":"1per","form":"x"}]})",
            { QStringLiteral(u"现在/将来时"), QStringLiteral(u"现在/将来时（被动语态）"), QStringLiteral(u"过去时"),
                QStringLiteral(u"将来时（反身动词）") } },
    };
    for (const Case &c : cases) {
        const MorphologyTableBlock block
            = DeclensionTables::verbBlock(VerbConjugationResult::fromJson(Json::parse(c.json)));
        QStringList titles;
        for (const MorphologyTable &table : block.tables)
            titles << table.title;
        // The JSON is printed on failure because the cases carry no name of their own.
        EXPECT_EQ(titles, c.titles) << c.json;
    }

    // A missing number counts as singular, so делаю and делаем share the first person row. A
    // present form without a person ("nobody") and a singular past form without a gender
    // ("nogender") have no row to go to and are left out.
    const MorphologyTableBlock verb
        = DeclensionTables::verbBlock(VerbConjugationResult::fromJson(Json::parse(R"({"cells":[
        {"tense":"pres","person":"1per","form":"делаю"},{"tense":"pres","person":"1per","number":"plur","form":"делаем"},
        {"tense":"pres","form":"nobody"},{"tense":"past","gender":"masc","form":"делал"},
        {"tense":"past","number":"plur","gender":"masc","form":"делали"},{"tense":"past","form":"nogender"}]})")));
    ASSERT_EQ(verb.tables.size(), 2);
    EXPECT_EQ(verb.tables[0].headers.first(), QStringLiteral(u"人称"));
    EXPECT_EQ(tablesRow(verb.tables[0], 0),
        (QStringList{ QStringLiteral(u"第一人称"), QStringLiteral(u"делаю"), QStringLiteral(u"делаем") }));
    // The third person has no cell, but its row is still there with dashes, unlike the noun table,
    // which leaves out a case without cells.
    EXPECT_EQ(tablesRow(verb.tables[0], 2),
        (QStringList{ QStringLiteral(u"第三人称"), QStringLiteral("-"), QStringLiteral("-") }));
    EXPECT_EQ(verb.tables[1].headers.first(), QStringLiteral(u"性/数"));
    EXPECT_EQ(tablesRow(verb.tables[1], 0),
        (QStringList{ QStringLiteral(u"阳性"), QStringLiteral(u"делал"), QStringLiteral(u"делали") }));
}

TEST(DeclensionTables, APluralPastWithoutAGenderFillsThePluralColumnOfEveryRow)
{
    const MorphologyTableBlock verb
        = DeclensionTables::verbBlock(VerbConjugationResult::fromJson(Json::parse(R"({"aspect":"impf","cells":[
        {"tense":"past","gender":"masc","form":"читал"},{"tense":"past","gender":"femn","form":"читала"},
        {"tense":"past","gender":"neut","form":"читало"},{"tense":"past","number":"plur","form":"читали"}]})")));
    ASSERT_EQ(verb.tables.size(), 1);
    const QList<QStringList> expected = {
        { QStringLiteral(u"阳性"), QStringLiteral(u"читал"), QStringLiteral(u"читали") },
        { QStringLiteral(u"阴性"), QStringLiteral(u"читала"), QStringLiteral(u"читали") },
        { QStringLiteral(u"中性"), QStringLiteral(u"читало"), QStringLiteral(u"читали") },
    };
    // Only читали lacks a gender, and it is expected beside each of the three singulars. The row
    // index is printed to tell which gender failed.
    for (int row = 0; row < expected.size(); ++row)
        EXPECT_EQ(tablesRow(verb.tables[0], row), expected[row]) << row;

    // A plural of a row's own gender keeps its place; a genderless singular still goes nowhere.
    const MorphologyTableBlock mixed
        = DeclensionTables::verbBlock(VerbConjugationResult::fromJson(Json::parse(R"({"cells":[
        {"tense":"past","number":"plur","gender":"masc","form":"own"},{"tense":"past","number":"plur","form":"all"},
        {"tense":"past","form":"nogender"}]})")));
    ASSERT_EQ(mixed.tables.size(), 1);
    // The masculine row holds "own" although "all" came later, so the shared plural fills only a
    // gap. The dash in the singular column shows that "nogender" was not placed.
    EXPECT_EQ(tablesRow(mixed.tables[0], 0),
        (QStringList{ QStringLiteral(u"阳性"), QStringLiteral("-"), QStringLiteral("own") }));
    EXPECT_EQ(tablesRow(mixed.tables[0], 1),
        (QStringList{ QStringLiteral(u"阴性"), QStringLiteral("-"), QStringLiteral("all") }));
}

TEST(DeclensionTables, GerundsImperativesAndOtherTypes)
{
    // A gerund without an aspect goes to the imperfective row, and variant forms go to a column of
    // their own. An imperative without voice or number counts as active singular. The infinitive
    // yields no table, which leaves two.
    const MorphologyTableBlock verb
        = DeclensionTables::verbBlock(VerbConjugationResult::fromJson(Json::parse(R"({"cells":[
        {"type":"gerund","form":"делая"},{"type":"gerund","form":"деючи","variant":true},{"type":"gerund","form":"делав"},
        {"type":"gerund","aspect":"perf","form":"сделав","variant":true},
        {"type":"imperative","form":"делай"},{"type":"imperative","voice":"rfle","number":"plur","form":"делайтесь"},
        {"type":"infinitive","form":"делать"},{"type":"gerund","form":""}]})")));
    ASSERT_EQ(verb.tables.size(), 2);
    const MorphologyTable &gerund = verb.tables[0];
    EXPECT_EQ(gerund.title, QStringLiteral(u"副动词"));
    // Forms for one place are joined with a comma in cell order. The gerund with an empty form
    // adds nothing, not even a separator.
    EXPECT_EQ(tablesRow(gerund, 0),
        (QStringList{ QStringLiteral(u"未完成体"), QStringLiteral(u"делая, делав"), QStringLiteral(u"деючи") }));
    // The perfective row has only a variant, and its main column is an empty string, not the dash
    // used in the imperative table.
    EXPECT_EQ(tablesRow(gerund, 1), (QStringList{ QStringLiteral(u"完成体"), QString(), QStringLiteral(u"сделав") }));
    const MorphologyTable &imperative = verb.tables[1];
    EXPECT_EQ(imperative.title, QStringLiteral(u"命令式"));
    EXPECT_EQ(tablesRow(imperative, 0),
        (QStringList{ QStringLiteral(u"主动语态"), QStringLiteral(u"делай"), QStringLiteral("-") }));
    EXPECT_EQ(tablesRow(imperative, 1),
        (QStringList{ QStringLiteral(u"反身动词"), QStringLiteral("-"), QStringLiteral(u"делайтесь") }));

    // Neither cell has a form to show, yet the list is not empty, so the verb block exists with
    // its heading and no tables. Code that reads the tables must not take the first one for
    // granted.
    const DeclensionTables empty = DeclensionTables::build(
        tablesChanges(R"({"verb_conjugation":{"cells":[{"form":""},{"type":"conjugation"}]}})"));
    ASSERT_TRUE(empty.verb);
    EXPECT_EQ(empty.verb->heading, QStringLiteral(u"动词变位"));
    EXPECT_TRUE(empty.verb->tables.isEmpty());
}

TEST(DeclensionTables, ParticiplesSplitByTenseVoiceAndLength)
{
    // Missing fields have defaults: nomn, masculine, singular, present, active and full form. The
    // first eight cells therefore meet in one table, and the two short passive past cells make the
    // second.
    const QList<MorphologyTable> tables
        = DeclensionTables::participleTables(VerbConjugationResult::fromJson(Json::parse(R"({"cells":[
        {"type":"participle","form":"делающий"},{"type":"participle","gender":"femn","form":"делающая"},
        {"type":"participle","number":"plur","form":"делающие"},
        {"type":"participle","case":"accs","animacy":"anim","number":"plur","form":"делающих"},
        {"type":"participle","case":"accs","animacy":"inan","number":"plur","form":"делающие"},
        {"type":"participle","case":"accs","animacy":"anim","form":"делающего"},
        {"type":"participle","case":"accs","gender":"femn","animacy":"anim","form":"делающую"},
        {"type":"participle","case":"accs","gender":"neut","form":"делающее"},
        {"type":"participle","tense":"past","voice":"pssv","short":true,"form":"сделан"},
        {"type":"participle","tense":"past","voice":"pssv","short":true,"number":"plur","form":"сделаны"}]})"))
                                                 .cells);
    ASSERT_EQ(tables.size(), 2);
    const MorphologyTable &full = tables[0];
    EXPECT_EQ(full.title, QStringLiteral(u"现在时主动形动词"));
    // All six cases get a row even though only nomn and accs have cells.
    ASSERT_EQ(full.rows.size(), 6);
    EXPECT_EQ(tablesRow(full, 0),
        (QStringList{ QStringLiteral(u"一格"), QStringLiteral(u"делающий"), QStringLiteral(u"делающая"),
            QStringLiteral("-"), QStringLiteral(u"делающие") }));
    // Animate and inanimate accusatives share a column and are joined with a slash, animate first.
    // The masculine singular has only its animate form, so it stands alone.
    EXPECT_EQ(tablesRow(full, 3),
        (QStringList{ QStringLiteral(u"四格"), QStringLiteral(u"делающего"), QStringLiteral(u"делающую"),
            QStringLiteral(u"делающее"), QStringLiteral(u"делающих / делающие") }));
    const MorphologyTable &shortForm = tables[1];
    EXPECT_EQ(shortForm.title, QStringLiteral(u"过去时被动形动词（短尾）"));
    // Short forms have no case, so the rows are genders, and сделаны, a plural without a gender,
    // appears beside the masculine form.
    EXPECT_EQ(tablesRow(shortForm, 0),
        (QStringList{ QStringLiteral(u"阳性"), QStringLiteral(u"сделан"), QStringLiteral(u"сделаны") }));
}

} // namespace
