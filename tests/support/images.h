#pragma once

#include "support/run_task.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLayout>
#include <QSize>
#include <QWidget>

#include <cstdlib>

namespace testsupport {

/// PNG bytes of a `size` picture in one colour.
inline QByteArray pngBytes(QColor colour, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

/// What `w` paints once it is polished and laid out.
inline QImage renderWidget(QWidget &w)
{
    w.ensurePolished();
    if (QLayout *l = w.layout())
        l->activate();
    spinEvents(0);
    return w.grab().toImage();
}

} // namespace testsupport
