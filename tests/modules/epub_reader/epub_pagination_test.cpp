/*
 * Builds chapter texts and HTML snippets in memory and checks how EpubPaginator turns them into
 * indented paragraphs and then into pages. Extraction tests compare whole strings, so each space,
 * indent and empty line counts. Cutting tests use seeded random prose and check that the pages,
 * put back together, give the chapter, that they fit when measured by the paginator's own text
 * engine, and that the fast chapter cut agrees with a page-by-page search. The engine's counters
 * of shaped characters and layouts then bound the work done, and a last test looks at the font
 * faces used for the indent.
 */
#include "modules/epub_reader/services/epub_paginator.h"

#include <QGlyphRun>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

/// Reroror prose with the traps of real books: long words, a combining accent, emoji (surrogate
/// pairs), Chinese, empty lines and one line far longer than a page.
QString generatedChapter(QRandomGenerator &rng, int paragraphs)
{
    // The last word is one grapheme of eight UTF-16 units: three surrogate pairs held together by
    // two joiners. A cut at any of its seven inner positions is wrong, although a check for lone
    // surrogates alone would let some of them pass.
    static const QStringList words{ QStringLiteral("книга"), QStringLiteral("мо\u0301ре"), QStringLiteral("читать"),
        QStringLiteral("достопримечательность"), QStringLiteral("и"), QStringLiteral("😀"), QStringLiteral("中文"),
        QStringLiteral("сегодня,"), QStringLiteral("Москва."), QStringLiteral("👩‍👩‍👧") };
    QStringList out;
    for (int p = 0; p < paragraphs; ++p) {
        QStringList line;
        // The upper bound is exclusive, so a paragraph has 1 to 59 words and the fourth one 1 to
        // 599. Callers must ask for at least four paragraphs to get the one that may run over
        // several pages.
        const int n = rng.bounded(1, p == 3 ? 600 : 60);
        for (int w = 0; w < n; ++w)
            line.append(words[rng.bounded(int(words.size()))]);
        // This gives the form that _extractPlainText returns, two ideographic spaces before each
        // paragraph and an empty line between them, so the cutting tests see text shaped like
        // extracted chapters.
        out.append(QStringLiteral("\u3000\u3000") + line.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral("\n\n"));
}

TEST(EpubPaginationTest, ExtractsParagraphsFromChapterHtml)
{
    // A break and a closing block tag both end a paragraph, and the text after the last tag
    // becomes one too although nothing closes it.
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("A<br/>B</p>C")),
        QStringLiteral("\u3000\u3000A\n\n\u3000\u3000B\n\n\u3000\u3000C"));
    // White space between tags makes no paragraph. The result is an empty string and not a lone
    // indent, which would count as text further on.
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("<html><body> <p> </p>\t</body></html>")), QString());
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("<span>А</span><b>Б</b>В<em>Г</em>")),
        QStringLiteral("\u3000\u3000АБВГ"))
        << "inline elements stay in their line";
    // Decoding happens once: "&amp;lt;" becomes the visible text "&lt;" and must not go on to
    // become "<".
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("&amp;lt; a&nbsp;b &quot;c&quot; &mdash;")),
        QStringLiteral("\u3000\u3000&lt; a b \"c\" \u2014"));
    // An indent and a byte order mark already in the source are taken off before the indent is
    // added, otherwise the paragraph would start with four ideographic spaces.
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("\u3000\u3000\uFEFFуже с отступом")),
        QStringLiteral("\u3000\u3000уже с отступом"));
}

