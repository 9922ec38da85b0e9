#include "design/app_theme.h"
#include "framework/clock.h"
#include "framework/platform/font_file_pages.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage drawn(const QString &text)
{
    QImage image(480, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The CJK collection is mapped once text in it is drawn; its pages go from the resident set and
// the same text draws the same after, from the glyph caches; new text reads its glyphs back in.
TEST(FontFilePagesTest, ReleasedPagesLeaveTheResidentSetAndTextStillDraws)
{
    const QImage before = drawn(QStringLiteral("选择学习模式 Словарь"));
    const qint64 held = fw::FontFilePages::residentKb();
    if (held == 0)
        GTEST_SKIP() << "no font file is mapped here (fonts from memory, or no /proc)";

    EXPECT_GE(fw::FontFilePages::release(), held);
    EXPECT_LT(fw::FontFilePages::residentKb(), held / 4);
    EXPECT_EQ(drawn(QStringLiteral("选择学习模式 Словарь")), before);

    const QImage fresh = drawn(QStringLiteral("阅读电子书与俄语电台"));
    EXPECT_NE(fresh, drawn(QString()));
    EXPECT_GT(fw::FontFilePages::residentKb(), 0) << "new glyphs read their pages back";
}

// A release waits until the mappings have read nothing in for the still time, and the watch ends
// with its time.
TEST(FontFilePagesTest, AWatchReleasesOnceThePagesHoldStillAndEndsWithItsTime)
{
    fw::ScopedManualClock manual;
    drawn(QStringLiteral("词典"));
    fw::FontFilePages::release();
    QObject context;
    fw::FontFilePages::releaseWhenStill(&context, 500, 1000, 4000);
    // Rare characters far apart in the collection: each line reads pages of its own.
    const QString texts[] = { QStringLiteral("鹦鹉螺蜻蜓蝙蝠蚯蚓"), QStringLiteral("麒麟饕餮魑魅魍魉"),
        QStringLiteral("龘靐齉爩麤灪龖厵") };
    for (const QString &text : texts) {
        drawn(text); // something new is read in before each look: never still
        manual.clock.advance(500);
    }
    const qint64 growing = fw::FontFilePages::residentKb();
    if (growing == 0)
        GTEST_SKIP() << "no font file is mapped here";
    manual.clock.advance(500);
    EXPECT_EQ(fw::FontFilePages::residentKb(), growing) << "still for half a second only";
    manual.clock.advance(500);
    EXPECT_LT(fw::FontFilePages::residentKb(), growing / 4) << "still for a second";

    manual.clock.advance(1000); // the watch's four seconds are over
    drawn(QStringLiteral("燕子与蝴蝶"));
    const qint64 after = fw::FontFilePages::residentKb();
    for (int i = 0; i < 4; ++i)
        manual.clock.advance(500);
    EXPECT_EQ(fw::FontFilePages::residentKb(), after) << "no watch any more";
}

} // namespace
