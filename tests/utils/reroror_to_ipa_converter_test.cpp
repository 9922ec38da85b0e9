#include "utils/reroror_to_ipa_converter.h"

#include <gtest/gtest.h>

namespace {

struct IpaCase {
    const char16_t *input;
    const char16_t *expected;
};

const IpaCase kRerororToIpaConverterTestCases[] = {
    { u"", u"" },
    { u"[tɛst]", u"[tɛst]" },
    { u"молоко\u0301", u"[məlɐko]" },
    { u"молоко", u"[mələkə]" },
    { u"Мя\u0301со", u"[mʲasə]" },
    { u"семья\u0301", u"[sʲɪmʲja]" },
    { u"объём", u"[ɐbjom]" },
    { u"ёлка", u"[jolkə]" },
    { u"ещё", u"[jɪɕːo]" },
    { u"нож", u"[noʂ]" },
    { u"рожь", u"[roʂ]" },
    { u"хлеб", u"[xlʲep]" },
    { u"любо'вь", u"[lʲubofʲ]" },
    { u"жи\u0301знь", u"[ʐɨznʲ]" },
    { u"шесть", u"[ʂestʲ]" },
    { u"чай", u"[tɕaj]" },
    { u"добрый день", u"[dəbrɨj dʲɪnʲ]" },
    { u"по-русски", u"[pə-russkʲi]" },
    // A mark at the start or after a consonant is dropped and gives no stress.
    { u"\u0301мама", u"[məmə]" },
    { u"мам'а", u"[məmə]" },
    // The last mark that follows a vowel wins; a mark beats ё.
    { u"ма'ма'", u"[mɐma]" },
    { u"ёжо'", u"[joʐo]" },
    // Several ё without a mark: the first one is stressed.
    { u"ёлё", u"[jolʲo]" },
    { u"[", u"[[]" },
    { u"]", u"[]]" },
    // Lower-casing, Latin and digits pass through.
    { u"ДОМ", u"[dom]" },
    { u"ok1", u"[ok1]" },
    // Only the very last consonant of a phrase is final.
    { u"дуб дуб", u"[dub dup]" },
    // After ж ш ц the vowel и is hard; ч щ й never take the softness mark.
    { u"цирк", u"[tsɨrk]" },
    { u"жена\u0301", u"[ʐɨna]" },
    { u"чи\u0301сто", u"[tɕistə]" },
    { u"щи", u"[ɕːi]" },
    // я after a vowel or a sign keeps its j; unstressed я after a consonant reduces.
    { u"мо\u0301я", u"[mojɪ]" },
    { u"пя\u0301ть", u"[pʲatʲ]" },
    { u"пятно\u0301", u"[pʲɪtno]" },
    { u"юг", u"[juk]" },
    { u"эхо\u0301", u"[ɛxo]" },
    { u"съел", u"[sjel]" },
    { u"мы", u"[mɨ]" },
};

TEST(RerororToIpaConverterTest, TranscribesByTheLetterRules)
{
    for (const IpaCase &c : kRerororToIpaConverterTestCases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(RerororToIpaConverter::convertToIpa(input), QString::fromUtf16(c.expected))
            << input.toStdString();
    }
}

TEST(RerororToIpaConverterTest, WritesTheExactOutputCodePoints)
{
    const QString out = RerororToIpaConverter::convertToIpa(QStringLiteral(u"молоко"));
    ASSERT_EQ(out.size(), 8);
    EXPECT_EQ(out.at(2).unicode(), 0x0259);
    const QString soft = RerororToIpaConverter::convertToIpa(QStringLiteral(u"ть"));
    ASSERT_EQ(soft.size(), 4);
    EXPECT_EQ(soft.at(2).unicode(), 0x02B2);
}

} // namespace
