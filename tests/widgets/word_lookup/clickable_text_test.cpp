/*
 * Checks how a text is cut into tappable words and plain pieces, and how the clickable widgets use
 * such pieces, colour a word and lay out a pronunciation. The span tests call the splitting
 * function directly and need no services. The widget tests start the app services first, then emit
 * link signals or click the mouse and collect the words handed to the callback. A link carries the
 * index of its span, which ties a tap back to the split.
 */
#include "support/app_harness.h"

#include "design/design_tokens.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_actions_palette.h"

#include <QTest>

namespace {

using Spans = QList<ClickableTextSpan>;

ClickableTextSpan tap(const char *t)
{
    return { QString::fromUtf8(t), true };
}
ClickableTextSpan plain(const char *t)
{
    return { QString::fromUtf8(t), false };
}

TEST(ClickableTextSpans, RunsAndPlainPiecesFollowTheText)
{
    struct Case {
        const char *name;
        const char *text;
        // True makes the Cyrillic runs tappable, false the Chinese ones. Whatever lies outside
        // those runs is plain.
        bool reroror;
        Spans expected;
    };
    const QString stressed = QStringLiteral(u"доро\u0301га");
    // Neighbouring characters outside a run join into one plain piece: in "в 2024году" the space
    // and the digits come out together as " 2024".
    const Case cases[] = {
        { "quoted speech", "Он сказал: «Привет!»", true,
            { tap("Он"), plain(" "), tap("сказал"), plain(": «"), tap("Привет"), plain("!»") } },
        { "sentence", "Он читает книгу.", true,
            { tap("Он"), plain(" "), tap("читает"), plain(" "), tap("книгу"), plain(".") } },
        { "hyphen splits", "кто-то", true, { tap("кто"), plain("-"), tap("то") } },
        { "capital Yo kept", "Ёлка", true, { tap("Ёлка") } },
        { "repeated word in order", "да, да", true, { tap("да"), plain(", "), tap("да") } },
        { "digits and latin end runs", "в 2024году abcдом", true,
            { tap("в"), plain(" 2024"), tap("году"), plain(" abc"), tap("дом") } },
        { "chinese translation in reroror mode", "我爱你", true, { plain("我爱你") } },
        { "chinese runs", "我爱你 hello 中国", false, { tap("我爱你"), plain(" hello "), tap("中国") } },
        { "no CJK in chinese mode", "hello дом", false, { plain("hello дом") } },
        { "only punctuation", "…!?,.", true, { plain("…!?,.") } },
        { "emoji between words", "кот😀пёс", true, { tap("кот"), plain("😀"), tap("пёс") } },
        { "only emoji", "👨‍👩‍👧", true, { plain("👨‍👩‍👧") } },
        { "empty", "", true, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClickableText::spans(QString::fromUtf8(c.text), c.reroror), c.expected);
    }
    // A stress mark splits its word and stays plain.
    const Spans stress = ClickableText::spans(stressed, true);
    // The seven code units split into four letters, the mark and two letters. The size is asserted
    // first because the lines below index the list.
    ASSERT_EQ(stress.size(), 3);
    EXPECT_EQ(stress[0], tap("доро"));
    EXPECT_EQ(stress[1].text, QString(QChar(0x0301)));
    EXPECT_FALSE(stress[1].tappable);
    EXPECT_EQ(stress[2], tap("га"));
    // Two marks in a row make one plain piece, not one each.
    EXPECT_EQ(ClickableText::spans(QStringLiteral(u"\u0301\u0301"), true).size(), 1);
}

TEST(ClickableTextSpans, SpansJoinBackToTheWholeText)
{
    // Mixes dashes, quotes, digits and a line break, so a character lost, doubled or moved by the
    // split would show in the joined text.
    const QString text = QStringLiteral(u"Мы — дома. Ёж, ёлка; кто-то 3 раза сказал «да».\nНовая строка");
    QString joined;
    for (const ClickableTextSpan &s : ClickableText::spans(text, true))
        joined += s.text;
    EXPECT_EQ(joined, text);
}

class ClickableViewsTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data folder is replaced before the services start, so they start on the fresh one.
        useFreshDataRoot();
        startServices();
    }
};

