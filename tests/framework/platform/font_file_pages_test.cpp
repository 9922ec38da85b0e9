#include "design/app_theme.h"
#include "design/handwriting_fonts.h"
#include "design/resource_bytes.h"
#include "framework/clock.h"
#include "framework/platform/font_file_pages.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QImage drawn(const QString &text, const QStringList &families = AppTheme::fontFamilies())
{
    QImage image(480, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setFamilies(families);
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

// How many of the whole pages inside `bytes` this process has mapped, from /proc/self/pagemap.
int mappedPages(const QByteArray &bytes, int *pages)
{
    const long page = sysconf(_SC_PAGESIZE);
    const quintptr start = (quintptr(bytes.constData()) + page - 1) / page;
    const quintptr end = (quintptr(bytes.constData()) + bytes.size()) / page;
    *pages = int(end - start);
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    int present = 0;
    for (quintptr at = start; fd >= 0 && at < end; ++at) {
        quint64 entry = 0;
        if (pread(fd, &entry, sizeof entry, off_t(at * sizeof entry)) == ssize_t(sizeof entry))
            present += int(entry >> 63);
    }
    if (fd >= 0)
        close(fd);
    return present;
}

// A handwriting face the font database reads in place from the module: registering it read the
// whole file in; its pages go with the font files' and it draws the same after.
TEST(FontFilePagesTest, AnEmbeddedFaceReadInPlaceIsReleasedAndStillDraws)
{
    if (!QFile::exists(QStringLiteral("/proc/self/pagemap")))
        GTEST_SKIP() << "no /proc here";
    ASSERT_TRUE(HandwritingFonts::ensureRegistered().isEmpty());
    const QByteArray face = resourceBytes(QStringLiteral(":/lib/assets/fonts/GreatVibes-Regular.ttf"));
    ASSERT_GT(face.size(), 100'000);
    const QStringList family{ HandwritingFonts::family(QStringLiteral("GreatVibes")) };
    const QImage before = drawn(QStringLiteral("Zorvik"), family);
    int sum = 0;
    for (const char c : face) // every page of it resident, whatever registering left
        sum += c;
    int pages = 0;
    ASSERT_EQ(mappedPages(face, &pages), pages) << sum;

    EXPECT_GE(fw::FontFilePages::release(), qint64(pages) * 4);
    EXPECT_LT(mappedPages(face, &pages), pages / 4);
    EXPECT_EQ(drawn(QStringLiteral("Zorvik"), family), before);
}

// Bytes outside a read-only file mapping (a copy in the heap) are never released: they would read
// back as zeros.
TEST(FontFilePagesTest, AnEmbeddedRangeOutsideTheModulesReadOnlyDataIsLeftAlone)
{
    QByteArray copy(256 * 1024, 'x');
    fw::FontFilePages::addEmbedded(copy.constData(), copy.size());
    fw::FontFilePages::release();
    EXPECT_EQ(copy.count('x'), copy.size());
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
