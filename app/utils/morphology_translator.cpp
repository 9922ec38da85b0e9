/*
 * Turns grammar tags into Chinese display names and a sort rank by looking them up in three fixed
 * tables. A name lookup that misses returns the caller's tag, so a gap in a table shows the raw
 * tag instead of an empty field. The lookups treat letter case differently: ranks use the lowered
 * tag, parts of speech the upper-cased one, and other grammemes try the exact spelling before the
 * lowered one. The tables do not change once built, so calls can come in any order.
 */
#include "utils/morphology_translator.h"

#include <QHash>

namespace {

// Keys must stay lower case, since getCaseOrder lowers the tag first. voct, gen2, acc2 and loc2
// have names in grammemeNames but no rank here, so they share 99 and a sort by rank alone does not
// separate them.
const QHash<QString, int> &caseOrder()
{
    // A static inside a function is built on the first call, so code that runs during static
    // initialisation also finds it filled. The language guards that first build against concurrent
    // callers.
    static const QHash<QString, int> table{
        {QStringLiteral("nomn"), 1}, {QStringLiteral("gent"), 2}, {QStringLiteral("datv"), 3},
        {QStringLiteral("accs"), 4}, {QStringLiteral("ablt"), 5}, {QStringLiteral("loct"), 6},
    };
    return table;
}

// Keys must be upper case, because translatePos raises the tag before the lookup and a lower-case
// key would never match. UNKN is an ordinary entry, not the result for unlisted tags: those come
// back as they were given.
const QHash<QString, QString> &posNames()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("NOUN"), QStringLiteral(u"名词")},
        {QStringLiteral("ADJF"), QStringLiteral(u"形容词（全尾）")},
        {QStringLiteral("ADJS"), QStringLiteral(u"形容词（短尾）")},
        {QStringLiteral("COMP"), QStringLiteral(u"比较级")},
        {QStringLiteral("VERB"), QStringLiteral(u"动词")},
        {QStringLiteral("INFN"), QStringLiteral(u"动词不定式")},
        {QStringLiteral("PRTF"), QStringLiteral(u"形动词（全尾）")},
        {QStringLiteral("PRTS"), QStringLiteral(u"形动词（短尾）")},
        {QStringLiteral("GRND"), QStringLiteral(u"副动词")},
        {QStringLiteral("NUMR"), QStringLiteral(u"数词")},
        {QStringLiteral("ADVB"), QStringLiteral(u"副词")},
        {QStringLiteral("NPRO"), QStringLiteral(u"代词")},
        {QStringLiteral("PRED"), QStringLiteral(u"谓语词")},
        {QStringLiteral("PREP"), QStringLiteral(u"前置词")},
        {QStringLiteral("CONJ"), QStringLiteral(u"连接词")},
        {QStringLiteral("PRCL"), QStringLiteral(u"语气词")},
        {QStringLiteral("INTJ"), QStringLiteral(u"感叹词")},
        {QStringLiteral("LATN"), QStringLiteral(u"拉丁字母")},
        {QStringLiteral("NUMB"), QStringLiteral(u"数字")},
        {QStringLiteral("ROMN"), QStringLiteral(u"罗马数字")},
        {QStringLiteral("PNCT"), QStringLiteral(u"标点符号")},
        {QStringLiteral("SYMB"), QStringLiteral(u"符号")},
        {QStringLiteral("UNKN"), QStringLiteral(u"未知")},
    };
    return table;
}