TEST_F(ClickableViewsTest, ATapOnAPieceHandsOverItsWordOnly)
{
    QStringList tapped;
    ClickableText text(
        QStringLiteral(u"Он сказал: «Привет!»"), WordTextStyle{}, true, [&](const QString &w) { tapped << w; },
        Qt::AlignCenter);
    // The spans are 0 "Он", 1 a space, 2 "сказал", 3 ": «", 4 "Привет" and 5 "!»". The link
    // numbers below refer to these.
    ASSERT_EQ(text.currentSpans().size(), 6);
    EXPECT_EQ(text.textFormat(), Qt::RichText);
    EXPECT_TRUE(text.alignment() & Qt::AlignHCenter);
    // Stands in for a click on the link. Index 4 hands over "Привет" without the quote marks
    // around it.
    Q_EMIT text.linkActivated(QStringLiteral("4"));
    Q_EMIT text.linkActivated(QStringLiteral("3")); // a plain piece takes no tap
    // An index past the six spans must be ignored, not looked up in the list.
    Q_EMIT text.linkActivated(QStringLiteral("99"));
    EXPECT_EQ(tapped, QStringList{ QStringLiteral(u"Привет") });

    // Without a word: plain text, default alignment, no link.
    ClickableText none(
        QStringLiteral("hello"), WordTextStyle{}, true, [&](const QString &w) { tapped << w; }, Qt::AlignCenter);
    // Russian mode finds no word in "hello", so the label stays plain and the centring asked for
    // is not applied.
    EXPECT_EQ(none.textFormat(), Qt::PlainText);
    EXPECT_FALSE(none.alignment() & Qt::AlignHCenter);
}

TEST_F(ClickableViewsTest, WordColoursFollowHighlightStyleAndTheme)
{
    const WordTextStyle noColour;
    WordTextStyle red;
    red.color = DesignTokens::error();
    // The order of choice is the highlight, then the style's own colour, then the theme's plain
    // word colour. The last argument picks the dark theme.
    EXPECT_EQ(ClickableWord::textColour(noColour, false, true), WordActionsPalette::plainWord(true));
    EXPECT_EQ(
        ClickableWord::textColour(noColour, false, false).alphaF(), WordActionsPalette::plainWord(false).alphaF());
    // QColor keeps alpha as an integer, so 0.87 comes back only approximately.
    EXPECT_NEAR(WordActionsPalette::plainWord(false).alphaF(), 0.87, 0.01);
    EXPECT_EQ(ClickableWord::textColour(red, true, false), DesignTokens::primary());
    EXPECT_EQ(ClickableWord::textColour(red, false, false), DesignTokens::error());
    EXPECT_EQ(ClickableWord::underlineColour(noColour, false), WordActionsPalette::underlineFallback());

    QStringList tapped;
    ClickableWord word(
        QStringLiteral(u"дом"), noColour, false, [&](const QString &w) { tapped << w; }, false);
    word.resize(80, 30);
    EXPECT_FALSE(word.font().underline());
    QTest::mouseClick(&word, Qt::LeftButton);
    EXPECT_EQ(tapped, QStringList{ QStringLiteral(u"дом") });
}

TEST_F(ClickableViewsTest, PronunciationLineAndIpaAppearByTheirRules)
{
    struct Case {
        const char *name;
        std::optional<QString> pronunciation;
        const char *language;
        bool showIpa;
        int lines;
        // True only when both lines are present, since the gap lies between them.
        bool gap;
    };
    // An empty and an absent pronunciation both give no line. The Chinese row asks for IPA but
    // still gets only its pronunciation line.
    const Case cases[] = {
        { "both", QStringLiteral("[dom]"), "ru", true, 2, true },
        { "only IPA", QString(), "ru", true, 1, false },
        { "absent pronunciation, IPA", std::nullopt, "ru", true, 1, false },
        { "nothing", QString(), "ru", false, 0, false },
        { "chinese never shows IPA", QStringLiteral("fáng"), "zh", true, 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PronunciationDisplayWidget w(c.pronunciation, QStringLiteral(u"дом"), QString::fromUtf8(c.language), c.showIpa);
        EXPECT_EQ(w.lines().size(), c.lines);
        EXPECT_EQ(w.hasGap(), c.gap);
    }
    // A word already in brackets is shown as it stands, without a second pair.
    PronunciationDisplayWidget bracketed(std::nullopt, QStringLiteral("[dom]"), QStringLiteral("ru"), true);
    EXPECT_EQ(bracketed.lines(), QStringList{ QStringLiteral("[dom]") });
}

} // namespace
