/*
 * Checks the static lookups of MorphologyTranslator: the sort order of case tags, the names of
 * parts of speech and the names of grammemes. Each test walks a table of tag and expected result
 * with non-fatal checks that print the tag, so one wrong row does not hide the others.
 */
#include "utils/morphology_translator.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    const char *tag;
    int expected;
};

// A tag outside the six, be it voct, gen2 or the empty one, gives 99 and so sorts after 1 to 6.
TEST(MorphologyTranslatorTest, OrdersTheSixCasesWhateverTheirLetterCase)
{
    const OrderCase cases[] = {
        {"NOMN", 1}, {"nomn", 1}, {"Gent", 2}, {"datv", 3}, {"accs", 4}, {"ablt", 5},
        {"LOCT", 6}, {"voct", 99}, {"gen2", 99}, {"", 99},
    };
    for (const OrderCase &c : cases)
        EXPECT_EQ(MorphologyTranslator::getCaseOrder(QString::fromLatin1(c.tag)), c.expected) << c.tag;
}

struct NameCase {
    const char *tag;
    const char16_t *expected;
};

// Upper-casing serves the lookup alone: an unknown tag comes back as it was passed, so Xyz stays
// Xyz.
TEST(MorphologyTranslatorTest, NamesPartsOfSpeechByTheUpperCasedTag)
{
    const NameCase cases[] = {
        {"noun", u"名词"}, {"NOUN", u"名词"}, {"Adjf", u"形容词（全尾）"}, {"INFN", u"动词不定式"},
        {"unkn", u"未知"}, {"SYMB", u"符号"}, {"Xyz", u"Xyz"}, {"", u""},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(MorphologyTranslator::translatePos(QString::fromLatin1(c.tag)), QString::fromUtf16(c.expected))
            << c.tag;
}

TEST(MorphologyTranslatorTest, NamesGrammemesByExactThenLowerCasedTag)
{
    // The exact spelling is tried first, so Supr and supr differ, while SUPR misses and falls to
    // supr. The reverse step does not exist: name does not find Name and is returned unchanged.
    const NameCase cases[] = {
        {"Name", u"专有名词"}, {"Supr", u"超词"},  {"supr", u"最高级"}, {"SUPR", u"最高级"},
        {"PLUR", u"复数"},     {"plur", u"复数"},  {"V-be", u"动词be"}, {"1per", u"第一人称"},
        {"Fimp", u"命令式"},   {"Hypo", u"假设"},  {"Sgtm", u"Sgtm"},   {"name", u"name"},
        {"gen2", u"二格(第二形式)"},
    };
    using Fn = QString (*)(const QString &);
    const Fn lookups[] = {
        &MorphologyTranslator::translateGrammeme, &MorphologyTranslator::translateCase,
        &MorphologyTranslator::translateGender,   &MorphologyTranslator::translateTense,
        &MorphologyTranslator::translatePerson,
    };
    // The five functions must agree on every row, even for tags outside the category in their
    // name.
    for (const Fn fn : lookups)
        for (const NameCase &c : cases)
            EXPECT_EQ(fn(QString::fromLatin1(c.tag)), QString::fromUtf16(c.expected)) << c.tag;
}

} // namespace
