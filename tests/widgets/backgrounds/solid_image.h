#pragma once

#include "support/test_env.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

/// A small PNG of one colour in the test's sandbox, for a background image; its path.
inline QString writeSolidImage(const QString &name, QColor colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(testenv::sandboxRoot()).filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}