TEST(EpubPaginationTest, HeadingsAndOtherBlocksEndTheirLine)
{
    const QString indent = QStringLiteral("\u3000\u3000");
    // Cells of one table row have no break between them, so "1" and "2" read as "12" and only the
    // row's end starts the next line. The second case checks that tag names match in upper case
    // and with a space before the closing bracket.
    const struct {
        const char *html;
        QStringList lines;
    } cases[] = {
        { "<h1>第一章 开始</h1><p>第一章第1段。</p>", { "第一章 开始", "第一章第1段。" } },
        { "<H2 class=\"t\">Глава</H2 ><p>Текст</p>", { "Глава", "Текст" } },
        { "<h3>a</h3><h4>b</h4><h5>c</h5><h6>d</h6>e", { "a", "b", "c", "d", "e" } },
        { "<ul><li>один</li><li>два</li></ul>после", { "один", "два", "после" } },
        { "<dl><dt>слово</dt><dd>значение</dd></dl>", { "слово", "значение" } },
        { "<blockquote>цитата</blockquote>текст", { "цитата", "текст" } },
        { "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", { "12", "3" } },
        { "<section><h1>Т</h1></section><section>С</section>", { "Т", "С" } },
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const QString &line : c.lines)
            expected.append(indent + line);
        EXPECT_EQ(EpubPaginator::_extractPlainText(QString::fromUtf8(c.html)), expected.join(QStringLiteral("\n\n")))
            << c.html;
    }
}

