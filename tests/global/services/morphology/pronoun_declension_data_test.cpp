/*
 * Checks the pronoun table through its two lookups: getDeclension, which hands out a pointer to a
 * stored record or null, and getAnalysisData, which builds an optional summary with one form for
 * each of the six cases. The tests go from the layout of one record, over the spellings that find
 * an entry, to the summaries of two words.
 */
#include "global/services/morphology/pronoun_declension_data.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(PronounDeclensionData, HoldsEveryKeyOnceWithSixSingularCells)
{
    EXPECT_EQ(PronounDeclensionData::keyCount(), 148);
    const DeclensionResult *entry = PronounDeclensionData::getDeclension(QStringLiteral(u"тобой"));
    // Stops the test on a miss, since the lines below dereference the pointer.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->input, QStringLiteral(u"тобой"));
    EXPECT_EQ(entry->pos, QStringLiteral("NPRO"));
    // Asserted so that indices 0 to 5 in the loop stay in range.
    ASSERT_EQ(entry->cells.size(), 6);
    const char *order[] = { "nomn", "gent", "datv", "accs", "ablt", "loct" };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entry->cells[i].grammaticalCase, QString::fromLatin1(order[i]));
        EXPECT_EQ(entry->cells[i].number, QStringLiteral("sing"));
        EXPECT_FALSE(entry->cells[i].gender);
    }
    // A lookup hands out the stored record, not a copy.
    EXPECT_EQ(PronounDeclensionData::getDeclension(QStringLiteral(u"тобой")), entry);
}

TEST(PronounDeclensionData, LooksUpTrimmedLowerCaseKeysOnly)
{
    struct Case {
        const char16_t *word;
        const char16_t *normalForm; ///< null: not in the table
    };
    // Outer spaces and capitals are dropped before the lookup, but an inner stress mark or a "!"
    // is not. Inflected forms are keys of their own, so "его" leads to "он". A normal form need
    // not be a key: "другом" gives "друг друга", yet that phrase misses. Nor is ё folded into е:
    // "нём" is found, "нем" is not.
    const Case cases[] = {
        { u"себя", u"себя" },
        { u"Себя", u"себя" },
        { u"  себя ", u"себя" },
        { u"его", u"он" },
        { u"им", u"они" },
        { u"всем", u"весь" },
        { u"другом", u"друг друга" },
        { u"самого", u"сам" },
        { u"нём", u"он" },
        { u"КОГО-ТО", u"кто-то" },
        { u"всё", u"всё" },
        { u"ей", u"она" },
        { u"нем", nullptr },
        { u"самым", nullptr },
        { u"друг друга", nullptr },
        { u"-", nullptr },
        { u"", nullptr },
        { u"   ", nullptr },
        { u"ме\u0301ня", nullptr },
        { u"меня!", nullptr },
        { u"дом", nullptr },
    };
    for (const Case &c : cases) {
        const DeclensionResult *entry = PronounDeclensionData::getDeclension(QString::fromUtf16(c.word));
        const std::string name = QString::fromUtf16(c.word).toStdString();
        if (!c.normalForm) {
            EXPECT_FALSE(entry) << name;
            EXPECT_FALSE(PronounDeclensionData::getAnalysisData(QString::fromUtf16(c.word))) << name;
            // Both lookups must miss together; skipping the rest keeps the null entry from being
            // dereferenced.
            continue;
        }
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(entry->normalForm, QString::fromUtf16(c.normalForm)) << name;
        // The record holds the cleaned key, not the text passed in: "КОГО-ТО" comes back as
        // "кого-то".
        EXPECT_EQ(entry->input, QString::fromUtf16(c.word).trimmed().toLower()) << name;
    }
}

TEST(PronounDeclensionData, BuildsTheAnalysisOfAnEntry)
{
    const std::optional<AnalysisData> we = PronounDeclensionData::getAnalysisData(QStringLiteral(u"мы"));
    ASSERT_TRUE(we);
    EXPECT_EQ(we->normalForm, QStringLiteral(u"мы"));
    EXPECT_EQ(we->partOfSpeech, QStringLiteral("NPRO"));
    EXPECT_EQ(we->cases,
        (Cases{ QStringLiteral(u"мы"), QStringLiteral(u"нас"), QStringLiteral(u"нам"), QStringLiteral(u"нас"),
            QStringLiteral(u"нами"), QStringLiteral(u"нас") }));
    EXPECT_EQ(we->gender, QString());
    EXPECT_EQ(we->number, QStringLiteral("sing"));

    const std::optional<AnalysisData> self = PronounDeclensionData::getAnalysisData(QStringLiteral(u"собой"));
    ASSERT_TRUE(self);
    // себя has no nominative, so "-" fills that place; the same "-" is not a key, as the lookup
    // test shows.
    EXPECT_EQ(self->cases.nominative, QStringLiteral("-"));
    EXPECT_EQ(self->normalForm, QStringLiteral(u"себя"));
    EXPECT_EQ(self->cases.instrumental, QStringLiteral(u"собой"));
}

} // namespace
