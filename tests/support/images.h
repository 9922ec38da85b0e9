#pragma once

#include "support/run_task.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLayout>
#include <QSize>
#include <QWidget>

#include <algorithm>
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
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

/// The largest difference of a red, green or blue level between two pictures of one size (256 when
/// their sizes differ).
inline int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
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