// Books whose tools wrap their source lines (Sphinx, DocBook, pandoc) and write entities of
// every kind: the text reads as a browser shows it.
TEST(EpubPaginationTest, SourceWhiteSpaceFoldsAndOnlyBlockEndsMakeParagraphs)
{
    // Line ends and tabs in the source count as white space and fold to one space, also across an
    // inline tag, while a "<" that opens no tag stays as text. In the unclosed "<b" case the
    // earlier "</p>" still ends its paragraph, which gives "a" and then "<b".
    const struct {
        const char *name;
        const char *html;
        const char *paragraphs; ///< "|"-separated; each shows indented
    } cases[] = {
        { "a wrapped paragraph", "<p>Первая строка\nвторая строка\r\n   третья</p>",
            "Первая строка вторая строка третья" },
        { "wrapped between inline elements", "<p>See <a\nhref=\"x\">the\n  link</a>\n\tnow.</p>", "See the link now." },
        { "a lone carriage return", "<p>a\rb</p>", "a b" },
        { "break and block ends", "<div>one\n<br/>two</div>\n<h2>\nTitle\n</h2>\n<li>item\n</li>",
            "one|two|Title|item" },
        { "a self-closed block", "before<div/>after", "before|after" },
        { "comments and declarations", "<!DOCTYPE html><!-- a\n</p> -->A<?pi x?>B", "AB" },
        { "CDATA is text", "<p><![CDATA[x < y]]></p>", "x < y" },
        { "a lone less-than sign", "<p>1 < 2 and 3 > 2</p>", "1 < 2 and 3 > 2" },
        { "a tag that never closes stays as text", "<p>a</p><b", "a|<b" },
        { "prefixed elements", "<h:p>x</h:p>y", "x|y" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected = QString::fromUtf8(c.paragraphs).split(QLatin1Char('|'));
        for (QString &p : expected)
            p.prepend(QStringLiteral("\u3000\u3000"));
        EXPECT_EQ(EpubPaginator::_extractPlainText(QString::fromUtf8(c.html)), expected.join(QStringLiteral("\n\n")));
    }
}

TEST(EpubPaginationTest, EveryEntityIsDecodedOnce)
{
    // Numbers 150 and 151 map to dashes as browsers do it, and zero, a surrogate or a number past
    // 0x10FFFF gives the replacement character. A numeric entity may lack its semicolon, a named
    // one may not, and names are case-sensitive. White space from numeric entities folds like
    // typed white space, so decoding has to come before folding, yet two no-break spaces stay two.
    const struct {
        const char *html;
        const char *text;
    } cases[] = {
        { "&#187;&#x2014;&#X2014;&mdash;&laquo;&raquo;", "\u00BB\u2014\u2014\u2014\u00AB\u00BB" },
        { "&hellip; &ldquo;q&rdquo; &rsquo; &copy; &eacute;&Eacute;",
            "\u2026 \u201Cq\u201D \u2019 \u00A9 \u00E9\u00C9" },
        { "&amp;lt; &amp;mdash; &amp;#187;", "&lt; &mdash; &#187;" },
        { "&#128512; &#x1F600;", "\U0001F600 \U0001F600" },
        { "&#151; &#150;", "\u2014 \u2013" },
        { "&#0; &#xD800; &#x110000;", "\uFFFD \uFFFD \uFFFD" },
        { "&#65 &#x42z", "A Bz" },
        { "&nosuch; &amp &; &#; &#x; & alone", "&nosuch; &amp &; &#; &#x; & alone" },
        { "&MDASH; &Mdash;", "&MDASH; &Mdash;" },
        { "a&#10;&#32;&#9;b", "a b" },
        { "x&nbsp;&nbsp;y", "x  y" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(EpubPaginator::_extractPlainText(QString::fromUtf8(c.html)),
            QStringLiteral("\u3000\u3000") + QString::fromUtf8(c.text));
    }
}

TEST(EpubPaginationTest, PreformattedTextKeepsItsLinesAndLeadingSpaces)
{
    // Inside a pre the lines are joined by single newlines and get no indent, while an empty line
    // still parts it from its neighbours. The newline directly after the opening tag and the one
    // before the closing tag are dropped: the first case starts at "def" and ends at "return x". A
    // pre of white space alone leaves no paragraph behind.
    const struct {
        const char *name;
        const char *html;
        const char *text;
    } cases[] = {
        { "code between paragraphs",
            "<p>Run:</p>\n<pre class=\"code\">\ndef f(x):\n    if x &lt; 2:\n\treturn x\n</pre>\n<p>Done\nhere.</p>",
            "\u3000\u3000Run:\n\n"
            "def f(x):\n    if x < 2:\n\treturn x\n\n"
            "\u3000\u3000Done here." },
        { "highlighted spans and a break", "<pre><span class=\"k\">int</span>  a;<br/>  <b>b</b>;\r\n</pre>",
            "int  a;\n  b;" },
        { "a poem with an empty line", "<pre>  Roses\n\n  Violets</pre>", "  Roses\n\n  Violets" },
        { "text running into a pre", "before<pre> x\n y</pre>after",
            "\u3000\u3000before\n\n x\n y\n\n\u3000\u3000after" },
        { "a pre that never ends keeps its lines", "<pre>a\n  b", "a\n  b" },
        { "an empty pre", "<p>a</p><pre>\n \n</pre><p>b</p>", "\u3000\u3000a\n\n\u3000\u3000b" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EpubPaginator::_extractPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text));
    }
}

TEST(EpubPaginationTest, PagesAreContiguousCoverTheTextAndFitAsDrawn)
{
    // A fixed seed gives the same chapters on each run, so a failure can be repeated from the
    // round, size and font in its message.
    QRandomGenerator rng(20261217);
    const QSizeF sizes[] = { { 700, 900 }, { 360, 640 }, { 1024, 700 }, { 300, 120 }, { 200, 60 }, { 120, 40 } };
    const double fontSizes[] = { 12, 16, 24 };
    int fallBacks = 0;
    int checkedPages = 0;
    for (int round = 0; round < 6; ++round) {
        // Rounds give 4, 7, 10, 13, 16 and 19 paragraphs, so even the smallest chapter contains
        // the long fourth one.
        const QString text = generatedChapter(rng, 4 + round * 3);
        for (const QSizeF size : sizes) {
            for (const double font : fontSizes) {
                const EpubPaginator p(font, 1.6, 20, 1.0);
                const QList<EpubPaginator::PageEntry> pages
                    = p._splitTextIntoPages(text, size, QStringLiteral("Глава"), round == 0);
                ASSERT_FALSE(pages.isEmpty());
                const EpubPaginator::Geometry g = p.geometry(size);
                QString joined;
                // Walks the chapter alongside the pages and holds the offset at which the next
                // page has to start. It moves by the page's length, plus one when a line break was
                // dropped at the cut.
                int expectedStart = 0;
                for (int i = 0; i < pages.size(); ++i) {
                    const EpubPaginator::PageEntry &page = pages[i];
                    const std::string where = "round " + std::to_string(round) + " size "
                        + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())) + " font "
                        + std::to_string(int(font)) + " page " + std::to_string(i);
                    // A wrong start stops the test here, because the offsets of the following
                    // pages build on this one and would fail as well.
                    ASSERT_EQ(page.startOffset, expectedStart) << where;
                    ASSERT_FALSE(page.text.isEmpty()) << where << ": an empty page while text remains";
                    EXPECT_EQ(page.title.has_value(), i == 0 && round == 0) << where;
                    // Never inside a grapheme: no lone surrogate at either end, no accent opening a page.
                    EXPECT_FALSE(page.text.back().isHighSurrogate()) << where;
                    EXPECT_FALSE(page.text.front().isLowSurrogate()) << where;
                    EXPECT_NE(page.text.front(), QChar(0x0301)) << where;
                    // A fall-back page is cut without regard to height, so it may overflow and is
                    // only counted. The other pages have to pass the measurement.
                    if (page.fallBack) {
                        ++fallBacks;
                    } else {
                        // The title is drawn above the text of its page, so that page has less
                        // height for the body. Measuring it against the full body height would
                        // hide an overflow.
                        const double available = g.bodyHeight - (page.title ? g.titleBlock : 0);
                        EXPECT_TRUE(p.engine().fits(page.text, g.contentWidth, available)) << where;
                        ++checkedPages;
                    }
                    joined += page.text;
                    expectedStart += int(page.text.size());
                    // A newline at the cut belongs to neither page. With "ab\ncd" cut after "ab",
                    // the first page starts at 0 and has two characters, and the next one starts
                    // at 3. The newline goes back into the joined text here.
                    if (page.droppedBreak) {
                        ASSERT_EQ(text.at(expectedStart), QLatin1Char('\n')) << where;
                        joined += QLatin1Char('\n');
                        ++expectedStart;
                    }
                }
                EXPECT_EQ(joined, text) << "the pages put together give the chapter";
            }
        }
    }
    // The loops make 108 cuts (6 rounds, 6 sizes, 3 fonts). These two totals prove that both
    // branches above really ran, so the test can't pass by sending nearly all pages to the
    // fall-back.
    EXPECT_GT(checkedPages, 500);
    EXPECT_GT(fallBacks, 0) << "the tiny pages reach the fall-back";
}