// Letter case is part of the key here. "supr" is the superlative while "Supr" is a separate tag
// with its own name, so the keys must not be folded to one case. Names are not unique: impr and
// Fimp share one, so a name cannot be turned back into its tag.
const QHash<QString, QString> &grammemeNames()
{
    // A key entered twice would silently keep the later name, so look for an existing entry before
    // adding one.
    static const QHash<QString, QString> table{
        {QStringLiteral("nomn"), QStringLiteral(u"一格")},
        {QStringLiteral("gent"), QStringLiteral(u"二格")},
        {QStringLiteral("datv"), QStringLiteral(u"三格")},
        {QStringLiteral("accs"), QStringLiteral(u"四格")},
        {QStringLiteral("ablt"), QStringLiteral(u"五格")},
        {QStringLiteral("loct"), QStringLiteral(u"六格")},
        {QStringLiteral("voct"), QStringLiteral(u"呼格")},
        {QStringLiteral("gen2"), QStringLiteral(u"二格(第二形式)")},
        {QStringLiteral("acc2"), QStringLiteral(u"四格(第二形式)")},
        {QStringLiteral("loc2"), QStringLiteral(u"六格(第二形式)")},
        {QStringLiteral("sing"), QStringLiteral(u"单数")},
        {QStringLiteral("plur"), QStringLiteral(u"复数")},
        {QStringLiteral("masc"), QStringLiteral(u"阳性")},
        {QStringLiteral("femn"), QStringLiteral(u"阴性")},
        {QStringLiteral("neut"), QStringLiteral(u"中性")},
        {QStringLiteral("1per"), QStringLiteral(u"第一人称")},
        {QStringLiteral("2per"), QStringLiteral(u"第二人称")},
        {QStringLiteral("3per"), QStringLiteral(u"第三人称")},
        {QStringLiteral("pres"), QStringLiteral(u"现在时")},
        {QStringLiteral("past"), QStringLiteral(u"过去时")},
        {QStringLiteral("futr"), QStringLiteral(u"将来时")},
        {QStringLiteral("perf"), QStringLiteral(u"完成体")},
        {QStringLiteral("impf"), QStringLiteral(u"未完成体")},
        {QStringLiteral("actv"), QStringLiteral(u"主动态")},
        {QStringLiteral("pssv"), QStringLiteral(u"被动态")},
        {QStringLiteral("indc"), QStringLiteral(u"陈述式")},
        {QStringLiteral("impr"), QStringLiteral(u"命令式")},
        {QStringLiteral("cndi"), QStringLiteral(u"条件式")},
        {QStringLiteral("comp"), QStringLiteral(u"比较级")},
        {QStringLiteral("supr"), QStringLiteral(u"最高级")},
        {QStringLiteral("anim"), QStringLiteral(u"动物性")},
        {QStringLiteral("inan"), QStringLiteral(u"非动物性")},
        {QStringLiteral("Name"), QStringLiteral(u"专有名词")},
        {QStringLiteral("Surn"), QStringLiteral(u"姓氏")},
        {QStringLiteral("Patr"), QStringLiteral(u"父名")},
        {QStringLiteral("Geox"), QStringLiteral(u"地理名称")},
        {QStringLiteral("Orgn"), QStringLiteral(u"组织名称")},
        {QStringLiteral("Trad"), QStringLiteral(u"商标名称")},
        {QStringLiteral("Subx"), QStringLiteral(u"子词")},
        {QStringLiteral("Supr"), QStringLiteral(u"超词")},
        {QStringLiteral("Qual"), QStringLiteral(u"性质")},
        {QStringLiteral("Apro"), QStringLiteral(u"代词性")},
        {QStringLiteral("Anum"), QStringLiteral(u"数词性")},
        {QStringLiteral("Poss"), QStringLiteral(u"物主")},
        {QStringLiteral("Refl"), QStringLiteral(u"反身")},
        {QStringLiteral("V-ey"), QStringLiteral(u"动词-ey")},
        {QStringLiteral("V-oy"), QStringLiteral(u"动词-oy")},
        {QStringLiteral("V-uy"), QStringLiteral(u"动词-uy")},
        {QStringLiteral("Ms-f"), QStringLiteral(u"阳性-阴性")},
        {QStringLiteral("Af-p"), QStringLiteral(u"形容词-复数")},
        {QStringLiteral("Infr"), QStringLiteral(u"非正式")},
        {QStringLiteral("Slng"), QStringLiteral(u"俚语")},
        {QStringLiteral("Arch"), QStringLiteral(u"古语")},
        {QStringLiteral("Litr"), QStringLiteral(u"书面语")},
        {QStringLiteral("Erro"), QStringLiteral(u"错误")},
        {QStringLiteral("Dist"), QStringLiteral(u"距离")},
        {QStringLiteral("Ques"), QStringLiteral(u"疑问")},
        {QStringLiteral("Dmns"), QStringLiteral(u"指示")},
        {QStringLiteral("Prnt"), QStringLiteral(u"插入语")},
        {QStringLiteral("V-be"), QStringLiteral(u"动词be")},
        {QStringLiteral("V-en"), QStringLiteral(u"动词en")},
        {QStringLiteral("V-ie"), QStringLiteral(u"动词ie")},
        {QStringLiteral("V-bi"), QStringLiteral(u"动词bi")},
        {QStringLiteral("Fimp"), QStringLiteral(u"命令式")},
        {QStringLiteral("Prdx"), QStringLiteral(u"谓语")},
        {QStringLiteral("Coun"), QStringLiteral(u"计数")},
        {QStringLiteral("Coll"), QStringLiteral(u"集合")},
        {QStringLiteral("V-sh"), QStringLiteral(u"动词sh")},
        {QStringLiteral("Inmx"), QStringLiteral(u"不可变")},
        {QStringLiteral("Fixd"), QStringLiteral(u"固定")},
        {QStringLiteral("Hypo"), QStringLiteral(u"假设")},
    };
    return table;
}

} // namespace

// "Gent" is lowered to "gent" and gives 2; "voct" and an empty tag are not in the table and give
// 99.
int MorphologyTranslator::getCaseOrder(const QString &tag)
{
    return caseOrder().value(tag.toLower(), 99);
}

// "noun" is found as "NOUN". The fallback is the original argument, not the raised copy, so an
// unlisted "abc" comes back as "abc" and not "ABC".
QString MorphologyTranslator::translatePos(const QString &tag)
{
    return posNames().value(tag.toUpper(), tag);
}

QString MorphologyTranslator::translateGrammeme(const QString &tag)
{
    const auto &names = grammemeNames();
    // The exact lookup must come first: lowering at once would turn "Supr" into "supr" and show
    // the superlative's name.
    if (const auto it = names.constFind(tag); it != names.cend())
        return *it;
    // "SUPR" misses above and is found here as "supr". A tag whose key has a capital is not found
    // in another spelling: "GEOX" becomes "geox", which is no key, so "GEOX" is returned.
    return names.value(tag.toLower(), tag);
}

// This and the next three methods share one table and do not check the category: translateGender
// given "past" returns the name of the past tense. A caller must pick the right tag itself.
QString MorphologyTranslator::translateCase(const QString &tag) { return translateGrammeme(tag); }
QString MorphologyTranslator::translateGender(const QString &tag) { return translateGrammeme(tag); }
QString MorphologyTranslator::translateTense(const QString &tag) { return translateGrammeme(tag); }
// Person keys begin with a digit, which lowering leaves alone, so "1PER" is found as "1per".
QString MorphologyTranslator::translatePerson(const QString &tag) { return translateGrammeme(tag); }
