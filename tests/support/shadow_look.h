#pragma once

// What a painted shadow shows: how strong it is at its darkest and of what colour.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace testsupport {

struct ShadowLook {
    /// The strongest opacity painted, 0 to 1.
    double strength = 0;
    /// The colour painted there, without its opacity.
    QColor colour;
    /// Where it shows clearly (an opacity over 0.02), in the shadow widget's parent.
    QRect shown;
};

/// The shadow widget `shadow` painted alone, over nothing.
inline ShadowLook shadowLook(QWidget *shadow)
{
    QImage picture(shadow->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    shadow->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    ShadowLook look;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.alphaF() > 0.02)
                look.shown |= QRect(shadow->pos() + QPoint(x, y), QSize(1, 1));
            if (c.alphaF() > look.strength) {
                look.strength = c.alphaF();
                look.colour = QColor(c.red(), c.green(), c.blue());
            }
        }
    return look;
}

/// Whether `a` and `b` are the same colour but for rounding.
inline bool sameHue(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace testsupport