TEST(EpubPaginationTest, AnEmptyChapterIsOnePageAndOnlyTheFirstChapterHasATitle)
{
    const EpubPaginator p(16, 1.6, 20, 1.0);
    const auto empty = p._splitTextIntoPages(QString(), QSizeF(400, 600), QStringLiteral("T"), true);
    // The reader needs something to show for a chapter without text, so an empty input gives one
    // empty page, with its title, and not an empty list.
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].text.isEmpty());
    EXPECT_EQ(empty[0].title, QStringLiteral("T"));
    // The title is passed here as well. The last argument alone decides whether the page carries
    // it.
    const auto untitled
        = p._splitTextIntoPages(QStringLiteral("\u3000\u3000x"), QSizeF(400, 600), QStringLiteral("T"), false);
    ASSERT_EQ(untitled.size(), 1);
    EXPECT_FALSE(untitled[0].title);
}

TEST(EpubPaginationTest, FallBackTakesTheFirstLineOrAHundredCharacters)
{
    const EpubPaginator p(16, 1.6, 20, 1.0);
    // No room for one line: a cut of 100 characters of a single long line.
    const QString longLine(300, QLatin1Char('a'));
    // A height of 5 is less than one line at font size 16, so no number of characters fits. The
    // cut has to move on by a fixed amount all the same, or a caller that steps through the text
    // would never finish.
    const EpubPaginator::Fit cut = p._getTextForPage(longLine, 0, 200, 5);
    EXPECT_TRUE(cut.fallBack);
    EXPECT_EQ(cut.text.size(), 100);
    EXPECT_EQ(cut.nextOffset, 100);
    // An offset at the end of the text gives an empty page and stays where it is, without reading
    // past the end.
    const EpubPaginator::Fit done = p._getTextForPage(longLine, 300, 200, 500);
    EXPECT_TRUE(done.text.isEmpty());
    EXPECT_EQ(done.nextOffset, 300);
    // A page that fits is cut by the bisection, outside the fall-back.
    const EpubPaginator::Fit fit = p._getTextForPage(longLine + QStringLiteral("\n\nb"), 0, 200, 60);
    EXPECT_FALSE(fit.fallBack);
    EXPECT_TRUE(p.engine().fits(fit.text, 200, 60));
    // Forty more characters no longer fit, so the cut is close to the largest one possible.
    // Without this check a much too short page would pass as well.
    EXPECT_FALSE(p.engine().fits(QStringView(longLine).left(fit.text.size() + 40), 200, 60));
}

