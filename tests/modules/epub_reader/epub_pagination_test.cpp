#include "modules/epub_reader/services/epub_paginator.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

/// Reroror prose with the traps of real books: long words, a combining accent, emoji (surrogate
/// pairs), Chinese, empty lines and one line far longer than a page.
QString generatedChapter(QRandomGenerator &rng, int paragraphs)
{
    static const QStringList words{ QStringLiteral("книга"), QStringLiteral("мо\u0301ре"), QStringLiteral("читать"),
        QStringLiteral("достопримечательность"), QStringLiteral("и"), QStringLiteral("😀"), QStringLiteral("中文"),
        QStringLiteral("сегодня,"), QStringLiteral("Москва."), QStringLiteral("👩‍👩‍👧") };
    QStringList out;
    for (int p = 0; p < paragraphs; ++p) {
        QStringList line;
        const int n = rng.bounded(1, p == 3 ? 600 : 60);
        for (int w = 0; w < n; ++w)
            line.append(words[rng.bounded(int(words.size()))]);
        out.append(QStringLiteral("\u3000\u3000") + line.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral("\n\n"));
}

TEST(EpubPaginationTest, ExtractsParagraphsFromChapterHtml)
{
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("A<br/>B</p>C")),
        QStringLiteral("\u3000\u3000A\n\n\u3000\u3000B\n\n\u3000\u3000C"));
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("<html><body> <p> </p>\t</body></html>")), QString());
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("<h1>Глава</h1><p>Текст</p>")),
        QStringLiteral("\u3000\u3000ГлаваТекст"));
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("<p>one\ntwo</p>")),
        QStringLiteral("\u3000\u3000one\n\n\u3000\u3000two"));
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("&amp;lt; a&nbsp;b &quot;c&quot; &mdash;")),
        QStringLiteral("\u3000\u3000&lt; a b \"c\" &mdash;"));
    EXPECT_EQ(EpubPaginator::_extractPlainText(QStringLiteral("\u3000\u3000\uFEFFуже с отступом")),
        QStringLiteral("\u3000\u3000уже с отступом"));
}

TEST(EpubPaginationTest, PagesAreContiguousCoverTheTextAndFitAsDrawn)
{
    QRandomGenerator rng(20261217);
    const QSizeF sizes[] = { { 700, 900 }, { 360, 640 }, { 1024, 700 }, { 300, 120 }, { 200, 60 }, { 120, 40 } };
    const double fontSizes[] = { 12, 16, 24 };
    int fallBacks = 0;
    int checkedPages = 0;
    for (int round = 0; round < 6; ++round) {
        const QString text = generatedChapter(rng, 4 + round * 3);
        for (const QSizeF size : sizes) {
            for (const double font : fontSizes) {
                const EpubPaginator p(font, 1.6, 20, 1.0);
                const QList<EpubPaginator::PageEntry> pages
                    = p._splitTextIntoPages(text, size, QStringLiteral("Глава"), round == 0);
                ASSERT_FALSE(pages.isEmpty());
                const EpubPaginator::Geometry g = p.geometry(size);
                QString joined;
                int expectedStart = 0;
                for (int i = 0; i < pages.size(); ++i) {
                    const EpubPaginator::PageEntry &page = pages[i];
                    const std::string where = "round " + std::to_string(round) + " size "
                        + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())) + " font "
                        + std::to_string(int(font)) + " page " + std::to_string(i);
                    ASSERT_EQ(page.startOffset, expectedStart) << where;
                    ASSERT_FALSE(page.text.isEmpty()) << where << ": an empty page while text remains";
                    EXPECT_EQ(page.title.has_value(), i == 0 && round == 0) << where;
                    // Never inside a grapheme: no lone surrogate at either end, no accent opening a page.
                    EXPECT_FALSE(page.text.back().isHighSurrogate()) << where;
                    EXPECT_FALSE(page.text.front().isLowSurrogate()) << where;
                    EXPECT_NE(page.text.front(), QChar(0x0301)) << where;
                    if (page.fallBack) {
                        ++fallBacks;
                    } else {
                        const double available = g.bodyHeight - (page.title ? g.titleBlock : 0);
                        EXPECT_TRUE(p.engine().fits(page.text, g.contentWidth, available)) << where;
                        ++checkedPages;
                    }
                    joined += page.text;
                    expectedStart += int(page.text.size());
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
    EXPECT_GT(checkedPages, 500);
    EXPECT_GT(fallBacks, 0) << "the tiny pages reach the fall-back";
}

TEST(EpubPaginationTest, AnEmptyChapterIsOnePageAndOnlyTheFirstChapterHasATitle)
{
    const EpubPaginator p(16, 1.6, 20, 1.0);
    const auto empty = p._splitTextIntoPages(QString(), QSizeF(400, 600), QStringLiteral("T"), true);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].text.isEmpty());
    EXPECT_EQ(empty[0].title, QStringLiteral("T"));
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
    const EpubPaginator::Fit cut = p._getTextForPage(longLine, 0, 200, 5);
    EXPECT_TRUE(cut.fallBack);
    EXPECT_EQ(cut.text.size(), 100);
    EXPECT_EQ(cut.nextOffset, 100);
    const EpubPaginator::Fit done = p._getTextForPage(longLine, 300, 200, 500);
    EXPECT_TRUE(done.text.isEmpty());
    EXPECT_EQ(done.nextOffset, 300);
    // A page that fits is cut by the bisection, outside the fall-back.
    const EpubPaginator::Fit fit = p._getTextForPage(longLine + QStringLiteral("\n\nb"), 0, 200, 60);
    EXPECT_FALSE(fit.fallBack);
    EXPECT_TRUE(p.engine().fits(fit.text, 200, 60));
    EXPECT_FALSE(p.engine().fits(QStringView(longLine).left(fit.text.size() + 40), 200, 60));
}

} // namespace
