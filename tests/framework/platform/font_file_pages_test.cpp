#include "design/app_theme.h"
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

} // namespace