/// The pages the fit search gives one by one: what a chapter's cut must reproduce.
QList<EpubPaginator::PageEntry> pageByPage(
    const EpubPaginator &p, const QString &text, QSizeF size, const std::optional<QString> &title, bool showTitle)
{
    QList<EpubPaginator::PageEntry> pages;
    // The cursor keeps the position between calls. Each step appends to the list and sets done
    // after the last page, which is what ends the loop.
    EpubPaginator::Cursor cursor;
    while (!cursor.done)
        p.step(cursor, text, size, title, showTitle, pages);
    return pages;
}

TEST(EpubPaginationTest, TheChapterCutGivesThePagesOfTheFitSearch)
{
    QRandomGenerator rng(20261218);
    // Long paragraphs (a run of several pages ends inside one), narrow letters (the cap cuts a
    // page before its lines are full), and pages too small for a line (the fall-back).
    const QString narrow = QStringLiteral("\u3000\u3000") + QString(20000, QLatin1Char('i'));
    const QSizeF sizes[] = { { 700, 900 }, { 1280, 720 }, { 360, 640 }, { 300, 120 }, { 120, 40 } };
    int compared = 0;
    for (int round = 0; round < 5; ++round) {
        // Rounds 0 to 3 use 6, 14, 22 and 30 random paragraphs. The last round is the single line
        // of 20,000 narrow letters.
        const QString text = round == 4 ? narrow : generatedChapter(rng, 6 + round * 8);
        for (const QSizeF size : sizes) {
            for (const double font : { 12.0, 16.0, 24.0 }) {
                const EpubPaginator p(font, 1.6, 20, 1.0);
                const auto expected = pageByPage(p, text, size, QStringLiteral("Глава"), round == 0);
                const auto cut = p._splitTextIntoPages(text, size, QStringLiteral("Глава"), round == 0);
                const std::string where = "round " + std::to_string(round) + " size "
                    + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())) + " font "
                    + std::to_string(int(font));
                // Equal counts come first, because the loop below indexes both lists with the same
                // number.
                ASSERT_EQ(cut.size(), expected.size()) << where;
                for (int i = 0; i < cut.size(); ++i) {
                    ASSERT_EQ(cut[i].startOffset, expected[i].startOffset) << where << " page " << i;
                    ASSERT_EQ(cut[i].text, expected[i].text) << where << " page " << i;
                    ASSERT_EQ(cut[i].title, expected[i].title) << where << " page " << i;
                }
                compared += int(cut.size());
            }
        }
    }
    // Guards the 75 compared cuts against becoming trivially short, such as one page for each
    // chapter.
    EXPECT_GT(compared, 1000);
}

