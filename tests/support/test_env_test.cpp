// Screenshots are written whole: a shard reading a picture another shard writes under the same
// name must never see half a file.
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(SavePng, WritesAPictureThatReadsBackTheSameAndLeavesNoPartOfAFailedOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0x12, 0x34, 0x56));
    picture.setPixelColor(7, 9, Qt::white);
    ASSERT_TRUE(testenv::savePng(picture, path));
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << "lossless at the fast level";

    // A picture that cannot be written keeps the earlier file whole and leaves nothing beside it.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(testenv::savePng(QImage(), path));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ QStringLiteral("shot.png") });

    EXPECT_FALSE(testenv::savePng(picture, folder.filePath(QStringLiteral("missing/shot.png"))))
        << "a folder that is not there";
}

} // namespace
