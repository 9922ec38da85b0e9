// Screenshots are written whole: a shard reading a picture another shard writes under the same
// name must never see half a file; what tests write to the temporary folder stays in their sandbox.
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// Round trip first, then the two ways savePng fails here before it encodes anything: a null image
// and a target that cannot be opened.
TEST(SavePng, WritesAPictureThatReadsBackTheSameAndLeavesNoPartOfAFailedOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0x12, 0x34, 0x56));
    // One odd pixel makes the row filter work in both directions: the red byte at row 9 is stored
    // as 0xFF - 0x12 = 0xED, and at row 10 as 0x12 - 0xFF, which wraps to 0x13.
    picture.setPixelColor(7, 9, Qt::white);
    ASSERT_TRUE(testenv::savePng(picture, path));
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    // QImage's == also compares formats, so the picture read back is brought to RGB32 first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << "lossless at the fast level";

    // A picture that cannot be written keeps the earlier file whole and leaves nothing beside it.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The null check comes before the open, so the existing file is never touched.
    EXPECT_FALSE(testenv::savePng(QImage(), path));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // QSaveFile writes to a temporary neighbour until commit, so a leftover would show as a second
    // name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ QStringLiteral("shot.png") });

    EXPECT_FALSE(testenv::savePng(picture, folder.filePath(QStringLiteral("missing/shot.png"))))
        << "a folder that is not there";
}

TEST(SavePng, EveryPictureFormatReadsBackWithItsPixelsItsAlphaAndItsResolution)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Translucent edges, an odd width and a one-pixel picture; formats written here and by Qt.
    const struct {
        const char *what;
        QImage::Format format;
        QSize size;
        // Expected of the picture read back. It follows the format, not the pixels: the one-pixel
        // case ends up opaque and still has an alpha channel.
        bool alpha;
    } cases[] = {
        { "a window grab", QImage::Format_ARGB32_Premultiplied, QSize(37, 21), true },
        { "straight alpha", QImage::Format_ARGB32, QSize(16, 9), true },
        { "opaque", QImage::Format_RGB32, QSize(5, 3), false },
        { "byte-ordered RGBA", QImage::Format_RGBA8888, QSize(8, 8), true },
        { "packed RGB", QImage::Format_RGB888, QSize(7, 2), false },
        { "one pixel", QImage::Format_ARGB32_Premultiplied, QSize(1, 1), true },
        { "grey, through Qt's writer", QImage::Format_Grayscale8, QSize(9, 4), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(c.size, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.fillRect(QRect(QPoint(0, 0), c.size), QColor(0x12, 0x34, 0x56));
            // The left half, rounded up: 19 of 37 columns, and the only column of the one-pixel
            // case.
            painter.fillRect(QRect(0, 0, (c.size.width() + 1) / 2, c.size.height()), QColor(200, 100, 50, 128));
        }
        picture.setPixelColor(c.size.width() - 1, c.size.height() - 1, QColor(255, 255, 255, 0));
        // Must follow the see-through corner: in the 1x1 picture both land on (0, 0), and this
        // opaque one wins.
        picture.setPixelColor(0, c.size.height() - 1, QColor(1, 2, 3, 255));
        picture = picture.convertToFormat(c.format);
        // Different values per axis, so swapped axes would show.
        picture.setDotsPerMeterX(5000);
        picture.setDotsPerMeterY(4000);
        // Two cases share a format and so a file name; the later one replaces a picture that has
        // already been checked.
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(int(c.format)));
        ASSERT_TRUE(testenv::savePng(picture, path));
        EXPECT_EQ(QImageReader(path).size(), c.size);
        const QImage back(path);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(back.dotsPerMeterX(), 5000);
        EXPECT_EQ(back.dotsPerMeterY(), 4000);
        // Taken after the conversion to the case's format, so colour or alpha lost there is not
        // blamed on savePng.
        const QImage want = picture.convertToFormat(QImage::Format_ARGB32);
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                // Premultiplied pixels that are fully see-through keep no colour.
                const QRgb w = want.pixel(x, y), g = got.pixel(x, y);
                if (qAlpha(w) == 0)
                    EXPECT_EQ(qAlpha(g), 0) << x << "," << y;
                else
                    EXPECT_EQ(g, w) << x << "," << y;
            }
    }
}

} // namespace

TEST(Sandbox, TheTemporaryFolderOfTestsAndTheirChildrenLiesInsideTheSandbox)
{
    const QString root = QDir(testenv::sandboxRoot()).canonicalPath();
    // An empty root would turn the prefix below into "/", which every absolute path matches.
    ASSERT_FALSE(root.isEmpty());
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    // The slash keeps a sibling such as "/tmp/ab" from passing for a folder inside "/tmp/a".
    EXPECT_TRUE(temp.startsWith(root + QLatin1Char('/'))) << qPrintable(temp);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(QFileInfo(file.fileName()).canonicalFilePath().startsWith(root + QLatin1Char('/')));
    // A program the test starts writes there too.
    QProcess child;
    // No shell stands between, so the child itself expands the variable from the environment it
    // inherits.
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo \"$TMPDIR\"")});
    ASSERT_TRUE(child.waitForFinished(5000));
    // Trimming drops echo's newline; comparing canonical paths ignores symlinks and a trailing
    // slash.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(child.readAllStandardOutput().trimmed())).canonicalPath(), temp);
}
