#pragma once

#include <QImage>

/// Gaussian blur of a still image, for panels that show a blurred copy of what lies behind them.
class ImageBlur {
public:
    /// A blur of `image` with standard deviation `sigma` logical pixels (three box passes each
    /// way), in the premultiplied format. Pixels beyond the edges repeat the edge, so borders do
    /// not darken.
    static QImage gaussian(const QImage &image, qreal sigma);
};
