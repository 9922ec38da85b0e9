/*
 * Checks a record that holds three texts in one run of characters inside a shared block. Texts
 * read out and copies of the record point into that block and keep it alive, so the tests free the
 * original, fill the heap and read again. Two of the three fields also tell null from empty, and
 * setting a field must leave neighbouring records as they were.
 */
#include "base/packed_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Three = PackedTexts<3, 0b110>;

// In the mask 0b110 bits 1 and 2 are set, so b and c keep null apart from empty, while an empty a
// reads back as null.
Three three(QString a, QString b, QString c)
{
    return Three({ std::move(a), std::move(b), std::move(c) });
}

// Fills the heap with fresh strings, so characters freed too early are written over.
void churn()
{
    // Lengths run from 1 to 200, twenty strings of each, and all stay alive until the end so that
    // each takes a block of its own.
    std::vector<QString> fill;
    for (int i = 0; i < 4000; ++i)
        fill.push_back(QString(i % 200 + 1, QLatin1Char('#')));
}

} // namespace

TEST(PackedTexts, ReadsEachTextBackWithNullAndEmptyApartWhereAsked)
{
    struct Case {
        const char *name;
        QString a, b, c;
        bool bNull, cNull;
    };
    const Case cases[] = {
        { "all null", QString(), QString(), QString(), true, true },
        { "empty and null", QStringLiteral(""), QStringLiteral(""), QString(), false, true },
        { "texts", QStringLiteral(u"дом"), QStringLiteral(u"房子"), QStringLiteral("x"), false, false },
        { "a long one", QString(300, QLatin1Char('a')), QString(), QStringLiteral(u"слово"), true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Three t = three(c.a, c.b, c.c);
        EXPECT_EQ(t.text(0), c.a);
        EXPECT_EQ(t.text(1), c.b);
        EXPECT_EQ(t.text(2), c.c);
        EXPECT_TRUE(t.text(0).isNull() == c.a.isEmpty()) << "a text that does not keep null reads empty as null";
        EXPECT_EQ(t.isNull(1), c.bNull);
        EXPECT_EQ(t.text(1).isNull(), c.bNull);
        EXPECT_EQ(t.isNull(2), c.cNull);
        EXPECT_EQ(t.text(2).isNull(), c.cNull);
        EXPECT_EQ(t.size(2), c.c.size());
        EXPECT_EQ(t.view(2), c.c);
    }
}

TEST(PackedTexts, ComparesByValueWhereverTheTextsAreHeld)
{
    const Three a = three(QStringLiteral("id"), QStringLiteral(u"слово"), QStringLiteral(""));
    const Three b = three(QStringLiteral("id"), QStringLiteral(u"слово"), QStringLiteral(""));
    EXPECT_NE(a.view(1).data(), b.view(1).data()) << "placed apart";
    EXPECT_EQ(a, b);
    EXPECT_NE(a, three(QStringLiteral("id"), QStringLiteral(u"слово"), QString())) << "empty is not none";
    EXPECT_NE(a, three(QStringLiteral("id"), QStringLiteral(u"слова"), QStringLiteral("")));
    EXPECT_EQ(three(QString(), QString(), QString()), three(QStringLiteral(""), QString(), QString()))
        << "null and empty alike where null is not kept";
}

TEST(PackedTexts, ATextReadOutSharesTheBlockAndOutlivesItsRecord)
{
    // Declared outside the scope so that they are still there once both records are gone.
    QString word;
    QString longWord;
    {
        auto shortOnes = std::make_unique<Three>(three(QStringLiteral("w1"), QStringLiteral(u"слово"), QString()));
        auto longOnes = std::make_unique<Three>(three(QString(), QString(400, QLatin1Char('z')), QStringLiteral("y")));
        word = shortOnes->text(1);
        longWord = longOnes->text(1);
        EXPECT_EQ(word.constData(), reinterpret_cast<const QChar *>(shortOnes->view(1).data())) << "no copy";
        EXPECT_EQ(longWord.constData(), reinterpret_cast<const QChar *>(longOnes->view(1).data()));
    }
    churn();
    EXPECT_EQ(word, QStringLiteral(u"слово"));
    EXPECT_EQ(longWord, QString(400, QLatin1Char('z')));
    // The zero after the last character has to lie in the block itself, as nothing was copied when
    // the text was read.
    EXPECT_EQ(word.utf16()[word.size()], u'\0') << "ends as a QString does";
}

TEST(PackedTexts, CopiesShareTheBlockAndSurviveTheOriginal)
{
    auto original = std::make_unique<Three>(three(QStringLiteral("id"), QStringLiteral(u"дом"), QStringLiteral("")));
    Three copy = *original;
    Three moved = Three(*original);
    EXPECT_EQ(copy.view(1).data(), original->view(1).data());
    original.reset();
    churn();
    EXPECT_EQ(copy.text(1), QStringLiteral(u"дом"));
    EXPECT_EQ(moved.text(0), QStringLiteral("id"));
    EXPECT_FALSE(moved.isNull(2));
    Three assigned;
    assigned = copy;
    // moved was made by copying original, so this is the real move; it also replaces a value
    // assigned already held.
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy);
}

TEST(PackedTexts, SettingOrChangingATextLeavesTheRecordsBesideItAlone)
{
    // The room of a whole block: the next records start a fresh one.
    textblock::reserve(textblock::kBlockUnits);
    Three a = three(QStringLiteral("a"), QStringLiteral(u"слово"), QStringLiteral("x"));
    const Three b = three(QStringLiteral("b"), QStringLiteral(u"кот"), QStringLiteral("y"));
    // x takes one unit and its terminating zero another, hence the 2. Without this adjacency the
    // checks below would prove nothing about writing over a neighbour.
    ASSERT_EQ(b.view(0).data(), a.view(2).data() + 2) << "placed one after the other in one block";

    // A text read out and grown copies itself out; it never runs over the next record's room.
    QString grown = a.text(2);
    grown += QStringLiteral("yyyyyyyyyyyyyyyyy");
    EXPECT_EQ(a.text(2), QStringLiteral("x"));
    EXPECT_EQ(b.text(0), QStringLiteral("b"));

    // The new text has 13 units where the old had 5, so written in place it would run on into the
    // records after it.
    a.set(1, QStringLiteral(u"длинное слово"));
    a.set(2, QString());
    EXPECT_EQ(a.text(0), QStringLiteral("a"));
    EXPECT_EQ(a.text(1), QStringLiteral(u"длинное слово"));
    EXPECT_TRUE(a.isNull(2));
    EXPECT_EQ(b.text(0), QStringLiteral("b"));
    EXPECT_EQ(b.text(1), QStringLiteral(u"кот"));
    EXPECT_EQ(b.text(2), QStringLiteral("y"));
}