TEST(EpubPaginationTest, CuttingAChapterShapesItsTextAboutOnce)
{
    QRandomGenerator rng(7);
    // A book of short paragraphs and one that is a single paragraph of 400 KB.
    QString paragraphs = generatedChapter(rng, 1500);
    QString oneParagraph = QStringLiteral("\u3000\u3000");
    while (oneParagraph.size() < 400'000)
        oneParagraph += QStringLiteral("слово и ещё одно 中文 слово ");
    for (const QString &text : { paragraphs, oneParagraph }) {
        for (const QSizeF size : { QSizeF(1280, 720), QSizeF(700, 900) }) {
            // A new paginator for each size starts with its engine's counters at zero, so the
            // limits below apply to one cut only.
            const EpubPaginator p(16, 1.6, 20, 1.0);
            const auto pages = p._splitTextIntoPages(text, size, std::nullopt, false);
            ASSERT_GT(pages.size(), 20);
            EXPECT_LT(double(p.engine().shapedChars()), 1.3 * double(text.size()))
                << "each page's text is shaped once, not a slice of 2.5 pages per page";
            // With 40 pages fewer than 20 layouts are allowed, so a layout has to serve more than
            // two pages on average. Laying out each page on its own fails here even if the
            // character count stays low.
            EXPECT_LT(p.engine().layoutCalls(), pages.size() / 2) << "one layout serves several pages";
        }
    }
}

TEST(EpubPaginationTest, TheGraphemeSnapLooksAroundTheCutAndAgreesWithTheWholeText)
{
    // One grapheme of 81 units, a letter and 80 accents. A cut before its last accent has to go
    // back 80 units to the letter's start, farther than a short look around the cut would reach.
    const QString combining = QStringLiteral("e") + QString(80, QChar(0x0301));
    const QString text
        = QStringLiteral("мо\u0301ре 😀 👩‍👩‍👧 中文 ") + combining + QStringLiteral(" конец");
    for (int end = 1; end < text.size(); ++end) {
        QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
        whole.setPosition(end);
        int expected = end;
        // The expected value comes from a boundary search over the whole text: an inner position
        // goes back to the start of its grapheme, unless that is the start of the text, where the
        // cut stays to keep the page from being empty.
        if (!whole.isAtBoundary()) {
            const qsizetype back = whole.toPreviousBoundary();
            expected = back > 0 ? int(back) : end;
        }
        EXPECT_EQ(EpubPaginator::snapToGrapheme(text, 0, end), expected) << "cut at " << end;
    }
    // Never back to the page start itself.
    EXPECT_EQ(EpubPaginator::snapToGrapheme(text, 0, 0), 0);
    // The page starts 30 units into the accents and the cut lies at 40, both inside the same
    // grapheme. Going back to its start would put the cut before the page start, so it stays.
    const int inAccents = int(text.indexOf(combining)) + 40;
    EXPECT_EQ(EpubPaginator::snapToGrapheme(text, inAccents - 10, inAccents), inAccents)
        << "with no boundary after the page start the cut stays";
}

} // namespace

namespace {

// A Cyrillic or Latin page needs only the body's first face: the paragraph indent (two ideographic
// spaces, which that face lacks) must not pull in the CJK face, which costs each thread that cuts
// pages some 3 MB. The indent keeps the width of two ideographic spaces, two ems.
TEST(EpubPaginationTest, TheParagraphIndentNeedsNoCjkFaceAndKeepsItsWidth)
{
    const EpubTextEngine engine(EpubBodyStyle{ 16, 1.6, 1.0 });
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        { "Cyrillic", QStringLiteral("\u3000\u3000Это было давно, в одном старом городе.") },
        { "Latin", QStringLiteral("\u3000\u3000The system boots from the image.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTextLayout> layout = engine.layOut(c.text, 600);
        // A glyph run uses a single font, so the set of family names shows which faces the line
        // needed. An indent drawn with glyphs of a second face would add another name.
        QSet<QString> faces;
        for (const QGlyphRun &run : layout->glyphRuns())
            faces.insert(run.rawFont().familyName());
        EXPECT_EQ(faces.size(), 1) << faces.values().join(QStringLiteral(", ")).toStdString();
        // Position 2 lies just after the two indent characters. Each has to advance by the font
        // size plus the letter spacing, so a spacing of 1 gives 2 * 17 = 34.
        EXPECT_NEAR(layout->lineAt(0).cursorToX(2), 2 * (16 + engine.style().letterSpacing), 0.25);
    }
}

} // namespace
