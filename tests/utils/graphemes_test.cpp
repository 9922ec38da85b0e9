/*
 * Checks that text is counted and cut by what a reader sees as one character, not by UTF-16 code
 * units. One table drives both the count and the first cluster of each text; a second test cuts
 * strings at various lengths. The samples are ones where the two measures differ, or where the
 * text is malformed.
 */
#include "utils/graphemes.h"

#include <gtest/gtest.h>

namespace {

struct GraphemeCase {
    const char *name;
    QString text;
    qsizetype count;
    QString first;
};

TEST(GraphemesTest, CountsUserPerceivedCharactersNotCodeUnits)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦"); // four people joined by ZWJ: 11 code units
    // A flag is a pair of regional indicators, so two flags in a row must split into two pairs and
    // not run together as one cluster.
    const QString flag = QStringLiteral("🇨🇳");
    const QString accented = QStringLiteral("е\u0301"); // е with a combining stress mark
    // Half a surrogate pair is invalid UTF-16, yet it must count as one character and not swallow
    // its neighbour.
    const QString loneHigh = QString(QChar(0xD83D));
    const QString loneLow = QString(QChar(0xDE00));
    const GraphemeCase cases[] = {
        { "empty", QString(), 0, QString() },
        { "ascii", QStringLiteral("abc"), 3, QStringLiteral("a") },
        { "cjk and cyrillic", QStringLiteral("你好мир"), 5, QStringLiteral("你") },
        { "zwj family", family + QStringLiteral("x"), 2, family },
        { "flag", flag + flag, 2, flag },
        { "combining mark", accented + QStringLiteral("ж"), 2, accented },
        { "lone high surrogate", QStringLiteral("a") + loneHigh + QStringLiteral("b"), 3, QStringLiteral("a") },
        { "lone low surrogate first", loneLow + QStringLiteral("z"), 2, loneLow },
        { "crlf is one", QStringLiteral("\r\nx"), 2, QStringLiteral("\r\n") },
    };
    for (const GraphemeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.count);
        EXPECT_EQ(Graphemes::first(c.text), c.first);
    }
    // Four emoji of two units each plus three joiners make 11.
    EXPECT_EQ(family.size(), 11);
}

TEST(GraphemesTest, LeftKeepsWholeClusters)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // Four clusters in 24 code units (1 + 11 + 1 + 11), so a cut by units would split a family.
    const QString text = QStringLiteral("а") + family + QStringLiteral("б") + family;
    EXPECT_EQ(Graphemes::left(text, 0), QString());
    EXPECT_EQ(Graphemes::left(text, -3), QString());
    EXPECT_EQ(Graphemes::left(text, 1), QStringLiteral("а"));
    EXPECT_EQ(Graphemes::left(text, 2), QStringLiteral("а") + family);
    EXPECT_EQ(Graphemes::left(text, 3), QStringLiteral("а") + family + QStringLiteral("б"));
    EXPECT_EQ(Graphemes::left(text, 4), text);
    EXPECT_EQ(Graphemes::left(text, 40), text);
    // 10,000 emoji: the cut never leaves half a surrogate pair behind.
    QString many;
    for (int i = 0; i < 10'000; ++i)
        many += QStringLiteral("😀");
    const QString cut = Graphemes::left(many, 1000);
    // Each of these emoji takes two code units, so 1000 clusters are 2000 units.
    EXPECT_EQ(cut.size(), 2000);
    EXPECT_EQ(Graphemes::count(cut), 1000);
    EXPECT_EQ(Graphemes::count(many), 10'000);
}

} // namespace
